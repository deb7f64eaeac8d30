#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace quillmere;

namespace {

// The box on screen, once it is shown.
QMessageBox* open_box() {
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
                boxes.close_all();
                return;
            }
            seen_title = box->windowTitle();
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClicks(entry, QStringLiteral("abc"));
            box->button(QMessageBox::Ok)->click();
        });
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
