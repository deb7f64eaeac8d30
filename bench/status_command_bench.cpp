// `quillmere --status` and `--status=json` as a status bar runs them, every few seconds, on a
// copy of the program whose history holds 90 days at a reading every 30 s (two in three a change
// of the balance: about 260,000 lines, some 9 MiB). Wall time of each run, from the spawn to its
// end, with its answer read from a pipe; the goal is 50 ms for every run.
//
// Usage: bench_status_command [RUNS]

#include "support/history_line.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;
using Clock = std::chrono::system_clock;

std::string line_at(Clock::time_point at, double balance) {
    char rest[32];
    std::snprintf(rest, sizeof rest, ",%.4f,USD\n", balance);
    return quillmere::testing::history_time(at) + rest;
}

// The copy's folder: the program, its settings and 90 days of history ending a minute ago.
void prepare(const std::filesystem::path& folder) {
    std::filesystem::copy_file(QUILLMERE_BINARY, folder / "quillmere");
    std::ofstream(folder / "deepseek_settings.json")
        << R"({"username": "bench", "spend_allocation": 2000.0, "current_balance": 1500.0,)"
           R"( "starting_balance": 1600.0, "currency": "USD", "session_started": true})";
    std::ofstream history(folder / "deepseek_history.csv");
    history << "time,balance,currency,account\n";
    const int count = 90 * 24 * 120;
    const auto last = Clock::now() - std::chrono::minutes(1);
    // Two readings in three spend a quarter of a cent.
    const int spending_readings = count * 2 / 3;
    double balance = 1500.0 + spending_readings * 0.0025;
    for (int i = 0; i < count; ++i) {
        history << line_at(last - std::chrono::seconds(30 * (count - 1 - i)), balance);
        if (i % 3 != 0 && i + 1 < count) {
            balance -= 0.0025;
        }
    }
}

// Runs the program once and returns its wall time in milliseconds, or a negative figure when it
// did not end with status 0 and an answer.
double run_once(const std::string& program, const char* form) {
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(form), nullptr};
    const auto start = Steady::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !answer.empty() ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    char folder_template[] = "/tmp/quillmere-status-bench-XXXXXX";
    if (mkdtemp(folder_template) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder(folder_template);
    prepare(folder);
    const std::string program = (folder / "quillmere").string();
    int failed = 0;
    for (const char* form : {"--status", "--status=json"}) {
        std::vector<double> times;
        // The first run warms the page cache and is not kept.
        run_once(program, form);
        for (int i = 0; i < runs; ++i) {
            const double ms = run_once(program, form);
            if (ms < 0) {
                ++failed;
            } else {
                times.push_back(ms);
            }
        }
        if (times.empty()) {
            continue;
        }
        std::sort(times.begin(), times.end());
        std::printf("%-14s median %6.2f ms  slowest %6.2f ms  (goal 50 ms, %zu runs)\n", form,
                    times[times.size() / 2], times.back(), times.size());
    }
    std::filesystem::remove_all(folder);
    if (failed > 0) {
        std::fprintf(stderr, "%d runs did not answer with status 0\n", failed);
        return 1;
    }
    return 0;
}
