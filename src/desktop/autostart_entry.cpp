#include "desktop/autostart_entry.h"

#include "desktop/app_id.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <utility>

namespace quillmere {
namespace {

QString entry_file_name() {
    return QString::fromLatin1(APP_ID) + QStringLiteral(".desktop");
}

bool is_group_header(const QString& line) {
    return line.startsWith(QLatin1Char('['));
}

QString key_of(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : line.left(equals).trimmed();
}

// The program an Exec value starts: its first word, unquoted.
QString exec_program(const QString& exec) {
    const QString value = exec.trimmed();
    if (value.startsWith(QLatin1Char('"'))) {
        QString program;
        for (qsizetype i = 1; i < value.size(); ++i) {
            if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
                program += value[++i];
            } else if (value[i] == QLatin1Char('"')) {
                break;
            } else {
                program += value[i];
            }
        }
        return program;
    }
    return value.section(QLatin1Char(' '), 0, 0);
}

QString canonical_program(const QString& program) {
    const QString found =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    return found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath();
}

QString main_group_value(const QString& text, const QString& key) {
    bool in_main = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (is_group_header(line)) {
            in_main = line.trimmed() == QLatin1String("[Desktop Entry]");
        } else if (in_main && key_of(line) == key) {
            return line.mid(line.indexOf(QLatin1Char('=')) + 1);
        }
    }
    return {};
}

}  // namespace

AutostartEntry::AutostartEntry(QString autostart_folder, QString installed_entry, QString program)
    : folder_(std::move(autostart_folder)),
      installed_entry_(std::move(installed_entry)),
      program_(std::move(program)) {}

AutostartEntry AutostartEntry::for_running_program() {
    return AutostartEntry(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/autostart"),
        QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry_file_name()),
        QCoreApplication::applicationFilePath());
}

QString AutostartEntry::path() const {
    return folder_ + QLatin1Char('/') + entry_file_name();
}

bool AutostartEntry::exists() const {
    return QFileInfo::exists(path());
}

bool AutostartEntry::program_is_installed(const QString& installed_text) const {
    const QString installed =
        canonical_program(exec_program(main_group_value(installed_text, QStringLiteral("Exec"))));
    return !installed.isEmpty() && installed == QFileInfo(program_).canonicalFilePath();
}

bool AutostartEntry::write() const {
    QString installed_text;
    if (!installed_entry_.isEmpty()) {
        QFile installed(installed_entry_);
        if (installed.open(QIODevice::ReadOnly)) {
            installed_text = QString::fromUtf8(installed.readAll());
        }
    }
    if (!QDir().mkpath(folder_)) {
        return false;
    }
    QSaveFile entry(path());
    if (!entry.open(QIODevice::WriteOnly)) {
        return false;
    }
    entry.write(
        entry_text(installed_text, program_, program_is_installed(installed_text)).toUtf8());
    return entry.commit();
}

bool AutostartEntry::remove() const {
    return !exists() || QFile::remove(path());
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
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

QString AutostartEntry::entry_text(const QString& installed_text, const QString& program,
                                   bool program_is_installed) {
    if (installed_text.isEmpty()) {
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
