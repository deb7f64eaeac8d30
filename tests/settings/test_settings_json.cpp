/*
 * Holds the reading and writing of settings text to exact results: the bytes written, the shortest
 * form of doubles, and what is still read from damaged, overflowing or too deeply nested input.
 * Text goes through parse_settings_text into a SettingsMap, which is compared by its dump() or by
 * typed reads, and several tests send it through serialise_settings and back so that writer and
 * reader are held to each other. Table-driven tests take their rows from the slot of the same name
 * ending in _data, which Qt Test runs first. The tests share no state, so their order does not
 * matter.
 */
#include "settings/settings_json.h"
#include "settings/settings_map.h"

#include <QString>
#include <QTest>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using quillmere::SettingsMap;

// addColumn and QFETCH pass cells through Qt's metatype system, so the standard types used as
// columns are declared to it here, at global scope and before their first use.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<double>)

class TestSettingsJson : public QObject {
    Q_OBJECT
  private slots:
    void defaults_file_text();
    void non_ascii_text_is_escaped();
    void doubles_in_shortest_form_data();
    void doubles_in_shortest_form();
    void nested_values_and_empty_containers();
    void round_trip_keeps_values_and_kinds();
    void parse_refuses_what_is_not_json();
    void damage_costs_only_what_it_touches_data();
    void damage_costs_only_what_it_touches();
    void number_reading_data();
    void number_reading();
    void text_reading();
    void overflowing_numbers_read_as_infinity_data();
    void overflowing_numbers_read_as_infinity();
    void too_deep_member_is_left_out_data();
    void too_deep_member_is_left_out();
};

namespace {

// The numbers of a parsed value in text order, arrays and objects included.
void collect_numbers(const SettingsMap& value, std::vector<double>& out) {
    // Integers and doubles both count and come out as double; booleans and numbers written inside
    // strings do not.
    if (value.is_number()) {
        out.push_back(value.get<double>());
    }
    // True for arrays and objects. Iterating an object gives its values, not its keys, so a key
    // such as "a-1" adds nothing to the list.
    if (value.is_structured()) {
        for (const auto& element : value) {
            collect_numbers(element, out);
        }
    }
}

// nested_arrays(2, "5") gives [[5]]. With nothing inside, the innermost array is empty and still
// counts as a level, so `depth` is the exact number of nested containers.
std::string nested_arrays(std::size_t depth, const std::string& inside = {}) {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

// The text as an editor saves it in UTF-16.
std::string utf16(const QString& text, bool big_endian, bool mark) {
    std::string bytes;
    // Splits one 16-bit unit into two bytes: 'Z' (0x005A) becomes 5A 00 in little-endian and 00 5A
    // in big-endian. The mark goes the same way and so comes out as FF FE or FE FF.
    const auto add = [&](char16_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xff);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    };
    if (mark) {
        add(u'\xfeff');
    }
    // Goes by code units, not characters: an emoji is written as its two surrogates, and a lone
    // surrogate passes through unchanged, which the damage table relies on.
    for (const QChar c : text) {
        add(c.unicode());
    }
    return bytes;
}

}  // namespace

// Pins the whole text: key order, two-space indent, no newline at the end, and the kind of each
// number, 20.0 being a double and 80 an integer. A default that is added, moved or given another
// kind has to be changed here too.
void TestSettingsJson::defaults_file_text() {
    const std::string expected = R"({
  "username": "",
  "token": "",
  "spend_allocation": 20.0,
  "current_balance": 20.0,
  "starting_balance": 20.0,
  "currency": "USD",
  "alert_threshold": 80,
  "model": "deepseek-v4-flash",
  "output_share": 50,
  "cache_hit_share": 50,
  "hermes_url": "http://127.0.0.1:9119",
  "session_started": false,
  "hermes_sessions": 0,
  "calib_tokens": 0,
  "calib_topups": 0.0,
  "calib_rate": 0.0
})";
    QCOMPARE(quillmere::serialise_settings(quillmere::DEFAULTS()), expected);
}

void TestSettingsJson::non_ascii_text_is_escaped() {
    SettingsMap map = SettingsMap::object();
    // Characters outside ASCII are written as UTF-16 escapes, so one beyond U+FFFF takes two:
    // U+1F600 less 0x10000 is 0xF600, whose upper ten bits give d83d and lower ten de00.
    map["username"] = "Zoë 😀 Ωmega";
    // The key holds the three UTF-8 bytes of U+20AC, so keys are escaped like values. Newline and
    // tab get their short escapes, while 0x01 and 0x7f get the four-digit form.
    map["cur\xe2\x82\xac"] = "\"q\" \\ \n\t\x01\x7f";
    // The byte 0xff is never valid UTF-8 and is written as U+FFFD. The literal is split because a
    // hex escape takes in every hex digit that follows, and the "b" would become part of it.
    map["broken"] =
        "a\xff"
        "b";
    const std::string expected =
        "{\n"
        R"(  "username": "Zo\u00eb \ud83d\ude00 \u03a9mega",)"
        "\n"
        R"(  "cur\u20ac": "\"q\" \\ \n\t\u0001\u007f",)"
        "\n"
        R"(  "broken": "a\ufffdb")"
        "\n}";
    const std::string text = quillmere::serialise_settings(map);
    QCOMPARE(text, expected);
    const auto back = quillmere::parse_settings_text(text);
    QVERIFY(back.has_value());
    QCOMPARE((*back)["username"].get<std::string>(), std::string("Zoë 😀 Ωmega"));
}

// Plain notation runs from 0.0001 up to just below 1e16; outside that range an exponent of at
// least two digits is used. A whole number in plain notation keeps ".0", which marks it as a
// double when read again.
void TestSettingsJson::doubles_in_shortest_form_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("whole") << 20.0 << std::string("20.0");
    QTest::newRow("zero") << 0.0 << std::string("0.0");
    QTest::newRow("negative zero") << -0.0 << std::string("-0.0");
    QTest::newRow("fraction") << 12.5 << std::string("12.5");
    QTest::newRow("binary fraction") << 0.375 << std::string("0.375");
    QTest::newRow("sum with error") << 0.1 + 0.2 << std::string("0.30000000000000004");
    QTest::newRow("small, exponent") << 1e-07 << std::string("1e-07");
    QTest::newRow("negative small") << -1e-05 << std::string("-1e-05");
    QTest::newRow("small, still plain") << 0.0001 << std::string("0.0001");
    QTest::newRow("large, still plain") << 1e15 << std::string("1000000000000000.0");
    // Doubles of this size lie 0.25 apart, so .7 is held as .75; one decimal is enough to read
    // that same double back, and it is written as .8.
    QTest::newRow("sixteen digits") << 1234567890123456.7 << std::string("1234567890123456.8");
    QTest::newRow("large, exponent") << 1e16 << std::string("1e+16");
    QTest::newRow("exponent with digits") << 1.5e300 << std::string("1.5e+300");
    QTest::newRow("largest") << 1.7976931348623157e308 << std::string("1.7976931348623157e+308");
    QTest::newRow("smallest") << 5e-324 << std::string("5e-324");
    QTest::newRow("negative") << -2.5 << std::string("-2.5");
    // A file holding NaN would not parse again and would cost every setting.
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << std::string("null");
    // JSON has no spelling for infinity either. The null written instead is no number, so _num
    // gives the caller's default for it.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << std::string("null");
}

void TestSettingsJson::doubles_in_shortest_form() {
    QFETCH(double, value);
    QFETCH(std::string, expected);
    QCOMPARE(quillmere::format_double(value), expected);
    // NaN and infinity are written as null, which has no double to compare with.
    if (std::isfinite(value)) {
        const auto back = quillmere::parse_settings_text(expected);
        QVERIFY(back.has_value());
        QVERIFY(back->is_number_float());
        QCOMPARE(back->get<double>(), value);
        // -0.0 compares equal to 0.0, so the sign needs a check of its own.
        QCOMPARE(std::signbit(back->get<double>()), std::signbit(value));
    }
}

// The layout comes from the writer, not from the input: nested containers are spread over lines
// and empty ones stay closed up. 18446744073709551615 is the largest unsigned 64-bit value; going
// through a double would change its digits.
void TestSettingsJson::nested_values_and_empty_containers() {
    const auto map = quillmere::parse_settings_text(
        R"({"a": [1, {"b": []}, {}], "n": null, "t": true, "big": 18446744073709551615,
            "neg": -3, "f": 50.0})");
    QVERIFY(map.has_value());
    const std::string expected = R"({
  "a": [
    1,
    {
      "b": []
    },
    {}
  ],
  "n": null,
  "t": true,
  "big": 18446744073709551615,
  "neg": -3,
  "f": 50.0
})";
    QCOMPARE(quillmere::serialise_settings(*map), expected);
}

// Values of the wrong kind for their key, such as text for alert_threshold or an array for
// hermes_url, are carried through as they are. Judging them is left to the typed readers, _num and
// text_setting.
void TestSettingsJson::round_trip_keeps_values_and_kinds() {
    SettingsMap map = quillmere::DEFAULTS();
    map["username"] = "Ærøskøbing 𝄞";
    map["output_share"] = 37.5;
    map["alert_threshold"] = "not a number";
    map["calib_tokens"] = 123456789012LL;
    map["hermes_url"] = SettingsMap::array({"x", 2});
    const auto back = quillmere::parse_settings_text(quillmere::serialise_settings(map));
    QVERIFY(back.has_value());
    QCOMPARE(back->dump(), map.dump());
    QVERIFY((*back)["spend_allocation"].is_number_float());
    QVERIFY((*back)["cache_hit_share"].is_number_integer());
    QCOMPARE(quillmere::serialise_settings(*back), quillmere::serialise_settings(map));
}

// Broken structure refuses the whole text, unlike damage inside a string: nothing at all, an
// object that is never closed, or a bare word that is not a JSON value.
void TestSettingsJson::parse_refuses_what_is_not_json() {
    QVERIFY(!quillmere::parse_settings_text("").has_value());
    QVERIFY(!quillmere::parse_settings_text("{\"a\": 1").has_value());
    QVERIFY(!quillmere::parse_settings_text("{\"a\": NaN}").has_value());
}

// Damage within a string costs only the characters it touches, and the other members must still be
// read. The expected column is valid JSON, so a strict parse can stand as the reference.
void TestSettingsJson::damage_costs_only_what_it_touches_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<std::string>("expected");  // as JSON, read by nlohmann itself
    const auto row = [](const char* name, const std::string& text, const std::string& expected) {
        QTest::newRow(name) << text << expected;
    };
    // A string that cannot be read as it stands reads as U+FFFD where it cannot.
    row("byte that is not UTF-8", "{\"username\": \"J\xfcrgen\", \"currency\": \"CNY\"}",
        R"({"username": "J\ufffdrgen", "currency": "CNY"})");
    row("bytes not UTF-8 in a key", "{\"na\xffme\": 1, \"currency\": \"CNY\"}",
        R"({"na\ufffdme": 1, "currency": "CNY"})");
    // Byte by byte, as Qt's decoder replaces them.
    row("cut UTF-8 sequence", "{\"username\": \"ab\xe2\x82\", \"currency\": \"CNY\"}",
        R"({"username": "ab\ufffd\ufffd", "currency": "CNY"})");
    row("lone high surrogate", R"({"username": "\ud800", "currency": "CNY"})",
        R"({"username": "\ufffd", "currency": "CNY"})");
    row("lone low surrogate", R"({"username": "a\udc00b"})", R"({"username": "a\ufffdb"})");
    row("high surrogate before a letter", R"({"username": "\ud83dx"})",
        R"({"username": "\ufffdx"})");
    // The first high surrogate has no partner and is replaced; the second must still pair with the
    // low one after it and give the emoji.
    row("two high surrogates, then a low one", R"({"username": "\ud83d\ud83d\ude00"})",
        R"({"username": "\ufffd\ud83d\ude00"})");
    // Only the backslash is replaced; the letter after it stays as text. In the next row the
    // digits 12 stay in the same way.
    row("unknown escape", R"({"username": "a\qb"})", R"({"username": "a\ufffdqb"})");
    row("escape with too few digits", R"({"username": "\u12"})", R"({"username": "\ufffd12"})");
    row("control characters as they stand", "{\"username\": \"a\tb\nc\"}",
        R"({"username": "a\tb\nc"})");
    // The strings' ends are found past escaped quotes and backslashes.
    row("escaped quote and backslash before damage",
        "{\"username\": \"say \\\"hi\\\\\xff\\\"\", \"currency\": \"CNY\"}",
        R"({"username": "say \"hi\\\ufffd\"", "currency": "CNY"})");
    // Reading ends with the first complete value, so neither a note nor a second object after it
    // changes the result.
    row("text after the object", R"({"username": "ana"} and a note)", R"({"username": "ana"})");
    row("second object after the first", R"({"username": "ana"}{"username": "bob"})",
        R"({"username": "ana"})");
    const QString saved = QStringLiteral(R"({"username": "Zoë 😀", "currency": "CNY"})");
    const std::string read = R"({"username": "Zo\u00eb \ud83d\ude00", "currency": "CNY"})";
    row("UTF-16 little-endian with a byte-order mark", utf16(saved, false, true), read);
    row("UTF-16 big-endian with a byte-order mark", utf16(saved, true, true), read);
    // With no mark the encoding has to be told from the text itself, which here begins with the
    // bytes 7B 00 for the opening brace.
    row("UTF-16 without a byte-order mark", utf16(saved, false, false), read);
    row("UTF-8 with a byte-order mark", "\xef\xbb\xbf" + saved.toStdString(), read);
    row("UTF-16 with a lone surrogate",
        utf16(QStringLiteral(R"({"username": "a)") + QChar(0xd800) + QStringLiteral(R"("})"), false,
              true),
        R"({"username": "a\ufffd"})");
}

void TestSettingsJson::damage_costs_only_what_it_touches() {
    QFETCH(std::string, text);
    QFETCH(std::string, expected);
    const auto value = quillmere::parse_settings_text(text);
    QVERIFY(value.has_value());
    // nlohmann's dump() throws on a string that is not valid UTF-8, so a damaged byte left in
    // place would fail here too.
    QCOMPARE(QString::fromStdString(value->dump()),
             QString::fromStdString(SettingsMap::parse(expected).dump()));
    // What was read is written so that it reads back the same.
    QCOMPARE(quillmere::parse_settings_text(quillmere::serialise_settings(*value))->dump(),
             value->dump());
}

// -1.0 is the fallback that number_reading passes to _num, so a row expecting it means the value
// was not taken as a number. Booleans read as 1 and 0, and an array holding one number is not
// unwrapped.
void TestSettingsJson::number_reading_data() {
    QTest::addColumn<std::string>("json");
    QTest::addColumn<double>("expected");
    QTest::newRow("double") << std::string("12.5") << 12.5;
    QTest::newRow("integer") << std::string("80") << 80.0;
    QTest::newRow("negative") << std::string("-3") << -3.0;
    QTest::newRow("true") << std::string("true") << 1.0;
    QTest::newRow("false") << std::string("false") << 0.0;
    // Which texts are numbers is parse_decimal's table; here one of each outcome.
    QTest::newRow("text number with blanks") << std::string(R"(" 12.5 ")") << 12.5;
    QTest::newRow("text number with a no-break and a thin space")
        << std::string(R"("\u00a012.5\u2009")") << 12.5;
    QTest::newRow("text not a number") << std::string(R"("abc")") << -1.0;
    QTest::newRow("null") << std::string("null") << -1.0;
    QTest::newRow("array") << std::string("[1]") << -1.0;
    QTest::newRow("object") << std::string(R"({"a": 1})") << -1.0;
    // This parses as infinity, not as an error; _num then turns down a value that is not finite
    // and gives the fallback.
    QTest::newRow("beyond a double") << std::string("1e400") << -1.0;
    QTest::newRow("below minus a double") << std::string("-1e400") << -1.0;
}

void TestSettingsJson::number_reading() {
    QFETCH(std::string, json);
    QFETCH(double, expected);
    const auto value = quillmere::parse_settings_text(json);
    QVERIFY(value.has_value());
    SettingsMap map = SettingsMap::object();
    map["current_balance"] = *value;
    QCOMPARE(quillmere::_num(map, "current_balance", -1.0), expected);
}

void TestSettingsJson::text_reading() {
    SettingsMap map = SettingsMap::object();
    map["username"] = "ana";
    // A number under a text key is not turned into "3"; the caller's default is returned, just as
    // for a missing key.
    map["model"] = 3;
    QCOMPARE(quillmere::text_setting(map, "username"), std::string("ana"));
    QCOMPARE(quillmere::text_setting(map, "model", "deepseek-v4-flash"),
             std::string("deepseek-v4-flash"));
    QCOMPARE(quillmere::text_setting(map, "missing", "x"), std::string("x"));
    QCOMPARE(quillmere::_num(map, "missing", 80.0), 80.0);
    map["current_balance"] = std::numeric_limits<double>::infinity();
    QCOMPARE(quillmere::_num(map, "current_balance", 20.0), 20.0);
}

void TestSettingsJson::overflowing_numbers_read_as_infinity_data() {
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<std::string>("json");
    QTest::addColumn<std::vector<double>>("numbers");
    QTest::newRow("exponent") << std::string("1e400") << std::vector<double>{inf};
    QTest::newRow("negative") << std::string("-1.5E+999") << std::vector<double>{-inf};
    QTest::newRow("long whole number") << "1" + std::string(400, '0') << std::vector<double>{inf};
    // The largest double is about 1.7976931348623157e308. This text lies more than half a step
    // above it and so rounds to infinity, while the next row must stay finite.
    QTest::newRow("just beyond the largest double")
        << std::string("1.7976931348623159e308") << std::vector<double>{inf};
    QTest::newRow("largest double stays")
        << std::string("1.7976931348623157e308") << std::vector<double>{1.7976931348623157e308};
    // Underflow is not treated like overflow: the number becomes 0.0, a finite value.
    QTest::newRow("too small reads as zero") << std::string("1e-400") << std::vector<double>{0.0};
    // Each infinity lands on its own number, whatever strings and keys lie between.
    QTest::newRow("among other numbers and texts")
        << std::string(R"({"a-1": [1, 1e400, "2e999 \" 3", -7], "b": -1e400, "c": 2.5})")
        << std::vector<double>{1, inf, -7, -inf, 2.5};
}

void TestSettingsJson::overflowing_numbers_read_as_infinity() {
    QFETCH(std::string, json);
    QFETCH(std::vector<double>, numbers);
    const auto value = quillmere::parse_settings_text(json);
    QVERIFY(value.has_value());
    std::vector<double> found;
    collect_numbers(*value, found);
    QCOMPARE(found, numbers);
    // Infinity is written as null, so the value read back differs from the first one. What must
    // hold is that the text settles: 1e400 is written as null, and null is written as null again.
    QCOMPARE(quillmere::serialise_settings(
                 *quillmere::parse_settings_text(quillmere::serialise_settings(*value))),
             quillmere::serialise_settings(*value));
}

// The outer object or array counts as a level. With max arrays under a key the depth is max + 1
// and the member goes; with max - 1 it is exactly max and the member stays.
void TestSettingsJson::too_deep_member_is_left_out_data() {
    const std::size_t max = quillmere::MAX_SETTINGS_DEPTH;
    QTest::addColumn<std::string>("json");
    QTest::addColumn<std::string>("expected");  // compact text of what is read
    QTest::newRow("100,000 arrays under a known key")
        << R"({"username": "ana", "current_balance": )" + nested_arrays(100000, "5") +
               R"(, "currency": "CNY"})"
        << std::string(R"({"username":"ana","currency":"CNY"})");
    QTest::newRow("one level too deep")
        << R"({"model": )" + nested_arrays(max) + R"(, "currency": "CNY"})"
        << std::string(R"({"currency":"CNY"})");
    QTest::newRow("deepest kept") << R"({"model": )" + nested_arrays(max - 1) + "}"
                                  << R"({"model":)" + nested_arrays(max - 1) + "}";
    // The whole outermost member is dropped, not just its deep part: "b" goes together with "x"
    // and the shallow 2, while its neighbours stay.
    QTest::newRow("deep objects, member kept before and after")
        << R"({"a": 1, "b": {"x": [)" + nested_arrays(max, "1") + R"(, 2]}, "c": 3})"
        << std::string(R"({"a":1,"c":3})");
    // The dropped member leaves no trace under its key, so a later one of the same name is read
    // normally.
    QTest::newRow("key repeated after the dropped member")
        << R"({"model": )" + nested_arrays(max) + R"(, "model": "m"})"
        << std::string(R"({"model":"m"})");
    QTest::newRow("element of an outermost array")
        << "[1, " + nested_arrays(max) + ", 3]" << std::string("[1,3]");
}

void TestSettingsJson::too_deep_member_is_left_out() {
    QFETCH(std::string, json);
    QFETCH(std::string, expected);
    const auto value = quillmere::parse_settings_text(json);
    QVERIFY(value.has_value());
    // dump() without an indent gives compact text in the map's own order, so this also checks that
    // the remaining members keep their places.
    QCOMPARE(value->dump(), expected);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included after it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestSettingsJson)
#include "test_settings_json.moc"
