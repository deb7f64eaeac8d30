// Settings, the typed face of the settings mapping: each read and each write reaches its key as
// the file spells it, each write keeps the kind the file has for that key, and each read has the
// fallback its callers count on.
#include "settings/settings.h"
#include "settings/settings_json.h"

#include <QTest>

#include <string>

using quillmere::Settings;
using quillmere::SettingsMap;

class TestTypedSettings : public QObject {
    Q_OBJECT
  private slots:
    void reads_find_each_key_of_the_file();
    void writes_land_under_each_key_of_the_file();
    void unreadable_and_missing_values_read_as_fallbacks_data();
    void unreadable_and_missing_values_read_as_fallbacks();
};

void TestTypedSettings::reads_find_each_key_of_the_file() {
    // Every value differs from its default and from every other key's.
    const Settings settings(SettingsMap::parse(R"({
        "username": "ada", "token": "sk-read", "spend_allocation": 31.5,
        "current_balance": 12.25, "starting_balance": 14.75, "currency": "CNY",
        "alert_threshold": 65, "model": "deepseek-v4-pro", "output_share": 35,
        "cache_hit_share": 40.5, "hermes_url": "http://hermes.test:1", "session_started": true,
        "hermes_sessions": 3, "calib_tokens": 12000, "calib_topups": 22.5, "calib_rate": 0.125})"));

    QCOMPARE(settings.username(), std::string("ada"));
    QCOMPARE(settings.token(), std::string("sk-read"));
    QCOMPARE(settings.spend_allocation(), 31.5);
    QCOMPARE(settings.current_balance(), 12.25);
    QCOMPARE(settings.starting_balance(-1.0), 14.75);
    QCOMPARE(settings.currency(), std::string("CNY"));
    QCOMPARE(settings.alert_threshold(), 65.0);
    QCOMPARE(settings.model(), std::string("deepseek-v4-pro"));
    QCOMPARE(settings.output_share(), 35.0);
    QCOMPARE(settings.cache_hit_share(), 40.5);
    QCOMPARE(settings.hermes_url(), std::string("http://hermes.test:1"));
    QVERIFY(settings.session_started());
    QCOMPARE(settings.calib_tokens(), 12000.0);
    QCOMPARE(settings.calib_topups(), 22.5);
    QCOMPARE(settings.calib_rate(), 0.125);
    QCOMPARE(settings.output_share_text(), std::string("35"));
    QCOMPARE(settings.cache_hit_share_text(), std::string("40.5"));
    QCOMPARE(settings.calib_tokens_text(), std::string("12000"));
    QCOMPARE(settings.calib_topups_text(), std::string("22.5"));
}

void TestTypedSettings::writes_land_under_each_key_of_the_file() {
    Settings settings(quillmere::DEFAULTS());
    settings.set_username("ada");
    settings.set_token("sk-written");
    settings.set_spend_allocation(31.5);
    settings.set_current_balance(12.25);
    settings.set_starting_balance(14.75);
    settings.set_currency("CNY");
    settings.set_alert_threshold(65);
    settings.set_model("deepseek-v4-pro");
    settings.set_output_share(35);
    settings.set_cache_hit_share(40.5);
    settings.set_hermes_url("http://hermes.test:1");
    settings.set_session_started(true);
    settings.set_hermes_sessions(3);
    settings.set_calib_tokens(12000);
    settings.set_calib_topups(22);
    settings.set_calib_rate(0.125);

    // No key added or left at its default, in the file's order; whole numbers where the file
    // keeps them, doubles with their point elsewhere, however whole the value.
    const std::string expected = R"({
  "username": "ada",
  "token": "sk-written",
  "spend_allocation": 31.5,
  "current_balance": 12.25,
  "starting_balance": 14.75,
  "currency": "CNY",
  "alert_threshold": 65,
  "model": "deepseek-v4-pro",
  "output_share": 35.0,
  "cache_hit_share": 40.5,
  "hermes_url": "http://hermes.test:1",
  "session_started": true,
  "hermes_sessions": 3,
  "calib_tokens": 12000,
  "calib_topups": 22.0,
  "calib_rate": 0.125
})";
    QCOMPARE(quillmere::serialise_settings(settings.map()), expected);
}

void TestTypedSettings::unreadable_and_missing_values_read_as_fallbacks_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("no keys") << QByteArray("{}");
    QTest::newRow("not an object") << QByteArray("[1, 2]");
    QTest::newRow("values of the wrong kind") << QByteArray(R"({
        "username": 7, "token": null, "spend_allocation": "a lot", "current_balance": "none",
        "starting_balance": [], "currency": 1, "alert_threshold": "high", "model": false,
        "output_share": {}, "cache_hit_share": null, "hermes_url": 0, "session_started": 1,
        "hermes_sessions": "x", "calib_tokens": "many", "calib_topups": "some",
        "calib_rate": [0.5]})");
    QTest::newRow("a flag written as text") << QByteArray(R"({"session_started": "true"})");
}

void TestTypedSettings::unreadable_and_missing_values_read_as_fallbacks() {
    QFETCH(QByteArray, json);
    const Settings settings(SettingsMap::parse(json.toStdString()));

    QCOMPARE(settings.username(), std::string());
    QCOMPARE(settings.token(), std::string());
    QCOMPARE(settings.spend_allocation(), 20.0);
    // Not the 20.0 of a new file: no balance has been read.
    QCOMPARE(settings.current_balance(), 0.0);
    QCOMPARE(settings.starting_balance(42.0), 42.0);
    QCOMPARE(settings.currency(), std::string("USD"));
    QCOMPARE(settings.alert_threshold(), 80.0);
    QCOMPARE(settings.model(), std::string(quillmere::DEFAULT_MODEL));
    QCOMPARE(settings.output_share(), 50.0);
    QCOMPARE(settings.cache_hit_share(), 50.0);
    // Not the address of a new file: the watchdog stays off.
    QCOMPARE(settings.hermes_url(), std::string());
    QVERIFY(!settings.session_started());
    QCOMPARE(settings.calib_tokens(), 0.0);
    QCOMPARE(settings.calib_topups(), 0.0);
    QCOMPARE(settings.calib_rate(), 0.0);
}

QTEST_APPLESS_MAIN(TestTypedSettings)
#include "test_typed_settings.moc"
