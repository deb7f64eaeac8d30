#include "ui/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace quillmere {
namespace {

// Looked up in the database's list of families, read once: hasFamily() would also run
// fontconfig's whole set of substitution rules for each name, before the first frame.
bool installed(const QString& family) {
    static const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

QStringList text_families() {
    static const QStringList families = [] {
        QStringList found;
        // Latin first, then the Chinese families Windows and Debian ship, which draw what the
        // Latin ones lack: left to itself, Qt falls back on a family of its own choosing for
        // each character, such as the Japanese cut of Noto Sans CJK.
        for (const QString& family :
             {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"),
              QStringLiteral("DejaVu Sans"), QStringLiteral("Microsoft YaHei UI"),
              QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
              QStringLiteral("WenQuanYi Zen Hei")}) {
            if (installed(family)) {
                found.append(family);
            }
        }
        return found;
    }();
    return families;
}

}  // namespace

QFont ui_font(int pixel_size, bool bold) {
    QFont font;
    const QStringList families = text_families();
    // With none of them installed the font keeps the application's default family.
    if (!families.isEmpty()) {
        font.setFamilies(families);
    }
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    return font;
}

QString emoji_font_family() {
    static const QString family = installed(QStringLiteral("Segoe UI Emoji"))
                                      ? QStringLiteral("Segoe UI Emoji")
                                      : QStringLiteral("Noto Color Emoji");
    return family;
}

}  // namespace quillmere
