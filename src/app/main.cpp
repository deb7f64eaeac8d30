#include "app/crash_log.h"
#include "app/quillmere.h"
#include "app/quillmere_application.h"
#include "settings/app_dir.h"
#include "ui/dark_theme.h"

#include <QPointer>

#include <clocale>
#include <memory>

int main(int argc, char** argv) {
    using namespace quillmere;

    // The log needs the program directory, which Qt knows once the application exists, so the
    // process-wide handlers are installed only after that: a crash before then is not recorded.
    CrashLog crash_log{std::filesystem::path()};
    QuillmereApplication app(argc, argv, crash_log);
    // Figures are formatted with printf conversions, which must not take a comma decimal point
    // from the user's locale (Qt adopts it at start-up).
    std::setlocale(LC_NUMERIC, "C");
    apply_dark_theme(app);
    crash_log = CrashLog(app_dir());
    crash_log.install_process_handlers();

    // Destroyed once the event loop is over, not from inside it: a close request can arrive
    // while a message box holds an operation of the window on the stack.
    auto window = std::make_unique<Quillmere>();
    QPointer<Quillmere> alive(window.get());
    crash_log.set_secret_source(
        [alive]() -> std::string { return alive ? alive->token() : std::string(); });
    window->show();
    const int status = app.exec();
    window.reset();
    return status;
}
