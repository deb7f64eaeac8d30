/*
 * Chooses font families by what is installed. Each lookup runs once, at its first call, and its
 * result stays in a static, so a family installed later goes unnoticed until a restart.
 * QFontDatabase needs the GUI application to exist before that first call.
 */
#include "ui/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace quillmere {
namespace {

bool installed(const QString& family) {
    return QFontDatabase::hasFamily(family);
}

QStringList text_families() {
    static const QStringList families = [] {
        QStringList found;
        for (const QString& family : {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"),
                                      QStringLiteral("DejaVu Sans")}) {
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
    static const QString family = [] {
        for (const QString& candidate :
             {QStringLiteral("Segoe UI Emoji"), QStringLiteral("Noto Color Emoji")}) {
            if (installed(candidate)) {
                return candidate;
            }
        }
        // With neither installed the caller still gets a name to ask for, and Qt substitutes
        // another font.
        return QStringLiteral("Noto Color Emoji");
    }();
    return family;
}

}  // namespace quillmere
