#include "app/app_icon.h"
#include "app/command_line.h"
#include "app/main_window_run.h"
#include "app/quillmere_application.h"
#include "app/start_claim.h"
#include "app/status_command.h"
#include "app/window_activation.h"
#include "crash/core_dump_guard.h"
#include "crash/crash_log.h"
#include "instance/claim_folder.h"
#include "instance/single_instance.h"
#include "language/ui_language.h"
#include "settings/app_dir.h"
#include "settings/settings_map.h"
#include "ui/dark_theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <clocale>
#include <cstdio>
#include <optional>

int main(int argc, char** argv) {
    using namespace quillmere;
    // Before anything else, so that no dump of the process can hold the token.
    keep_out_of_core_dumps();

    const CommandLine command = parse_command_line(argc, argv);
    if (command.action == CommandLine::Action::show_status) {
        // A status bar's question: the core application finds the settings file as the window
        // does, with no display, no claim on the file and no password store.
        QCoreApplication app(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        QCoreApplication::setApplicationName(QStringLiteral("Quillmere"));
        install_ui_language(app);
        return answer_status(command.status_json, stdout, stderr);
    }
    // Answered before anything else, so that --help and --version need no display.
    if (command.action != CommandLine::Action::run) {
        return answer_command_line(command, stdout, stderr);
    }
    const QByteArray activation_token = launcher_activation_token();

    // The log needs the settings folder, which Qt knows once the application exists, so the
    // process-wide handlers are installed only after that: a crash before then is not recorded.
    CrashLog crash_log{std::filesystem::path()};
    QuillmereApplication app(argc, argv, crash_log);
    // Figures are formatted with printf conversions, which must not take a comma decimal point
    // from the user's locale (Qt adopts it at start-up).
    std::setlocale(LC_NUMERIC, "C");
    // The name gives the per-user settings folder (~/.config/Quillmere) and the window's class,
    // which the desktop entry's StartupWMClass names; the desktop file name ties the window to
    // that entry and its icon where the class is not used.
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    install_ui_language(app);

    // One copy per settings file: a second start brings the first one's window up and ends,
    // before it reads the token or writes anything.
    const std::filesystem::path folder = settings_dir();
    SingleInstance instance(
        QFile::decodeName(QByteArray::fromStdString((folder / SETTINGS_FILE).native())),
        claim_folder());
    if (const std::optional<int> status = settle_start_claim(instance, activation_token)) {
        return *status;
    }

    // Made first, so that the secret service looks up the token while the theme, its fonts and
    // the icon load.
    WindowSeams seams = real_seams();
    apply_dark_theme(app);
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLMERE_APP_ID));
    QApplication::setWindowIcon(app_icon());
    crash_log = CrashLog(folder);
    crash_log.install_process_handlers();

    return run_main_window(crash_log, seams, &instance);
}
