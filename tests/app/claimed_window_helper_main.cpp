// The program's start as it runs for a user, claim and hand-over included, with the settings
// file in the folder given as the first argument, the DeepSeek calls going to the base address
// and CA file of the second and third, and the token kept in memory. A line "save" on standard
// input presses "Save & Fetch Live Balance".

#include "app/main_window_run.h"
#include "app/quillmere.h"
#include "app/quillmere_application.h"
#include "app/start_claim.h"
#include "app/window_activation.h"
#include "crash/crash_log.h"
#include "instance/claim_folder.h"
#include "instance/single_instance.h"
#include "settings/settings_map.h"
#include "support/loopback_window_seams.h"
#include "ui/dark_theme.h"

#include <QFile>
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
    const QByteArray activation_token = launcher_activation_token();
    const std::filesystem::path folder = argv[1];
    CrashLog crash_log{folder};
    QuillmereApplication app(argc, argv, crash_log);
    std::setlocale(LC_NUMERIC, "C");
    // As the program names itself: the name assistive technology gives its windows too.
    QApplication::setApplicationName(QStringLiteral("Quillmere"));

    SingleInstance instance(QFile::decodeName((folder / SETTINGS_FILE).c_str()), claim_folder());
    if (const std::optional<int> status = settle_start_claim(instance, activation_token)) {
        return *status;
    }

    apply_dark_theme(app);
    crash_log.install_process_handlers();
    const WindowSeams seams = testing::loopback_window_seams(folder, argv[2], argv[3]);

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&commands] {
        char line[64] = {};
        if (::read(STDIN_FILENO, line, sizeof line - 1) <= 0) {
            commands.setEnabled(false);
            return;
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<Quillmere*>(widget)) {
                window->save_and_activate();
            }
        }
    });
    return run_main_window(crash_log, seams, &instance);
}
