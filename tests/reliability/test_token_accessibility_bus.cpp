// What any program on the session's accessibility bus hears and reads while the settings view
// opens with a stored token and more of it is typed: the real program under a private X server,
// a private accessibility bus, and a listener on that bus. No event and no property may carry
// the token; the token entry's text events carry its mask alone.

#include "support/accessibility_bus.h"
#include "support/accessible_program.h"
#include "support/keyboard_user.h"
#include "support/private_x_server.h"

#include <QtTest>

#include <algorithm>
#include <optional>

namespace {

const QString TOKEN = QStringLiteral("sk-Zq8Wv3Jx7Hy2Kp5N");
const QString TYPED = QStringLiteral("Q7x");
const QChar MASK = u'*';

// The pieces of the token a listener could put together: any three characters in a row.
QStringList token_pieces() {
    const QString secret = TOKEN + TYPED;
    QStringList pieces;
    for (qsizetype at = 0; at + 3 <= secret.size(); ++at) {
        pieces << secret.mid(at, 3);
    }
    return pieces;
}

QString leaked_piece(const QString& text) {
    for (const QString& piece : token_pieces()) {
        if (text.contains(piece)) {
            return piece;
        }
    }
    return {};
}

}  // namespace

class TestTokenAccessibilityBus : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        if (const QString missing = AccessibilityBus::missing_program(); !missing.isEmpty()) {
            QSKIP(qPrintable(missing + QStringLiteral(" is not installed (at-spi2-core)")));
        }
        QVERIFY2(KeyboardUser::available(), "xdotool is not installed");
        QVERIFY2(x_server_.start(), "no private X server (is Xvfb installed?)");
        QVERIFY2(bus_.start(), "the private session and accessibility buses did not start");
        QVERIFY(bus_.listen());
    }

    void token_stays_off_the_bus() {
        AccessibleProgram program(bus_, x_server_);
        program.answer_balance("12.50");
        const std::string settings =
            "{\"username\": \"alice\", \"token\": \"" + TOKEN.toStdString() +
            "\", \"spend_allocation\": 50.0, \"current_balance\": 40.0, "
            "\"starting_balance\": 45.0, \"currency\": \"USD\", \"session_started\": true, "
            "\"hermes_url\": \"\"}";
        QVERIFY(program.start(QStringLiteral(CLAIMED_WINDOW_HELPER), settings));
        QTRY_VERIFY_WITH_TIMEOUT(x_server_.shown_window(QStringLiteral("Quillmere")), 20000);
        const KeyboardUser user(x_server_.display());
        QVERIFY(user.focus(*x_server_.shown_window(QStringLiteral("Quillmere"))));

        // The dashboard's first control, then through its buttons into the settings view.
        QTRY_VERIFY_WITH_TIMEOUT(focused_on(QStringLiteral("Refresh Live Balance")), 20000);
        for (const char* key : {"Tab", "Tab", "space"}) {
            QVERIFY(user.press(QString::fromLatin1(key)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(focused_on(QStringLiteral("Username")), 10000);
        QVERIFY(user.press(QStringLiteral("Tab")));
        QTRY_VERIFY_WITH_TIMEOUT(focused_on(QStringLiteral("API Token")), 10000);
        const std::optional<AccessibilityBus::Object> entry = focused_object();
        QVERIFY(entry);
        QVERIFY(user.press(QStringLiteral("End")));
        QVERIFY(user.type(TYPED));
        // The stored token's text event and one for each character typed.
        QTRY_VERIFY_WITH_TIMEOUT(std::ssize(text_changes_of(*entry)) >= 1 + TYPED.size(), 10000);

        for (const QStringList& change : text_changes_of(*entry)) {
            for (const QString& text : change) {
                QVERIFY2(text.count(MASK) == text.size(),
                         qPrintable(QStringLiteral("the token entry sent \"%1\"").arg(text)));
            }
        }
        for (const AccessibilityBus::Event& event : bus_.events()) {
            const QString piece = leaked_piece(event.texts.join(u'\n'));
            QVERIFY2(piece.isEmpty(), qPrintable(QStringLiteral("%1 %2 carried \"%3\"")
                                                     .arg(event.interface, event.member, piece)));
        }
        for (const AccessibilityBus::Object& object : bus_.tree(application())) {
            QStringList read{bus_.name(object), bus_.description(object),
                             bus_.text(object).value_or(QString())};
            read << bus_.attributes(object);
            const QString piece = leaked_piece(read.join(u'\n'));
            QVERIFY2(piece.isEmpty(),
                     qPrintable(QStringLiteral("%1 \"%2\" reads \"%3\"")
                                    .arg(bus_.role_name(object), read.first(), piece)));
        }
        // What the entry does read: its mask, one character for each.
        QCOMPARE(bus_.text(*entry), QString(TOKEN.size() + TYPED.size(), MASK));
    }

  private:
    AccessibilityBus::Object application() const {
        for (const AccessibilityBus::Object& application : bus_.applications()) {
            if (bus_.name(application) == QStringLiteral("Quillmere")) {
                return application;
            }
        }
        return {};
    }

    // The source of the last focus event.
    std::optional<AccessibilityBus::Object> focused_object() const {
        const auto& events = bus_.events();
        const auto last = std::find_if(events.rbegin(), events.rend(), [](const auto& event) {
            return event.member == QStringLiteral("Focus");
        });
        if (last == events.rend()) {
            return std::nullopt;
        }
        return last->source;
    }

    bool focused_on(const QString& name) const {
        const std::optional<AccessibilityBus::Object> focused = focused_object();
        return focused && bus_.name(*focused) == name;
    }

    // The texts that each text-changed event of `object` carried: inserted or deleted.
    std::vector<QStringList> text_changes_of(const AccessibilityBus::Object& object) const {
        std::vector<QStringList> changes;
        for (const AccessibilityBus::Event& event : bus_.events()) {
            if (event.member == QStringLiteral("TextChanged") && event.source == object) {
                changes.push_back(event.data);
            }
        }
        return changes;
    }

    PrivateXServer x_server_;
    AccessibilityBus bus_;
};

QTEST_MAIN(TestTokenAccessibilityBus)
#include "test_token_accessibility_bus.moc"
