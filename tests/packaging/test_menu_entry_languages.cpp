// The desktop entry and the metainfo speak every language the window speaks: a menu or a
// software centre in that language names and describes the program in it.
#include "packaging/desktop_entry_keys.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

const QString SOURCE_DIR = QStringLiteral(QUILLMERE_SOURCE_DIR);
const QString APP_ID = QStringLiteral(QUILLMERE_APP_ID);

// The languages of the window's translations, such as "zh_CN".
QStringList window_languages() {
    QStringList languages;
    const QDir translations(SOURCE_DIR + QStringLiteral("/translations"));
    for (QString file : translations.entryList({QStringLiteral("quillmere_*.ts")})) {
        languages << file.remove(QStringLiteral("quillmere_")).remove(QStringLiteral(".ts"));
    }
    return languages;
}

// How many of the metainfo's texts of each element there are in `language` ("" for the
// untranslated ones), and whether each of them has text.
struct MetainfoTexts {
    QHash<QString, int> count;
    bool all_filled = true;
};
MetainfoTexts metainfo_texts(const QString& language) {
    QFile file(SOURCE_DIR + QStringLiteral("/data/") + APP_ID + QStringLiteral(".metainfo.xml"));
    MetainfoTexts texts;
    if (!file.open(QIODevice::ReadOnly)) {
        texts.all_filled = false;
        return texts;
    }
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QString name = reader.name().toString();
        if (name != QLatin1String("name") && name != QLatin1String("summary") &&
            name != QLatin1String("p") && name != QLatin1String("li")) {
            continue;
        }
        if (reader.attributes().value(QStringLiteral("xml:lang")).toString() != language) {
            continue;
        }
        ++texts.count[name];
        texts.all_filled = texts.all_filled && !reader.readElementText().trimmed().isEmpty();
    }
    return texts;
}

}  // namespace

class TestMenuEntryLanguages : public QObject {
    Q_OBJECT
  private slots:
    void menu_entry_in_each_language_data() {
        QTest::addColumn<QString>("language");
        const QStringList languages = window_languages();
        QVERIFY(languages.contains(QStringLiteral("zh_CN")));
        for (const QString& language : languages) {
            QTest::newRow(qPrintable(language)) << language;
        }
    }
    void menu_entry_in_each_language() {
        QFETCH(QString, language);
        const QHash<QString, QString> entry = quillmere::testing::desktop_entry_keys(
            SOURCE_DIR + QStringLiteral("/data/") + APP_ID + QStringLiteral(".desktop"));
        QVERIFY(!entry.isEmpty());
        for (const char* key : {"Name", "GenericName", "Comment", "Keywords"}) {
            const QString translated = QStringLiteral("%1[%2]").arg(QLatin1String(key), language);
            QVERIFY2(!entry.value(translated).isEmpty(), qPrintable(translated + " is missing"));
        }
        // The name is the program's own in every language; what it does is said in the language.
        for (const char* key : {"GenericName", "Comment"}) {
            QVERIFY2(entry.value(QStringLiteral("%1[%2]").arg(QLatin1String(key), language)) !=
                         entry.value(QLatin1String(key)),
                     key);
        }
    }

    void metainfo_in_each_language_data() { menu_entry_in_each_language_data(); }
    void metainfo_in_each_language() {
        QFETCH(QString, language);
        const MetainfoTexts english = metainfo_texts(QString());
        const MetainfoTexts translated = metainfo_texts(language);
        QVERIFY(english.count.value(QStringLiteral("summary")) == 1);
        // Every text a software centre shows has its translation, and none is empty.
        QCOMPARE(translated.count, english.count);
        QVERIFY(translated.all_filled);
    }
};

QTEST_MAIN(TestMenuEntryLanguages)
#include "test_menu_entry_languages.moc"
