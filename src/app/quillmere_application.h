#pragma once

#include <QApplication>

namespace quillmere {

class CrashLog;

// The application object: an exception that escapes a UI callback is logged and the event loop
// goes on with the next event.
class QuillmereApplication : public QApplication {
    Q_OBJECT
  public:
    QuillmereApplication(int& argc, char** argv, const CrashLog& crash_log);

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    const CrashLog& crash_log_;
};

}  // namespace quillmere
