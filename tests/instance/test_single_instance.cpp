#include "instance/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>
#include <memory>

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

// Long enough for a loaded machine; the cases that wait it out are the ones nobody answers.
constexpr auto ANSWER_BOUND = 5s;
constexpr auto SHORT_BOUND = 300ms;

}  // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        runtime_ = dir_->filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime_));
        QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("a/b"))));
        file_ = dir_->filePath(QStringLiteral("a/deepseek_settings.json"));
    }

    void one_file_spelled_differently_meets_in_one_place_data() {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("same") << QStringLiteral("a/deepseek_settings.json");
        QTest::newRow("dot dot") << QStringLiteral("a/b/../deepseek_settings.json");
        QTest::newRow("dot") << QStringLiteral("a/./deepseek_settings.json");
        QTest::newRow("symbolic link") << QStringLiteral("link/deepseek_settings.json");
    }
    void one_file_spelled_differently_meets_in_one_place() {
        QFETCH(QString, spelling);
        QVERIFY(QFile::link(dir_->filePath(QStringLiteral("a")),
                            dir_->filePath(QStringLiteral("link"))));
        const InstanceNames names = instance_names(file_, runtime_);
        const InstanceNames other = instance_names(dir_->filePath(spelling), runtime_);
        QCOMPARE(other.lock_file, names.lock_file);
        QCOMPARE(other.server, names.server);
        QVERIFY(names.lock_file.startsWith(runtime_ + QLatin1Char('/')));
        QVERIFY(names.server.startsWith(runtime_ + QLatin1Char('/')));
        QVERIFY(names.lock_file != names.server);
    }

    void different_files_claim_side_by_side() {
        const QString other = dir_->filePath(QStringLiteral("a/b/deepseek_settings.json"));
        QVERIFY(instance_names(other, runtime_).server != instance_names(file_, runtime_).server);
        SingleInstance first(file_, runtime_);
        SingleInstance second(other, runtime_);
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        QCOMPARE(second.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
    }

    void a_second_start_hands_its_token_over_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::newRow("with token") << QByteArray("launcher-1_TIME42");
        QTest::newRow("without") << QByteArray();
    }
    void a_second_start_hands_its_token_over() {
        QFETCH(QByteArray, token);
        SingleInstance first(file_, runtime_);
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        QVERIFY2(first.failure().isEmpty(), qPrintable(first.failure()));

        QSignalSpy requests(&first, &SingleInstance::activation_requested);

        // The running copy answers from its event loop, so the second start runs beside it.
        auto second = std::async(std::launch::async, [this, token] {
            SingleInstance other(file_, runtime_);
            return other.claim(token, ANSWER_BOUND);
        });
        QTRY_COMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(0).toByteArray(), token);
        QTRY_VERIFY(second.wait_for(0s) == std::future_status::ready);
        QCOMPARE(second.get(), SingleInstance::Claim::handed_over);
    }

    void the_hand_over_socket_is_the_users_alone() {
        SingleInstance first(file_, runtime_);
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        const QFileInfo socket(first.names().server);
        QVERIFY(socket.exists());
        QCOMPARE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }

    void a_released_claim_can_be_taken_again() {
        {
            SingleInstance first(file_, runtime_);
            QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        }
        SingleInstance next(file_, runtime_);
        QCOMPARE(next.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
    }

    // A copy that died left its socket file behind: the next one listens there all the same.
    void a_left_over_socket_file_does_not_stop_listening() {
        const InstanceNames names = instance_names(file_, runtime_);
        QFile stale(names.server);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance first(file_, runtime_);
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        QVERIFY2(first.failure().isEmpty(), qPrintable(first.failure()));
    }

    void a_holder_that_does_not_answer_ends_the_wait_data() {
        QTest::addColumn<bool>("listening");
        QTest::newRow("accepts and never answers") << true;
        QTest::newRow("does not listen") << false;
    }
    void a_holder_that_does_not_answer_ends_the_wait() {
        QFETCH(bool, listening);
        const InstanceNames names = instance_names(file_, runtime_);
        QLockFile held(names.lock_file);
        held.setStaleLockTime(0);
        QVERIFY(held.tryLock(0));
        QLocalServer silent;
        if (listening) {
            QVERIFY(silent.listen(names.server));
        }
        SingleInstance second(file_, runtime_);
        QCOMPARE(second.claim("token", SHORT_BOUND), SingleInstance::Claim::unanswered);
        QVERIFY(!second.failure().isEmpty());
        QVERIFY2(second.failure().contains(listening ? QStringLiteral("did not answer")
                                                     : QStringLiteral("does not listen")),
                 qPrintable(second.failure()));
    }

    void a_stray_client_moves_nothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("other verb") << QByteArray("quit\n");
        QTest::newRow("two requests") << QByteArray("activate\nactivate\n");
        QTest::newRow("endless line") << QByteArray(4096, 'a');
    }
    void a_stray_client_moves_nothing() {
        QFETCH(QByteArray, bytes);
        SingleInstance first(file_, runtime_);
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        QSignalSpy requests(&first, &SingleInstance::activation_requested);

        QLocalSocket stray;
        stray.connectToServer(first.names().server);
        QVERIFY(stray.waitForConnected(5000));
        stray.write(bytes);
        QTRY_COMPARE(stray.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(stray.readAll(), QByteArray());
        QCOMPARE(requests.count(), 0);

        // The running copy still takes a proper hand-over afterwards.
        auto second = std::async(std::launch::async, [this] {
            SingleInstance other(file_, runtime_);
            return other.claim({}, ANSWER_BOUND);
        });
        QTRY_COMPARE(requests.count(), 1);
        QTRY_VERIFY(second.wait_for(0s) == std::future_status::ready);
        QCOMPARE(second.get(), SingleInstance::Claim::handed_over);
    }

    void without_a_runtime_folder_the_start_runs_unguarded_data() {
        QTest::addColumn<QString>("runtime");
        QTest::newRow("none") << QString();
        QTest::newRow("missing") << QStringLiteral("/nonexistent/quillmere-run");
    }
    void without_a_runtime_folder_the_start_runs_unguarded() {
        QFETCH(QString, runtime);
        SingleInstance first(file_, runtime);
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::unguarded);
        QVERIFY(!first.failure().isEmpty());
    }

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString runtime_;
    QString file_;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
