/*
 * Tests TimerSlot on a fake clock that moves only when advance() is called, so deadlines can be
 * checked to the exact unit without sleeping. A slot holds at most one pending timer: arming
 * replaces it, and firing, cancelling or destroying the slot empties it. The fake is shared
 * between slots, and its pending_count reveals a timer left behind.
 */
#include "support/fake_ui_timers.h"
#include "ui/timer_slot.h"

#include <QtTest>

#include <memory>
#include <optional>

using namespace quillmere;
using quillmere::testing::FakeUiTimers;

class TestTimerSlot : public QObject {
    Q_OBJECT
  private slots:
    void runs_once_and_empties_before_its_callback() {
        auto timers = std::make_shared<FakeUiTimers>();
        TimerSlot slot(timers);
        int calls = 0;
        // Starts empty so that a callback that never ran is not mistaken for one that saw
        // pending() as false.
        std::optional<bool> pending_inside;
        slot.arm(100, [&] {
            ++calls;
            pending_inside = slot.pending();
        });
        QVERIFY(slot.pending());
        // 99 is one short of the delay and the next step lands exactly on 100, which pins the
        // firing to the deadline itself.
        timers->advance(99);
        QCOMPARE(calls, 0);
        timers->advance(1);
        QCOMPARE(calls, 1);
        QCOMPARE(pending_inside, std::optional<bool>(false));
        QVERIFY(!slot.pending());
        timers->advance(1000);
        QCOMPARE(calls, 1);
    }

    void arming_again_replaces_the_pending_timer() {
        auto timers = std::make_shared<FakeUiTimers>();
        TimerSlot slot(timers);
        QStringList ran;
        slot.arm(100, [&] { ran << QStringLiteral("first"); });
        timers->advance(50);
        slot.arm(100, [&] { ran << QStringLiteral("second"); });
        QCOMPARE(timers->pending_count(), std::size_t{1});
        // The clock now reads 149: past the first timer's deadline of 100, but one short of the
        // second's, which is 50 + 100 = 150.
        timers->advance(99);
        QVERIFY(ran.isEmpty());
        timers->advance(1);
        QCOMPARE(ran, QStringList{"second"});
    }

    void callback_may_arm_its_own_slot_again() {
        auto timers = std::make_shared<FakeUiTimers>();
        TimerSlot slot(timers);
        int steps = 0;
        // Held in a named std::function so that the lambda can pass itself to arm() again. It must
        // outlive every firing, as it is captured by reference.
        std::function<void()> step = [&] {
            if (++steps < 3) {
                slot.arm(100, step);
            }
        };
        slot.arm(100, step);
        // A single advance has to run timers armed along the way: they fire at 100, 200 and 300,
        // and the third run arms nothing because 3 < 3 is false.
        timers->advance(1000);
        QCOMPARE(steps, 3);
        QVERIFY(!slot.pending());
    }

    void callback_may_cancel_another_slot() {
        auto timers = std::make_shared<FakeUiTimers>();
        TimerSlot first(timers);
        TimerSlot second(timers);
        bool second_ran = false;
        second.arm(200, [&] { second_ran = true; });
        // Fires at 100, while the other slot's timer is due at 200 within the same advance, so the
        // cancel must take effect midway.
        first.arm(100, [&] { second.cancel(); });
        timers->advance(1000);
        QVERIFY(!second_ran);
        QVERIFY(!second.pending());
        QCOMPARE(timers->pending_count(), std::size_t{0});
    }

    void cancel_stops_it_and_an_empty_slot_cancels_nothing() {
        auto timers = std::make_shared<FakeUiTimers>();
        TimerSlot slot(timers);
        TimerSlot other(timers);
        bool ran = false;
        bool other_ran = false;
        slot.cancel();
        other.arm(100, [&] { other_ran = true; });
        slot.arm(100, [&] { ran = true; });
        slot.cancel();
        // The slot is already empty while another slot's timer is pending on the same fake. A
        // repeated cancel must leave that timer alone.
        slot.cancel();
        timers->advance(1000);
        QVERIFY(!ran);
        QVERIFY(other_ran);
    }

    void destroying_the_slot_cancels_its_timer() {
        auto timers = std::make_shared<FakeUiTimers>();
        bool ran = false;
        {
            TimerSlot slot(timers);
            slot.arm(100, [&] { ran = true; });
        }
        // Checked before time moves, so the timer has to be removed by the destructor and not
        // merely ignored when due.
        QCOMPARE(timers->pending_count(), std::size_t{0});
        timers->advance(1000);
        QVERIFY(!ran);
    }
};

// The fake clock replaces the event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestTimerSlot)
#include "test_timer_slot.moc"
