#include "settings/keychain_credential_store.h"

#include <QTest>

#include <unistd.h>

#include <string>

using quillmere::CredentialStore;
using quillmere::KeychainCredentialStore;
using Status = CredentialStore::Status;

Q_DECLARE_METATYPE(Status)

namespace {

// An entry of this run's own, so that nothing here touches the program's real entry.
std::string test_service() {
    return "Quillmere read-ahead test " + std::to_string(getpid());
}

}  // namespace

// The program sends its token read before building the window and collects the answer later;
// what it collects must be what the store holds at that moment.
class TestKeychainReadAhead : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanup();
    void read_collects_the_early_answer_data();
    void read_collects_the_early_answer();

  private:
    KeychainCredentialStore store_{test_service(), "deepseek-api-token", std::chrono::seconds(20)};
};

void TestKeychainReadAhead::initTestCase() {
    if (store_.write_token("") != Status::ok) {
        QFAIL(
            "no unlocked secret service on the session bus; run the tests through "
            "scripts/test.sh, which starts one");
    }
}

void TestKeychainReadAhead::cleanup() {
    store_.write_token("");
}

void TestKeychainReadAhead::read_collects_the_early_answer_data() {
    QTest::addColumn<QString>("stored");           // before the early read; empty: no entry
    QTest::addColumn<QString>("written_between");  // after it; empty: no write
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("token");
    QTest::newRow("entry found") << "sk-early"
                                 << "" << Status::ok << "sk-early";
    QTest::newRow("no entry") << ""
                              << "" << Status::not_found << "";
    QTest::newRow("write in between") << "sk-early"
                                      << "sk-later" << Status::ok << "sk-later";
}

void TestKeychainReadAhead::read_collects_the_early_answer() {
    QFETCH(QString, stored);
    QFETCH(QString, written_between);
    QFETCH(Status, status);
    QFETCH(QString, token);
    if (!stored.isEmpty()) {
        QCOMPARE(store_.write_token(stored.toStdString()), Status::ok);
    }

    KeychainCredentialStore starting(test_service(), "deepseek-api-token",
                                     std::chrono::seconds(20));
    starting.begin_read();
    if (!written_between.isEmpty()) {
        QCOMPARE(starting.write_token(written_between.toStdString()), Status::ok);
    }
    const auto read = starting.read_token();
    QCOMPARE(read.status, status);
    QCOMPARE(QString::fromStdString(read.token), token);

    // The early answer is used once: a second read asks the store again.
    QCOMPARE(store_.write_token("sk-afterwards"), Status::ok);
    QCOMPARE(starting.read_token().token, std::string("sk-afterwards"));
}

QTEST_GUILESS_MAIN(TestKeychainReadAhead)
#include "test_keychain_read_ahead.moc"
