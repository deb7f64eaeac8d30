/*
 * Hands the address to the desktop; strict parsing repairs no malformed one.
 */
#include "ui/desktop_browser_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace quillmere {

void DesktopBrowserOpener::open(const QString& url) {
    QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

}  // namespace quillmere
