/*
 * Runs the window under test fixtures and compares the words on its settings view, dashboard,
 * message boxes, tray and history window with the wording of one language per process. main takes
 * that language from the command line, installs it on the application, and gives the test object
 * both the request and the name that was installed. Expected texts are then chosen by one flag,
 * mainly through pick, so the same test bodies serve both languages and covering both takes two
 * runs. The window tests build their own WindowFixture and share no window state.
 */
#include "app/quillmere.h"
#include "language/ui_language.h"
#include "refresh/refresh_test_settings.h"
#include "support/companion_probe.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"
#include "ui/emoji_text.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <clocale>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// Separators are skipped, so a comparison with this list pins the wording and order of the entries
// but not where the dividing lines sit.
QStringList action_texts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts.append(action->text());
        }
    }
    return texts;
}

// Several labels may carry the same object name, and findChildren searches the whole widget tree
// below the window. Callers therefore ask whether a text is contained instead of relying on a
// position; with no match the list is empty.
QStringList label_texts(const QWidget& window, const char* name) {
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>(QString::fromLatin1(name))) {
        texts.append(label->text());
    }
    return texts;
}

}  // namespace

// The window as a user with the language given on the command line sees it: the Chinese texts
// when Chinese was asked for, and otherwise the English ones exactly as written.
class TestUiLanguage : public QObject {
    Q_OBJECT
  public:
    // Only the exact string zh_CN selects Chinese. Any other argument, a misspelt one included,
    // makes the tests expect English and an empty installed name.
    TestUiLanguage(const QString& expected, QString installed)
        : zh_(expected == QLatin1String("zh_CN")), installed_(std::move(installed)) {}

  private slots:
    // QtTest calls this once before the first test function, so the zone is in place before a
    // window is built.
    void initTestCase() {
        // The tooltip's clock times are local.
        qputenv("TZ", "UTC");
        // Changing the environment variable alone does not oblige the C library to notice; tzset
        // makes it read TZ again.
        tzset();
    }

    void installs_the_language_asked_for() {
        // For English the installed name must be empty. QString compares null and empty as equal,
        // so either passes.
        QCOMPARE(installed_, zh_ ? QStringLiteral("zh_CN") : QString());
        // Qt's own dialog buttons follow.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), pick("Cancel", "取消"));
    }

    // Goes through the first-start state in order: the welcome box, then the words on the form,
    // then the box raised by saving the form while it is still unfilled.
    void settings_view_and_boxes() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        // The welcome box is looked for only after the fixture's timers have moved on, and exactly
        // one box may have been recorded by then.
        fixture.timers->advance(600);
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});
        QCOMPARE(fixture.boxes->boxes.front().title,
                 pick("Welcome to Quillmere", "欢迎使用 Quillmere"));
        QCOMPARE(
            fixture.boxes->boxes.front().text,
            pick("Enter your DeepSeek username and API token, then set Amount Bought to your "
                 "total spend in $ (USD) or your currency.\n\nHit Save & Fetch Live Balance "
                 "to begin tracking your usage.",
                 "请输入您的 DeepSeek 用户名和 API 密钥，然后将“购买金额”设为您的总支出，"
                 "以 $（美元）或您所用的货币计。\n\n点击“保存并获取实时余额”即可开始跟踪用量。"));

        QCOMPARE(find<QPushButton>(window, "save_btn")->text(),
                 pick("💾 Save & Fetch Live Balance", "💾 保存并获取实时余额"));
        QCOMPARE(find<QPushButton>(window, "dash_back_btn")->accessibleName(),
                 pick("Back to Dashboard", "返回仪表盘"));
        QCOMPARE(find<QWidget>(window, "user_entry")->accessibleName(), pick("Username", "用户名"));
        QVERIFY(label_texts(window, "inline_caption").contains(pick("Model", "模型")));
        // Only words change: the rate keeps its three decimals.
        const QString rate_note = find<QLabel>(window, "rate_note")->text();
        // The pattern is anchored at both ends, so extra words fail too. $0.123/M matches and
        // $0.12/M does not. The Chinese brackets are full-width characters and need no escaping,
        // unlike the English ones.
        const QRegularExpression rate(
            zh_ ? QStringLiteral("^综合费率：\\$\\d+\\.\\d{3}/M（按您的占比）$")
                : QStringLiteral("^Effective rate: \\$\\d+\\.\\d{3}/M \\(per your shares\\)$"));
        QVERIFY2(rate.match(rate_note).hasMatch(), qPrintable(rate_note));

        // Without this the welcome box would still be in the list, and the check for a box after
        // the click would pass even if the click raised none.
        fixture.boxes->boxes.clear();
        find<QPushButton>(window, "save_btn")->click();
        QVERIFY(!fixture.boxes->boxes.empty());
        const auto& box = fixture.boxes->boxes.back();
        // The empty amount is the first thing the form asks for.
        QCOMPARE(box.kind, QStringLiteral("warning"));
        QCOMPARE(box.title, pick("Amount Bought", "购买金额"));
        QCOMPARE(box.text,
                 pick("Remember to enter your total spend in the Amount Bought field for full "
                      "setup.\n\nUse $ (USD) or your own currency, e.g. 15.00.",
                      "请在“购买金额”一栏填写您的总支出，以完成设置。\n\n可使用 $（美元）或您自己的"
                      "货币，例如 15.00。"));
    }

    void dashboard_and_alert() {
        WindowFixture fixture;
        // The summary line below shows $20.00 bought, so a balance of $3.00 means $17.00 spent,
        // and 17 / 20 gives the 85.0 % expected in the alert.
        Quillmere& window = start_idle(fixture, {{"current_balance", 3.0}});  // 85 % used
        QVERIFY(find<QWidget>(window, "dash")->isVisible());
        const QStringList titles = label_texts(window, "stat_title");
        QVERIFY2(titles.contains(pick("Live Balance", "实时余额")), qPrintable(titles.join('|')));
        QVERIFY(titles.contains(pick("Est. Tokens Used This Session", "本轮 Token 用量（估算）")));
        QCOMPARE(find<QPushButton>(window, "refresh_btn")->text(),
                 pick("🔄 Refresh Live Balance", "🔄 刷新实时余额"));
        QCOMPARE(find<QPushButton>(window, "new_session_btn")->accessibleName(),
                 pick("New Session", "开始新一轮"));
        QCOMPARE(find<QLabel>(window, "status_text")->text(), pick("Warning", "警告"));
        QCOMPARE(find<EmojiLabel>(window, "verified_label")->plain_text(),
                 pick("✅ Verified", "✅ 已验证"));

        const QString summary = find<QLabel>(window, "last_update_label")->text();
        // Amounts are fixed while the clock time, the model's suffix and the rate are left open,
        // since only their shape matters here. The two spaces on each side of the bar are part of
        // the expected text.
        const QRegularExpression line(
            zh_ ? QStringLiteral("^最后更新：\\d\\d:\\d\\d:\\d\\d  \\|  本轮起始 \\$15\\.00  \\|  "
                                 "购买金额 \\$20\\.00  \\|  deepseek-\\S+ @ \\$\\d+\\.\\d{3}/M$")
                : QStringLiteral(
                      "^Last updated: \\d\\d:\\d\\d:\\d\\d  \\|  session from \\$15\\.00  "
                      "\\|  bought: \\$20\\.00  \\|  deepseek-\\S+ @ \\$\\d+\\.\\d{3}/M$"));
        QVERIFY2(line.match(summary).hasMatch(), qPrintable(summary));

        // At 85 % the alert is still below the 90 % step where the title changes, so this is the
        // milder title together with the RED zone sentence.
        QCOMPARE(find<EmojiLabel>(window, "alert_text")->plain_text(),
                 pick("⚠️ Approaching limit", "⚠️ 即将达到预算上限"));
        QCOMPARE(find<QLabel>(window, "alert_sub")->text(),
                 pick("You have used 85.0% of your purchased amount (RED zone).",
                      "您已使用购买金额的 85.0%（红色区间）。"));
    }

    void tray_menu_tooltip_and_history() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        // The history has to arrive before the tray is read; processEvents then handles what is
        // still queued in this thread, so the window can react to it first.
        CompanionProbe(WindowProbe(window).companion()).wait_for_history();
        QCoreApplication::processEvents();
        QVERIFY(fixture.tray->menu != nullptr);
        const QStringList chinese{"立即刷新",   "开始新一轮", "历史记录", "打开 DeepSeek 用量页面",
                                  "登录时启动", "退出"};
        const QStringList english{"Refresh now",    "New Session",
                                  "History",        "Open DeepSeek usage page",
                                  "Start at login", "Quit"};
        // The lists are compared entry by entry, so a new or moved menu entry must be changed at
        // the same position in both languages.
        QCOMPARE(action_texts(fixture.tray->menu), zh_ ? chinese : english);

        const QStringList tooltip = fixture.tray->tooltip.split(QLatin1Char('\n'));
        // Guards the at(1) below, which requires a valid index; on failure the whole tooltip is
        // printed.
        QVERIFY2(tooltip.size() >= 2, qPrintable(fixture.tray->tooltip));
        // $20.00 less $12.50 is $7.50 spent, and 7.5 / 20 is 37.5 %. English puts a space before
        // the percent sign here and Chinese does not.
        QCOMPARE(tooltip.front(), pick("Quillmere — $12.50 left of $20.00 (37.5 % used)",
                                       "Quillmere — 剩余 $12.50 / 共 $20.00（已用 37.5%）"));
        QCOMPARE(tooltip.at(1), pick("not enough data yet", "暂无足够数据"));

        // The entry is found by its translated text. If none matches, nothing is triggered, and
        // the null check on the history window reports it.
        for (QAction* action : fixture.tray->menu->actions()) {
            if (action->text() == pick("History", "历史记录")) {
                action->trigger();
            }
        }
        QWidget* history = nullptr;
        // The history is expected as a window of its own, so it is searched for among the
        // application's top-level widgets by object name.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("history_window")) {
                history = widget;
            }
        }
        QVERIFY(history != nullptr);
        QCOMPARE(history->windowTitle(), pick("Quillmere — History", "Quillmere — 历史记录"));
        QCOMPARE(find<QPushButton>(*history, "history_month")->text(), pick("30 days", "30 天"));
        history->close();
    }

  private:
    // Both literals are decoded as UTF-8, which the English ones need as well for their emoji and
    // dashes.
    QString pick(const char* english, const char* chinese) const {
        return QString::fromUtf8(zh_ ? chinese : english);
    }

    // Taken from the request, not from what was installed, so a failed installation shows up as
    // wrong texts instead of quietly switching the expectations.
    bool zh_;
    QString installed_;
};

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s zh_CN|en [QtTest options]\n", argv[0]);
        return 2;
    }
    const QString expected = QString::fromLocal8Bit(argv[1]);
    // The language argument is left out because QtTest would take it for the name of a test
    // function. With arguments "zh_CN -v2" the rest is the program name and "-v2".
    std::vector<char*> rest{argv[0]};
    rest.insert(rest.end(), argv + 2, argv + argc);
    int rest_count = static_cast<int>(rest.size());
    // QApplication keeps references to the count and the array, so both must outlive it, and it
    // may remove options it recognises. It also comes before the locale call because on Unix its
    // constructor sets the locale from the environment.
    QApplication app(rest_count, rest.data());
    // As the program does: figures are printf'd in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    // The language goes in once the application exists and before qExec lets a test build a
    // window.
    TestUiLanguage test(expected, install_ui_language(app));
    return QTest::qExec(&test, rest_count, rest.data());
}

#include "test_ui_language.moc"
