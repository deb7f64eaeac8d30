#pragma once

#include <QString>

namespace quillmere {

// The freedesktop autostart entry that starts the program at login:
// $XDG_CONFIG_HOME/autostart/<id>.desktop. It is the installed desktop entry, copied, with the
// running program's path as its command when the installed entry starts some other copy (or
// when there is none, in which case a minimal entry is written).
class AutostartEntry {
  public:
    // `autostart_folder` receives the entry; `installed_entry` may be empty or missing.
    AutostartEntry(QString autostart_folder, QString installed_entry, QString program);

    // For the running program: the user's autostart folder, the desktop entry found among the
    // installed applications, the running executable. Needs the QCoreApplication.
    static AutostartEntry for_running_program();

    QString path() const;
    bool exists() const;
    // Both report whether the entry is now as asked.
    bool write() const;
    bool remove() const;

    // The entry's text: `installed_text` with its command pointing at `program` unless
    // `program_is_installed`; a minimal entry when `installed_text` is empty.
    static QString entry_text(const QString& installed_text, const QString& program,
                              bool program_is_installed);
    // `program` as the one argument of a desktop entry's Exec key, quoted and escaped.
    static QString exec_value(const QString& program);

  private:
    bool program_is_installed(const QString& installed_text) const;

    QString folder_;
    QString installed_entry_;
    QString program_;
};

}  // namespace quillmere
