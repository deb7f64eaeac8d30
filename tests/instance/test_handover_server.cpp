// The running copy's end of the hand-over against clients that do not play by its rules.
#include "instance/handover_message.h"
#include "instance/handover_server.h"

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

// Longer than any test runs: whatever is cut off then was cut off for its size.
constexpr auto ENDLESS_PATIENCE = 1h;

// A plain socket connected to `server`, as a hostile local process would have; -1 on failure.
int connect_plainly(const QString& server) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(server);
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client >= 0 &&
        ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        return -1;
    }
    return client;
}

}  // namespace

class TestHandoverServer : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        name_ = dir_->filePath(QStringLiteral("handover.socket"));
    }

    // A client that connects and says nothing loses its slot once the patience is out.
    void a_silent_client_is_cut_off() {
        HandoverServer server(name_, 50ms);
        QVERIFY(server.start());
        QLocalSocket silent;
        silent.connectToServer(name_);
        QVERIFY(silent.waitForConnected(5000));
        QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(silent.readAll(), QByteArray());
    }

    // A line that cannot be a request is cut off as soon as it is too long, not left to the
    // patience.
    void a_line_too_long_is_cut_off_at_once_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("one byte past the longest request")
            << QByteArray(MAX_HANDOVER_REQUEST + 1, 'a');
        QTest::newRow("endless line") << QByteArray(4096, 'a');
    }
    void a_line_too_long_is_cut_off_at_once() {
        QFETCH(QByteArray, bytes);
        HandoverServer server(name_, ENDLESS_PATIENCE);
        QVERIFY(server.start());
        QSignalSpy requests(&server, &HandoverServer::activation_requested);
        QLocalSocket client;
        client.connectToServer(name_);
        QVERIFY(client.waitForConnected(5000));
        client.write(bytes);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(client.readAll(), QByteArray());
        QCOMPARE(requests.count(), 0);
    }

    // A flood is read no further than one request could be long: the rest stays unread when the
    // client is cut off, which the system tells the client as a reset connection.
    void a_flood_is_cut_off_mostly_unread() {
        HandoverServer server(name_, ENDLESS_PATIENCE);
        QVERIFY(server.start());
        const int client = connect_plainly(name_);
        QVERIFY(client >= 0);
        const QByteArray flood(qsizetype{64} * 1024, 'a');
        QCOMPARE(::write(client, flood.constData(), static_cast<std::size_t>(flood.size())),
                 static_cast<ssize_t>(flood.size()));
        ssize_t got = -1;
        int error = EAGAIN;
        // The system says it once: the first answer other than "nothing yet" is kept.
        const auto cut_off = [&] {
            if (got < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
                char byte = 0;
                got = ::recv(client, &byte, 1, MSG_DONTWAIT);
                error = got < 0 ? errno : 0;
            }
            return !(got < 0 && (error == EAGAIN || error == EWOULDBLOCK));
        };
        QTRY_VERIFY_WITH_TIMEOUT(cut_off(), 5000);
        ::close(client);
        QCOMPARE(got, ssize_t{-1});
        QCOMPARE(error, ECONNRESET);
    }

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString name_;
};

QTEST_GUILESS_MAIN(TestHandoverServer)
#include "test_handover_server.moc"
