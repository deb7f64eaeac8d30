#include "app/crash_log.h"
#include "app/main_window_run.h"
#include "app/quillmere_application.h"
#include "settings/app_dir.h"
#include "ui/dark_theme.h"

#include <clocale>

int main(int argc, char** argv) {
    using namespace quillmere;

    // The log needs the program directory, which Qt knows once the application exists; until
    // then a crash is still caught by the process-wide handlers below.
    CrashLog crash_log{std::filesystem::path()};
    QuillmereApplication app(argc, argv, crash_log);
    // Figures are formatted with printf conversions, which must not take a comma decimal point
    // from the user's locale (Qt adopts it at start-up).
    std::setlocale(LC_NUMERIC, "C");
    apply_dark_theme(app);
    crash_log = CrashLog(app_dir());
    crash_log.install_process_handlers();

    return run_main_window(crash_log, real_seams());
}
