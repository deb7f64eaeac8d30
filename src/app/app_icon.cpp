#include "app/app_icon.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace quillmere {

QIcon app_icon() {
    QIcon icon;
    for (const QFileInfo& render : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files)) {
        // Read as PNG and nothing else: a reader left to find the format, as QIcon::addFile's
        // is, loads every image format plugin installed to ask each about it.
        QImageReader reader(render.filePath(), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        const int side = render.baseName().toInt();
        // A render whose size is not its name's is left out, as addFile would leave it.
        if (image.isNull() || (side > 0 && image.size() != QSize(side, side))) {
            continue;
        }
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace quillmere
