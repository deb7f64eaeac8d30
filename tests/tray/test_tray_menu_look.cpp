// The tray menu as Qt draws it itself, where the panel leaves the drawing to the program (an X11
// tray of the older kind, such as tint2's): every check box in it must show, checked or not.
#include "desktop/autostart_entry.h"
#include "support/recording_tray.h"
#include "tray/start_at_login_item.h"
#include "tray/tray_indicator.h"
#include "ui/dark_theme.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace quillmere;

namespace {

double luminance(const QColor& color) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// The contrast ratio of two colours, 1 to 21.
double contrast(const QColor& a, const QColor& b) {
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// Pixels of the item's check box column, left of its text, that stand out from the item's
// background by at least the ratio that controls need (3:1).
int standing_out(const QImage& menu, const QRect& item, const QColor& background) {
    int count = 0;
    const int column = item.height();
    for (int y = item.top(); y <= item.bottom(); ++y) {
        for (int x = item.left(); x < item.left() + column; ++x) {
            if (contrast(menu.pixelColor(x, y), background) >= 3.0) {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace

class TestTrayMenuLook : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { apply_dark_theme(*qApp); }

    void the_check_box_shows_checked_and_unchecked_data() {
        QTest::addColumn<bool>("hovered");
        QTest::newRow("on the menu's background") << false;
        QTest::newRow("under the pointer") << true;
    }

    void the_check_box_shows_checked_and_unchecked() {
        QFETCH(bool, hovered);
        QTemporaryDir dir;
        const AutostartEntry entry(dir.filePath(QStringLiteral("autostart")), QString(),
                                   QStringLiteral("/opt/q/quillmere"));
        TrayIndicator indicator(TrayActions{}, std::make_shared<testing::RecordingTray>());
        QMenu* menu = indicator.menu();
        QAction* item = add_start_at_login_item(menu, entry);
        QVERIFY(!item->isChecked());
        menu->adjustSize();
        if (hovered) {
            menu->setActiveAction(item);
        }
        const QRect rect = menu->actionGeometry(item);

        const QImage unchecked = menu->grab().toImage();
        // The item's background, right of its text.
        const QColor background = unchecked.pixelColor(rect.right() - 2, rect.center().y());
        item->setChecked(true);
        const QImage checked = menu->grab().toImage();

        // A 1-pixel frame around a box of about 12 px has some 40 pixels; the mark adds more.
        const int frame = standing_out(unchecked, rect, background);
        const int marked = standing_out(checked, rect, background);
        QVERIFY2(frame >= 30, qPrintable(QStringLiteral("unchecked: %1 pixels stand out on %2")
                                             .arg(frame)
                                             .arg(background.name())));
        QVERIFY2(
            marked >= frame + 10,
            qPrintable(QStringLiteral("checked: %1 pixels, unchecked %2").arg(marked).arg(frame)));
    }
};

QTEST_MAIN(TestTrayMenuLook)
#include "test_tray_menu_look.moc"
