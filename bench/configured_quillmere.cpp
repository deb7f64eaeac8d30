// Quillmere as shipped, with one difference: its DeepSeek calls go to the loopback HTTPS server
// named on the command line (base address and CA file), so that a configured start can be
// measured against a server that answers. The shipped program takes no arguments; this variant
// exists only in the benchmarks and for the pictures of the window (scripts/screenshot.sh).
//
// Usage: bench_configured_quillmere BASE_URL CA_FILE [--still-at TIME [--parts FILE]]
//   --still-at: a still window for pictures: the wall clock stands at TIME (ISO 8601, such as
//   2026-12-16T14:30:00Z), the pulse, the flash and the periodic refresh keep their first step
//   (StillTimers), text cursors do not blink and no notice goes to the desktop.
//   --parts: writes the main window's named widgets that show, with their places in the window,
//   to FILE ("name<TAB>accessible name<TAB>x y width height<TAB>1 if enabled, else 0" a line),
//   rewritten five times a second, so that a picture can wait for a state and have marks drawn.

#include "app/app_icon.h"
#include "app/main_window_run.h"
#include "app/quillmere_application.h"
#include "app/start_claim.h"
#include "crash/core_dump_guard.h"
#include "crash/crash_log.h"
#include "instance/claim_folder.h"
#include "instance/single_instance.h"
#include "language/ui_language.h"
#include "net/network_service_client.h"
#include "settings/app_dir.h"
#include "settings/settings_map.h"
#include "still_timers.h"
#include "support/fake_wall_clock.h"
#include "support/recording_notifier.h"
#include "ui/dark_theme.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace quillmere;

constexpr int PARTS_PERIOD_MS = 200;

// The named widgets of the main window that show, each with its place in the window.
void write_parts(const QString& file) {
    QWidget* main = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QStringLiteral("quillmere")) {
            main = top;
        }
    }
    if (main == nullptr) {
        return;
    }
    QString lines;
    for (const QWidget* widget : main->findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty() || !widget->isVisible()) {
            continue;
        }
        const QPoint at = widget->mapTo(main, QPoint());
        lines += QStringLiteral("%1\t%2\t%3 %4 %5 %6\t%7\n")
                     .arg(widget->objectName(), widget->accessibleName())
                     .arg(at.x())
                     .arg(at.y())
                     .arg(widget->width())
                     .arg(widget->height())
                     .arg(widget->isEnabled() ? 1 : 0);
    }
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(lines.toUtf8());
        out.commit();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool still = argc >= 5 && std::strcmp(argv[3], "--still-at") == 0;
    const bool parts = still && argc == 7 && std::strcmp(argv[5], "--parts") == 0;
    if (argc != 3 && !(still && argc == 5) && !parts) {
        std::fprintf(stderr, "usage: %s BASE_URL CA_FILE [--still-at TIME [--parts FILE]]\n",
                     argv[0]);
        return 2;
    }
    const DeepSeekEndpoint endpoint{argv[1], std::chrono::seconds(15), argv[2]};

    // The same steps as the program's entry point.
    keep_out_of_core_dumps();
    CrashLog crash_log{std::filesystem::path()};
    int app_argc = 1;
    QuillmereApplication app(app_argc, argv, crash_log);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    install_ui_language(app);
    const std::filesystem::path folder = settings_dir();
    SingleInstance instance(
        QFile::decodeName(QByteArray::fromStdString((folder / SETTINGS_FILE).native())),
        claim_folder());
    if (const std::optional<int> status = settle_start_claim(instance, QByteArray())) {
        return *status;
    }
    WindowSeams seams = real_seams();
    seams.service = std::make_shared<NetworkServiceClient>(endpoint);
    if (still) {
        const QDateTime at = QDateTime::fromString(QString::fromUtf8(argv[4]), Qt::ISODate);
        if (!at.isValid()) {
            std::fprintf(stderr, "%s: not a time: %s\n", argv[0], argv[4]);
            return 2;
        }
        auto clock = std::make_shared<testing::FakeWallClock>();
        clock->set(std::chrono::system_clock::time_point(
            std::chrono::milliseconds(at.toMSecsSinceEpoch())));
        seams.clock = clock;
        seams.timers = std::make_shared<StillTimers>(seams.timers);
        // A crossing's notice would go to whatever notification service the bus starts.
        seams.notifier = std::make_shared<testing::RecordingNotifier>();
        QApplication::setCursorFlashTime(0);
    }
    apply_dark_theme(app);
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLMERE_APP_ID));
    QApplication::setWindowIcon(app_icon());
    crash_log = CrashLog(folder);
    crash_log.install_process_handlers();

    QTimer parts_timer;
    if (parts) {
        const QString file = QString::fromLocal8Bit(argv[6]);
        QObject::connect(&parts_timer, &QTimer::timeout, [file] { write_parts(file); });
        parts_timer.start(PARTS_PERIOD_MS);
    }
    return run_main_window(crash_log, seams, &instance);
}
