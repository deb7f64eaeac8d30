/*
 * Checks how RefreshWorkers ends its jobs: join_all_for gives up after the time it is given, and
 * destruction blocks until the last job is done. A Gate holds a job in place until the test lets
 * it go.
 */
#include "refresh/refresh_workers.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

// A gate that jobs wait at until the test opens it.
class Gate {
  public:
    void wait() {
        std::unique_lock lock(mutex_);
        // The condition is checked under the lock, so a job that comes after open() passes at once
        // and a spurious wake-up goes back to waiting.
        opened_.wait(lock, [this] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

}  // namespace

class TestRefreshWorkers : public QObject {
    Q_OBJECT
  private slots:
    void join_waits_only_as_long_as_it_is_told() {
        Gate gate;
        std::atomic<int> ran{0};
        // Declared after gate and ran, so it is destroyed, and its jobs ended, before the objects
        // they refer to.
        RefreshWorkers workers;
        workers.start([&] { ++ran; });
        workers.start([&] {
            gate.wait();
            ++ran;
        });

        QVERIFY(!workers.join_all_for(50ms));
        QCOMPARE(ran.load(), 1);
        gate.open();
        QVERIFY(workers.join_all_for(10s));
        QCOMPARE(ran.load(), 2);
        // Nothing left: an empty registry is done at once.
        QVERIFY(workers.join_all_for(0ms));
    }

    void destruction_waits_for_every_worker() {
        Gate gate;
        std::atomic<bool> finished{false};
        {
            RefreshWorkers workers;
            workers.start([&] {
                gate.wait();
                // Keeps the job unfinished after the gate opens, so that a destructor which did
                // not wait would leave finished false.
                std::this_thread::sleep_for(20ms);
                finished = true;
            });
            gate.open();
        }
        QVERIFY(finished);
    }

    void many_short_workers_all_run() {
        std::atomic<int> ran{0};
        RefreshWorkers workers;
        for (int i = 0; i < 200; ++i) {
            workers.start([&] { ++ran; });
        }
        QVERIFY(workers.join_all_for(10s));
        QCOMPARE(ran.load(), 200);
    }
};

QTEST_APPLESS_MAIN(TestRefreshWorkers)
#include "test_refresh_workers.moc"
