// The picture of the tray icon in README.md: the program's own renders of its tray icon at 0,
// 30, 60, 85 and 100 % used, at 64 px with the percent inside and at 22 px with the ring alone,
// side by side on a panel's dark grey. Taken by scripts/screenshot.sh (scene tray-icons).
//
// Usage: bench_tray_icons OUT.png

#include "tray/tray_icon_image.h"
#include "ui/dark_theme.h"

#include <QApplication>
#include <QPainter>

#include <cstdio>
#include <iterator>

int main(int argc, char** argv) {
    using namespace quillmere;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    int app_argc = 1;
    QApplication app(app_argc, argv);
    // The icon's figures are set in the window's font.
    apply_dark_theme(app);

    constexpr int LARGE = 64;
    constexpr int SMALL = 22;
    constexpr int STEP = 80;
    constexpr double PERCENTS[] = {0.0, 30.0, 60.0, 85.0, 100.0};
    constexpr int COUNT = static_cast<int>(std::size(PERCENTS));
    QImage picture(COUNT * STEP + 10, 90, QImage::Format_RGB32);
    picture.fill(QColor(0x1f, 0x1f, 0x1f));
    QPainter painter(&picture);
    for (int i = 0; i < COUNT; ++i) {
        const int middle = 10 + i * STEP + LARGE / 2;
        painter.drawImage(middle - LARGE / 2, 2, tray_icon_image(PERCENTS[i], LARGE));
        painter.drawImage(middle - SMALL / 2, 2 + LARGE + 2, tray_icon_image(PERCENTS[i], SMALL));
    }
    painter.end();
    if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
