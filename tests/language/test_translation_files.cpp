#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <set>
#include <vector>

namespace {

struct Message {
    QString context;
    QString source;
    QString type;              // "unfinished", "vanished", "obsolete" or empty for a finished one
    QStringList translations;  // one per plural form, or the one translation
};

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
            context = reader.readElementText();
        } else if (reader.name() == QLatin1String("message")) {
            messages.push_back({context, {}, {}, {}});
        } else if (reader.name() == QLatin1String("source") && !messages.empty()) {
            messages.back().source = reader.readElementText();
        } else if (reader.name() == QLatin1String("translation") && !messages.empty()) {
            Message& message = messages.back();
            message.type = reader.attributes().value(QLatin1String("type")).toString();
            // Plural forms sit in <numerusform> children; a plain translation is the text.
            while (!(reader.isEndElement() && reader.name() == QLatin1String("translation"))) {
                reader.readNext();
                if (reader.isCharacters() && !reader.isWhitespace() &&
                    message.translations.isEmpty()) {
                    message.translations.append(reader.text().toString());
                } else if (reader.isStartElement() &&
                           reader.name() == QLatin1String("numerusform")) {
                    message.translations.append(reader.readElementText());
                }
            }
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
    static const QRegularExpression argument(QStringLiteral("%L?(\\d+|n)"));
    std::set<QString> found;
    for (const auto& match : argument.globalMatch(text)) {
        found.insert(match.captured());
    }
    return found;
}

QString name(const Message& message) {
    return message.context + QStringLiteral(" / \"") + message.source + QLatin1Char('"');
}

// Every message must be finished, still in the sources, non-empty, and take the source's
// arguments, no more and no fewer.
QStringList translation_problems(const std::vector<Message>& messages) {
    QStringList problems;
    for (const Message& message : messages) {
        if (message.type == QLatin1String("unfinished")) {
            problems.append(name(message) + QStringLiteral(": unfinished"));
        } else if (!message.type.isEmpty()) {
            problems.append(name(message) + QStringLiteral(": no longer in the sources"));
        }
        for (const QString& translation : message.translations) {
            if (translation.trimmed().isEmpty()) {
                problems.append(name(message) + QStringLiteral(": empty"));
            } else if (arguments(translation) != arguments(message.source)) {
                problems.append(name(message) + QStringLiteral(": arguments differ in \"") +
                                translation + QLatin1Char('"'));
            }
        }
    }
    return problems;
}

using Keys = std::set<std::pair<QString, QString>>;

Keys keys(const std::vector<Message>& messages) {
    Keys found;
    for (const Message& message : messages) {
        found.insert({message.context, message.source});
    }
    return found;
}

// The texts the sources wrap that the file lacks, and the ones it holds that no source has.
QStringList coverage_problems(const Keys& in_sources, const Keys& in_file) {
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

QByteArray ts_file(const QString& messages) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                           "<TS version=\"2.1\" language=\"zh_CN\"><context><name>Tray</name>") +
            messages + QStringLiteral("</context></TS>"))
        .toUtf8();
}

QStringList committed_files() {
    return QString::fromUtf8(QUILLMERE_TS_FILES).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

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
        QTest::newRow("plural count dropped")
            << "<message numerus=\"yes\"><source>%n days, spent %1</source><translation>"
               "<numerusform>支出 %1</numerusform></translation></message>"
            << "arguments differ";
        QTest::newRow("plural form empty")
            << "<message numerus=\"yes\"><source>%n days, spent %1</source><translation>"
               "<numerusform></numerusform></translation></message>"
            << "empty";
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
        if (problem.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        } else {
            QVERIFY2(!found.filter(problem).isEmpty(), qPrintable(found.join('\n')));
        }
    }

    void coverage_is_compared_both_ways() {
        const Keys sources{{"Tray", "Quit"}, {"Tray", "History"}};
        QVERIFY(coverage_problems(sources, sources).isEmpty());
        const QStringList missing = coverage_problems(sources, {{"Tray", "Quit"}});
        QCOMPARE(missing, QStringList{"Tray / \"History\": missing from the file"});
        const QStringList moved =
            coverage_problems(sources, {{"Tray", "Quit"}, {"Menu", "History"}});
        QCOMPARE(moved.size(), 2);
    }

    void committed_translations_are_finished() {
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
        const QString fresh = dir.filePath(QStringLiteral("fresh.ts"));
        QProcess lupdate;
        lupdate.start(
            QStringLiteral(QUILLMERE_LUPDATE),
            {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
             QStringLiteral(QUILLMERE_SOURCE_DIR), QStringLiteral("-ts"), fresh});
        QVERIFY(lupdate.waitForFinished(120'000));
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 lupdate.readAllStandardError().constData());
        const Keys in_sources = keys(read_file(fresh));
        QVERIFY(in_sources.size() > 1);
        for (const QString& path : committed_files()) {
            const QStringList problems = coverage_problems(in_sources, keys(read_file(path)));
            QVERIFY2(problems.isEmpty(), qPrintable(path + '\n' + problems.join('\n')));
        }
    }
};

QTEST_GUILESS_MAIN(TestTranslationFiles)
#include "test_translation_files.moc"
