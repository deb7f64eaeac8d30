/*
 * Watches a window through an event filter, runs the release callback once from the event loop
 * after the first exposure, then deletes itself. As the window's child, the object also goes if
 * the window is destroyed first.
 */
#include "ui/first_frame_heap_release.h"

#include <QEvent>
#include <QWindow>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <utility>

namespace quillmere {

FirstFrameHeapRelease::FirstFrameHeapRelease(QWindow& window, std::function<void()> release)
    : QObject(&window), release_(std::move(release)) {
    window.installEventFilter(this);
}

void FirstFrameHeapRelease::release_free_heap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool FirstFrameHeapRelease::eventFilter(QObject* watched, QEvent* event) {
    // An Expose event also comes when a window stops being exposed, hence the isExposed() test.
    if (event->type() == QEvent::Expose && !pending_ &&
        static_cast<QWindow*>(watched)->isExposed()) {
        pending_ = true;
        watched->removeEventFilter(this);
        // Queued: the widgets paint and send their frame while the exposure is delivered.
        QMetaObject::invokeMethod(
            this,
            [this] {
                release_();
                deleteLater();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillmere
