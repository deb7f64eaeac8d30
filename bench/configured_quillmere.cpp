// Quillmere as shipped, with one difference: its DeepSeek calls go to the loopback HTTPS server
// named on the command line (base address and CA file), so that a configured start can be
// measured against a server that answers. The shipped program takes no arguments; this variant
// exists only in the benchmarks.
//
// Usage: bench_configured_quillmere BASE_URL CA_FILE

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
#include "ui/dark_theme.h"

#include <QFile>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

int main(int argc, char** argv) {
    using namespace quillmere;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BASE_URL CA_FILE\n", argv[0]);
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
    apply_dark_theme(app);
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLMERE_APP_ID));
    QApplication::setWindowIcon(app_icon());
    crash_log = CrashLog(folder);
    crash_log.install_process_handlers();

    return run_main_window(crash_log, std::move(seams), &instance);
}
