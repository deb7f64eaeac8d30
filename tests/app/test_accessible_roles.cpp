// No part of the window reads to assistive technology as a window of its own: a screen reader
// takes a frame, a window, a dialog or an alert for a top-level window, finds it never active
// and ignores the focus inside it. Only real windows (dialogs among them) may have such roles.

#include "app/quillmere.h"
#include "support/window_fixture.h"

#include <QAccessible>
#include <QtTest>

using namespace quillmere;
using namespace quillmere::testing;

namespace {

bool window_level(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Window:
        case QAccessible::Border:  // reported as a frame
        case QAccessible::Dialog:
        case QAccessible::AlertMessage:
        case QAccessible::HelpBalloon:
        case QAccessible::Assistant:
            return true;
        default:
            return false;
    }
}

// Every widget inside `window` that reads as a window, by object name and class.
QStringList read_as_windows(QWidget& window) {
    QStringList found;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isWindow()) {
            continue;
        }
        const QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (face != nullptr && window_level(face->role())) {
            found << widget->objectName() + u' ' + QLatin1String(widget->metaObject()->className());
        }
    }
    return found;
}

QAccessible::Role role_of(QWidget& window, const char* name) {
    auto* widget = window.findChild<QWidget*>(QLatin1String(name));
    return widget == nullptr ? QAccessible::NoRole
                             : QAccessible::queryAccessibleInterface(widget)->role();
}

}  // namespace

class TestAccessibleRoles : public QObject {
    Q_OBJECT
  private slots:
    // Both views built, the budget alert's banner on (90 % used).
    void no_part_of_the_window_reads_as_a_window() {
        WindowFixture fixture;
        fixture.write_settings_file(R"({"spend_allocation": 100, "starting_balance": 100,
                                        "current_balance": 10})");
        Quillmere& window = fixture.start();
        window.show_dashboard();
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("dismiss_btn"))->isVisible());
        window.show_settings();
        const QStringList found = read_as_windows(window);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral(", "))));
        // The two containers that used to: a pane, and a notification a reader speaks.
        QCOMPARE(role_of(window, "dash"), QAccessible::Pane);
        QCOMPARE(role_of(window, "alert_frame"), QAccessible::Notification);
    }
};

QTEST_MAIN(TestAccessibleRoles)
#include "test_accessible_roles.moc"
