#include "desktop/autostart_entry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace quillmere;

namespace {

const QString INSTALLED = QStringLiteral(
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Quillmere\n"
    "TryExec=quillmere\n"
    "Exec=quillmere\n"
    "Icon=io.github.quillmere.Quillmere\n"
    "StartupNotify=true\n"
    "\n"
    "[Desktop Action Other]\n"
    "Exec=quillmere --other\n");

QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool write(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// The [Desktop Entry] group's value of `key`, or a null string.
QString main_value(const QString& text, const QString& key) {
    bool in_main = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            in_main = line == QLatin1String("[Desktop Entry]");
        } else if (in_main && line.startsWith(key + QLatin1Char('='))) {
            return line.mid(key.size() + 1);
        }
    }
    return {};
}

}  // namespace

class TestAutostartEntry : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void the_program_path_is_quoted_for_the_exec_key_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringLiteral("/opt/quillmere/quillmere")
                               << QStringLiteral("\"/opt/quillmere/quillmere\"");
        QTest::newRow("blank") << QStringLiteral("/home/a b/quillmere")
                               << QStringLiteral("\"/home/a b/quillmere\"");
        QTest::newRow("dollar") << QStringLiteral("/x/$HOME/q")
                                << QStringLiteral("\"/x/\\\\$HOME/q\"");
        QTest::newRow("percent") << QStringLiteral("/x/100%/q") << QStringLiteral("\"/x/100%%/q\"");
        QTest::newRow("backslash")
            << QStringLiteral("/x\\y/q") << QStringLiteral("\"/x\\\\\\\\y/q\"");
        QTest::newRow("quote") << QStringLiteral("/x\"y/q") << QStringLiteral("\"/x\\\\\"y/q\"");
        QTest::newRow("backtick") << QStringLiteral("/x`y/q") << QStringLiteral("\"/x\\\\`y/q\"");
    }
    void the_program_path_is_quoted_for_the_exec_key() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(AutostartEntry::exec_value(program), exec);
    }

    void writing_and_removing_the_entry() {
        const QString autostart = dir_->filePath(QStringLiteral("config/autostart"));
        const AutostartEntry entry(autostart, QString(), QStringLiteral("/opt/q/quillmere"));
        QCOMPARE(entry.path(),
                 autostart + QStringLiteral("/io.github.quillmere.Quillmere.desktop"));
        QVERIFY(!entry.exists());
        QVERIFY(entry.remove());

        QVERIFY(entry.write());
        QVERIFY(entry.exists());
        const QString text = read(entry.path());
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QCOMPARE(main_value(text, QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(main_value(text, QStringLiteral("Exec")), QStringLiteral("\"/opt/q/quillmere\""));

        // A second object over the same folder, as after a restart, reads the same state.
        const AutostartEntry again(autostart, QString(), QStringLiteral("/opt/q/quillmere"));
        QVERIFY(again.exists());
        QVERIFY(again.remove());
        QVERIFY(!entry.exists());
    }

    void a_copy_that_is_not_installed_starts_itself_at_login() {
        const QString installed = dir_->filePath(QStringLiteral("installed.desktop"));
        QVERIFY(write(installed, INSTALLED));
        const QString program = dir_->filePath(QStringLiteral("build/quillmere"));
        const AutostartEntry entry(dir_->filePath(QStringLiteral("autostart")), installed, program);
        QVERIFY(entry.write());
        const QString text = read(entry.path());
        QCOMPARE(main_value(text, QStringLiteral("Exec")), AutostartEntry::exec_value(program));
        QVERIFY(main_value(text, QStringLiteral("TryExec")).isNull());
        // Everything else comes from the installed entry, other groups untouched.
        QCOMPARE(main_value(text, QStringLiteral("Icon")),
                 QStringLiteral("io.github.quillmere.Quillmere"));
        QCOMPARE(main_value(text, QStringLiteral("StartupNotify")), QStringLiteral("true"));
        QVERIFY(text.contains(QStringLiteral("[Desktop Action Other]\nExec=quillmere --other\n")));
    }

    void the_installed_program_keeps_the_installed_entry() {
        const QString program = dir_->filePath(QStringLiteral("bin/quillmere"));
        QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("bin"))));
        QVERIFY(write(program, QStringLiteral("#!/bin/sh\n")));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        const QString installed = dir_->filePath(QStringLiteral("installed.desktop"));
        QString text = INSTALLED;
        text.replace(QStringLiteral("Exec=quillmere\n"), QStringLiteral("Exec=%1\n").arg(program));
        QVERIFY(write(installed, text));

        const AutostartEntry entry(dir_->filePath(QStringLiteral("autostart")), installed, program);
        QVERIFY(entry.write());
        QCOMPARE(read(entry.path()), text);
    }

    void an_unwritable_folder_reports_failure() {
        const QString blocker = dir_->filePath(QStringLiteral("file"));
        QVERIFY(write(blocker, QStringLiteral("x")));
        const AutostartEntry entry(blocker + QStringLiteral("/autostart"), QString(),
                                   QStringLiteral("/opt/q/quillmere"));
        QVERIFY(!entry.write());
        QVERIFY(!entry.exists());
    }

  private:
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "test_autostart_entry.moc"
