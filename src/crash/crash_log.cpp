/*
 * Turns an uncaught exception into one text record for the log file and standard error.
 * log_current_exception() rethrows the exception to learn its type, message and nested causes,
 * render_trace() lays them out, and write_record() masks the secret before either copy is written.
 * The trace source is shared by all logs in the process, while each log has its own secret source.
 */
#include "crash/crash_log.h"

#include "crash/demangled_name.h"
#include "crash/log_file.h"

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include <algorithm>
#include <atomic>
#include <iostream>
#include <typeinfo>

namespace quillmere {
namespace {

// Atomic, so one thread may set it while another logs.
std::atomic<CrashLog::TraceSource> trace_source{nullptr};

// The type of the exception being handled, given as `error` where it is a std::exception.
std::string current_exception_kind(const std::exception* error) {
    if (error != nullptr) {
        // typeid of the object gives its dynamic type, so a std::runtime_error caught as
        // std::exception keeps its own name.
        return demangled_name(typeid(*error).name());
    }
#if __has_include(<cxxabi.h>)
    // Covers thrown values that are no std::exception, such as an int; it needs the exception to
    // be still in handling.
    if (const std::type_info* type = abi::__cxa_current_exception_type(); type != nullptr) {
        return demangled_name(type->name());
    }
#endif
    return "unknown exception";
}

// Lines for the exceptions nested inside one (std::throw_with_nested), outermost first.
void describe_nested(const std::exception& outer, std::string& out) {
    try {
        // Does nothing when `outer` carries no nested exception, which ends the recursion. One
        // that is no std::exception ends it too, as it cannot be searched further.
        std::rethrow_if_nested(outer);
    } catch (const std::exception& inner) {
        out +=
            "Raised while handling " + current_exception_kind(&inner) + ": " + inner.what() + "\n";
        describe_nested(inner, out);
    } catch (...) {
        out += "Raised while handling " + current_exception_kind(nullptr) + "\n";
    }
}

std::tm local_time(std::time_t when) {
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    return local;
}

}  // namespace

CrashLog::CrashLog(std::filesystem::path directory) : directory_(std::move(directory)) {}

void CrashLog::set_trace_source(TraceSource source) {
    trace_source = source;
}

std::string CrashLog::time_stamp(const std::tm& local) {
    char text[64];
    const std::size_t size = std::strftime(text, sizeof text, "[%Y-%m-%d %H:%M:%S] ", &local);
    return std::string(text, size);
}

std::string CrashLog::render_trace(std::string_view kind, std::string_view value,
                                   const std::vector<std::string>& trace, std::string_view causes) {
    std::string text = "Call trace (most recent call last):\n";
    // Frames arrive innermost first and are printed in reverse, so {"inner", "outer"} lists outer,
    // then inner, next to the message.
    std::for_each(trace.rbegin(), trace.rend(),
                  [&text](const std::string& frame) { text += "  at " + frame + "\n"; });
    text += kind;
    if (!value.empty()) {
        text += ": ";
        text += value;
    }
    text += "\n";
    text += causes;
    return text;
}

void CrashLog::_crash_log(std::string_view kind, std::string_view value,
                          const std::vector<std::string>& trace) const {
    write_record(render_trace(kind, value, trace));
}

void CrashLog::log_current_exception() const {
    const TraceSource source = trace_source;
    // Taken before the rethrows below, while the exception is still the one the caller is
    // handling.
    const std::vector<std::string> trace =
        source != nullptr ? source() : std::vector<std::string>();
    try {
        // With no exception in handling, this would call std::terminate.
        throw;
    } catch (const std::exception& error) {
        std::string causes;
        describe_nested(error, causes);
        write_record(render_trace(current_exception_kind(&error), error.what(), trace, causes));
    } catch (...) {
        write_record(render_trace(current_exception_kind(nullptr), {}, trace));
    }
}

std::string CrashLog::masked(std::string text) const {
    if (!secret_source_) {
        return text;
    }
    const std::string secret = secret_source_();
    // An empty secret matches at every position, so the loop below would insert asterisks without
    // end.
    if (secret.empty()) {
        return text;
    }
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
        text.replace(at, secret.size(), "***");
    }
    return text;
}

void CrashLog::write_record(std::string trace_text) const {
    // Every line of the trace ends in a line break.
    if (trace_text.empty() || trace_text.back() != '\n') {
        trace_text += '\n';
    }
    // Masks the finished text, so a secret in a message, a nested cause or a frame is covered
    // alike.
    trace_text = masked(std::move(trace_text));
    const std::string record = time_stamp(local_time(std::time(nullptr))) + trace_text + "\n";
    // A folder that cannot be written leaves the file unopened: the record still reaches stderr.
    append_to_log(path().c_str(), record.data(), record.size());
    std::cerr.write(trace_text.data(), static_cast<std::streamsize>(trace_text.size()));
    std::cerr.flush();
}

}  // namespace quillmere
