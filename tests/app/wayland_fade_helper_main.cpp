// A configured window over the test doubles, on the platform the environment names, with the
// program's own choice of how to fade it. It prints "shown" once the window is up; a line "fade"
// on standard input turns the wheel ten notches towards the user over the dashboard, as a user
// would, and it prints "faded"; the end of standard input ends it.

#include "dashboard/stat_box.h"
#include "refresh/refresh_test_settings.h"
#include "support/window_fixture.h"
#include "ui/dark_theme.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWheelEvent>

#include <unistd.h>
#include <clocale>
#include <cstdio>
#include <exception>

namespace {

int run(int argc, char** argv) {
    using namespace quillmere;
    using namespace quillmere::testing;
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    apply_dark_theme(app);

    WindowFixture fixture;
    // The window decides by the platform, as the program does.
    fixture.opacity.reset();
    Quillmere& window = start_idle(fixture);

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        if (::read(STDIN_FILENO, line, sizeof line - 1) <= 0) {
            commands.setEnabled(false);
            QApplication::quit();
            return;
        }
        if (QByteArray(line).startsWith("fade")) {
            QWidget* over = window.findChild<StatBox*>(QStringLiteral("stat_box"));
            for (int notch = 0; notch < 10; ++notch) {
                QWheelEvent wheel(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(),
                                  QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                  false);
                QApplication::sendEvent(over, &wheel);
            }
            std::printf("faded\n");
            std::fflush(stdout);
        }
    });
    std::printf("shown\n");
    std::fflush(stdout);
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
