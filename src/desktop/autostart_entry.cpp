/*
 * Keeps the desktop entry in the user's autostart folder that starts this program at login.
 * write() composes the entry, from the installed application's entry where there is one, and puts
 * it in place; remove() deletes it; starts_program() reads it back and judges whether the session
 * would start this very program from it. The object holds only paths and desktop names fixed at
 * construction, and the entry is read from disk at each question, so a change made elsewhere is
 * noticed.
 */
#include "desktop/autostart_entry.h"

#include "desktop/app_id.h"
#include "desktop/login_entry.h"
#include "files/whole_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace quillmere {
namespace {

QString entry_file_name() {
    return QString::fromLatin1(APP_ID) + QStringLiteral(".desktop");
}

// GLib's reader skips the blanks a line starts with, whatever the line is.
bool is_group_header(const QString& line) {
    return line.trimmed().startsWith(QLatin1Char('['));
}

// Blanks around the key are dropped, so " Exec = x" gives "Exec". A comment "#Exec=x" gives
// "#Exec" and a translated key keeps its bracket, so neither is taken for Exec. A line without "="
// gives an empty key.
QString key_of(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : line.left(equals).trimmed();
}

std::filesystem::path std_path(const QString& path) {
    // Goes through the bytes Qt itself uses for file names, so that both libraries mean the same
    // file.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The file a command names, found on the PATH when it has no folder; empty when there is none.
QString program_file(const QString& program) {
    return program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
}

QString canonical_program(const QString& program) {
    const QString found = program_file(program);
    return found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath();
}

// Two commands start the same program: the same file, through links; by their paths where
// either file is missing.
bool same_program(const QString& started, const QString& program) {
    const QString started_file = program_file(started);
    if (started_file.isEmpty() || program.isEmpty()) {
        return false;
    }
    // canonicalFilePath() is empty for a missing file, hence the comparison by cleaned paths
    // below: there "/opt/a/../q" and "/opt/q" still match.
    const QString a = QFileInfo(started_file).canonicalFilePath();
    const QString b = QFileInfo(program).canonicalFilePath();
    if (!a.isEmpty() && !b.isEmpty()) {
        return a == b;
    }
    return QDir::cleanPath(QFileInfo(started_file).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(program).absoluteFilePath());
}

// A file that cannot be read gives the same empty result as an empty one; write() then composes
// its entry as if none were installed.
QByteArray file_bytes(const QString& path) {
    const auto bytes = read_whole_file(std_path(path));
    return bytes ? QByteArray::fromStdString(*bytes) : QByteArray();
}

QString file_text(const QString& path) {
    return QString::fromUtf8(file_bytes(path));
}

}  // namespace

AutostartEntry::AutostartEntry(QString autostart_folder, QString installed_entry, QString program,
                               QStringList desktops)
    : folder_(std::move(autostart_folder)),
      installed_entry_(std::move(installed_entry)),
      program_(std::move(program)),
      desktops_(std::move(desktops)) {}

// The installed entry's path is empty when none is found, which write() accepts. The desktop
// variable may name several, "A:B" giving A and B; unset, it gives an empty list.
AutostartEntry AutostartEntry::for_running_program() {
    return AutostartEntry(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/autostart"),
        QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry_file_name()),
        QCoreApplication::applicationFilePath(),
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts));
}

QString AutostartEntry::path() const {
    return folder_ + QLatin1Char('/') + entry_file_name();
}

// True even for an entry the session would skip or one that starts another program;
// starts_program() tells these apart. A link whose target is missing counts as absent here, yet
// remove() still deletes it.
bool AutostartEntry::exists() const {
    return QFileInfo::exists(path());
}

bool AutostartEntry::program_is_installed(const QString& installed_text) const {
    const QString installed = canonical_program(started_program(installed_text));
    // Without the check for empty, an installed program that cannot be found would equal a running
    // program whose file is gone, since both paths are then empty.
    return !installed.isEmpty() && installed == QFileInfo(program_).canonicalFilePath();
}

QString AutostartEntry::started_program(const QString& entry_text) {
    const auto entry = LoginEntry::read(entry_text.toUtf8());
    return entry ? entry->program() : QString();
}

bool AutostartEntry::starts_program() const {
    if (!QFileInfo(path()).isFile()) {
        return false;
    }
    const auto entry = LoginEntry::read(file_bytes(path()));
    // The session also skips an entry whose TryExec program is missing.
    if (!entry || entry->skipped_on(desktops_) ||
        (!entry->try_exec().isEmpty() &&
         !QFileInfo(program_file(entry->try_exec())).isExecutable())) {
        return false;
    }
    return same_program(entry->program(), program_);
}

// Reports the first problem met, in the order of the checks: a path with both a line break and a
// percent sign gives control_character. A line break would otherwise end the Exec line in the
// middle of the path.
AutostartEntry::PathProblem AutostartEntry::path_problem(const QString& program) {
    // A name whose bytes are not UTF-8 was decoded with replacement characters.
    if (program.contains(QChar::ReplacementCharacter) ||
        QFile::decodeName(QFile::encodeName(program)) != program) {
        return PathProblem::not_unicode;
    }
    for (const QChar c : program) {
        if (c.category() == QChar::Other_Control) {
            return PathProblem::control_character;
        }
    }
    if (program.contains(QLatin1Char('%'))) {
        return PathProblem::percent_sign;
    }
    return PathProblem::none;
}

bool AutostartEntry::write(QString* why) const {
    const auto failed = [why](const QString& cause) {
        if (why != nullptr) {
            *why = cause;
        }
        return false;
    };
    // Checked before anything on disk is touched. The cause stays empty, as path_problem() already
    // names the reason.
    if (path_problem() != PathProblem::none) {
        return failed(QString());
    }
    const QString installed_text =
        installed_entry_.isEmpty() ? QString() : file_text(installed_entry_);
    std::error_code folder_error;
    std::filesystem::create_directories(std_path(folder_), folder_error);
    // The error code decides, not the return value, which is also false when the folder already
    // exists.
    if (folder_error) {
        return failed(QString::fromStdString(folder_error.message()));
    }
    const std::filesystem::path file = std_path(path());
    remove_unfinished_replacements(file);
    std::string cause;
    // An entry linked to elsewhere (the installed one, say) is replaced, never written through.
    ReplaceOptions replace_a_link;
    replace_a_link.follow_link = false;
    if (!replace_whole_file(
            file,
            entry_text(installed_text, program_, program_is_installed(installed_text))
                .toStdString(),
            &cause, replace_a_link)) {
        return failed(QString::fromStdString(cause));
    }
    return true;
}

bool AutostartEntry::remove(QString* why) const {
    QFile entry(path());
    // exists() follows links, so a link to a missing file needs the check of its own. Nothing at
    // the path counts as success; of a link, only the link itself is removed.
    if (!QFileInfo(path()).isSymLink() && !entry.exists()) {
        return true;
    }
    if (!entry.remove()) {
        if (why != nullptr) {
            *why = entry.errorString();
        }
        return false;
    }
    return true;
}

QString AutostartEntry::exec_value(const QString& program) {
    // Quoting first (inside double quotes a backslash escapes " ` $ and \), then the Exec
    // key's field codes (a literal % doubled), then the string escapes every value has.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    quoted += QLatin1Char('"');
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Must come last, so that it also doubles the backslashes added by the quoting: /opt/a$b is
    // "/opt/a\$b" after quoting and "/opt/a\\$b" here. A backslash in the path itself ends up as
    // four.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

// With no installed text a minimal entry is composed; if the installed entry starts this same
// program, its text is kept as it is. Otherwise the text is kept but for its main group, where
// Exec is pointed at this program and TryExec is dropped.
QString AutostartEntry::entry_text(const QString& installed_text, const QString& program,
                                   bool program_is_installed) {
    if (installed_text.isEmpty()) {
        // Both places are filled by one call to arg(), so a "%2" within the path is not taken for
        // the second place.
        return QStringLiteral(
                   "[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=Quillmere\n"
                   "Comment=Keep an eye on prepaid DeepSeek API spend\n"
                   "Exec=%1\n"
                   "Icon=%2\n"
                   "Terminal=false\n")
            .arg(exec_value(program), QString::fromLatin1(APP_ID));
    }
    if (program_is_installed) {
        return installed_text;
    }
    // TryExec names the installed program, which may be missing: it would hide the entry.
    QStringList lines;
    bool in_main = false;
    for (const QString& line : installed_text.split(QLatin1Char('\n'))) {
        if (is_group_header(line)) {
            // Keys count only inside the main group. Another group, such as one for an action,
            // keeps its own Exec line.
            in_main = line.trimmed() == QLatin1String("[Desktop Entry]");
        } else if (in_main && key_of(line) == QLatin1String("TryExec")) {
            continue;
        } else if (in_main && key_of(line) == QLatin1String("Exec")) {
            lines << QStringLiteral("Exec=") + exec_value(program);
            continue;
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace quillmere
