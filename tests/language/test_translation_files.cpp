/*
 * Checks the program's Qt translation files for completeness, wording and agreement with the
 * sources. read_messages() turns the XML into Message records, and the checking functions turn
 * those into lists of problem texts, where an empty list means that nothing was found. The checks
 * are first tried on small snippets wrapped by ts_file(), then run on the files listed in
 * QUILLMERE_TS_FILES. For coverage, lupdate extracts the texts from the source folder afresh and
 * the two sets of keys are compared. The three QUILLMERE_ macros have to be defined by the build.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// One message element together with the context it stands in. Context and source form its identity
// in keys(), while type and translations are what the checks judge.
struct Message {
    QString context;
    QString source;
    QString type;              // "unfinished", "vanished", "obsolete" or empty for a finished one
    QStringList translations;  // one per plural form, or the one translation
};

// Walks the XML once. The error text is written only when the reader reports an error and is left
// alone otherwise, so callers pass in an empty string and test it afterwards.
std::vector<Message> read_messages(const QByteArray& xml, QString* error) {
    std::vector<Message> messages;
    QXmlStreamReader reader(xml);
    QString context;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) {
            continue;
        }
        if (reader.name() == QLatin1String("name")) {
            // In a .ts file the name comes before the messages of its context, so the latest name
            // read applies to the messages that follow it.
            context = reader.readElementText();
        } else if (reader.name() == QLatin1String("message")) {
            // Only the context is known at the start tag. The source and translation elements that
            // come next fill in this last record, and the checks for an empty list below keep such
            // an element from being used before any message.
            messages.push_back({context, {}, {}, {}});
        } else if (reader.name() == QLatin1String("source") && !messages.empty()) {
            messages.back().source = reader.readElementText();
        } else if (reader.name() == QLatin1String("translation") && !messages.empty()) {
            Message& message = messages.back();
            message.type = reader.attributes().value(QLatin1String("type")).toString();
            // Plural forms sit in <numerusform> children; a plain translation is the text.
            while (!(reader.isEndElement() && reader.name() == QLatin1String("translation"))) {
                reader.readNext();
                // Takes the text of a plain translation once. Whitespace is passed over, so the
                // line breaks and indentation between plural forms do not count as a translation.
                if (reader.isCharacters() && !reader.isWhitespace() &&
                    message.translations.isEmpty()) {
                    message.translations.append(reader.text().toString());
                } else if (reader.isStartElement() &&
                           reader.name() == QLatin1String("numerusform")) {
                    // An empty form still adds an entry, an empty string, so a missing plural is
                    // seen by the checks.
                    message.translations.append(reader.readElementText());
                }
            }
            // Without this entry a translation that is empty or blank would leave the list empty,
            // and translation_problems(), which loops over the list, would have nothing to report.
            if (message.translations.isEmpty()) {
                message.translations.append(QString());
            }
        }
    }
    if (reader.hasError()) {
        *error = reader.errorString();
    }
    return messages;
}

// The %1-style arguments and %n a text takes.
std::set<QString> arguments(const QString& text) {
    // The whole match is kept, so %L1 and %1 count as different. As a set, the result ignores
    // order and repeats: "%1 left of %2" and "共 %2，剩余 %1" both give {%1, %2}.
    static const QRegularExpression argument(QStringLiteral("%L?(\\d+|n)"));
    std::set<QString> found;
    for (const auto& match : argument.globalMatch(text)) {
        found.insert(match.captured());
    }
    return found;
}

// The pictographs (emoji, ✅, ⚠) and markup tags of a text, which a translation keeps as they are.
QStringList kept_marks(const QString& text) {
    QStringList marks;
    // Goes by full code points, because many emoji take two UTF-16 units and neither half alone
    // has the category of a symbol. The variation selector that can follow ⚠ is not in this
    // category and so is not compared.
    for (const char32_t code : text.toUcs4()) {
        if (QChar::category(code) == QChar::Symbol_Other) {
            marks.append(QString::fromUcs4(&code, 1));
        }
    }
    // "<b>%1</b> left" yields <b> and </b>, so a translation that drops either of them no longer
    // matches.
    static const QRegularExpression tag(QStringLiteral("<[^<>]+>"));
    for (const auto& match : tag.globalMatch(text)) {
        marks.append(match.captured());
    }
    // Sorting lets a translation move its marks around. Unlike the set in arguments(), the list
    // keeps repeats, so two emoji in the source must remain two.
    marks.sort();
    return marks;
}

// Labels a message in the problem texts, for instance: Tray / "Quit".
QString name(const Message& message) {
    return message.context + QStringLiteral(" / \"") + message.source + QLatin1Char('"');
}

// Every message must be finished, still in the sources, non-empty, take the source's arguments,
// no more and no fewer, and keep its pictographs and markup.
QStringList translation_problems(const std::vector<Message>& messages) {
    QStringList problems;
    for (const Message& message : messages) {
        // A bad type does not end the checks for this message, so one that is both unfinished and
        // empty is reported twice.
        if (message.type == QLatin1String("unfinished")) {
            problems.append(name(message) + QStringLiteral(": unfinished"));
        } else if (!message.type.isEmpty()) {
            problems.append(name(message) + QStringLiteral(": no longer in the sources"));
        }
        // Each plural form is held against the full source, so a form that leaves out %n is a
        // problem even if its wording could do without the number.
        for (const QString& translation : message.translations) {
            // The three checks form a chain, so one translation yields at most one of these
            // problems: an empty text is not also reported for its missing arguments.
            if (translation.trimmed().isEmpty()) {
                problems.append(name(message) + QStringLiteral(": empty"));
            } else if (arguments(translation) != arguments(message.source)) {
                problems.append(name(message) + QStringLiteral(": arguments differ in \"") +
                                translation + QLatin1Char('"'));
            } else if (kept_marks(translation) != kept_marks(message.source)) {
                problems.append(name(message) +
                                QStringLiteral(": pictographs or markup differ in \"") +
                                translation + QLatin1Char('"'));
            }
        }
    }
    return problems;
}

// One thing, one Chinese term: a source text that names the thing (a case-insensitive pattern)
// is translated with the term (a pattern, too).
struct Term {
    // Searched for in the source text without regard to case; anchors such as ^Active$ confine a
    // rule to that exact text.
    const char* source;
    // Searched for in the translation with case respected. A bar offers a choice, so "本轮|新一轮" is
    // met by either wording.
    const char* term;
};
// The rules are independent: a source that matches several needs the term of each. \b(token|key)\b
// matches "API Token" but not "%1 tokens", since there is no word boundary between the n and the
// s. A rule added here must match at least one message of each committed Chinese file, or
// unused_terms() makes the test fail.
const Term CHINESE_TERMS[] = {
    {R"(\b(token|key)\b)", "API 密钥"},  // the credential; "tokens" are what a model reads
    {R"(amount bought|purchased amount|\bbought\b|allocation)", "购买金额"},
    {R"(^Active$)", "运行中"},
    {R"((new|this) session|session (from|metrics))", "本轮|新一轮"},  // a tracking session
    {R"(effective rate)", "综合费率"},
    {R"(\bupdated\b)", "最后更新"},
    {R"(\bzones?\b)", "区间"},
    {R"(cache hit|\bhit \$)", "缓存命中"},
    {R"(off-peak)", "优惠时段"},
    {R"(\bpeak 2x)", "高峰时段 2 倍"},
    // Spending, not the "Initial Spend" that is the amount bought.
    {R"((?<!initial )\bspen(d|t)\b|amount used)", "支出"},
    {R"(\brestart)", "程序重启"},
    {R"(your (DeepSeek )?dashboard|^Dashboard Tokens)", "控制台"},
    {R"(^Dismiss$)", "忽略"},
};

// Words that name a thing by another term, or read wrongly, and what to write instead.
struct Avoided {
    // Plain text and not a pattern: as a pattern, "..." would match any three characters.
    const char* word;
    const char* instead;
};
// These words are looked for whatever the source says, so a word belongs here only if no message
// may ever use it.
const Avoided CHINESE_AVOIDED[] = {
    {"令牌", "API 密钥"}, {"活动中", "运行中"}, {"额度", "购买金额"},
    {"小组件", "程序"},   {"...", "…"},
};

// The tables hold UTF-8 bytes, which have to be decoded before the Chinese in them can match.
QRegularExpression pattern(const char* text, bool ignore_case) {
    return QRegularExpression(QString::fromUtf8(text),
                              ignore_case ? QRegularExpression::CaseInsensitiveOption
                                          : QRegularExpression::NoPatternOption);
}

// Half-width punctuation that Chinese text writes full-width: brackets next to or around Chinese,
// a colon, comma, semicolon or question mark after it, an ASCII hyphen or a single dash between
// two Chinese phrases.
const QRegularExpression& half_width_punctuation() {
    // The alternatives in action: "充值总额 ($)" has a bracket after Chinese, "(%2区间)" brackets around
    // it, "最后更新: %1" a colon after it. The last one finds "网络错误 - 请检查" and lists ） beside Han,
    // since that bracket is punctuation and "（可选）— 与" would slip through. A doubled dash passes,
    // because a Chinese character must follow the first dash, and so does "Quillmere — 历史记录",
    // where Latin letters precede it.
    static const QRegularExpression found(
        QStringLiteral(R"(\p{Han}\s*\(|\)\s*\p{Han}|\([^()]*\p{Han}[^()]*\)|\p{Han}[:,;?!]|)"
                       R"([\p{Han}）]\s*[-—]\s*\p{Han})"));
    return found;
}

// What keeps a Chinese translation from reading naturally: another term for a thing that has
// one, half-width punctuation, and a chat "session" (会话) where the program means its tracking
// session.
QStringList chinese_wording_problems(const std::vector<Message>& messages) {
    QStringList problems;
    for (const Message& message : messages) {
        // The joiners have to go before the searches below: an "API 密钥" held together by a
        // no-break space would not match the term, which is written with an ordinary space.
        for (const QString& joined : message.translations) {
            // Word joiners and no-break spaces keep a term on one line; they read as nothing
            // and a space.
            const QString translation =
                QString(joined).remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' '));
            // The problem text shows the cleaned translation, so it may differ from the file in
            // these invisible characters.
            const QString at =
                name(message) + QStringLiteral(": \"") + translation + QStringLiteral("\" ");
            // The source decides whether a rule applies and the translation whether it is met. One
            // message can break several rules and gets a problem text for each.
            for (const Term& term : CHINESE_TERMS) {
                if (pattern(term.source, true).match(message.source).hasMatch() &&
                    !pattern(term.term, false).match(translation).hasMatch()) {
                    problems.append(at + QStringLiteral("lacks ") + QString::fromUtf8(term.term));
                }
            }
            for (const Avoided& avoided : CHINESE_AVOIDED) {
                if (translation.contains(QString::fromUtf8(avoided.word))) {
                    problems.append(at + QStringLiteral("says ") + QString::fromUtf8(avoided.word) +
                                    QStringLiteral(", not ") + QString::fromUtf8(avoided.instead));
                }
            }
            // A source that names Hermes is exempt, since there the word does mean a chat. The
            // name is matched with its capital letter.
            if (translation.contains(QStringLiteral("会话")) &&
                !message.source.contains(QStringLiteral("Hermes"))) {
                problems.append(at + QStringLiteral("says 会话 for a tracking session, not 本轮"));
            }
            // Only the first place is reported, so a text with two of them shows the second once
            // the first is gone.
            const auto half = half_width_punctuation().match(translation);
            if (half.hasMatch()) {
                problems.append(at + QStringLiteral("has half-width punctuation in \"") +
                                half.captured() + QLatin1Char('"'));
            }
        }
    }
    return problems;
}

// The terms no message's source calls for any longer: their rule has gone stale.
QStringList unused_terms(const std::vector<Message>& messages) {
    // A rule whose pattern matches no source would go on passing without checking anything, so it
    // is reported instead. Only the sources count here, not the translations.
    QStringList unused;
    for (const Term& term : CHINESE_TERMS) {
        // Compiled once for each term, outside the search through the messages.
        const auto source = pattern(term.source, true);
        if (std::none_of(messages.begin(), messages.end(), [&](const Message& message) {
                return source.match(message.source).hasMatch();
            })) {
            unused.append(QString::fromUtf8(term.source));
        }
    }
    return unused;
}

// Goes by the file name alone, so a folder with _zh_ in its name has no effect. Both underscores
// are needed: a name ending in _zh_CN.ts counts, one ending in _zh.ts does not.
bool is_chinese(const QString& path) {
    return QFileInfo(path).fileName().contains(QStringLiteral("_zh_"));
}

using Keys = std::set<std::pair<QString, QString>>;

// A text used twice in one context becomes one key, while the same text in two contexts stays two.
Keys keys(const std::vector<Message>& messages) {
    Keys found;
    for (const Message& message : messages) {
        found.insert({message.context, message.source});
    }
    return found;
}

// The texts the sources wrap that the file lacks, and the ones it holds that no source has.
QStringList coverage_problems(const Keys& in_sources, const Keys& in_file) {
    // One pass for each direction, since neither finds what the other does: the first sees texts
    // the file lacks, the second those it holds in excess. A text that moved to another context
    // turns up in both.
    QStringList problems;
    for (const auto& [context, source] : in_sources) {
        if (in_file.count({context, source}) == 0) {
            problems.append(context + QStringLiteral(" / \"") + source +
                            QStringLiteral("\": missing from the file"));
        }
    }
    for (const auto& [context, source] : in_file) {
        if (in_sources.count({context, source}) == 0) {
            problems.append(context + QStringLiteral(" / \"") + source +
                            QStringLiteral("\": not in the sources"));
        }
    }
    return problems;
}

// Wraps message elements in the smallest complete file, with the single context Tray. The snippets
// are inserted as XML, so markup inside a text has to be written escaped, as in &lt;b&gt;.
QByteArray ts_file(const QString& messages) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                           "<TS version=\"2.1\" language=\"zh_CN\"><context><name>Tray</name>") +
            messages + QStringLiteral("</context></TS>"))
        .toUtf8();
}

// The paths arrive as one string separated by semicolons; empty parts are dropped, so a trailing
// semicolon adds no nameless file.
QStringList committed_files() {
    return QString::fromUtf8(QUILLMERE_TS_FILES).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Ends the whole test program when a file cannot be read or parsed. QVERIFY is no use here, as on
// failure it returns without a value and this function has to return one.
std::vector<Message> read_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    QString error;
    auto messages = read_messages(file.readAll(), &error);
    if (!error.isEmpty()) {
        qFatal("%s: %s", qPrintable(path), qPrintable(error));
    }
    return messages;
}

}  // namespace

class TestTranslationFiles : public QObject {
    Q_OBJECT
  private slots:
    void problems_are_found_data() {
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QString>("problem");  // empty: none expected
        QTest::newRow("finished") << "<message><source>updated %1</source>"
                                     "<translation>更新于 %1</translation></message>"
                                  << "";
        QTest::newRow("arguments reordered")
            << "<message><source>%1 left of %2</source>"
               "<translation>共 %2，剩余 %1</translation></message>"
            << "";
        QTest::newRow("unfinished") << "<message><source>Quit</source>"
                                       "<translation type=\"unfinished\">退出</translation>"
                                       "</message>"
                                    << "unfinished";
        // Gives two problems; the column names the one about emptiness, to show that the type does
        // not hide it.
        QTest::newRow("unfinished and empty")
            << "<message><source>Quit</source><translation type=\"unfinished\"></translation>"
               "</message>"
            << "empty";
        QTest::newRow("vanished") << "<message><source>Quit</source>"
                                     "<translation type=\"vanished\">退出</translation></message>"
                                  << "no longer in the sources";
        QTest::newRow("obsolete") << "<message><source>Quit</source>"
                                     "<translation type=\"obsolete\">退出</translation></message>"
                                  << "no longer in the sources";
        QTest::newRow("empty") << "<message><source>Quit</source><translation> </translation>"
                                  "</message>"
                               << "empty";
        QTest::newRow("argument dropped") << "<message><source>updated %1</source>"
                                             "<translation>已更新</translation></message>"
                                          << "arguments differ";
        QTest::newRow("argument changed") << "<message><source>%1 left of %2</source>"
                                             "<translation>剩余 %1，共 %3</translation></message>"
                                          << "arguments differ";
        // With the numerus attribute the text sits in numerusform children, so these rows also try
        // the other branch of read_messages().
        QTest::newRow("plural count dropped")
            << "<message numerus=\"yes\"><source>%n days, spent %1</source><translation>"
               "<numerusform>支出 %1</numerusform></translation></message>"
            << "arguments differ";
        QTest::newRow("plural form empty")
            << "<message numerus=\"yes\"><source>%n days, spent %1</source><translation>"
               "<numerusform></numerusform></translation></message>"
            << "empty";
        QTest::newRow("pictograph kept") << "<message><source>🆕 New Session</source>"
                                            "<translation>🆕 开始新一轮</translation></message>"
                                         << "";
        QTest::newRow("pictograph dropped")
            << "<message><source>⚠️ Approaching limit</source>"
               "<translation>即将达到预算上限</translation></message>"
            << "pictographs or markup differ";
        // Once the XML is parsed the source reads <b>%1</b> left. The argument is kept, so the
        // missing tags are all that is left to report.
        QTest::newRow("markup dropped") << "<message><source>&lt;b&gt;%1&lt;/b&gt; left</source>"
                                           "<translation>剩余 %1</translation></message>"
                                        << "pictographs or markup differ";
        QTest::newRow("plural form finished")
            << "<message numerus=\"yes\"><source>%n days, spent %1</source><translation>"
               "<numerusform>%n 天，支出 %1</numerusform></translation></message>"
            << "";
    }
    void problems_are_found() {
        QFETCH(QString, messages);
        QFETCH(QString, problem);
        QString error;
        const QStringList found = translation_problems(read_messages(ts_file(messages), &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A row with no problem demands an empty list. Otherwise it is enough that one of the
        // texts contains the expected words, and further problems may stand beside it.
        if (problem.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        } else {
            QVERIFY2(!found.filter(problem).isEmpty(), qPrintable(found.join('\n')));
        }
    }

    void chinese_wording_problems_are_found_data() {
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QString>("problem");  // empty: none expected
        QTest::newRow("the API key") << "<message><source>API Token</source>"
                                        "<translation>API 密钥</translation></message>"
                                     << "";
        // Breaks two rules at once: the source calls for API 密钥, which is missing, and 令牌 is a
        // word to avoid. The row asks for the second.
        QTest::newRow("the key named a token")
            << "<message><source>Username and Token are required.</source>"
               "<translation>用户名和令牌为必填项。</translation></message>"
            << "says 令牌";
        QTest::newRow("the key without its term")
            << "<message><source>Key valid (no balance info)</source>"
               "<translation>密钥有效（无余额信息）</translation></message>"
            << "lacks API 密钥";
        // Guards the word boundary in the first term: the plural "tokens" must not call for the
        // API key.
        QTest::newRow("model tokens are not the key")
            << "<message><source>%1 tokens · $%2 top-ups</source>"
               "<translation>%1 Token · 充值 $%2</translation></message>"
            << "";
        QTest::newRow("active as a promotion") << "<message><source>Active</source>"
                                                  "<translation>活动中</translation></message>"
                                               << "lacks 运行中";
        QTest::newRow("amount bought as a quota")
            << "<message><source>You have used your entire purchased amount.</source>"
               "<translation>您已用完全部购买额度。</translation></message>"
            << "says 额度";
        // Lacks both 本轮 and 支出 besides saying 会话, so this row yields three problems, of which the
        // last is the one looked for.
        QTest::newRow("tracking session as a chat")
            << "<message><source>Amount Used This Session</source>"
               "<translation>本次会话花费</translation></message>"
            << "says 会话";
        QTest::newRow("a Hermes session is a chat")
            << "<message><source>Hermes session ended</source>"
               "<translation>Hermes 会话已结束</translation></message>"
            << "";
        QTest::newRow("the program as a widget")
            << "<message><source>Session metrics restore after a widget restart.</source>"
               "<translation>本轮数据在小组件重启后恢复。</translation></message>"
            << "lacks 程序重启";
        QTest::newRow("dismiss as close") << "<message><source>Dismiss</source>"
                                             "<translation>关闭</translation></message>"
                                          << "lacks 忽略";
        QTest::newRow("ASCII ellipsis") << "<message><source>Refreshing...</source>"
                                           "<translation>正在刷新...</translation></message>"
                                        << "says ...";
        QTest::newRow("half-width brackets after Chinese")
            << "<message><source>Total Top-ups ($)</source>"
               "<translation>充值总额 ($)</translation></message>"
            << "half-width";
        QTest::newRow("half-width brackets around Chinese")
            << "<message><source>%1% (%2 zone)</source>"
               "<translation>%1% (%2区间)</translation></message>"
            << "half-width";
        QTest::newRow("half-width colon") << "<message><source>Last updated: %1</source>"
                                             "<translation>最后更新: %1</translation></message>"
                                          << "half-width";
        QTest::newRow("ASCII hyphen between phrases")
            << "<message><source>Network error - check your connection</source>"
               "<translation>网络错误 - 请检查网络连接</translation></message>"
            << "half-width";
        // The character before the dash is a full-width bracket and not a Chinese character, which
        // is why the pattern has to list it.
        QTest::newRow("single dash between phrases")
            << "<message><source>Calibration (optional) — match your DeepSeek dashboard"
               "</source><translation>校准（可选）— 与 DeepSeek 控制台数据对齐</translation>"
               "</message>"
            << "half-width";
        QTest::newRow("full-width punctuation")
            << "<message><source>Calibration (optional) — match your DeepSeek dashboard"
               "</source><translation>校准（可选）：与 DeepSeek 控制台数据对齐</translation>"
               "</message>"
            << "";
        // A dash after a Latin name is left alone; only one that joins two Chinese phrases counts.
        QTest::newRow("a dash in a window title")
            << "<message><source>Quillmere — History</source>"
               "<translation>Quillmere — 历史记录</translation></message>"
            << "";
    }
    void chinese_wording_problems_are_found() {
        QFETCH(QString, messages);
        QFETCH(QString, problem);
        QString error;
        const QStringList found =
            chinese_wording_problems(read_messages(ts_file(messages), &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        if (problem.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        } else {
            QVERIFY2(!found.filter(problem).isEmpty(), qPrintable(found.join('\n')));
        }
    }

    void committed_chinese_reads_naturally() {
        // Counted so that the case cannot pass without looking at anything, should no listed file
        // carry _zh_ in its name.
        int chinese = 0;
        for (const QString& path : committed_files()) {
            if (!is_chinese(path)) {
                continue;
            }
            ++chinese;
            const auto messages = read_file(path);
            const QStringList problems = chinese_wording_problems(messages);
            QVERIFY2(problems.isEmpty(), qPrintable(path + '\n' + problems.join('\n')));
            // Judged for each file by itself. As a complete file holds all the texts of the
            // sources, any of them can show that a rule has gone stale.
            const QStringList stale = unused_terms(messages);
            QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("terms no source calls for: ") +
                                                 stale.join(QStringLiteral(", "))));
        }
        QVERIFY(chinese > 0);
    }

    void coverage_is_compared_both_ways() {
        const Keys sources{{"Tray", "Quit"}, {"Tray", "History"}};
        QVERIFY(coverage_problems(sources, sources).isEmpty());
        const QStringList missing = coverage_problems(sources, {{"Tray", "Quit"}});
        QCOMPARE(missing, QStringList{"Tray / \"History\": missing from the file"});
        // History left Tray and turned up in Menu, which gives one text missing from the file and
        // one not in the sources, hence two.
        const QStringList moved =
            coverage_problems(sources, {{"Tray", "Quit"}, {"Menu", "History"}});
        QCOMPARE(moved.size(), 2);
    }

    void committed_translations_are_finished() {
        // With an empty list the loop would not run at all and the case would pass; a file without
        // messages would slip through the same way, hence the check inside the loop.
        QVERIFY(!committed_files().isEmpty());
        for (const QString& path : committed_files()) {
            const auto messages = read_file(path);
            QVERIFY2(!messages.empty(), qPrintable(path));
            const QStringList problems = translation_problems(messages);
            QVERIFY2(problems.isEmpty(), qPrintable(path + '\n' + problems.join('\n')));
        }
    }

    // lupdate reads the sources afresh: a wrapped text the committed file lacks, or one it
    // keeps that the sources no longer have, means the file was not updated.
    void committed_translations_match_the_sources() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file does not exist yet, so lupdate fills it with nothing but what it finds in the
        // sources and has no older entries to carry over.
        const QString fresh = dir.filePath(QStringLiteral("fresh.ts"));
        QProcess lupdate;
        // The arguments go to the program as a list without a shell, so paths with spaces need no
        // quoting. Source positions are left out, as only contexts and texts are compared.
        lupdate.start(
            QStringLiteral(QUILLMERE_LUPDATE),
            {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
             QStringLiteral(QUILLMERE_SOURCE_DIR), QStringLiteral("-ts"), fresh});
        // Also false when lupdate could not be started, so a wrong path to it fails here and not
        // at the missing output file.
        QVERIFY(lupdate.waitForFinished(120'000));
        // Both are needed, since the exit code means nothing after a crash.
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 lupdate.readAllStandardError().constData());
        // Only the keys of the fresh file are used. Its messages have no translations yet, so
        // translation_problems() would object to them.
        const Keys in_sources = keys(read_file(fresh));
        // Catches a run that extracted next to nothing, for instance from a wrong folder, before
        // each text in the committed files is reported as unknown to the sources.
        QVERIFY(in_sources.size() > 1);
        for (const QString& path : committed_files()) {
            const QStringList problems = coverage_problems(in_sources, keys(read_file(path)));
            QVERIFY2(problems.isEmpty(), qPrintable(path + '\n' + problems.join('\n')));
        }
    }
};

// A core application is enough, as the checks need files and a child process but no display.
QTEST_GUILESS_MAIN(TestTranslationFiles)
#include "test_translation_files.moc"
