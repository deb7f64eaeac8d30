/*
 * Drives QtMessageBoxes as a user would, finding its boxes among the application's top-level
 * widgets. error(), warning() and information() run an event loop and return only once their box
 * is closed, so the tests queue a zero timer first and act on the box from inside that wait.
 * show_without_waiting() returns with the box still open and reports its closing through a
 * callback. Both kinds keep input from the other windows while they are open, and close_all() ends
 * both.
 */
#include "ui/dark_theme.h"
#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace quillmere;

namespace {

// The box on screen, once it is shown.
QMessageBox* open_box() {
    // Hidden boxes are passed over, since a closed one may still exist until it is deleted. With
    // several boxes open, which one is returned is not fixed, so callers that look inside the box
    // open just one.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

}  // namespace

class TestQtMessageBoxes : public QObject {
    Q_OBJECT
  private slots:
    // The program's look: its font decides how wide a box is.
    void initTestCase() { apply_dark_theme(*qApp); }

    void box_blocks_input_elsewhere_until_answered() {
        QWidget window;
        window.setObjectName(QStringLiteral("quillmere"));
        auto* button = new QPushButton(QStringLiteral("Go"), &window);
        auto* entry = new QLineEdit(&window);
        entry->move(0, 40);
        window.show();
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });

        QtMessageBoxes boxes;
        QString seen_title;
        bool box_found = false;
        // No assertion in here: a failed one would return with the box still waiting.
        QTimer::singleShot(0, [&] {
            QMessageBox* box = open_box();
            box_found = box != nullptr;
            if (box == nullptr) {
                // Ends the wait in error() below, which nothing else would answer if the box was
                // not found; the test then fails on box_found instead of hanging.
                boxes.close_all();
                return;
            }
            seen_title = box->windowTitle();
            // The click and the keys go to the window behind the box. Their effect is checked
            // after the wait, where a failure can return normally.
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClicks(entry, QStringLiteral("abc"));
            box->button(QMessageBox::Ok)->click();
        });
        // Comes back only after the timer above has pressed OK, so everything the lambda recorded
        // is ready to be checked.
        boxes.error(QStringLiteral("Error"), QStringLiteral("Network down"));

        QVERIFY(box_found);
        QCOMPARE(seen_title, QStringLiteral("Error"));
        QCOMPARE(clicks, 0);
        QCOMPARE(entry->text(), QString());
        // Once answered, the window takes input again.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QVERIFY(open_box() == nullptr);
    }

    void box_without_waiting_returns_at_once() {
        QWidget window;
        window.setObjectName(QStringLiteral("quillmere"));
        auto* button = new QPushButton(QStringLiteral("Go"), &window);
        window.show();
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });

        QtMessageBoxes boxes;
        int closed = 0;
        boxes.show_without_waiting(BoxKind::warning, QStringLiteral("Balance"),
                                   QStringLiteral("Key valid (balance fetch failed)"),
                                   [&closed] { ++closed; });
        QMessageBox* box = open_box();
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), QStringLiteral("Balance"));
        QCOMPARE(box->text(), QStringLiteral("Key valid (balance fetch failed)"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        // The test never hands its window to the boxes; they have to find it themselves.
        QCOMPARE(box->parentWidget(), &window);
        QCOMPARE(closed, 0);
        // It keeps input away from the window until answered, like the boxes that wait.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 0);

        // The callback has run by the time click() returns, while the box may take another turn of
        // the event loop to go. Hence a plain comparison for the first and a retried one for the
        // second.
        box->button(QMessageBox::Ok)->click();
        QCOMPARE(closed, 1);
        QTRY_VERIFY(open_box() == nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        // Checked again once the box is gone: its closing is reported once, not a second time when
        // it is taken down.
        QCOMPARE(closed, 1);
    }

    // The window manager writes the title in the frame beside its buttons (close, maximise,
    // minimise) and the window's icon, each at least a line high and wide; a box narrower than
    // that shows "…" for its title. "Balance" over "Valid" was 105 px wide.
    void a_box_is_as_wide_as_its_title_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("short text under a longer title") << "Balance"
                                                         << "Valid";
        QTest::newRow("one word") << "Error"
                                  << "x";
        QTest::newRow("a long title") << "Token not remembered"
                                      << "Saved.";
        QTest::newRow("a title in Chinese") << "未保存令牌"
                                            << "好";
    }

    void a_box_is_as_wide_as_its_title() {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QWidget window;
        window.setObjectName(QStringLiteral("quillmere"));
        window.show();
        QtMessageBoxes boxes;
        boxes.show_without_waiting(BoxKind::warning, title, text, nullptr);
        QMessageBox* box = open_box();
        QVERIFY(box != nullptr);
        QFont bold = box->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        const int frame_buttons = 4 * metrics.height();
        QVERIFY2(box->width() >= metrics.horizontalAdvance(title) + frame_buttons,
                 qPrintable(QStringLiteral("%1 px for a title of %2 px")
                                .arg(box->width())
                                .arg(metrics.horizontalAdvance(title))));
        // The text keeps its room as before.
        QVERIFY(box->width() >=
                box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->sizeHint().width());
        boxes.close_all();
    }

    void close_all_closes_the_boxes_not_waited_for() {
        QWidget window;
        window.setObjectName(QStringLiteral("quillmere"));
        window.show();
        QtMessageBoxes boxes;
        QStringList closed;
        for (const QString& title : {QStringLiteral("Error"), QStringLiteral("Balance")}) {
            // The title is captured by value because the callbacks run in close_all(), after the
            // loop and its list of strings are gone.
            boxes.show_without_waiting(BoxKind::error, title, QStringLiteral("text"),
                                       [&closed, title] { closed << title; });
        }
        boxes.close_all();
        // "Error" was opened first and is closed last. Both callbacks have run before close_all()
        // returns.
        QCOMPARE(closed, (QStringList{QStringLiteral("Balance"), QStringLiteral("Error")}));
        QTRY_VERIFY(open_box() == nullptr);
    }

    void box_gone_with_its_window_leaves_input_free() {
        // Declared outside the block so that it outlives the window, and with it the box that the
        // window deletes as its child.
        QtMessageBoxes boxes;
        int closed = 0;
        {
            QWidget window;
            window.setObjectName(QStringLiteral("quillmere"));
            window.show();
            boxes.show_without_waiting(BoxKind::error, QStringLiteral("Error"),
                                       QStringLiteral("text"), [&closed] { ++closed; });
            QVERIFY(open_box() != nullptr);
        }
        QVERIFY(open_box() == nullptr);
        // The next click comes through the event loop, as a user's would.
        QCoreApplication::processEvents();
        QPushButton other(QStringLiteral("Other"));
        other.show();
        int clicks = 0;
        connect(&other, &QPushButton::clicked, [&clicks] { ++clicks; });
        QTest::mouseClick(&other, Qt::LeftButton);
        // The box blocked input to other windows while it was open; that block must end with the
        // box even though nobody answered it.
        QCOMPARE(clicks, 1);
        // A box destroyed along with its window was not answered, so its callback is not called.
        QCOMPARE(closed, 0);
    }

    // information() waits in its own loop, where the first timer queues the second and opens the
    // inner box. The inner wait then runs the second timer, which calls close_all() with both
    // waits still on the stack. The inner call must return first, as the outer one lies beneath
    // it, so the order is "inner", "outer".
    void close_all_ends_every_wait_newest_first() {
        QtMessageBoxes boxes;
        QStringList returned;
        bool inner_box_found = false;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                inner_box_found = open_box() != nullptr;
                boxes.close_all();
            });
            boxes.warning(QStringLiteral("Balance"), QStringLiteral("inner"));
            returned << QStringLiteral("inner");
        });
        boxes.information(QStringLiteral("Welcome to Quillmere"), QStringLiteral("outer"));
        returned << QStringLiteral("outer");
        QVERIFY(inner_box_found);
        QCOMPARE(returned, (QStringList{QStringLiteral("inner"), QStringLiteral("outer")}));
        QVERIFY(open_box() == nullptr);
    }
};

QTEST_MAIN(TestQtMessageBoxes)
#include "test_qt_message_boxes.moc"
