/*
 * Checks when a refresh cycle keeps its drain and periodic timers armed and when it drops them,
 * with a stub window, a fake service and a clock moved by hand. A refresh runs on a worker that
 * queues its result; the target gets it only when the drain fires as the clock advances. So the
 * tests arm the drain, join the workers, and only then advance.
 */
#include "refresh/refresh_cycle.h"
#include "refresh/refresh_target.h"
#include "refresh/refresh_workers.h"
#include "support/fake_service_client.h"
#include "support/fake_ui_timers.h"

#include <QtTest>

#include <chrono>
#include <memory>

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// The window as the cycle sees it, reduced to the flags the cycle reads; a result may begin the
// closing, as a box opened while it is applied lets the user do.
class StubTarget : public RefreshTarget {
  public:
    bool may_refresh() const override { return running; }
    bool wants_periodic_refresh() const override { return running && wants_periodic; }
    bool still_running() const override { return running; }
    RefreshRequest refresh_request() const override { return {"sk-test-token", ""}; }
    void refresh_started() override {}
    void apply_result(const FetchResult&) override {
        ++applied;
        if (close_while_applying) {
            // Turns false in the middle of a drain, so a cycle that asked still_running() only
            // before applying would arm the next drain for a closed window.
            running = false;
        }
    }

    bool running = true;
    bool wants_periodic = true;
    bool close_while_applying = false;
    int applied = 0;
};

struct Cycle {
    Cycle() { service->set_balance({true, "Valid", 12.5, "USD"}); }
    // Starts one refresh; true once its result is on the queue.
    bool refresh_and_wait() {
        cycle.refresh(false);
        return workers->join_all_for(std::chrono::seconds(10));
    }

    StubTarget target;
    std::shared_ptr<FakeUiTimers> timers = std::make_shared<FakeUiTimers>();
    std::shared_ptr<FakeServiceClient> service = std::make_shared<FakeServiceClient>();
    std::shared_ptr<RefreshWorkers> workers = std::make_shared<RefreshWorkers>();
    // Declared last because it is built from the members above; it is also destroyed first, while
    // the target it refers to still exists.
    RefreshCycle cycle{target, timers, service, workers, true};
};

}  // namespace

class TestRefreshDrain : public QObject {
    Q_OBJECT
  private slots:
    void drain_stays_armed_while_running() {
        Cycle c;
        c.cycle.arm_drain();
        QVERIFY(c.refresh_and_wait());
        c.timers->advance(100);

        QCOMPARE(c.target.applied, 1);
        // The drain has fired by now, so a pending one was armed after the result was applied.
        QVERIFY(c.cycle.poll_after().pending());
    }

    void closing_while_a_result_is_applied_leaves_no_drain() {
        Cycle c;
        c.target.close_while_applying = true;
        c.cycle.arm_drain();
        QVERIFY(c.refresh_and_wait());
        c.timers->advance(100);

        QCOMPARE(c.target.applied, 1);
        QVERIFY(!c.cycle.poll_after().pending());
        // Counts the periodic timer too: wants_periodic is still true, but
        // wants_periodic_refresh() is false once running is.
        QCOMPARE(c.timers->pending_count(), std::size_t{0});
    }

    void periodic_refresh_not_wanted_any_more_is_cancelled() {
        Cycle c;
        c.cycle.schedule_periodic_refresh();
        QVERIFY(c.cycle.auto_after().pending());

        c.target.wants_periodic = false;
        // The second call has to cancel the timer the first one armed; merely not arming another
        // would leave it pending.
        c.cycle.schedule_periodic_refresh();
        QVERIFY(!c.cycle.auto_after().pending());
        c.timers->advance(60'000);
        QVERIFY(c.service->tokens().empty());
    }
};

QTEST_MAIN(TestRefreshDrain)
#include "test_refresh_drain.moc"
