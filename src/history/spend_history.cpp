#include "history/spend_history.h"

#include "settings/decimal_number.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>

namespace quillmere {
namespace {

constexpr std::string_view HEADER = "time,balance,currency";

QString qpath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

std::string line_of(const HistoryEntry& entry) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(entry.at.time_since_epoch()).count();
    const QByteArray time =
        QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate).toUtf8();
    char balance[32];
    const auto written = std::to_chars(balance, balance + sizeof balance, entry.balance);
    return time.toStdString() + "," + std::string(balance, written.ptr) + "," + entry.currency +
           "\n";
}

bool is_currency_code(std::string_view text) {
    return !text.empty() && text.size() <= 8 &&
           text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos;
}

std::optional<HistoryEntry> entry_of(std::string_view line) {
    const auto first = line.find(',');
    const auto second = first == std::string_view::npos ? first : line.find(',', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const QDateTime time = QDateTime::fromString(
        QString::fromUtf8(line.data(), static_cast<qsizetype>(first)), Qt::ISODate);
    const auto balance = parse_decimal(line.substr(first + 1, second - first - 1));
    const std::string_view currency = line.substr(second + 1);
    if (!time.isValid() || !balance || !std::isfinite(*balance) || !(*balance > 0) ||
        !is_currency_code(currency)) {
        return std::nullopt;
    }
    return HistoryEntry{
        std::chrono::system_clock::time_point(std::chrono::milliseconds(time.toMSecsSinceEpoch())),
        *balance, std::string(currency)};
}

}  // namespace

SpendHistory::SpendHistory(std::filesystem::path file) : file_(std::move(file)) {}

void SpendHistory::open(std::chrono::system_clock::time_point now) {
    entries_.clear();
    QFile in(qpath(file_));
    if (!in.exists()) {
        return;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = in.readAll();
    in.close();

    std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    bool dropped = false;
    // A last line without its line end was cut off by a crash.
    if (!text.empty() && text.back() != '\n') {
        const auto last_end = text.rfind('\n');
        text =
            last_end == std::string_view::npos ? std::string_view() : text.substr(0, last_end + 1);
        dropped = true;
    }
    bool readable = text.empty() || text.starts_with(std::string(HEADER) + "\n");
    if (readable && !text.empty()) {
        text.remove_prefix(HEADER.size() + 1);
    }
    while (readable && !text.empty()) {
        const auto end = text.find('\n');
        const auto entry = entry_of(text.substr(0, end));
        text.remove_prefix(end + 1);
        if (!entry) {
            readable = false;
        } else if (now - entry->at > HISTORY_DAYS) {
            dropped = true;
        } else {
            entries_.push_back(*entry);
        }
    }

    if (!readable) {
        entries_.clear();
        const QString aside = qpath(file_) + QStringLiteral(".unreadable");
        QFile::remove(aside);
        if (!QFile::rename(qpath(file_), aside)) {
            QFile::remove(qpath(file_));
        }
        return;
    }
    if (dropped) {
        rewrite();
    }
}

void SpendHistory::append(const HistoryEntry& entry) {
    entries_.push_back(entry);
    QFile out(qpath(file_));
    const bool fresh = !out.exists() || out.size() == 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return;
    }
    const qint64 size_before = out.size();
    const std::string line = (fresh ? std::string(HEADER) + "\n" : std::string()) + line_of(entry);
    if (out.write(line.data(), static_cast<qint64>(line.size())) !=
        static_cast<qint64>(line.size())) {
        out.resize(size_before);
    }
}

void SpendHistory::rewrite() {
    std::string text = std::string(HEADER) + "\n";
    for (const HistoryEntry& entry : entries_) {
        text += line_of(entry);
    }
    QSaveFile out(qpath(file_));
    if (out.open(QIODevice::WriteOnly)) {
        out.write(text.data(), static_cast<qint64>(text.size()));
        out.commit();
    }
}

}  // namespace quillmere
