// The History window over a month at one reading every 30 s, as the program keeps it (a line for
// each change of the balance, two readings in three here: about 57,000 lines), shown offscreen at
// 30 days. Times on the UI thread, each until the window has handled every event it caused
// (layout, the chart's own lay-out, painting into the backing store):
//   resize   the window switched between two sizes
//   refresh  the window drawn again from the history, as after each reading
// Prints the median and the slowest of each in milliseconds; the goal is 16 ms for both.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_history_chart [ROUNDS]

#include "history/history_window.h"
#include "history/spend_history.h"
#include "support/history_line.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using namespace quillmere;
using Steady = std::chrono::steady_clock;
using Clock = std::chrono::system_clock;

// 2026-12-16T12:00:00Z
const Clock::time_point NOW{std::chrono::seconds(1797422400)};

double ms_since(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

void report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%-8s median %6.2f ms  slowest %6.2f ms  (goal 16 ms, %zu runs)\n", what,
                times[times.size() / 2], times.back(), times.size());
}

// A month of readings every 30 s; the balance moves at two readings in three.
void write_month(const std::filesystem::path& file) {
    std::ofstream out(file);
    out << "time,balance,currency\n";
    const int count = 30 * 24 * 120;
    double balance = 500.0;
    for (int i = 0; i < count; ++i) {
        const auto at = std::chrono::floor<std::chrono::seconds>(NOW) -
                        std::chrono::seconds(30 * (count - 1 - i));
        char rest[32];
        std::snprintf(rest, sizeof rest, ",%.4f,USD\n", balance);
        out << quillmere::testing::history_time(at) << rest;
        if (i % 3 != 0) {
            balance -= 0.0025;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    QTemporaryDir dir;
    const auto file = std::filesystem::path(dir.path().toStdString()) / HISTORY_FILE;
    write_month(file);
    SpendHistory history(file);
    history.open(NOW);
    std::printf("readings %zu\n", history.entries().size());

    HistoryWindow window(
        history, [] { return NOW; }, [] { return std::string("USD"); });
    window.resize(560, 440);
    window.show();
    window.set_days(30);
    QCoreApplication::processEvents();

    std::vector<double> resizes;
    std::vector<double> refreshes;
    // The first round warms the caches (fonts, the backing store at each size) and is not kept.
    for (int round = -1; round < rounds; ++round) {
        for (const QSize size : {QSize(900, 640), QSize(560, 440)}) {
            const auto start = Steady::now();
            window.resize(size);
            QCoreApplication::processEvents();
            if (round >= 0) {
                resizes.push_back(ms_since(start));
            }
        }
        const auto start = Steady::now();
        window.refresh();
        QCoreApplication::processEvents();
        if (round >= 0) {
            refreshes.push_back(ms_since(start));
        }
    }
    report("resize", resizes);
    report("refresh", refreshes);
    return 0;
}
