// The loopback server's connection count, which the tests and the refresh benchmark use to show
// that one refresh opens one connection, must hold when client ports come round again, as they do
// in a long run. A network namespace of our own, with a few dozen client ports, makes them come
// round within a short one.

#include <QProcess>
#include <QtTest>

class TestLoopbackConnectionCount : public QObject {
    Q_OBJECT

  private slots:
    void each_connection_counts_once_when_ports_come_round() {
        QProcess probe;
        probe.start(QStringLiteral("unshare"),
                    {QStringLiteral("--net"), QStringLiteral(CONNECTION_COUNT_PROBE),
                     QStringLiteral("200")});
        QVERIFY(probe.waitForFinished(120000));
        const QByteArray out = probe.readAllStandardOutput();
        const QByteArray errors = probe.readAllStandardError();
        // Not root, or no namespaces here: unshare itself refuses, or the probe cannot set the
        // namespace up (its status 2).
        if (errors.startsWith("unshare:") || probe.exitCode() == 2) {
            QSKIP(qPrintable(QStringLiteral("no network namespace of our own: %1")
                                 .arg(QString::fromLocal8Bit(errors.trimmed()))));
        }
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(out.trimmed(), QByteArray("miscounted=0 rounds=200"));
    }
};

QTEST_GUILESS_MAIN(TestLoopbackConnectionCount)
#include "test_loopback_connection_count.moc"
