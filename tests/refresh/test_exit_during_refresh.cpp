/*
 * Runs the helper program as a child process against a loopback server that presents a certificate
 * from a CA made here, and checks that closing it in mid-call ends it quickly and normally. The
 * test first fills a temporary folder with the CA certificate and a settings file, then passes
 * that folder, the server's base address and the CA path to the helper. It writes to the helper's
 * standard input only after the server has seen the request, so the close lands during the call.
 */
#include "net/local_certificate_authority.h"
#include "net/loopback_http_server.h"
#include "settings/settings_map.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quillmere;
using namespace quillmere::testing;
using namespace std::chrono_literals;

class TestExitDuringRefresh : public QObject {
    Q_OBJECT
  private slots:
    // The program closes while its start-up refresh waits on a server that accepted the call
    // and never answers.
    void closing_ends_the_process_soundly() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::filesystem::path folder = dir.path().toStdString();
        const LocalCertificateAuthority ca("Quillmere exit test CA");
        std::ofstream(folder / "ca.pem") << ca.certificate_pem();
        LoopbackHttpServer api(ca.issue_server_identity("DNS:localhost,IP:127.0.0.1"));
        // The ten minutes outlast the waits of this test, so no answer can end the call before the
        // close does.
        api.answer("/v1/models", {200, "{}", 10min});
        // Only a few keys: a save at closing writes all of them.
        std::ofstream(folder / SETTINGS_FILE) << SettingsMap{
            {"username", "ada"},
            {"token", "sk-exit-test"},
            {"hermes_url", ""}}.dump();

        QProcess program;
        program.setProgram(QStringLiteral(EXIT_HELPER));
        program.setArguments({dir.path(), QString::fromStdString(api.base_url()),
                              QString::fromStdString((folder / "ca.pem").string())});
        program.start();
        QVERIFY(program.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(api.requests().size(), std::size_t{1}, 30000);
        QCOMPARE(program.state(), QProcess::Running);

        QElapsedTimer closing;
        closing.start();
        program.write("close\n");
        QVERIFY(program.waitForFinished(10000));
        const qint64 took = closing.elapsed();

        const QByteArray errors = program.readAllStandardError();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, errors.constData());
        // About a second at most, far from the call's own time-out of 8 s.
        QVERIFY2(took < 2000, qPrintable(QString::number(took)));
        QVERIFY2(!std::filesystem::exists(folder / "crash.log"), errors.constData());
        std::ifstream file(folder / SETTINGS_FILE);
        std::stringstream text;
        text << file.rdbuf();
        const SettingsMap saved = SettingsMap::parse(text.str());
        // Three keys went in, so a full set of defaults shows that the save at closing took place.
        QCOMPARE(saved.size(), DEFAULTS().size());
        QCOMPARE(text_setting(saved, "username"), std::string("ada"));
        // The token stood in the file at the start; the save must have taken it out.
        QVERIFY(text.str().find("sk-exit-test") == std::string::npos);
    }
};

QTEST_GUILESS_MAIN(TestExitDuringRefresh)
#include "test_exit_during_refresh.moc"
