// An hour alone, or as many minutes as asked: runs Quillmere as shipped (its DeepSeek calls
// pointed at a loopback HTTPS server) with nobody at the window, while the server's balance
// falls through every zone, one read in five fails and a stretch of reads comes in CNY. Prints
// a line per sample (balance reads so far, resident memory, open files, threads) and a summary.
// The program runs under the display, session bus and keyring of the caller (scripts/soak.sh
// makes private ones), from a folder of its own where it finds its settings.
//
// Usage: bench_soak MINUTES [SAMPLE_SECONDS]   (a sample a minute unless told)

#include "net/local_certificate_authority.h"
#include "net/loopback_http_server.h"

#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill is POSIX, not in <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quillmere::testing;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr double BOUGHT = 50.0;
constexpr int FAIL_EVERY = 5;
// The goals of one hour, scaled to the minutes run.
constexpr double READS_PER_HOUR_GOAL = 110.0;
constexpr double GROWTH_GOAL_MIB = 2.0;
constexpr int SETTLE_MINUTES = 5;

struct Sample {
    double minutes = 0;
    int reads = 0;
    int failed = 0;
    std::string last;  // the last reading served: balance and currency, or the failure
    double rss_mib = 0;
    int files = 0;
    int threads = 0;
};

// What the server answers at one balance read: a share of the bought amount used that climbs
// from 5 % to 98 % over the reads the run should make, so that every zone comes by; its middle
// fifth in CNY; every fifth read a failure, in turn of the balance call (the key is still
// good) and of the key check.
struct Reading {
    bool models_fail = false;
    bool balance_fail = false;
    std::string currency = "USD";
    double balance = 0;
};

Reading reading_for(int index, int expected_reads) {
    Reading reading;
    const double progress =
        std::clamp(static_cast<double>(index) / std::max(expected_reads - 1, 1), 0.0, 1.0);
    reading.balance = std::round(BOUGHT * (1.0 - (0.05 + 0.93 * progress)) * 100.0) / 100.0;
    if (progress >= 0.4 && progress < 0.6) {
        reading.currency = "CNY";
    }
    if (index % FAIL_EVERY == 2) {
        const bool key_check = (index / FAIL_EVERY) % 2 == 1;
        reading.models_fail = key_check;
        reading.balance_fail = !key_check;
    }
    return reading;
}

void serve_reading(LoopbackHttpServer& server, const Reading& reading) {
    server.answer("/v1/models", reading.models_fail
                                    ? CannedReply(500, R"({"error":"soak"})")
                                    : CannedReply(200, R"({"object":"list","data":[]})"));
    char balance[32];
    std::snprintf(balance, sizeof balance, "%.2f", reading.balance);
    server.answer("/user/balance",
                  reading.balance_fail
                      ? CannedReply(500, R"({"error":"soak"})")
                      : CannedReply(200, R"({"is_available":true,"balance_infos":[{"currency":")" +
                                             reading.currency + R"(","total_balance":")" + balance +
                                             R"("}]})"));
}

std::string describe(const Reading& reading) {
    if (reading.models_fail) {
        return "key check 500";
    }
    if (reading.balance_fail) {
        return "balance 500";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %s %.0f%%", reading.balance, reading.currency.c_str(),
                  100.0 * (BOUGHT - reading.balance) / BOUGHT);
    return text;
}

// Each read starts with the key check and, when that passes, reads the balance. Counts the reads
// begun and those whose requests are all in, after which the next reading may go up.
struct ReadCount {
    int begun = 0;
    int complete = 0;
};

ReadCount count_reads(const LoopbackHttpServer& server, int expected_reads) {
    ReadCount count;
    for (const ReceivedRequest& request : server.requests()) {
        if (request.target == "/v1/models") {
            ++count.begun;
            if (reading_for(count.begun - 1, expected_reads).models_fail) {
                count.complete = count.begun;
            }
        } else if (request.target == "/user/balance") {
            count.complete = count.begun;
        }
    }
    return count;
}

std::optional<long> status_field(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            std::istringstream fields(line.substr(key.size() + 1));
            long value = 0;
            if (fields >> value) {
                return value;
            }
        }
    }
    return std::nullopt;
}

int open_files(pid_t pid) {
    std::error_code error;
    int count = 0;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && it != end; it.increment(error)) {
        ++count;
    }
    return count;
}

bool still_running(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

pid_t start_program(const fs::path& program, const std::string& base_url, const fs::path& ca) {
    const pid_t child = fork();
    if (child == 0) {
        execl(program.c_str(), program.c_str(), base_url.c_str(), ca.c_str(),
              static_cast<char*>(nullptr));
        std::perror("exec");
        std::_Exit(127);
    }
    return child;
}

void print_sample(const Sample& sample) {
    std::printf("%6.1f %6d %7d %-16s %9.2f %6d %8d\n", sample.minutes, sample.reads, sample.failed,
                sample.last.c_str(), sample.rss_mib, sample.files, sample.threads);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc >= 2 ? std::atof(argv[1]) : 0.0;
    const double sample_seconds = argc >= 3 ? std::atof(argv[2]) : 60.0;
    if (argc < 2 || argc > 3 || minutes <= 0 || sample_seconds <= 0) {
        std::fprintf(stderr, "usage: %s MINUTES [SAMPLE_SECONDS]\n", argv[0]);
        return 2;
    }
    // A read every 30 s, and one at the start.
    const int expected_reads = static_cast<int>(minutes * 2) + 1;

    char folder_template[] = "/tmp/quillmere-soak-XXXXXX";
    if (mkdtemp(folder_template) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = folder_template;
    const fs::path program = folder / "quillmere";
    fs::copy_file(SOAK_PROGRAM, program);
    std::ofstream(folder / "deepseek_settings.json")
        << R"({"username": "soak", "token": "sk-soak-token", "spend_allocation": 50.0,)"
        << R"( "current_balance": 50.0, "starting_balance": 50.0, "currency": "USD",)"
        << R"( "session_started": true, "hermes_url": ""})";

    const LocalCertificateAuthority authority("Quillmere soak CA");
    const fs::path ca = folder / "ca.pem";
    std::ofstream(ca) << authority.certificate_pem();
    LoopbackHttpServer server(authority.issue_server_identity("DNS:localhost,IP:127.0.0.1"));
    serve_reading(server, reading_for(0, expected_reads));

    const pid_t child = start_program(program, server.base_url(), ca);
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    std::printf("soak: %.0f min, a sample every %.0f s, program pid %d\n", minutes, sample_seconds,
                static_cast<int>(child));
    std::printf("%6s %6s %7s %-16s %9s %6s %8s\n", "min", "reads", "failed", "last_read", "rss_MiB",
                "files", "threads");

    const Clock::time_point start = Clock::now();
    const auto elapsed_minutes = [&] {
        return std::chrono::duration<double>(Clock::now() - start).count() / 60.0;
    };
    std::vector<Sample> samples;
    int served = 1;  // readings put up so far: the next read gets reading_for(served - 1)
    int failed = 0;
    std::optional<int> reads_at_first_failure;
    std::string last_read = "-";
    double next_sample = sample_seconds / 60.0;
    bool alive = true;
    while (alive && elapsed_minutes() < minutes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Each request was answered under the server's lock before it shows here, so the next
        // reading goes up in time for the read that follows 30 s later.
        const ReadCount reads = count_reads(server, expected_reads);
        while (served <= reads.complete) {
            const Reading answered = reading_for(served - 1, expected_reads);
            last_read = describe(answered);
            if (answered.models_fail || answered.balance_fail) {
                ++failed;
                if (!reads_at_first_failure) {
                    reads_at_first_failure = served;
                }
            }
            serve_reading(server, reading_for(served, expected_reads));
            ++served;
        }
        alive = still_running(child);
        if (alive && elapsed_minutes() >= next_sample) {
            Sample sample;
            sample.minutes = elapsed_minutes();
            sample.reads = reads.begun;
            sample.failed = failed;
            sample.last = last_read;
            sample.rss_mib = static_cast<double>(status_field(child, "VmRSS").value_or(0)) / 1024.0;
            sample.files = open_files(child);
            sample.threads = static_cast<int>(status_field(child, "Threads").value_or(0));
            samples.push_back(sample);
            print_sample(sample);
            next_sample += sample_seconds / 60.0;
        }
    }
    const int reads = count_reads(server, expected_reads).begun;
    if (alive) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    } else {
        std::printf("the program ended on its own after %.1f min\n", elapsed_minutes());
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    std::printf("\nbalance reads: %d in %.1f min (goal: at least %.0f), %d of them failing\n",
                reads, minutes, std::ceil(READS_PER_HOUR_GOAL * minutes / 60.0), failed);
    if (reads_at_first_failure) {
        std::printf("reads after the first failure (read %d): %d\n", *reads_at_first_failure,
                    reads - *reads_at_first_failure);
    }
    if (samples.empty()) {
        return alive ? 0 : 1;
    }
    // Growth counts from the sample at five minutes, or from the first one in a shorter run.
    const auto settled = std::find_if(samples.begin(), samples.end(), [](const Sample& sample) {
        return sample.minutes >= SETTLE_MINUTES - 0.01;
    });
    const Sample& from = settled != samples.end() ? *settled : samples.front();
    const Sample& last = samples.back();
    const auto [files_min, files_max] =
        std::minmax_element(samples.begin(), samples.end(),
                            [](const Sample& a, const Sample& b) { return a.files < b.files; });
    const auto [threads_min, threads_max] =
        std::minmax_element(samples.begin(), samples.end(),
                            [](const Sample& a, const Sample& b) { return a.threads < b.threads; });
    std::printf(
        "resident memory: %.2f MiB at %.1f min, %.2f MiB at %.1f min: growth %+.2f MiB "
        "(goal: at most %.1f)\n",
        from.rss_mib, from.minutes, last.rss_mib, last.minutes, last.rss_mib - from.rss_mib,
        GROWTH_GOAL_MIB);
    std::printf("open files: %d to %d; threads: %d to %d\n", files_min->files, files_max->files,
                threads_min->threads, threads_max->threads);
    return alive ? 0 : 1;
}
