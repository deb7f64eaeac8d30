// The program as it runs for a user, with three differences that tests need: the settings file
// and the crash log live in the folder given as the first argument, the DeepSeek calls go to the
// base address and CA file of the second and third, and the token is kept in memory. A line on
// standard input asks the window to close, as the window manager would.

#include "app/main_window_run.h"
#include "app/quillmere_application.h"
#include "crash/crash_log.h"
#include "support/loopback_window_seams.h"
#include "ui/dark_theme.h"

#include <QSocketNotifier>

#include <unistd.h>
#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
    using namespace quillmere;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER API_BASE CA_FILE\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    CrashLog crash_log{folder};
    QuillmereApplication app(argc, argv, crash_log);
    std::setlocale(LC_NUMERIC, "C");
    apply_dark_theme(app);
    crash_log.install_process_handlers();

    const WindowSeams seams = testing::loopback_window_seams(folder, argv[2], argv[3]);

    QSocketNotifier close_request(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&close_request, &QSocketNotifier::activated, [&close_request] {
        close_request.setEnabled(false);
        QApplication::closeAllWindows();
    });
    return run_main_window(crash_log, seams);
}
