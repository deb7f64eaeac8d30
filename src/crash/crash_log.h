#pragma once

#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// The program's only log: "crash.log" in the program directory, one record per failure that
// nobody caught, appended and never rewritten; each record is also echoed to standard error.
class CrashLog {
  public:
    static constexpr std::string_view FILE_NAME = "crash.log";

    // The calls that led to the exception being handled, innermost first.
    using TraceSource = std::vector<std::string> (*)();

    explicit CrashLog(std::filesystem::path directory);

    // Logs one uncaught exception: its kind, its message and the calls that led to it
    // (innermost first, as captured at the throw).
    void _crash_log(std::string_view kind, std::string_view value,
                    const std::vector<std::string>& trace) const;

    // Logs the exception being handled right now (call from inside a catch block).
    void log_current_exception() const;

    // Returns the secret that must never reach the log (the API token); its text is masked.
    void set_secret_source(std::function<std::string()> source) {
        secret_source_ = std::move(source);
    }

    // Makes this log the process-wide handler: of exceptions that reach std::terminate (the
    // process then ends through std::abort) and, where the platform allows, of fatal signals
    // (recorded with async-signal-safe code; the process then dies of the signal as it would
    // have). Also sets the trace source where throws are traced. Defined by the crash capture
    // library, which only the program itself links.
    void install_process_handlers();

    // Where log_current_exception takes its trace from, for every log in the process; without
    // one, records carry no calls.
    static void set_trace_source(TraceSource source);

    // The trace text of one exception: calls innermost last, then "kind: message", with the
    // exceptions it was raised from; every line ends in a line break.
    static std::string render_trace(std::string_view kind, std::string_view value,
                                    const std::vector<std::string>& trace,
                                    std::string_view causes = {});

    // "[%Y-%m-%d %H:%M:%S] " of a local time.
    static std::string time_stamp(const std::tm& local);

    std::filesystem::path path() const { return directory_ / FILE_NAME; }

  private:
    void write_record(std::string trace_text) const;
    std::string masked(std::string text) const;

    std::filesystem::path directory_;
    std::function<std::string()> secret_source_;
};

}  // namespace quillmere
