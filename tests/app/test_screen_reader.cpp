// What a blind user hears: the real program under a private X server with its accessibility on
// a private bus, and Debian's Orca beside it, headless, speaking to nothing, its debug log read
// back for what it would have said. A configured start, Tab through the dashboard, flat review
// of its figures, the budget alert appearing, and the form's entries and menus.

#include "support/accessibility_bus.h"
#include "support/accessible_program.h"
#include "support/keyboard_user.h"
#include "support/private_x_server.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A pseudo-terminal to give a program as its log file. Orca writes its debug file through a
// buffer that fills before it is written out; to a terminal it writes each line as it ends, so
// what it says can be read as it says it.
class TerminalLog {
  public:
    TerminalLog() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            return;
        }
        path_ = QString::fromLocal8Bit(::ptsname(master_));
        // Held open here too, so that reading goes on before the program opens it and after it
        // closes it.
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        if (slave_ < 0 || ::tcgetattr(slave_, &raw) != 0) {
            return;
        }
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
        reader_ = std::thread([this] { read_all(); });
    }
    ~TerminalLog() {
        stop_ = true;
        if (reader_.joinable()) {
            reader_.join();
        }
        for (const int fd : {slave_, master_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    TerminalLog(const TerminalLog&) = delete;
    TerminalLog& operator=(const TerminalLog&) = delete;

    // Empty when no terminal could be made.
    QString path() const { return reader_.joinable() ? path_ : QString(); }
    QByteArray text() const {
        const std::lock_guard lock(mutex_);
        return text_;
    }

  private:
    void read_all() {
        char buffer[8192];
        while (!stop_) {
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) {
                continue;
            }
            const ssize_t count = ::read(master_, buffer, sizeof buffer);
            if (count > 0) {
                const std::lock_guard lock(mutex_);
                text_.append(buffer, count);
            } else if (count < 0 && errno != EINTR && errno != EAGAIN) {
                return;
            }
        }
    }

    int master_ = -1;
    int slave_ = -1;
    QString path_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    QByteArray text_;
    std::thread reader_;
};

// Orca with speech on but no speech server: every utterance goes to the debug log alone.
const char* const ORCA_SETTINGS = R"({
 "general": {"enableSpeech": true, "speechServerFactory": "none", "speechFactoryModules": [],
             "enableSound": false, "enableBraille": false, "enableKeyEcho": true},
 "keybindings": {}, "pronunciations": {},
 "profiles": {"default": {"profile": ["Default", "default"]}}
})";

// An account at 75 % of the 50.00 bought, with a stored threshold that none of the menu's
// choices is.
const char* const PROGRAM_SETTINGS = R"({"username": "alice", "token": "sk-screen-reader-token",
 "spend_allocation": 50.0, "current_balance": 40.0, "starting_balance": 45.0, "currency": "USD",
 "session_started": true, "hermes_url": "", "alert_threshold": 85})";

constexpr int ORCA_TIMEOUT = 30000;
constexpr int SPEECH_TIMEOUT = 60000;
// Polls of 100 ms without a new line: shorter than the alert dot's flashes, which Orca logs.
constexpr int IDLE_POLLS = 5;

}  // namespace

class TestScreenReader : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        if (const QString missing = AccessibilityBus::missing_program(); !missing.isEmpty()) {
            QSKIP(qPrintable(missing + QStringLiteral(" is not installed (at-spi2-core)")));
        }
        if (QStandardPaths::findExecutable(QStringLiteral("orca")).isEmpty()) {
            QSKIP("Orca is not installed (Debian's orca)");
        }
        QVERIFY2(KeyboardUser::available(), "xdotool is not installed");
        QVERIFY2(x_server_.start(), "no private X server (is Xvfb installed?)");
        QVERIFY2(bus_.start(), "the private session and accessibility buses did not start");

        const QString settings_folder = bus_.home() + QStringLiteral("/.local/share/orca");
        QVERIFY(QDir().mkpath(settings_folder));
        QFile settings(settings_folder + QStringLiteral("/user-settings.conf"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(ORCA_SETTINGS);
        settings.close();
        QVERIFY2(!log_.path().isEmpty(), "no pseudo-terminal for Orca's log");
        orca_.setProcessEnvironment(bus_.environment(x_server_.display()));
        orca_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        orca_.setStandardOutputFile(QProcess::nullDevice());
        orca_.start(QStringLiteral("orca"), {QStringLiteral("--debug-file"), log_.path()});
        QVERIFY(orca_.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(spoken().contains(QStringLiteral("Screen reader on.")),
                                 ORCA_TIMEOUT);

        program_ = std::make_unique<AccessibleProgram>(bus_, x_server_);
        program_->answer_balance("12.50");
        heard_ = spoken().size();
        QVERIFY(program_->start(QStringLiteral(CLAIMED_WINDOW_HELPER), PROGRAM_SETTINGS));
        QTRY_VERIFY_WITH_TIMEOUT(x_server_.shown_window(QStringLiteral("Quillmere")), 20000);
        user_ = std::make_unique<KeyboardUser>(x_server_.display());
        QVERIFY(user_->focus(*x_server_.shown_window(QStringLiteral("Quillmere"))));
    }

    void cleanupTestCase() {
        program_.reset();
        if (orca_.state() != QProcess::NotRunning) {
            orca_.terminate();
            if (!orca_.waitForFinished(10000)) {
                orca_.kill();
                orca_.waitForFinished(10000);
            }
        }
    }

    // The dashboard's first control has the focus once the first refresh is in.
    void configured_start_speaks_the_refresh_button() {
        expect({QStringLiteral("Refresh Live Balance push button.")});
    }

    // Round the Tab ring: each button, and the Live Balance box, which takes the keyboard for
    // its history.
    void tab_speaks_each_dashboard_control() {
        for (const QString& control :
             {QStringLiteral("New Session push button."), QStringLiteral("Settings push button."),
              QStringLiteral("Live Balance, $12.50 label."),
              QStringLiteral("Refresh Live Balance push button.")}) {
            QVERIFY(user_->press(QStringLiteral("Tab")));
            expect({control});
        }
    }

    // Orca's flat review, line by line up from the focused button to the top of the window:
    // every stat box with its figure, the meter with its value and the summary line. (Without
    // the Orca key: Qt waits long for the accessibility bus's answer to keys held with it.)
    void flat_review_reaches_every_figure() {
        const QStringList wanted{QStringLiteral("Initial Spend, $50.00"),
                                 QStringLiteral("Live Balance, $12.50"),
                                 QStringLiteral("Est. Tokens Used Overall, 97.0M"),
                                 QStringLiteral("Amount Used This Session, $32.50"),
                                 QStringLiteral("Est. Tokens Used This Session, 84.0M"),
                                 QStringLiteral("Effective Rate, 0.387/M"),
                                 QStringLiteral("progress bar 75 percent."),
                                 QStringLiteral("Last updated: ")};
        // The header is the window's first line.
        for (int line = 0;
             line < 20 && !heard_since().join(u'\n').contains(QStringLiteral("Quillmere logo"));
             ++line) {
            const qsizetype before = spoken().size();
            QVERIFY(user_->press(QStringLiteral("KP_Home")));
            QTRY_VERIFY_WITH_TIMEOUT(spoken().size() > before, SPEECH_TIMEOUT);
        }
        const QString review = heard_since().join(u'\n');
        for (const QString& text : wanted) {
            QVERIFY2(review.contains(text),
                     qPrintable(text + QStringLiteral(" not in:\n") + review));
        }
        heard_ = spoken().size();
    }

    // The alert's banner comes with a refresh at 85 %: its title and text are spoken once, and
    // not again at the next refresh while it stays.
    void alert_is_announced_once_as_it_appears() {
        program_->answer_balance("7.50");
        const qsizetype before = heard_;
        QVERIFY(user_->press(QStringLiteral("Return")));
        const QStringList announcement{
            QStringLiteral("notification Budget alert."),
            QStringLiteral("⚠️ Approaching limit You have used 85.0% of your purchased amount "
                           "(RED zone).")};
        expect(announcement);
        // Back on the refresh button once the refresh is over; then once more.
        expect({QStringLiteral("Refresh Live Balance push button.")});
        QVERIFY(user_->press(QStringLiteral("Return")));
        expect({QStringLiteral("Refresh Live Balance push button.")});
        // Orca takes events in order: what the second refresh caused is heard by the time the
        // focus it moves next is.
        QVERIFY(user_->press(QStringLiteral("Tab")));
        expect({QStringLiteral("New Session push button.")});
        QCOMPARE(heard_since(before).count(announcement.first()), 1);
    }

    // Into the settings view and through the form: the token entry is read as its mask, an
    // entry's text whole, and each option menu with its value, a stored one outside its list
    // too.
    void form_entries_and_menus_read_their_values() {
        QVERIFY(user_->press(QStringLiteral("Tab")));
        expect({QStringLiteral("Settings push button.")});
        QVERIFY(user_->press(QStringLiteral("space")));
        wait_until_orca_is_idle();
        QVERIFY(user_->press(QStringLiteral("Tab")));
        expect({QStringLiteral("API Token password text  22 star characters selected.")});
        QVERIFY(user_->press(QStringLiteral("Tab")));
        expect({QStringLiteral("Amount Bought text.")});
        QTRY_VERIFY_WITH_TIMEOUT(spoken().size() > heard_, SPEECH_TIMEOUT);
        QVERIFY2(spoken().at(heard_).startsWith(QStringLiteral("50.00")),
                 qPrintable(spoken().at(heard_)));
        QVERIFY(user_->press(QStringLiteral("Tab")));
        expect({QStringLiteral("Model combo box."), QStringLiteral("deepseek-v4-flash.")});
        for (const char* entry : {"Output % text.", "Cache Hit % text.", "Dashboard Tokens text.",
                                  "Total Top-ups ($) text."}) {
            QVERIFY(user_->press(QStringLiteral("Tab")));
            expect({QString::fromLatin1(entry)});
        }
        QVERIFY(user_->press(QStringLiteral("Tab")));
        expect({QStringLiteral("Alert Threshold combo box."), QStringLiteral("85%")});
    }

  private:
    // Every utterance Orca has made so far.
    QStringList spoken() const {
        static const QRegularExpression line(QStringLiteral("SPEECH OUTPUT: '(.*)' ?[{\\[]"));
        QStringList utterances;
        for (const QByteArray& text : log_.text().split('\n')) {
            const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
            if (match.hasMatch()) {
                utterances << match.captured(1);
            }
        }
        return utterances;
    }

    QStringList heard_since(qsizetype mark = -1) const {
        return spoken().mid(mark < 0 ? heard_ : mark);
    }

    // Waits until Orca has said these utterances one after the other since the last ones
    // expected; they are taken as heard.
    void expect(const QStringList& utterances) {
        qsizetype found = -1;
        const auto look = [&] {
            const QStringList heard = spoken();
            for (qsizetype at = heard_; at + utterances.size() <= heard.size(); ++at) {
                if (heard.mid(at, utterances.size()) == utterances) {
                    found = at;
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(
            look(),
            qPrintable(QStringLiteral("not said: ") + utterances.join(QStringLiteral(" / ")) +
                       QStringLiteral("\nOrca said:\n") + heard_since().join(u'\n')),
            SPEECH_TIMEOUT);
        heard_ = found + utterances.size();
        wait_until_orca_is_idle();
    }

    // Orca goes on asking the program about what it presented for a moment; a key that comes
    // meanwhile can hold up Qt's handing of keys to the accessibility bus until a D-Bus call
    // times out (25 s). The next key waits until Orca's log has been still for a while.
    void wait_until_orca_is_idle() const {
        QElapsedTimer waited;
        waited.start();
        qsizetype size = -1;
        int still = 0;
        while (still < IDLE_POLLS && waited.elapsed() < SPEECH_TIMEOUT) {
            QTest::qWait(100);
            const qsizetype now = log_.text().size();
            still = now == size ? still + 1 : 0;
            size = now;
        }
    }

    PrivateXServer x_server_;
    AccessibilityBus bus_;
    QProcess orca_;
    TerminalLog log_;
    std::unique_ptr<AccessibleProgram> program_;
    std::unique_ptr<KeyboardUser> user_;
    qsizetype heard_ = 0;
};

QTEST_MAIN(TestScreenReader)
#include "test_screen_reader.moc"
