// Starts a program under the X server of $DISPLAY and measures it as a user would see it:
// the time from exec to its top-level window being mapped and then painted in full, its memory
// one second after that, and optionally its CPU time over an idle stretch. Prints one line of
// "key=value" pairs. The program is ended with SIGTERM afterwards.
//
// Usage: bench_first_frame_watch [--idle SECONDS] [--settle MS] -- PROGRAM [ARGS...]
//
// No window manager runs under Xvfb, so the program's top-level window is a direct child of the
// root window: its creation and mapping arrive as SubstructureNotify events there. A damage
// object is put on it as soon as it exists; "painted" is the first damage after mapping that
// covers the whole window (toolkits upload a finished frame in one piece).

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill is POSIX, not in <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Memory {
    long rss_kib = 0;
    long pss_kib = 0;
    long uss_kib = 0;    // private clean + private dirty
    long dirty_kib = 0;  // private dirty alone: no other process can share it
};

Memory read_memory(pid_t pid) {
    Memory memory;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        long value = 0;
        if (!(fields >> key >> value)) {
            continue;  // the first line names the range
        }
        if (key == "Rss:") {
            memory.rss_kib = value;
        } else if (key == "Pss:") {
            memory.pss_kib = value;
        } else if (key == "Private_Clean:") {
            memory.uss_kib += value;
        } else if (key == "Private_Dirty:") {
            memory.uss_kib += value;
            memory.dirty_kib = value;
        }
    }
    return memory;
}

// CPU time of the whole process, threads that have ended included, in nanoseconds from the
// scheduler's own accounting (not the tick counts of /proc/PID/stat): the process's CPU clock,
// which the kernel lets any process read. Summing the live threads' schedstat instead would miss
// a thread that ended before the frame, such as a refresh worker.
double cpu_ms(pid_t pid) {
    clockid_t clock = 0;
    timespec spent{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &spent) != 0) {
        return -1;
    }
    return static_cast<double>(spent.tv_sec) * 1e3 + static_cast<double>(spent.tv_nsec) / 1e6;
}

struct Options {
    double idle_seconds = 0;
    int settle_ms = 1000;
    std::vector<char*> command;
};

Options parse(int argc, char** argv) {
    Options options;
    int index = 1;
    for (; index < argc; ++index) {
        const std::string arg = argv[index];
        if (arg == "--idle" && index + 1 < argc) {
            options.idle_seconds = std::atof(argv[++index]);
        } else if (arg == "--settle" && index + 1 < argc) {
            options.settle_ms = std::atoi(argv[++index]);
        } else if (arg == "--") {
            ++index;
            break;
        }
    }
    for (; index < argc; ++index) {
        options.command.push_back(argv[index]);
    }
    options.command.push_back(nullptr);
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    Options options = parse(argc, argv);
    if (options.command.size() < 2) {
        std::fprintf(stderr, "usage: %s [--idle S] [--settle MS] -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }

    int screen_number = 0;
    xcb_connection_t* x = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_setup_t* setup = xcb_get_setup(x);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screen_number; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_window_t root = screens.data->root;

    const xcb_query_extension_reply_t* damage_ext = xcb_get_extension_data(x, &xcb_damage_id);
    if (damage_ext == nullptr || !damage_ext->present) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 2;
    }
    std::free(xcb_damage_query_version_reply(
        x, xcb_damage_query_version(x, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    const uint8_t damage_notify = damage_ext->first_event + XCB_DAMAGE_NOTIFY;

    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));  // a round trip

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(options.command[0], options.command.data());
        _exit(127);
    }

    struct Watched {
        xcb_damage_damage_t damage = 0;
        bool mapped = false;
        int width = 0;
        int height = 0;
    };
    std::map<xcb_window_t, Watched> windows;
    std::optional<double> map_ms;
    std::optional<double> paint_ms;
    double paint_cpu_ms = 0;
    const auto give_up = start + std::chrono::seconds(30);

    while (!paint_ms && Clock::now() < give_up) {
        xcb_generic_event_t* event = xcb_poll_for_event(x);
        if (event == nullptr) {
            if (xcb_connection_has_error(x)) {
                break;
            }
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::fprintf(stderr, "the program ended before its window was painted\n");
                return 1;
            }
            pollfd readable{xcb_get_file_descriptor(x), POLLIN, 0};
            poll(&readable, 1, 20);
            continue;
        }
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (created->parent == root) {
                Watched& watched = windows[created->window];
                watched.damage = xcb_generate_id(x);
                watched.width = created->width;
                watched.height = created->height;
                xcb_damage_create(x, watched.damage, created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                xcb_flush(x);
            }
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            auto* configured = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (auto found = windows.find(configured->window); found != windows.end()) {
                found->second.width = configured->width;
                found->second.height = configured->height;
            }
        } else if (type == XCB_MAP_NOTIFY) {
            auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (auto found = windows.find(mapped->window); found != windows.end()) {
                found->second.mapped = true;
                if (!map_ms) {
                    map_ms = ms_since(start);
                }
            }
        } else if (type == damage_notify) {
            auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            if (auto found = windows.find(damaged->drawable); found != windows.end()) {
                const Watched& watched = found->second;
                const bool whole =
                    damaged->area.width >= watched.width && damaged->area.height >= watched.height;
                if (watched.mapped && whole && watched.width > 1) {
                    paint_ms = ms_since(start);
                    paint_cpu_ms = cpu_ms(child);
                }
            }
        }
        std::free(event);
    }

    int status = 0;
    if (!paint_ms) {
        std::fprintf(stderr, "no painted window within 30 s\n");
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return 1;
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(options.settle_ms));
    const Memory memory = read_memory(child);
    std::printf(
        "map_ms=%.2f paint_ms=%.2f cpu_ms=%.2f rss_kib=%ld pss_kib=%ld uss_kib=%ld dirty_kib=%ld",
        *map_ms, *paint_ms, paint_cpu_ms, memory.rss_kib, memory.pss_kib, memory.uss_kib,
        memory.dirty_kib);
    if (options.idle_seconds > 0) {
        const double cpu_before = cpu_ms(child);
        const Clock::time_point idle_start = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(options.idle_seconds));
        const double cpu_spent = cpu_ms(child) - cpu_before;
        const double cpu_percent = 100.0 * cpu_spent / ms_since(idle_start);
        std::printf(" idle_cpu_percent=%.3f", cpu_percent);
    }
    std::printf("\n");
    std::fflush(stdout);

    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    xcb_disconnect(x);
    return 0;
}
