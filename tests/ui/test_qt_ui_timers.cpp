/*
 * Checks QtUiTimers against real time and a real event loop, so callbacks run only while a test
 * lets the loop turn through QTRY_* or qWait. To prove that something does not fire, the tests
 * either wait past its delay or wait for a later timer that must fire.
 */
#include "ui/qt_ui_timers.h"

#include <QtTest>

#include <chrono>
#include <memory>
#include <thread>

using namespace quillmere;

namespace {

// Lets every timer scheduled so far fall due before the event loop next looks at them, so that
// they fire in one pass of the loop.
void let_all_fall_due() {
    // Sleeping blocks the thread without turning the event loop. 20 ms exceeds the longest delay
    // scheduled before a call to this, which is 5 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

class TestQtUiTimers : public QObject {
    Q_OBJECT
  private slots:
    void fires_once_after_its_delay() {
        QtUiTimers timers;
        int calls = 0;
        timers.schedule(5, [&] { ++calls; });
        QCOMPARE(calls, 0);
        QTRY_COMPARE(calls, 1);
        // Six times the delay, so a timer that repeated would push the count above 1.
        QTest::qWait(30);
        QCOMPARE(calls, 1);
    }

    void cancelled_before_firing_never_runs() {
        QtUiTimers timers;
        int cancelled = 0;
        bool later = false;
        const auto handle = timers.schedule(0, [&] { ++cancelled; });
        timers.schedule(5, [&] { later = true; });
        timers.cancel(handle);
        let_all_fall_due();
        QTRY_VERIFY(later);
        QCOMPARE(cancelled, 0);
    }

    void callback_may_cancel_one_due_in_the_same_pass() {
        QtUiTimers timers;
        QStringList ran;
        // Captured by reference and filled in after the first timer is scheduled. That is early
        // enough, because no callback runs before the loop turns, so the first one sees the real
        // handle and not 0.
        UiTimers::Handle second = 0;
        timers.schedule(0, [&] {
            ran << QStringLiteral("first");
            timers.cancel(second);
        });
        second = timers.schedule(0, [&] { ran << QStringLiteral("second"); });
        timers.schedule(1, [&] { ran << QStringLiteral("third"); });
        let_all_fall_due();
        QTRY_COMPARE(ran.size(), 2);
        // Gives the cancelled callback time to show up wrongly before the list is compared.
        QTest::qWait(20);
        QCOMPARE(ran, (QStringList{"first", "third"}));
    }

    void callback_may_schedule_another() {
        QtUiTimers timers;
        QStringList ran;
        timers.schedule(0, [&] {
            ran << QStringLiteral("first");
            timers.schedule(0, [&] { ran << QStringLiteral("scheduled by the first"); });
        });
        QTRY_COMPARE(ran, (QStringList{"first", "scheduled by the first"}));
    }

    void cancelling_after_it_ran_touches_no_other_timer() {
        QtUiTimers timers;
        int calls = 0;
        bool later = false;
        const auto handle = timers.schedule(0, [&] { ++calls; });
        QTRY_COMPARE(calls, 1);
        timers.schedule(5, [&] { later = true; });
        // The handle is stale by now and another timer is pending. Cancelling it, even twice, must
        // not hit the new timer, so a spent handle may not match a live one.
        timers.cancel(handle);
        timers.cancel(handle);
        QTRY_VERIFY(later);
        QCOMPARE(calls, 1);
    }

    void destroyed_timers_never_fire() {
        int calls = 0;
        auto timers = std::make_unique<QtUiTimers>();
        timers->schedule(0, [&] { ++calls; });
        // Destroyed before the loop has turned, so the callback is still outstanding and becomes
        // overdue during the sleep.
        timers.reset();
        let_all_fall_due();
        QTest::qWait(20);
        QCOMPARE(calls, 0);
    }
};

// Timers need an event loop but no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestQtUiTimers)
#include "test_qt_ui_timers.moc"
