#include "tray/start_at_login_item.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace quillmere;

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

}  // namespace

class TestStartAtLogin : public QObject {
    Q_OBJECT
  private slots:
    void the_item_sits_above_quit_and_writes_the_entry() {
        QTemporaryDir dir;
        const AutostartEntry entry(dir.filePath(QStringLiteral("autostart")), QString(),
                                   QStringLiteral("/opt/q/quillmere"));
        auto menu = tray_like_menu();
        QAction* item = add_start_at_login_item(menu.get(), entry);
        QCOMPARE(item->objectName(), QStringLiteral("start_at_login"));
        QCOMPARE(item->text(), QStringLiteral("Start at login"));
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        const QList<QAction*> actions = menu->actions();
        const qsizetype at = actions.indexOf(item);
        QCOMPARE(actions.at(at - 1)->text(), QStringLiteral("History"));
        QVERIFY(actions.at(at + 1)->isSeparator());
        QCOMPARE(actions.at(at + 2)->text(), QStringLiteral("Quit"));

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
        if (!entry_there) {
            QVERIFY(entry.write());
        }
        auto menu = tray_like_menu();
        QAction* item = add_start_at_login_item(menu.get(), entry);
        QCOMPARE(item->isChecked(), !entry_there);
        QVERIFY(entry_there ? entry.write() : entry.remove());
        emit menu->aboutToShow();
        QCOMPARE(item->isChecked(), entry_there);
    }

    void a_failed_write_leaves_the_mark_off() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const AutostartEntry entry(blocker.fileName() + QStringLiteral("/autostart"), QString(),
                                   QStringLiteral("/opt/q/quillmere"));
        auto menu = tray_like_menu();
        QAction* item = add_start_at_login_item(menu.get(), entry);
        item->trigger();
        QVERIFY(!item->isChecked());
    }
};

QTEST_MAIN(TestStartAtLogin)
#include "test_start_at_login.moc"
