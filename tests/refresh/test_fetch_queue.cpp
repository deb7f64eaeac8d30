/*
 * Runs results through the refresh queue and checks what the taking side gets: nothing, and
 * without waiting, from an empty queue; otherwise whole results in the order they were put, with
 * none lost when several threads put at once.
 */
#include "refresh/fetch_queue.h"

#include <QtTest>

#include <thread>
#include <vector>

using namespace quillmere;

class TestFetchQueue : public QObject {
    Q_OBJECT
  private slots:
    void empty_queue_gives_nothing_at_once() {
        FetchQueue queue;
        QVERIFY(!queue.take().has_value());
    }

    void results_come_out_in_order_and_whole() {
        FetchQueue queue;
        queue.put({true, "Valid", 12.5, "CNY", true, true, 3});
        queue.put({false, "Invalid or expired API key", 0.0, "USD", false, false, 0});
        const auto first = queue.take();
        QVERIFY(first.has_value());
        QCOMPARE(first->msg, std::string("Valid"));
        QCOMPARE(first->balance, 12.5);
        QCOMPARE(first->currency, std::string("CNY"));
        QVERIFY(first->silent && first->hermes_now);
        QCOMPARE(first->sessions_now, 3LL);
        QCOMPARE(queue.take()->msg, std::string("Invalid or expired API key"));
        QVERIFY(!queue.take().has_value());
    }

    void puts_from_several_threads_all_arrive() {
        FetchQueue queue;
        std::vector<std::thread> workers;
        workers.reserve(4);
        for (int worker = 0; worker < 4; ++worker) {
            workers.emplace_back([&queue, worker] {
                for (int i = 0; i < 250; ++i) {
                    queue.put({true, "Valid", double(worker * 1000 + i), "USD", false, false, 0});
                }
            });
        }
        // With the workers joined first, an empty take means the end and not a pause between puts.
        for (auto& worker : workers) {
            worker.join();
        }
        // Each worker's results keep their own order.
        std::vector<double> last(4, -1.0);
        int count = 0;
        while (const auto result = queue.take()) {
            // The balance carries its origin: worker 3 ends with 3 * 1000 + 249 = 3249, and 3249 /
            // 1000 gives 3 again.
            const int worker = int(result->balance) / 1000;
            // Strictly greater, so a repeated result fails too; -1.0 lets worker 0's first
            // balance, 0, pass.
            QVERIFY(result->balance > last[worker]);
            last[worker] = result->balance;
            ++count;
        }
        QCOMPARE(count, 1000);
    }
};

QTEST_APPLESS_MAIN(TestFetchQueue)
#include "test_fetch_queue.moc"
