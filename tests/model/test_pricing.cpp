/*
 * Checks how a stored settings document turns into one price rate, and how model names map to
 * prices and short names. Settings go in as JSON text through settings_from, and effective_rate
 * either returns a calibrated rate or blends the model's three prices by output share and
 * cache-hit share. Qt calls a slot once per row of the slot with the same name plus "_data", so
 * the two names must change together. The cases share no state and can run in any order.
 */
#include "model/pricing.h"

#include "support/settings_from.h"

#include <QtTest>

namespace quillmere {
using testing::settings_from;

class TestPricing : public QObject {
    Q_OBJECT

  private slots:
    // The blend is out * o + (1 - o) * (in_hit * h + in_miss * (1 - h)), with o and h as shares
    // from 0 to 1. Flash at 50/50 has an input price of 0.5 * 0.007 + 0.5 * 0.22 = 0.1135, and so
    // a rate of 0.5 * 0.66 + 0.5 * 0.1135 = 0.38675.
    void effective_rate_follows_model_mix_and_calibration_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<double>("rate");

        QTest::newRow("nothing stored") << QByteArray("{}") << 0.38675;
        QTest::newRow("flash 50/50")
            << QByteArray(
                   R"({"model": "deepseek-v4-flash", "output_share": 50, "cache_hit_share": 50})")
            << 0.38675;
        // Input costs 0.5 * 0.022 + 0.5 * 0.66 = 0.341, so the rate is 0.5 * 1.98 + 0.5 * 0.341 =
        // 1.1605.
        QTest::newRow("pro 50/50")
            << QByteArray(
                   R"({"model": "deepseek-v4-pro", "output_share": 50.0, "cache_hit_share": 50.0})")
            << 1.1605;
        QTest::newRow("all cache hits, no output")
            << QByteArray(R"({"output_share": 0, "cache_hit_share": 100})") << 0.007;
        QTest::newRow("all output, no cache hits")
            << QByteArray(R"({"output_share": 100, "cache_hit_share": 0})") << 0.66;
        // With no input in the mix the cache share has no weight, so this rate equals that of the
        // row before.
        QTest::newRow("all output, all cache hits")
            << QByteArray(R"({"output_share": 100, "cache_hit_share": 100})") << 0.66;
        QTest::newRow("pro, all cache misses, no output")
            << QByteArray(
                   R"({"model": "deepseek-v4-pro", "output_share": 0, "cache_hit_share": 0})")
            << 0.66;
        QTest::newRow("output above 100 counts as 100")
            << QByteArray(R"({"output_share": 150, "cache_hit_share": 50})") << 0.66;
        // The cache share stays at 50 here, which leaves the bare input price of 0.1135.
        QTest::newRow("output below 0 counts as 0")
            << QByteArray(R"({"output_share": -20, "cache_hit_share": 50})") << 0.1135;
        QTest::newRow("cache hits above 100 count as 100")
            << QByteArray(R"({"output_share": 0, "cache_hit_share": 250})") << 0.007;
        QTest::newRow("cache hits below 0 count as 0")
            << QByteArray(R"({"output_share": 0, "cache_hit_share": -1})") << 0.22;
        QTest::newRow("unknown model") << QByteArray(R"({"model": "deepseek-r9"})") << 0.38675;
        QTest::newRow("model that is not text") << QByteArray(R"({"model": 7})") << 0.38675;
        QTest::newRow("shares as text with blanks")
            << QByteArray(R"({"output_share": " 0 ", "cache_hit_share": "100"})") << 0.007;
        QTest::newRow("unreadable share text falls back to 50")
            << QByteArray(R"({"output_share": "half", "cache_hit_share": null})") << 0.38675;
        // True reads as 1 percent, not as 100: 0.01 * 0.66 + 0.99 * 0.1135 = 0.118965.
        QTest::newRow("boolean share counts as 1")
            << QByteArray(R"({"output_share": true, "cache_hit_share": 50})") << 0.118965;
        // Without calibration these settings would give pro's output price, 1.98, so 0.25 can only
        // come from calib_rate.
        QTest::newRow("calibrated rate wins over model and mix")
            << QByteArray(
                   R"({"model": "deepseek-v4-pro", "output_share": 100, "calib_topups": 100,
                "calib_rate": 0.25})")
            << 0.25;
        QTest::newRow("calibration as text")
            << QByteArray(R"({"calib_topups": "100", "calib_rate": " 0.25"})") << 0.25;
        // Calibration needs both numbers above zero. This row and the three after it each break
        // that for one of the two, and the rate goes back to the default blend.
        QTest::newRow("top-ups without a locked rate")
            << QByteArray(R"({"calib_topups": 100, "calib_rate": 0})") << 0.38675;
        QTest::newRow("locked rate without top-ups")
            << QByteArray(R"({"calib_topups": 0.0, "calib_rate": 0.25})") << 0.38675;
        QTest::newRow("negative top-ups")
            << QByteArray(R"({"calib_topups": -5, "calib_rate": 0.25})") << 0.38675;
        QTest::newRow("negative locked rate")
            << QByteArray(R"({"calib_topups": 100, "calib_rate": -0.25})") << 0.38675;
    }

    void effective_rate_follows_model_mix_and_calibration() {
        QFETCH(QByteArray, settings);
        QFETCH(double, rate);

        QCOMPARE(effective_rate(settings_from(settings)), rate);
    }

    // Ties the built-in defaults to the same figure as the "nothing stored" row, and shows that
    // they do not count as calibrated.
    void default_settings_give_the_flash_blend() {
        const Settings defaults(DEFAULTS());
        QCOMPARE(effective_rate(defaults), 0.38675);
        QVERIFY(!_calibrated(defaults).has_value());
    }

    // The anchor is taken from calib_topups and the rate from calib_rate; a calib_tokens of zero
    // does not stop the calibration from counting.
    void calibration_pairs_top_ups_with_locked_rate() {
        const auto calibration = _calibrated(
            settings_from(R"({"calib_tokens": 0, "calib_topups": 30.5, "calib_rate": 0.125})"));
        QVERIFY(calibration.has_value());
        QCOMPARE(calibration->anchor, 30.5);
        QCOMPARE(calibration->rate, 0.125);
    }

    void prices_fall_back_to_flash_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<double>("in_hit");
        QTest::addColumn<double>("in_miss");
        QTest::addColumn<double>("out");

        QTest::newRow("flash") << "deepseek-v4-flash" << 0.007 << 0.22 << 0.66;
        QTest::newRow("pro") << "deepseek-v4-pro" << 0.022 << 0.66 << 1.98;
        QTest::newRow("vision") << "deepseek-v4-flash-vision-exp" << 0.007 << 0.22 << 0.66;
        // A known name with a suffix gets flash prices, not pro's, so a match on the beginning of
        // the name would fail here.
        QTest::newRow("unknown") << "deepseek-v4-pro-max" << 0.007 << 0.22 << 0.66;
        QTest::newRow("empty") << "" << 0.007 << 0.22 << 0.66;
    }

    void prices_fall_back_to_flash() {
        QFETCH(QString, model);
        QFETCH(double, in_hit);
        QFETCH(double, in_miss);
        QFETCH(double, out);

        const ModelPrices prices = prices_for(model.toStdString());
        QCOMPARE(prices.in_hit, in_hit);
        QCOMPARE(prices.in_miss, in_miss);
        QCOMPARE(prices.out, out);
    }

    void short_names_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("short_name");

        QTest::newRow("flash") << "deepseek-v4-flash"
                               << "v4-flash";
        QTest::newRow("pro") << "deepseek-v4-pro"
                             << "v4-pro";
        QTest::newRow("vision") << "deepseek-v4-flash-vision-exp"
                                << "v4-vision";
        QTest::newRow("unknown is its own") << "my-model"
                                            << "my-model";
    }

    void short_names() {
        QFETCH(QString, model);
        QFETCH(QString, short_name);

        // The result is a view that may point into the string passed in, so the id is kept in a
        // named local that outlives it.
        const std::string id = model.toStdString();
        const std::string_view result = short_name_for(id);
        // A string_view need not end in a zero byte, so the length is passed along with the
        // pointer.
        QCOMPARE(QString::fromUtf8(result.data(), static_cast<qsizetype>(result.size())),
                 short_name);
    }
};

}  // namespace quillmere

QTEST_APPLESS_MAIN(quillmere::TestPricing)
#include "test_pricing.moc"
