/*
 * Checks the hand-over request's text format without opening a socket. Tokens go through
 * handover_request and back through read_handover_request, while hand-made bytes go to the reader
 * alone. Qt Test runs each _data slot first, then its partner once per row.
 */
#include "instance/handover_message.h"

#include <QtTest>

using namespace quillmere;

class TestHandoverMessage : public QObject {
    Q_OBJECT
  private slots:
    void a_request_reads_back_its_token_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("read_back");
        // No token is still a request: the reader must return an optional holding empty bytes, not
        // an empty optional.
        QTest::newRow("none") << QByteArray() << QByteArray();
        QTest::newRow("wayland token")
            << QByteArray("9f3c1a7e-0b2d") << QByteArray("9f3c1a7e-0b2d");
        QTest::newRow("x11 startup id")
            << QByteArray("xfce4-panel-123-host-/usr/bin/quillmere_TIME4711")
            << QByteArray("xfce4-panel-123-host-/usr/bin/quillmere_TIME4711");
        QTest::newRow("longest") << QByteArray(MAX_ACTIVATION_TOKEN, 'a')
                                 << QByteArray(MAX_ACTIVATION_TOKEN, 'a');
        // A token the running copy would refuse must not cost the hand-over itself.
        QTest::newRow("blank inside is dropped") << QByteArray("two words") << QByteArray();
        // One byte past the longest row above, so the two pin the limit as inclusive.
        QTest::newRow("too long is dropped")
            << QByteArray(MAX_ACTIVATION_TOKEN + 1, 'a') << QByteArray();
    }
    void a_request_reads_back_its_token() {
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, read_back);
        const std::optional<QByteArray> read = read_handover_request(handover_request(token));
        // QVERIFY leaves the slot on failure, so the dereference below never meets an empty
        // optional.
        QVERIFY(read.has_value());
        QCOMPARE(*read, read_back);
    }

    void anything_else_is_refused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no line break") << QByteArray("activate");
        QTest::newRow("other verb") << QByteArray("quit\n");
        QTest::newRow("verb glued to token") << QByteArray("activatetoken\n");
        QTest::newRow("blank without token") << QByteArray("activate \n");
        QTest::newRow("two blanks") << QByteArray("activate a b\n");
        QTest::newRow("second line") << QByteArray("activate\nactivate\n");
        QTest::newRow("carriage return") << QByteArray("activate tok\r\n");
        // The k also ends the hex escape; a hex digit there would be read as part of it.
        QTest::newRow("control byte") << QByteArray("activate t\x01k\n");
        QTest::newRow("not ascii") << QByteArray("activate t\xc3\xa9k\n");
        // The writer drops such a token, so only hand-made bytes can test the reader's own limit.
        QTest::newRow("token too long")
            << QByteArray("activate " + QByteArray(MAX_ACTIVATION_TOKEN + 1, 'a') + "\n");
        QTest::newRow("upper case") << QByteArray("ACTIVATE\n");
    }
    void anything_else_is_refused() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!read_handover_request(bytes).has_value());
    }
};

QTEST_GUILESS_MAIN(TestHandoverMessage)
#include "test_handover_message.moc"
