#include "instance/claim_lock.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace quillmere;

class TestClaimLock : public QObject {
    Q_OBJECT
  private slots:
    void a_lock_is_held_until_released_and_leaves_no_file() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("claim.lock"));
        ClaimLock first(path);
        ClaimLock second(path);
        QCOMPARE(first.take(), ClaimLock::State::taken);
        QCOMPARE(second.take(), ClaimLock::State::held_elsewhere);
        QCOMPARE(QFileInfo(path).permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        first.release();
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(second.take(), ClaimLock::State::taken);
    }

    // The kernel's lock goes with the process that held it, however it ends.
    void the_lock_of_a_killed_process_is_free() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("claim.lock"));
        QProcess holder;
        // The shell opens the file, flock(1) locks what it opened, and the lock stays with the
        // one process that the shell becomes.
        holder.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("exec 9>\"$0\" && flock -n 9 && echo held && exec sleep 60"), path});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readAllStandardOutput(), QByteArray("held\n"));
        ClaimLock lock(path);
        QCOMPARE(lock.take(), ClaimLock::State::held_elsewhere);
        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(lock.take(), ClaimLock::State::taken);
    }

    // Takes and releases in a tight race never leave two holders at once: a start that opened
    // the file just before its holder let go and removed it must not count it as its own.
    void racing_takes_never_make_two_holders() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("claim.lock"));
        constexpr int THREADS = 6;
        constexpr int ROUNDS = 3000;
        std::atomic<int> holders{0};
        std::atomic<int> most{0};
        std::atomic<int> taken{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        threads.reserve(THREADS);
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([&] {
                ClaimLock lock(path);
                for (int round = 0; round < ROUNDS; ++round) {
                    const ClaimLock::State state = lock.take();
                    if (state == ClaimLock::State::failed) {
                        ++failures;
                        continue;
                    }
                    if (state != ClaimLock::State::taken) {
                        continue;
                    }
                    const int now = ++holders;
                    int seen = most.load();
                    while (now > seen && !most.compare_exchange_weak(seen, now)) {
                    }
                    ++taken;
                    std::this_thread::yield();
                    --holders;
                    lock.release();
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        QCOMPARE(failures.load(), 0);
        QVERIFY(taken.load() > 0);
        QCOMPARE(most.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestClaimLock)
#include "test_claim_lock.moc"
