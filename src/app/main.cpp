#include "app/crash_log.h"
#include "app/main_window_run.h"
#include "app/quillmere_application.h"
#include "settings/app_dir.h"
#include "ui/dark_theme.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include <clocale>
#include <utility>

namespace {

// Every rendered size, so that task bars and window switchers each find a sharp one. Each
// render is named by its size; given the size, the icon decodes a render only when it is asked
// for it, instead of every one up front.
QIcon app_icon() {
    QIcon icon;
    for (const QFileInfo& render : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files)) {
        const int side = render.baseName().toInt();
        icon.addFile(render.filePath(), side > 0 ? QSize(side, side) : QSize());
    }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillmere;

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
    // Made first, so that the secret service looks up the token while the theme, its fonts and
    // the icon load.
    WindowSeams seams = real_seams();
    apply_dark_theme(app);
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLMERE_APP_ID));
    QApplication::setWindowIcon(app_icon());
    crash_log = CrashLog(settings_dir());
    crash_log.install_process_handlers();

    return run_main_window(crash_log, std::move(seams));
}
