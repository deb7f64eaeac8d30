#pragma once

#include <QFile>
#include <QHash>
#include <QString>

namespace quillmere::testing {

// The keys of the [Desktop Entry] group of the file at `path`, "Name[zh_CN]" included; none
// when it cannot be read.
inline QHash<QString, QString> desktop_entry_keys(const QString& path) {
    QFile file(path);
    QHash<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return keys;
    }
    bool in_entry = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            in_entry = line == QLatin1String("[Desktop Entry]");
        } else if (in_entry && line.contains(QLatin1Char('='))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return keys;
}

}  // namespace quillmere::testing
