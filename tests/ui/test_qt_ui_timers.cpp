/*
 * Runs QtUiTimers on a real event loop and checks that a scheduled callback runs once, that a
 * cancelled one does not run, and that callbacks may schedule and cancel while they are running.
 * Callbacks leave their marks in local variables. The tests wait for the expected marks and then a
 * little longer, so that a callback that should not have run has time to show itself.
 */
#include "ui/qt_ui_timers.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QtTest>

#include <chrono>
#include <memory>
#include <thread>

using namespace quillmere;

namespace {

// Lets every timer scheduled so far fall due before the event loop next looks at them, so that
// they fire in one pass of the loop.
void let_all_fall_due() {
    // Blocks the thread, so the loop cannot run meanwhile. 20 ms is longer than the delays of 0 to
    // 5 ms scheduled before the calls.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Timers of `object` that the event loop still has.
qsizetype registered_timers(QObject& object) {
    // Counts timers registered on the object itself; those of a child object would not be
    // included.
    return QAbstractEventDispatcher::instance()->registeredTimers(&object).size();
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
        QTest::qWait(30);
        QCOMPARE(calls, 1);
    }

    void cancelled_before_firing_never_runs() {
        QtUiTimers timers;
        int cancelled = 0;
        bool later = false;
        const auto handle = timers.schedule(0, [&] { ++cancelled; });
        // Shows that the loop has got past the time at which the cancelled callback was due.
        timers.schedule(5, [&] { later = true; });
        timers.cancel(handle);
        let_all_fall_due();
        QTRY_VERIFY(later);
        QCOMPARE(cancelled, 0);
    }

    void callback_may_cancel_one_due_in_the_same_pass() {
        QtUiTimers timers;
        QStringList ran;
        // Captured by reference, because the first callback needs a handle that exists only after
        // the next schedule(). It is set before the loop runs, so the callback reads the real one.
        UiTimers::Handle second = 0;
        timers.schedule(0, [&] {
            ran << QStringLiteral("first");
            timers.cancel(second);
        });
        second = timers.schedule(0, [&] { ran << QStringLiteral("second"); });
        timers.schedule(1, [&] { ran << QStringLiteral("third"); });
        let_all_fall_due();
        QTRY_COMPARE(ran.size(), 2);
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

    // A handle may be kept after its callback ran. Cancelling it, even twice, must do nothing, and
    // above all must not hit the timer scheduled since.
    void cancelling_after_it_ran_touches_no_other_timer() {
        QtUiTimers timers;
        int calls = 0;
        bool later = false;
        const auto handle = timers.schedule(0, [&] { ++calls; });
        QTRY_COMPARE(calls, 1);
        timers.schedule(5, [&] { later = true; });
        timers.cancel(handle);
        timers.cancel(handle);
        QTRY_VERIFY(later);
        QCOMPARE(calls, 1);
    }

    // The drain's way: each run arms the next with the same delay, from inside its callback.
    void rearmed_from_its_callback_fires_once_per_arming() {
        QtUiTimers timers;
        int calls = 0;
        std::function<void()> step = [&] {
            // Runs 1 and 2 arm another and run 3 does not, so the count stops at 3 and no timer is
            // left.
            if (++calls < 3) {
                timers.schedule(5, step);
            }
        };
        timers.schedule(5, step);
        QTRY_COMPARE(calls, 3);
        QTest::qWait(40);
        QCOMPARE(calls, 3);
        QCOMPARE(registered_timers(timers), 0);
    }

    void rearmed_then_cancelled_in_its_callback_never_runs_again() {
        QtUiTimers timers;
        int first = 0;
        int second = 0;
        timers.schedule(5, [&] {
            ++first;
            // The new timer is cancelled while the callback that armed it is still running, so
            // neither its callback nor a registered timer may remain.
            timers.cancel(timers.schedule(5, [&] { ++second; }));
        });
        QTRY_COMPARE(first, 1);
        QTest::qWait(40);
        QCOMPARE(second, 0);
        QCOMPARE(registered_timers(timers), 0);
    }

    // A callback that opens a box runs an event loop, where other timers run and arm their next
    // steps; afterwards the callback arms its own, and each goes on as its own.
    void timers_rearmed_inside_a_box_and_after_it_keep_their_own_steps() {
        QtUiTimers timers;
        QStringList ran;
        int inner_steps = 0;
        std::function<void()> inner = [&] {
            ran << QStringLiteral("inner");
            if (++inner_steps < 3) {
                timers.schedule(5, inner);
            }
        };
        timers.schedule(5, [&] {
            ran << QStringLiteral("outer");
            timers.schedule(5, inner);
            QEventLoop box;
            // 80 ms leaves ample room for the three inner steps, 5 ms apart. They all run inside
            // the box, before the outer callback goes on and arms "outer again".
            QTimer::singleShot(80, &box, &QEventLoop::quit);
            box.exec();
            timers.schedule(5, [&] { ran << QStringLiteral("outer again"); });
        });
        QTRY_COMPARE(ran.size(), 5);
        QTest::qWait(40);
        QCOMPARE(ran, (QStringList{"outer", "inner", "inner", "inner", "outer again"}));
        QCOMPARE(registered_timers(timers), 0);
    }

    void destroyed_timers_never_fire() {
        int calls = 0;
        auto timers = std::make_unique<QtUiTimers>();
        timers->schedule(0, [&] { ++calls; });
        // Destroyed before the loop has had a chance to run the callback, which is then overdue
        // when the loop does run.
        timers.reset();
        let_all_fall_due();
        QTest::qWait(20);
        QCOMPARE(calls, 0);
    }
};

// Timers need an event loop but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestQtUiTimers)
#include "test_qt_ui_timers.moc"
