/*
 * Exercises AutostartEntry, which manages the desktop entry that starts the program at login. The
 * tests work on real files in a temporary folder that init() replaces each time: some let write()
 * produce the entry and read it back, others plant a text of their own and ask starts_program() to
 * judge it. An entry is built from the autostart folder, the installed entry to copy from (empty
 * for none), the program's path and, in one test, the names of the session's desktops. Where the
 * tools are present, written entries are also validated and launched for real.
 */
#include "desktop/autostart_entry.h"
#include "support/small_tmpfs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace quillmere;
using quillmere::testing::SmallTmpfs;

namespace {

// Stands in for the entry a package installs. The second group has an Exec key of its own, so a
// rewrite that ignores groups is noticed.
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

// A file that cannot be opened reads as an empty text, so a comparison with the expected text
// fails without a separate check.
QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Replaces the content of an existing file and creates a missing one, but not its folder; callers
// make that first. The count is compared in UTF-8 bytes, since a text beyond ASCII has more bytes
// than characters.
bool write(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// The [Desktop Entry] group's value of `key`, or a null string.
QString main_value(const QString& text, const QString& key) {
    // Stays false until the right header is met, so keys in front of it are ignored.
    bool in_main = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            // Any other header ends the group. In INSTALLED this keeps the Exec of [Desktop Action
            // Other] out of the result.
            in_main = line == QLatin1String("[Desktop Entry]");
        } else if (in_main && line.startsWith(key + QLatin1Char('='))) {
            // The value is returned as it stands in the file, with escapes and quotes. As a line
            // must start with the key and an equals sign, asking for Exec does not match TryExec.
            return line.mid(key.size() + 1);
        }
    }
    return {};
}

// A program at `path` that leaves a file named "ran" beside itself when started.
bool make_marking_program(const QString& path) {
    // The steps build on each other: the folder, the file in it, then the permission to run it.
    // The script quotes $0 and the folder, or a name such as "my programs" would be split at the
    // blank.
    return QDir().mkpath(QFileInfo(path).absolutePath()) &&
           write(path, QStringLiteral("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n")) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Hidden files are listed too, so a leftover temporary file with a leading dot would show up. The
// list comes sorted by name.
QStringList files_in(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

class TestAutostartEntry : public QObject {
    Q_OBJECT
  private slots:
    // QTest runs this before each test function and each data row. Assigning the new folder
    // deletes the one before it with its content, so no entry is left over from an earlier row.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // Two layers of escaping add up. Quoting for Exec puts a backslash before a dollar, quote,
    // backtick or backslash; the file format then doubles every backslash. So $ becomes two
    // backslashes and $, and one backslash becomes 2 * 2 = 4. The C++ literals double them once
    // more.
    void the_program_path_is_quoted_for_the_exec_key_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringLiteral("/opt/quillmere/quillmere")
                               << QStringLiteral("\"/opt/quillmere/quillmere\"");
        QTest::newRow("blank") << QStringLiteral("/home/a b/quillmere")
                               << QStringLiteral("\"/home/a b/quillmere\"");
        QTest::newRow("dollar") << QStringLiteral("/x/$HOME/q")
                                << QStringLiteral("\"/x/\\\\$HOME/q\"");
        // A percent sign starts a field code in Exec and is doubled instead of getting a
        // backslash. exec_value() still does this, although write() refuses such a path.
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
        // Removing an entry that is not there counts as success: the wanted state is already
        // reached.
        QVERIFY(entry.remove());

        // Neither config nor autostart exists yet, so write() has to create both folders.
        QVERIFY(entry.write());
        QVERIFY(entry.exists());
        const QString text = read(entry.path());
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QCOMPARE(main_value(text, QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(main_value(text, QStringLiteral("Exec")), QStringLiteral("\"/opt/q/quillmere\""));

        // A second object over the same folder, as after a restart, reads the same state.
        const AutostartEntry again(autostart, QString(), QStringLiteral("/opt/q/quillmere"));
        // The state is read from the file and not kept in the object; below, the first object
        // likewise sees what the second one removed.
        QVERIFY(again.exists());
        QVERIFY(again.remove());
        QVERIFY(!entry.exists());
    }

    void a_copy_that_is_not_installed_starts_itself_at_login() {
        const QString installed = dir_->filePath(QStringLiteral("installed.desktop"));
        QVERIFY(write(installed, INSTALLED));
        // Nothing is created at this path; write() does not need the program to exist.
        const QString program = dir_->filePath(QStringLiteral("build/quillmere"));
        const AutostartEntry entry(dir_->filePath(QStringLiteral("autostart")), installed, program);
        QVERIFY(entry.write());
        const QString text = read(entry.path());
        QCOMPARE(main_value(text, QStringLiteral("Exec")), AutostartEntry::exec_value(program));
        // The installed TryExec names a command to be looked up in PATH. If it were kept, the
        // session would skip the entry wherever that command is missing, although Exec points to a
        // program that is there.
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
        // This changes two lines, as "TryExec=quillmere" ends in the same text; both then hold the
        // full path. The Exec of the other group stays, because a blank follows the name there.
        text.replace(QStringLiteral("Exec=quillmere\n"), QStringLiteral("Exec=%1\n").arg(program));
        QVERIFY(write(installed, text));

        const AutostartEntry entry(dir_->filePath(QStringLiteral("autostart")), installed, program);
        QVERIFY(entry.write());
        // The installed entry already starts this very program, so it is copied unchanged: Exec
        // stays unquoted and TryExec is kept.
        QCOMPARE(read(entry.path()), text);
    }

    void an_unwritable_folder_reports_failure() {
        // A plain file where a folder is needed makes the write fail for any user. Taking away
        // write permission would not stop root.
        const QString blocker = dir_->filePath(QStringLiteral("file"));
        QVERIFY(write(blocker, QStringLiteral("x")));
        const AutostartEntry entry(blocker + QStringLiteral("/autostart"), QString(),
                                   QStringLiteral("/opt/q/quillmere"));
        QVERIFY(!entry.write());
        QVERIFY(!entry.exists());
    }

    // Every entry written is one the desktop's validator accepts and GLib's launcher runs.
    void the_entry_validates_and_starts_the_program_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << QStringLiteral("bin");
        QTest::newRow("blank") << QStringLiteral("my programs");
        // The folder is literally named $HOME; the program is found only if nothing on the way
        // expands it.
        QTest::newRow("dollar") << QStringLiteral("$HOME");
        QTest::newRow("quote") << QStringLiteral("a\"b");
        QTest::newRow("apostrophe") << QStringLiteral("a'b");
        QTest::newRow("backtick") << QStringLiteral("a`b");
        QTest::newRow("backslash") << QStringLiteral("a\\b");
        QTest::newRow("shell characters") << QStringLiteral("a;b&c|d>e<f*g?h#i~j");
        QTest::newRow("equals and brackets") << QStringLiteral("a=b[c]{d}(e)");
        QTest::newRow("beyond ASCII") << QStringLiteral("J\u00fcrgen \u6587\u4ef6");
    }
    void the_entry_validates_and_starts_the_program() {
        QFETCH(QString, folder);
        const QString validator =
            QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (validator.isEmpty() || gio.isEmpty()) {
            // Without the tools the row is reported as skipped and not as passed or failed.
            QSKIP("desktop-file-validate or gio is not installed (scripts/install-deps.sh)");
        }
        const QString program = dir_->filePath(folder + QStringLiteral("/quillmere"));
        QVERIFY(make_marking_program(program));
        const AutostartEntry entry(dir_->filePath(QStringLiteral("autostart")), QString(), program);
        QCOMPARE(AutostartEntry::path_problem(program), AutostartEntry::PathProblem::none);
        QVERIFY(entry.write());
        // The way back: the path read out of the written entry must be the one that went in, with
        // both layers of escaping undone.
        QCOMPARE(AutostartEntry::started_program(read(entry.path())), program);
        QVERIFY(entry.starts_program());

        QProcess validate;
        validate.start(validator, {entry.path()});
        QVERIFY(validate.waitForFinished(30000));
        QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
        QCOMPARE(validate.readAllStandardOutput(), QByteArray());

        QProcess launch;
        launch.start(gio, {QStringLiteral("launch"), entry.path()});
        QVERIFY(launch.waitForFinished(30000));
        QVERIFY2(launch.exitCode() == 0, launch.readAllStandardError().constData());
        // gio may return before the program has done its work, so the marker file is waited for.
        // It lies beside the program, which shows that the right path was started and not a
        // mangled one.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(QFileInfo(program).absolutePath() + QStringLiteral("/ran")), 10000);
    }

    void a_path_no_entry_can_carry_is_not_written_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<AutostartEntry::PathProblem>("problem");
        QTest::newRow("line break") << QStringLiteral("/opt/a\nb/quillmere")
                                    << AutostartEntry::PathProblem::control_character;
        QTest::newRow("tab") << QStringLiteral("/opt/a\tb/quillmere")
                             << AutostartEntry::PathProblem::control_character;
        // The literal is split because b is a hex digit and would otherwise be read as part of the
        // escape before it.
        QTest::newRow("delete") << QStringLiteral(
                                       "/opt/a\x7f"
                                       "b/quillmere")
                                << AutostartEntry::PathProblem::control_character;
        QTest::newRow("percent") << QStringLiteral("/opt/100%/quillmere")
                                 << AutostartEntry::PathProblem::percent_sign;
        // How Qt names a file whose name has a byte that is not UTF-8.
        QTest::newRow("not UTF-8") << QFile::decodeName(QByteArray("/opt/caf\xe9/quillmere"))
                                   << AutostartEntry::PathProblem::not_unicode;
    }
    void a_path_no_entry_can_carry_is_not_written() {
        QFETCH(QString, program);
        QFETCH(AutostartEntry::PathProblem, problem);
        const QString autostart = dir_->filePath(QStringLiteral("autostart"));
        const AutostartEntry entry(autostart, QString(), program);
        QCOMPARE(entry.path_problem(), problem);
        // Set to a text first, so that the check below shows write() has cleared it. An empty
        // reason tells a refused path from a failure of the system, which brings its own message
        // as on a full disk.
        QString why = QStringLiteral("unset");
        QVERIFY(!entry.write(&why));
        QVERIFY(why.isEmpty());
        // The path is refused before anything on disk is touched: not even the folder is made.
        QVERIFY(!QFileInfo::exists(autostart));
    }

    void the_entry_starts_the_program_only_when_the_session_will_run_it_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("starts");
        // Most rows put together head and exec, which alone make an entry that starts, and add one
        // line, so the verdict of such a row hangs on that line.
        const QString exec = QStringLiteral("Exec=\"/opt/q/quillmere\"\n");
        const QString head = QStringLiteral("[Desktop Entry]\nType=Application\nName=Quillmere\n");
        QTest::newRow("ours") << head + exec << true;
        QTest::newRow("unquoted") << head + QStringLiteral("Exec=/opt/q/quillmere\n") << true;
        // Paths are compared after the dot folder is resolved, and a field code such as %U after
        // the program does not matter.
        QTest::newRow("through a dot folder")
            << head + QStringLiteral("Exec=/opt/q/./quillmere %U\n") << true;
        QTest::newRow("hidden") << head + exec + QStringLiteral("Hidden=true\n") << false;
        QTest::newRow("not hidden") << head + exec + QStringLiteral("Hidden=false\n") << true;
        QTest::newRow("switched off in GNOME")
            << head + exec + QStringLiteral("X-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("a copy elsewhere")
            << head + QStringLiteral("Exec=\"/home/ana/old/quillmere\"\n") << false;
        QTest::newRow("missing TryExec")
            << head + exec + QStringLiteral("TryExec=/nonexistent/quillmere\n") << false;
        QTest::newRow("no Exec") << head << false;
        // Hidden counts in the main group alone; the same key in an action's group must not switch
        // the entry off.
        QTest::newRow("hidden in another group")
            << head + exec + QStringLiteral("[Desktop Action x]\nHidden=true\n") << true;
        // GLib reads 1 and 0 as booleans too, and anything else as no boolean at all: not
        // hidden, but switched off for GNOME, whose session counts that as false.
        QTest::newRow("hidden as 1") << head + exec + QStringLiteral("Hidden=1\n") << false;
        QTest::newRow("hidden, a blank after")
            << head + exec + QStringLiteral("Hidden=true \n") << false;
        QTest::newRow("hidden as no boolean")
            << head + exec + QStringLiteral("Hidden=yes\n") << true;
        QTest::newRow("switched off as 0")
            << head + exec + QStringLiteral("X-GNOME-Autostart-enabled=0\n") << false;
        QTest::newRow("switched off as no boolean")
            << head + exec + QStringLiteral("X-GNOME-Autostart-enabled=yes\n") << false;
        QTest::newRow("switched on as 1")
            << head + exec + QStringLiteral("X-GNOME-Autostart-enabled=1\n") << true;
        // The session's desktop is GNOME here.
        QTest::newRow("only for KDE") << head + exec + QStringLiteral("OnlyShowIn=KDE;\n") << false;
        QTest::newRow("only for GNOME and others")
            << head + exec + QStringLiteral("OnlyShowIn=KDE;GNOME;\n") << true;
        QTest::newRow("not for GNOME")
            << head + exec + QStringLiteral("NotShowIn=GNOME;\n") << false;
        QTest::newRow("not for KDE") << head + exec + QStringLiteral("NotShowIn=KDE;\n") << true;
        QTest::newRow("a link, not an application")
            << QStringLiteral("[Desktop Entry]\nType=Link\nName=Quillmere\nURL=file:///x\n") + exec
            << false;
        QTest::newRow("no type") << QStringLiteral("[Desktop Entry]\nName=Quillmere\n") + exec
                                 << false;
        // [Desktop Entry] has to be the first group, although the one here is complete in itself.
        QTest::newRow("another group first")
            << QStringLiteral("[Other]\nA=b\n") + head + exec << false;
        QTest::newRow("a line that is no key")
            << head + exec + QStringLiteral("garbage\n") << false;
        // The file holds a backslash followed by q, which is not one of the format's escapes, so
        // the value cannot be read.
        QTest::newRow("an escape GLib refuses")
            << head + QStringLiteral("Exec=\"/opt/q/\\quillmere\"\n") << false;
        // The escape for a blank is decoded before the command is split, so --x is an argument and
        // not part of the program's name.
        QTest::newRow("escaped blank")
            << head + QStringLiteral("Exec=/opt/q/quillmere\\s--x\n") << true;
    }
    void the_entry_starts_the_program_only_when_the_session_will_run_it() {
        QFETCH(QString, text);
        QFETCH(bool, starts);
        const QString autostart = dir_->filePath(QStringLiteral("autostart"));
        // The session has two desktop names, and a match with either one counts for OnlyShowIn and
        // NotShowIn.
        const AutostartEntry entry(autostart, QString(), QStringLiteral("/opt/q/quillmere"),
                                   {QStringLiteral("ubuntu"), QStringLiteral("GNOME")});
        // Without a file there is nothing to start; this also shows that no entry is left from the
        // row before.
        QVERIFY(!entry.starts_program());
        QVERIFY(QDir().mkpath(autostart));
        // Planted with the test's own helper, because entry.write() would produce its own text
        // instead of the row's.
        QVERIFY(write(entry.path(), text));
        QCOMPARE(entry.starts_program(), starts);
    }

    void a_moved_program_is_not_started_by_its_old_entry() {
        const QString old_program = dir_->filePath(QStringLiteral("old/quillmere"));
        const QString new_program = dir_->filePath(QStringLiteral("new/quillmere"));
        QVERIFY(make_marking_program(old_program));
        const QString autostart = dir_->filePath(QStringLiteral("autostart"));
        QVERIFY(AutostartEntry(autostart, QString(), old_program).write());
        // QFile::rename() does not create the target's folder.
        QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("new"))));
        QVERIFY(QFile::rename(old_program, new_program));
        const AutostartEntry moved(autostart, QString(), new_program);
        QVERIFY(moved.exists());
        // The entry is there but names the old path, so exists() is not enough to tell whether
        // this program will start at login. Writing it again puts the new path in.
        QVERIFY(!moved.starts_program());
        QVERIFY(moved.write());
        QVERIFY(moved.starts_program());
    }

    void a_full_disk_keeps_the_old_entry() {
        const QString autostart = dir_->filePath(QStringLiteral("autostart"));
        // The mount needs an existing folder to go on.
        QVERIFY(QDir().mkpath(autostart));
        SmallTmpfs disk(autostart, 64);
        if (!disk.mounted()) {
            QSKIP("no mount namespace to be had");
        }
        const AutostartEntry entry(autostart, QString(), QStringLiteral("/opt/q/quillmere"));
        // The old entry is hidden and would not start, while a fresh one would. So
        // starts_program() also tells which of the two is on disk after the failed write.
        const QString old_text = QStringLiteral(
            "[Desktop Entry]\nType=Application\nName=Quillmere\nExec=/opt/q/quillmere\n"
            "Hidden=true\n");
        QVERIFY(write(entry.path(), old_text));
        // The old entry has to be written before this, as there is no room afterwards.
        QVERIFY(disk.fill());
        QString why;
        QVERIFY(!entry.write(&why));
        QCOMPARE(why, QStringLiteral("No space left on device"));
        QCOMPARE(read(entry.path()), old_text);
        QVERIFY(!entry.starts_program());
        // Beside the filler, the entry is alone: the failed write must not leave a half-written or
        // temporary file in the folder.
        QCOMPARE(files_in(autostart),
                 QStringList({QStringLiteral(".filler"),
                              QStringLiteral("io.github.quillmere.Quillmere.desktop")}));
    }

    void a_linked_entry_is_replaced_not_written_through() {
        const QString installed = dir_->filePath(QStringLiteral("installed.desktop"));
        QVERIFY(write(installed, INSTALLED));
        const QString autostart = dir_->filePath(QStringLiteral("autostart"));
        QVERIFY(QDir().mkpath(autostart));
        const AutostartEntry entry(autostart, installed, QStringLiteral("/opt/q/quillmere"));
        // The entry is a link to the installed file. Opening it for writing would follow the link
        // and change the installed entry, so write() has to put a new file in its place.
        QVERIFY(QFile::link(installed, entry.path()));
        QVERIFY(entry.write());
        QCOMPARE(read(installed), INSTALLED);
        QVERIFY(!QFileInfo(entry.path()).isSymLink());
        // The new file carries this program's path and not the installed command, so it starts the
        // right copy.
        QVERIFY(entry.starts_program());
    }

  private:
    // Held by pointer so that init() can swap in a fresh folder; the last one is deleted together
    // with the test object.
    std::unique_ptr<QTemporaryDir> dir_;
};

// A QCoreApplication is enough, since the tests use files and processes but no widgets, so they
// run without a display.
QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "test_autostart_entry.moc"
