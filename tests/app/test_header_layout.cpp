#include "app/quillmere.h"
#include "support/layout_faults.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"
#include "ui/emoji_text.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include <memory>

using namespace quillmere;
using namespace quillmere::testing;

// The header keeps its whole content readable at every width the window allows, in both views
// and with every status the header can show.
class TestHeaderLayout : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { window_ = &fixture_.start(); }

    void whole_content_shows_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("settings_view");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("dot");
        QTest::addColumn<bool>("verified");
        for (const int width : {430, 460, 600}) {
            for (const bool settings_view : {false, true}) {
                for (const char* status : {"", "Active", "Inactive", "Offline", "Warning"}) {
                    for (const bool dot : {false, true}) {
                        for (const bool verified : {false, true}) {
                            QTest::addRow("%d %s '%s'%s%s", width,
                                          settings_view ? "settings" : "dashboard", status,
                                          dot ? " dot" : "", verified ? " verified" : "")
                                << width << settings_view << QString::fromUtf8(status) << dot
                                << verified;
                        }
                    }
                }
            }
        }
    }
    void whole_content_shows() {
        QFETCH(int, width);
        QFETCH(bool, settings_view);
        QFETCH(QString, status);
        QFETCH(bool, dot);
        QFETCH(bool, verified);
        Quillmere& window = *window_;
        if (settings_view) {
            window.show_settings();
        } else {
            window.show_dashboard();
        }
        WindowProbe(window).set_status(status, "#ff4d4d");
        find<EmojiLabel>(window, "alert_dot")->set_text(dot ? QStringLiteral("🔴") : QString());
        find<EmojiLabel>(window, "verified_label")
            ->set_text(verified ? QStringLiteral("✅ Verified") : QString());
        window.resize(width, 560);
        // Nested layouts settle one level per round of posted layout requests.
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
        }
        QCOMPARE(window.width(), width);

        QWidget* panel = settings_view
                             ? static_cast<QWidget*>(find<QScrollArea>(window, "settings_frame"))
                             : find<QWidget>(window, "dash");
        const QStringList faults = layout_faults(
            window, {find<QPushButton>(window, "back_btn"), find(window, "logo_badge"),
                     find(window, "app_name"), find(window, "app_tag"), find(window, "alert_dot"),
                     find(window, "status_text"), find(window, "verified_label"), panel});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

  private:
    WindowFixture fixture_;
    Quillmere* window_ = nullptr;
};

QTEST_MAIN(TestHeaderLayout)
#include "test_header_layout.moc"
