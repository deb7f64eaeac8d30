/*
 * Exercises the menu item that turns starting at login on and off, with real entry files in a
 * temporary directory. The tests build an AutostartEntry there, hand it to
 * add_start_at_login_item() with a menu, then trigger the item or open the menu and compare its
 * mark with what is on disk. Where a write or removal has to fail, a recorder takes the place of
 * the message boxes, so the test can read what the user would be told. The disk must be brought
 * into its starting state before the item is added, because the mark is first read at that moment.
 */
#include "support/recording_message_boxes.h"
#include "support/small_tmpfs.h"
#include "tray/start_at_login_item.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace quillmere;
using quillmere::testing::RecordingMessageBoxes;
using quillmere::testing::SmallTmpfs;

namespace {

// A menu shaped like the tray's: actions, a separator, "Quit".
std::unique_ptr<QMenu> tray_like_menu() {
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("Refresh now"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("History"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Quit"));
    return menu;
}

// A file that cannot be opened reads as empty, so comparing with a non-empty text also catches a
// file that has gone.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so older content is replaced. The directory has to exist
// already, since QFile does not create it.
bool put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An entry that starts the program at /opt/q/quillmere, before whatever follows it.
const QByteArray ENTRY =
    "[Desktop Entry]\nType=Application\nName=Quillmere\nExec=/opt/q/quillmere\n";
// ENTRY ends in a line break, which puts the added key on a line of its own. It must stay defined
// above this line, as constants in one file are initialized in order.
const QByteArray HIDDEN_ENTRY = ENTRY + "Hidden=true\n";

}  // namespace

class TestStartAtLogin : public QObject {
    Q_OBJECT
  private slots:
    void the_item_sits_above_quit_and_writes_the_entry() {
        QTemporaryDir dir;
        // The autostart directory is not created here, so the trigger below succeeds only if
        // writing the entry makes it.
        const AutostartEntry entry(dir.filePath(QStringLiteral("autostart")), QString(),
                                   QStringLiteral("/opt/q/quillmere"));
        auto menu = tray_like_menu();
        QAction* item = add_start_at_login_item(menu.get(), entry);
        QCOMPARE(item->objectName(), QStringLiteral("start_at_login"));
        QCOMPARE(item->text(), QStringLiteral("Start at login"));
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        const QList<QAction*> actions = menu->actions();
        // The menu starts as Refresh now, separator, History, separator, Quit. With the item in
        // its place, `at` is 3, History is at 2, the separator at 4 and Quit at 5.
        const qsizetype at = actions.indexOf(item);
        QCOMPARE(actions.at(at - 1)->text(), QStringLiteral("History"));
        QVERIFY(actions.at(at + 1)->isSeparator());
        QCOMPARE(actions.at(at + 2)->text(), QStringLiteral("Quit"));

        // On a checkable action trigger() flips the mark first and emits triggered() afterwards,
        // so the file work runs with the mark already in its new state.
        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(QFile::exists(entry.path()));

        // The next run of the program reads the mark back from the entry.
        auto next_menu = tray_like_menu();
        QVERIFY(add_start_at_login_item(next_menu.get(), entry)->isChecked());

        item->trigger();
        QVERIFY(!item->isChecked());
        QVERIFY(!QFile::exists(entry.path()));
    }

    void the_mark_follows_the_entry_when_the_menu_opens_data() {
        QTest::addColumn<bool>("entry_there");
        QTest::newRow("made elsewhere") << true;
        QTest::newRow("removed elsewhere") << false;
    }
    void the_mark_follows_the_entry_when_the_menu_opens() {
        QFETCH(bool, entry_there);
        QTemporaryDir dir;
        const AutostartEntry entry(dir.filePath(QStringLiteral("autostart")), QString(),
                                   QStringLiteral("/opt/q/quillmere"));
        // The run starts from the opposite of the row's value, so a mark read only when the item
        // was added would fail the last comparison.
        if (!entry_there) {
            QVERIFY(entry.write());
        }
        auto menu = tray_like_menu();
        QAction* item = add_start_at_login_item(menu.get(), entry);
        QCOMPARE(item->isChecked(), !entry_there);
        QVERIFY(entry_there ? entry.write() : entry.remove());
        // The signal is emitted by hand, without showing a menu. The comparison follows with no
        // turn of the event loop, so the mark has to be updated while the signal is being handled.
        emit menu->aboutToShow();
        QCOMPARE(item->isChecked(), entry_there);
    }

    void a_failed_write_leaves_the_mark_off_and_says_why() {
        QTemporaryDir dir;
        // A plain file stands where a directory is needed, so the path below it fails with "Not a
        // directory", even for a user whom permissions would not stop.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const AutostartEntry entry(blocker.fileName() + QStringLiteral("/autostart"), QString(),
                                   QStringLiteral("/opt/q/quillmere"));
        auto boxes = std::make_shared<RecordingMessageBoxes>();
        auto menu = tray_like_menu();
        QAction* item = add_start_at_login_item(menu.get(), entry, boxes);
        item->trigger();
        QVERIFY(!item->isChecked());
        // Exactly one box: putting the mark back after the failure must not start a second attempt
        // with a second warning. A failed QCOMPARE leaves the test, so boxes[0] is read only when
        // it exists.
        QCOMPARE(boxes->boxes.size(), std::size_t{1});
        QCOMPARE(boxes->boxes[0].kind, QStringLiteral("warning"));
        QCOMPARE(boxes->boxes[0].title, QStringLiteral("Start at login"));
        QCOMPARE(boxes->boxes[0].text,
                 QStringLiteral("Quillmere could not write its login entry %1: Not a directory\n\n"
                                "Start at login is unchanged.")
                     .arg(entry.path()));
    }

    // On a full disk the entry the session knows stays, and so does the mark; the box gives the
    // system's reason, also when the disk fills up part of the way through the entry.
    void a_full_disk_changes_nothing_and_says_why_data() {
        QTest::addColumn<int>("room");  // bytes left free on the disk
        QTest::addColumn<int>("installed_size");
        QTest::newRow("full") << 0 << 0;
        QTest::newRow("fills up during the write") << 4096 << 12000;
    }
    void a_full_disk_changes_nothing_and_says_why() {
        QFETCH(int, room);
        QFETCH(int, installed_size);
        QTemporaryDir dir;
        // A long installed entry, as one with many translations is, whose copy does not fit.
        const QString installed = dir.filePath(QStringLiteral("installed.desktop"));
        QByteArray installed_text =
            "[Desktop Entry]\nType=Application\nName=Quillmere\nExec=/usr/bin/quillmere\n";
        // The text starts at 72 bytes and grows by 58 a line, so for 12000 it ends at 12020 after
        // 206 lines, far more than the 4096 bytes left free. For 0 the loop adds nothing.
        while (installed_text.size() < installed_size) {
            installed_text += "Comment[x-test]=Keep an eye on prepaid DeepSeek API spend\n";
        }
        QVERIFY(installed_size == 0 || put(installed, installed_text));
        const QString autostart = dir.filePath(QStringLiteral("autostart"));
        // The directory has to be there before a file system can be mounted on it.
        QVERIFY(QDir().mkpath(autostart));
        SmallTmpfs disk(autostart, 64);
        if (!disk.mounted()) {
            QSKIP("no mount namespace to be had");
        }
        const AutostartEntry entry(autostart, installed_size == 0 ? QString() : installed,
                                   QStringLiteral("/opt/q/quillmere"));
        // The old entry goes in before the disk is filled, as there would be no room for it later.
        QVERIFY(put(entry.path(), HIDDEN_ENTRY));
        QVERIFY(disk.fill());
        QFile filler(autostart + QStringLiteral("/.filler"));
        // Shrinking the filler gives back `room` bytes: none in the first row, so nothing can be
        // written, and 4096 in the second, so a write can begin but not finish.
        QVERIFY(filler.resize(filler.size() - room));
        auto boxes = std::make_shared<RecordingMessageBoxes>();
        auto menu = tray_like_menu();
        QAction* item = add_start_at_login_item(menu.get(), entry, boxes);
        QVERIFY(!item->isChecked());
        item->trigger();
        QVERIFY(!item->isChecked());
        // The old bytes must survive whole. Truncating the entry in place and then running out of
        // space would fail here.
        QCOMPARE(contents(entry.path()), HIDDEN_ENTRY);
        QCOMPARE(boxes->boxes.size(), std::size_t{1});
        QVERIFY2(boxes->boxes[0].text.contains(QStringLiteral("No space left on device")),
                 qPrintable(boxes->boxes[0].text));
    }

    void a_failed_removal_keeps_the_mark_on_and_says_why() {
        QTemporaryDir dir;
        const QString autostart = dir.filePath(QStringLiteral("autostart"));
        QVERIFY(QDir().mkpath(autostart));
        SmallTmpfs disk(autostart, 64);
        if (!disk.mounted()) {
            QSKIP("no mount namespace to be had");
        }
        const AutostartEntry entry(autostart, QString(), QStringLiteral("/opt/q/quillmere"));
        QVERIFY(entry.write());
        // This has to come after the entry is written. From here on the file can be read, so the
        // mark starts on, but it cannot be deleted.
        QVERIFY(disk.make_read_only());
        auto boxes = std::make_shared<RecordingMessageBoxes>();
        auto menu = tray_like_menu();
        QAction* item = add_start_at_login_item(menu.get(), entry, boxes);
        QVERIFY(item->isChecked());
        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(entry.exists());
        QCOMPARE(boxes->boxes.size(), std::size_t{1});
        // Only the start is compared, which leaves the system's own reason open.
        QVERIFY2(boxes->boxes[0].text.startsWith(
                     QStringLiteral("Quillmere could not remove its login entry %1: ")
                         .arg(entry.path())),
                 qPrintable(boxes->boxes[0].text));
    }

    // The mark says what the next login does, not merely that a file is there.
    void the_mark_is_off_for_an_entry_that_will_not_start_this_program_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("hidden") << HIDDEN_ENTRY;
        QTest::newRow("switched off") << ENTRY + "X-GNOME-Autostart-enabled=false\n";
        QTest::newRow("a copy that moved") << QByteArray(
            "[Desktop Entry]\nType=Application\nName=Quillmere\n"
            "Exec=/home/ana/Downloads/quillmere\n");
        // As the session reads them.
        QTest::newRow("hidden as 1") << ENTRY + "Hidden=1\n";
        QTest::newRow("switched off as 0") << ENTRY + "X-GNOME-Autostart-enabled=0\n";
        QTest::newRow("for KDE only, on GNOME") << ENTRY + "OnlyShowIn=KDE;\n";
        QTest::newRow("not for GNOME, on GNOME") << ENTRY + "NotShowIn=GNOME;\n";
        // The Exec line names the right program, so only the type keeps this entry from counting.
        QTest::newRow("a link") << QByteArray(
            "[Desktop Entry]\nType=Link\nName=Quillmere\nURL=file:///opt/q/\n"
            "Exec=/opt/q/quillmere\n");
    }
    void the_mark_is_off_for_an_entry_that_will_not_start_this_program() {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const QString autostart = dir.filePath(QStringLiteral("autostart"));
        QVERIFY(QDir().mkpath(autostart));
        // The last argument names the desktop the entry is judged for. The OnlyShowIn and
        // NotShowIn rows depend on it being GNOME.
        const AutostartEntry entry(autostart, QString(), QStringLiteral("/opt/q/quillmere"),
                                   {QStringLiteral("GNOME")});
        QVERIFY(put(entry.path(), text));
        auto boxes = std::make_shared<RecordingMessageBoxes>();
        auto menu = tray_like_menu();
        QAction* item = add_start_at_login_item(menu.get(), entry, boxes);
        QVERIFY(!item->isChecked());
        // Switching it on makes an entry that starts this program.
        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(boxes->boxes.empty());
        // These are substring searches: "ShowIn" covers both OnlyShowIn and NotShowIn. Leftovers
        // of the old text would keep the new entry from starting the program. The key doubles as
        // the failure message.
        for (const char* key : {"Hidden", "X-GNOME-Autostart-enabled", "ShowIn", "Type=Link"}) {
            QVERIFY2(!contents(entry.path()).contains(key), key);
        }
    }

    void a_program_no_entry_can_start_says_why_and_writes_nothing() {
        QTemporaryDir dir;
        const QString autostart = dir.filePath(QStringLiteral("autostart"));
        // The line break in the folder name is what no entry can hold. The autostart directory is
        // left uncreated so that the test can see whether anything was made.
        const AutostartEntry entry(autostart, QString(), QStringLiteral("/opt/a\nb/quillmere"));
        auto boxes = std::make_shared<RecordingMessageBoxes>();
        auto menu = tray_like_menu();
        QAction* item = add_start_at_login_item(menu.get(), entry, boxes);
        const QString why = QStringLiteral(
            "Quillmere cannot start at login from this folder: its path holds a line break, a "
            "tab or another control character, which a login entry cannot hold. Move Quillmere "
            "to another folder to start it at login.");
        QCOMPARE(item->toolTip(), why);
        // A QMenu does not show its actions' tooltips by default, so without this setting the
        // reason would stay out of sight until the item is clicked.
        QVERIFY(menu->toolTipsVisible());
        item->trigger();
        QVERIFY(!item->isChecked());
        // Not even the directory may appear, so the refusal has to come before any file work.
        QVERIFY(!QFileInfo::exists(autostart));
        QCOMPARE(boxes->boxes.size(), std::size_t{1});
        QCOMPARE(boxes->boxes[0].text, why);
    }
};

// QMenu is a widget and needs a QApplication, which this macro creates when the test is built with
// Qt Widgets. The moc output is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_MAIN(TestStartAtLogin)
#include "test_start_at_login.moc"
