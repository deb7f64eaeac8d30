#pragma once

#include <QString>
#include <QStringList>

namespace quillmere {

// The freedesktop autostart entry that starts the program at login:
// $XDG_CONFIG_HOME/autostart/<id>.desktop. It is the installed desktop entry, copied, with the
// running program's path as its command when the installed entry starts some other copy (or
// when there is none, in which case a minimal entry is written).
class AutostartEntry {
  public:
    // What in a program's path keeps a desktop entry from starting it.
    enum class PathProblem {
        none,
        control_character,  // a line break, a tab...: the entry would not be valid
        percent_sign,       // valid written as %%, yet GLib's launcher refuses such an entry
        not_unicode,        // bytes that are not UTF-8: the entry could not name the file
    };

    // `autostart_folder` receives the entry; `installed_entry` may be empty or missing;
    // `desktops` names the session's desktop, as XDG_CURRENT_DESKTOP lists them.
    AutostartEntry(QString autostart_folder, QString installed_entry, QString program,
                   QStringList desktops = {});

    // For the running program: the user's autostart folder, the desktop entry found among the
    // installed applications, the running executable and the session's desktop. Needs the
    // QCoreApplication.
    static AutostartEntry for_running_program();

    QString path() const;
    bool exists() const;
    // The next login starts this program through the entry, read as the session reads it
    // (LoginEntry): it is there, the session does not pass it over (hidden, switched off, meant
    // for other desktops, TryExec missing), and its command is this program (not a copy
    // elsewhere, not one that moved).
    bool starts_program() const;

    // What keeps an entry from starting this program; write() writes nothing unless none.
    PathProblem path_problem() const { return path_problem(program_); }
    static PathProblem path_problem(const QString& program);

    // Both report whether the entry is now as asked. A write replaces the entry all or nothing:
    // on failure the earlier entry stays as it was. `why` receives the system's words for a
    // failure of the disk or the folder (empty for a path problem).
    bool write(QString* why = nullptr) const;
    bool remove(QString* why = nullptr) const;

    // The entry's text: `installed_text` with its command pointing at `program` unless
    // `program_is_installed`; a minimal entry when `installed_text` is empty.
    static QString entry_text(const QString& installed_text, const QString& program,
                              bool program_is_installed);
    // `program` as the one argument of a desktop entry's Exec key, quoted and escaped.
    static QString exec_value(const QString& program);
    // The program an entry's text starts: its Exec key's first word, unescaped and unquoted;
    // empty when the text has no Exec key in its main group or is no entry a session loads.
    static QString started_program(const QString& entry_text);

  private:
    bool program_is_installed(const QString& installed_text) const;

    QString folder_;
    QString installed_entry_;
    QString program_;
    QStringList desktops_;
};

}  // namespace quillmere
