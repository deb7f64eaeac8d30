/*
 * Passes each event to Qt's own delivery inside a catch-all that logs.
 */
#include "app/quillmere_application.h"

#include "crash/crash_log.h"

namespace quillmere {

// Only a reference is kept, so the log must outlive this object.
QuillmereApplication::QuillmereApplication(int& argc, char** argv, const CrashLog& crash_log)
    : QApplication(argc, argv), crash_log_(crash_log) {}

bool QuillmereApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        crash_log_.log_current_exception();
        return false;
    }
}

}  // namespace quillmere
