// Process-wide crash capture where the platform offers backtrace(), dl_iterate_phdr() and POSIX
// signals: uncaught exceptions are logged with the trace of their throw, and fatal signals with
// the raw return addresses.

#include "crash/crash_log.h"
#include "crash/log_file.h"
#include "crash/terminate_handler.h"
#include "crash/throw_trace.h"

#include <link.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigaction and stack_t are POSIX
#include <unistd.h>

#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quillmere {
namespace {

// The record is written; the abort that follows is not a second crash.
void leave_abort_to_the_system() {
    ::signal(SIGABRT, SIG_DFL);
}

// ---- Fatal signals: everything below runs inside a signal handler ----

constexpr std::array<int, 5> FATAL_SIGNALS{SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE};

// What the signal handler needs but must not work out itself, since localtime_r and
// dl_iterate_phdr are not async-signal-safe. install_process_handlers() fills it before it
// registers the handler, which only reads it.
struct SignalContext {
    char path[4096] = {};
    long utc_offset_seconds = 0;
    std::uintptr_t program_begin = 0;
    std::uintptr_t program_end = 0;
    std::uintptr_t program_base = 0;
};

SignalContext signal_context;

// Builds text in place without the heap, because the signal may have arrived in the middle of a
// malloc. Text past 8192 bytes is dropped silently, and no terminating zero is promised, so use
// data() together with size().
class FixedBuffer {
  public:
    void add(const char* text) {
        while (*text != '\0' && size_ < sizeof data_) {
            data_[size_++] = *text++;
        }
    }
    // Digits are gathered lowest first and copied out in reverse. The do loop runs at least once,
    // so zero prints as "0". `width` pads with zeros: 7 with width 2 gathers '7', '0' and prints
    // "07".
    void add_number(unsigned long value, int width = 0, int base = 10) {
        char digits[32];
        int count = 0;
        do {
            const unsigned long digit = value % static_cast<unsigned long>(base);
            digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= static_cast<unsigned long>(base);
        } while (value != 0 && count < 32);
        while (count < width && count < 32) {
            digits[count++] = '0';
        }
        while (count > 0 && size_ < sizeof data_) {
            data_[size_++] = digits[--count];
        }
    }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    char data_[8192]{};
    std::size_t size_ = 0;
};

// Civil date from days since 1970-01-01 (proleptic Gregorian), without the C library.
void civil_from_days(long days, long& year, unsigned& month, unsigned& day) {
    // Counts from 1 March of year 0, so that a leap day ends its counted year, in eras of 400
    // years or 146097 days. For 1970-01-01, days = 0 becomes 719468: era 4, doe 135080, yoe 369,
    // doy 306 and mp 10, which give day 1, month 1 and year 369 + 1600 + 1 = 1970.
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<long>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

void add_time_stamp(FixedBuffer& out) {
    const long local = static_cast<long>(::time(nullptr)) + signal_context.utc_offset_seconds;
    long days = local / 86400;
    long seconds = local % 86400;
    // Division truncates towards zero, so a time before 1970 leaves a negative remainder: -3600
    // gives day 0 and -3600 seconds, corrected to day -1 and 82800, which is 23:00 on 1969-12-31.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    long year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civil_from_days(days, year, month, day);
    out.add("[");
    out.add_number(static_cast<unsigned long>(year), 4);
    out.add("-");
    out.add_number(month, 2);
    out.add("-");
    out.add_number(day, 2);
    out.add(" ");
    out.add_number(static_cast<unsigned long>(seconds / 3600), 2);
    out.add(":");
    out.add_number(static_cast<unsigned long>(seconds / 60 % 60), 2);
    out.add(":");
    out.add_number(static_cast<unsigned long>(seconds % 60), 2);
    out.add("] ");
}

const char* signal_name(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV (segmentation fault)";
        case SIGABRT:
            return "SIGABRT (abort)";
        case SIGBUS:
            return "SIGBUS (bus error)";
        case SIGILL:
            return "SIGILL (illegal instruction)";
        case SIGFPE:
            return "SIGFPE (floating-point exception)";
        default:
            return "unknown signal";
    }
}

// Writes the record, then restores the default action and raises the signal again, so that the
// process still ends by it. The signal is blocked while its handler runs, so the raised one takes
// effect when the handler returns.
void on_fatal_signal(int sig) {
    FixedBuffer record;
    add_time_stamp(record);
    const std::size_t trace_start = record.size();

    void* frames[48];
    const int count = ::backtrace(frames, 48);
    record.add("Call trace (most recent call last):\n");
    // Frame 0 is this handler; frame 1 is the signal trampoline.
    for (int i = count - 1; i >= 1; --i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        record.add("  at 0x");
        record.add_number(address, 0, 16);
        // Addresses in the program also get their offset from its load base, which stays the same
        // wherever the program is loaded: with base 0x5000, address 0x5123 prints as +0x123.
        // Addresses in shared libraries stay raw.
        if (address >= signal_context.program_begin && address < signal_context.program_end) {
            record.add(" (");
            record.add(program_invocation_short_name);
            record.add(" +0x");
            record.add_number(address - signal_context.program_base, 0, 16);
            record.add(")");
        }
        record.add("\n");
    }
    record.add("Fatal signal ");
    record.add(signal_name(sig));
    record.add("\n");
    const std::size_t trace_end = record.size();
    record.add("\n");

    append_to_log(signal_context.path, record.data(), record.size());
    // Standard error gets the part between the two marks, without the time stamp and the blank
    // line that separates records in the file.
    write_all(STDERR_FILENO, record.data() + trace_start, trace_end - trace_start);

    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

int find_program_segments(dl_phdr_info* info, std::size_t, void*) {
    // The first object listed is the program itself.
    signal_context.program_base = info->dlpi_addr;
    // These start values form an empty range, so without a PT_LOAD segment no address would count
    // as the program's.
    std::uintptr_t begin = UINTPTR_MAX;
    std::uintptr_t end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD) {
            begin = std::min<std::uintptr_t>(begin, info->dlpi_addr + header.p_vaddr);
            end = std::max<std::uintptr_t>(end, info->dlpi_addr + header.p_vaddr + header.p_memsz);
        }
    }
    signal_context.program_begin = begin;
    signal_context.program_end = end;
    // A nonzero result ends dl_iterate_phdr here; going on would overwrite the program's range
    // with a library's.
    return 1;
}

}  // namespace

void CrashLog::install_process_handlers() {
    set_trace_source(last_throw_trace);
    install_terminate_handler(this, leave_abort_to_the_system);

    const std::string file = path().string();
    // Copies one byte less than the array holds, so the zero from its initialiser always ends the
    // path.
    std::strncpy(signal_context.path, file.c_str(), sizeof signal_context.path - 1);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    signal_context.utc_offset_seconds = local.tm_gmtoff;
    dl_iterate_phdr(find_program_segments, nullptr);
    // The first backtrace may load the unwinder, which is not safe inside a handler.
    void* warm_up[2];
    ::backtrace(warm_up, 2);

    // A stack overflow leaves no stack to handle SIGSEGV on.
    static std::array<char, std::size_t{64} * 1024> alternate_stack;
    // The kernel keeps using this memory after the call, which is why the array is static.
    stack_t stack{};
    stack.ss_sp = alternate_stack.data();
    stack.ss_size = alternate_stack.size();
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    // SA_ONSTACK moves the handler to the alternate stack. SA_RESETHAND restores the default
    // action on entry, so a repeat of the same signal inside the handler ends the process instead
    // of entering it again.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int sig : FATAL_SIGNALS) {
        ::sigaction(sig, &action, nullptr);
    }
}

}  // namespace quillmere
