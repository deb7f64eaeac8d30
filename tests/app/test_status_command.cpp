// `quillmere --status` and `--status=json`, run as real processes on a copy of the program with
// settings and a history of the test's own, on a machine without a display or a bus.
#include "instance/claim_folder.h"
#include "instance/single_instance.h"
#include "support/file_text.h"
#include "support/history_line.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <chrono>
#include <ctime>

namespace quillmere {

using namespace testing;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

namespace {

struct Answer {
    int status = -1;
    QString out;
    QString err;
};

// A reading `minutes` before now, at a whole second.
struct Reading {
    int minutes;
    double balance;
};

// 20 bought, the given balance left, in dollars.
std::string settings_with(double balance, const char* extra = "") {
    return "{\"username\": \"ada\", \"spend_allocation\": 20.0, \"current_balance\": " +
           std::to_string(balance) + ", \"starting_balance\": 20.0, \"currency\": \"USD\"" + extra +
           "}";
}

// The balance six hours minus a minute before now that makes $12.50 last 76 hours (3 d 4 h)
// when the last reading, two minutes before now, is $12.50.
constexpr double SIX_HOURS_BEFORE = 12.5 + 12.5 / 76.0 * (357.0 / 60.0);

// "14:16" for a time today, "13 Dec 14:16" for another day, in UTC as the process runs.
QString clock_text(Clock::time_point at, Clock::time_point now) {
    const auto utc = [](Clock::time_point t) {
        return QDateTime::fromSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count(),
            QTimeZone::utc());
    };
    return utc(at).date() == utc(now).date() ? utc(at).toString(QStringLiteral("HH:mm"))
                                             : utc(at).toString(QStringLiteral("d MMM HH:mm"));
}

}  // namespace

// A copy of the program in a folder of its own, which holds its settings file and history.
class StatusCopy {
  public:
    StatusCopy() {
        program_ = folder_.filePath(QStringLiteral("quillmere"));
        made_ = folder_.isValid() && home_.isValid() &&
                QFile::copy(QStringLiteral(QUILLMERE_BINARY), program_) &&
                QFile::setPermissions(program_, QFile::ReadOwner | QFile::ExeOwner);
    }
    bool made() const { return made_; }
    std::filesystem::path file(const char* name) const {
        return std::filesystem::path(folder_.path().toStdString()) / name;
    }
    QString settings_file() const {
        return folder_.filePath(QStringLiteral("deepseek_settings.json"));
    }

    void write_settings(const std::string& text) const {
        write_file(file("deepseek_settings.json"), text);
    }
    // The readings in the order taken; the file's time is that of the last, as the program
    // leaves it, unless `marked` minutes before now says a later unchanged reading came.
    void write_history(const std::vector<Reading>& readings, std::optional<int> marked = {}) {
        std::string text = "time,balance,currency,account\n";
        for (const Reading& reading : readings) {
            text += history_line(at(reading.minutes), reading.balance);
        }
        write_file(file("deepseek_history.csv"), text);
        const int minutes = marked ? *marked : (readings.empty() ? 0 : readings.back().minutes);
        QFile history(QString::fromStdString(file("deepseek_history.csv").string()));
        QVERIFY(history.open(QIODevice::Append));
        QVERIFY(history.setFileTime(
            QDateTime::fromSecsSinceEpoch(
                std::chrono::duration_cast<std::chrono::seconds>(at(minutes).time_since_epoch())
                    .count()),
            QFileDevice::FileModificationTime));
    }
    Clock::time_point at(int minutes_before) const {
        return std::chrono::floor<std::chrono::seconds>(now_) -
               std::chrono::minutes(minutes_before);
    }
    Clock::time_point now() const { return now_; }

    Answer run(const QString& form, const QString& language = QStringLiteral("en")) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LC_ALL", "LC_MESSAGES"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        environment.insert(QStringLiteral("LANGUAGE"), language);
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home_.filePath(QStringLiteral("config")));
        // No bus: a status that reached for the password store would have none to find.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent"));
        QProcess quillmere;
        quillmere.setProcessEnvironment(environment);
        quillmere.start(program_, {form});
        Answer answer;
        if (!quillmere.waitForFinished(30000) || quillmere.exitStatus() != QProcess::NormalExit) {
            return answer;
        }
        answer.status = quillmere.exitCode();
        answer.out = QString::fromUtf8(quillmere.readAllStandardOutput());
        answer.err = QString::fromUtf8(quillmere.readAllStandardError());
        return answer;
    }

  private:
    QTemporaryDir folder_;
    QTemporaryDir home_;
    QString program_;
    bool made_ = false;
    Clock::time_point now_ = Clock::now();
};

class TestStatusCommand : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        qputenv("TZ", "UTC");
        tzset();
    }

    // The figures of the tray, in one line and in waybar's form, in the user's language.
    void tells_the_trays_figures_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("json");
        QTest::newRow("English")
            << "en"
            << "$12.50 left of $20.00 · 37.5 % used · ≈ 3 d 4 h left · updated %1\n"
            << "{\"text\":\"$12.50\",\"tooltip\":\"Quillmere — $12.50 left of $20.00 (37.5 % "
               "used)\\n≈ 3 d 4 h left at $0.16/h\\nupdated %1\",\"class\":[\"cyan\"],"
               "\"percentage\":37}\n";
        QTest::newRow("Chinese")
            << "zh_CN"
            << "剩余 $12.50 / 共 $20.00 · 已用 37.5% · 约可用 3 天 4 小时 · 最后更新：%1\n"
            << "{\"text\":\"$12.50\",\"tooltip\":\"Quillmere — 剩余 $12.50 / 共 $20.00（已用 "
               "37.5%）\\n按 $0.16/小时 计，约可用 3 天 4 小时\\n最后更新：%1\",\"class\":"
               "[\"cyan\"],\"percentage\":37}\n";
    }

    void tells_the_trays_figures() {
        QFETCH(QString, language);
        QFETCH(QString, line);
        QFETCH(QString, json);
        StatusCopy copy;
        QVERIFY(copy.made());
        copy.write_settings(settings_with(12.5));
        copy.write_history({{359, SIX_HOURS_BEFORE}, {2, 12.5}});
        const QString updated = clock_text(copy.at(2), copy.now());

        const Answer plain = copy.run(QStringLiteral("--status"), language);
        QCOMPARE(plain.status, 0);
        QCOMPARE(plain.out, line.arg(updated));
        QCOMPARE(plain.err, QString());
        const Answer bar = copy.run(QStringLiteral("--status=json"), language);
        QCOMPARE(bar.status, 0);
        QCOMPARE(bar.out, json.arg(updated));
        QCOMPARE(bar.err, QString());
    }

    // The class is the zone's name, with "stale" once the last reading is ten minutes old; the
    // percentage is the whole percent used.
    void class_and_percentage_data() {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QList<int>>("read");  // minutes ago of each reading of the balance
        QTest::addColumn<int>("marked");       // when the file says it was last read
        QTest::addColumn<QString>("classes");
        QTest::addColumn<int>("percentage");
        QTest::newRow("green") << 16.0 << QList<int>{5} << 5 << "green" << 20;
        QTest::newRow("orange") << 8.0 << QList<int>{5} << 5 << "orange" << 60;
        QTest::newRow("red, rounded down") << 0.5 << QList<int>{5} << 5 << "red" << 97;
        QTest::newRow("at the zone's bound") << 15.0 << QList<int>{5} << 5 << "green" << 25;
        QTest::newRow("the last line 40 min old, read unchanged since")
            << 12.5 << QList<int>{40} << 3 << "cyan" << 37;
        QTest::newRow("the last reading 11 min old")
            << 12.5 << QList<int>{11} << 11 << "cyan,stale" << 37;
        QTest::newRow("no reading at all") << 12.5 << QList<int>{} << 0 << "cyan,stale" << 37;
        // A line of another balance is not a reading of this one.
        QTest::newRow("the history ends on another balance")
            << 12.5 << QList<int>{-1} << 1 << "cyan,stale" << 37;
    }

    void class_and_percentage() {
        QFETCH(double, balance);
        QFETCH(QList<int>, read);
        QFETCH(int, marked);
        QFETCH(QString, classes);
        QFETCH(int, percentage);
        StatusCopy copy;
        QVERIFY(copy.made());
        copy.write_settings(settings_with(balance));
        std::vector<Reading> readings;
        for (const int minutes : read) {
            readings.push_back(minutes < 0 ? Reading{1, balance + 1} : Reading{minutes, balance});
        }
        if (!read.isEmpty()) {
            copy.write_history(readings, marked);
        }

        const Answer bar = copy.run(QStringLiteral("--status=json"));
        QCOMPARE(bar.status, 0);
        QVERIFY2(bar.out.endsWith(QLatin1Char('\n')) && bar.out.count(QLatin1Char('\n')) == 1,
                 qPrintable(bar.out));
        const auto object = nlohmann::json::parse(bar.out.toStdString(), nullptr, false);
        QVERIFY2(object.is_object(), qPrintable(bar.out));
        QStringList found;
        for (const auto& name : object["class"]) {
            found.append(QString::fromStdString(name.get<std::string>()));
        }
        QCOMPARE(found.join(QLatin1Char(',')), classes);
        QCOMPARE(object["percentage"].get<int>(), percentage);
    }

    // A copy never set up says so on standard error and ends with 1; the JSON form still gives
    // a status bar its object.
    void a_copy_never_set_up() {
        StatusCopy copy;
        QVERIFY(copy.made());
        const Answer plain = copy.run(QStringLiteral("--status"));
        QCOMPARE(plain.status, 1);
        QCOMPARE(plain.out, QString());
        QVERIFY2(plain.err.startsWith(QStringLiteral("quillmere: no account is set up in ")),
                 qPrintable(plain.err));
        const Answer bar = copy.run(QStringLiteral("--status=json"));
        QCOMPARE(bar.status, 1);
        QCOMPARE(bar.out, QStringLiteral("{\"text\":\"not set up\",\"tooltip\":\"Quillmere — not "
                                         "set up yet\",\"class\":[\"unset\"],\"percentage\":0}\n"));
        QCOMPARE(bar.err, plain.err);
    }

    // With the window running on the same files: the status reads them and leaves everything as
    // it was, the running copy's claim, its save in progress and the history it would trim.
    void leaves_the_running_copy_alone() {
        StatusCopy copy;
        QVERIFY(copy.made());
        SingleInstance running(copy.settings_file(), claim_folder());
        QCOMPARE(running.claim({}, 1s), SingleInstance::Claim::first);
        QSignalSpy asked(&running, &SingleInstance::activation_requested);
        copy.write_settings(settings_with(12.5));
        write_file(copy.file("deepseek_settings.json.saving-Ab3dE9"), "{\"half\": ");
        std::string history = "time,balance,currency,account\n" +
                              history_line(copy.at(200 * 24 * 60), 30.0) +
                              history_line(copy.at(2), 12.5);
        write_file(copy.file("deepseek_history.csv"), history);
        const QStringList before = QDir(QString::fromStdString(copy.file("").string()))
                                       .entryList(QDir::Files | QDir::Hidden);

        QCOMPARE(copy.run(QStringLiteral("--status")).status, 0);
        QCOMPARE(copy.run(QStringLiteral("--status=json")).status, 0);

        QTest::qWait(200);
        QCOMPARE(asked.count(), 0);
        QCOMPARE(QDir(QString::fromStdString(copy.file("").string()))
                     .entryList(QDir::Files | QDir::Hidden),
                 before);
        QCOMPARE(read_file(copy.file("deepseek_history.csv")), history);
        QCOMPARE(read_file(copy.file("deepseek_settings.json.saving-Ab3dE9")),
                 std::string("{\"half\": "));
        QCOMPARE(read_file(copy.file("deepseek_settings.json")), settings_with(12.5));
        running.release();
    }
};

}  // namespace quillmere

QTEST_GUILESS_MAIN(quillmere::TestStatusCommand)
#include "test_status_command.moc"
