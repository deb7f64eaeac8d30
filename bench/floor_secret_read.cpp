// The floor window's secret-service read (bench_bare_window --secret), in a module of its own
// so that QtKeychain, QtDBus and libsecret load only in the rows that read.

#include <qt6keychain/keychain.h>
#include <QEventLoop>
#include <QString>

namespace {

QKeychain::ReadPasswordJob* job = nullptr;
bool answered = false;

}  // namespace

// Sends the read of the entry named `key` (the program's entry of one settings file); its answer
// comes while the window is built.
extern "C" Q_DECL_EXPORT void floor_begin_secret_read(const char* key) {
    job = new QKeychain::ReadPasswordJob(QStringLiteral("Quillmere"));
    job->setAutoDelete(false);
    job->setKey(QString::fromUtf8(key));
    QObject::connect(job, &QKeychain::Job::finished, [] { answered = true; });
    job->start();
}

// Waits for the answer: 0 when the token was read, else QtKeychain's error code, or -1 for an
// empty token.
extern "C" Q_DECL_EXPORT int floor_wait_secret_read() {
    if (!answered) {
        QEventLoop loop;
        QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (job->error() != QKeychain::NoError) {
        return job->error();
    }
    return job->textData().isEmpty() ? -1 : 0;
}
