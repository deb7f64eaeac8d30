/*
 * Reads the stored settings and recent history, has status_report turn them into both answer
 * forms, and writes the requested one. A failed write is reported ahead of a missing account, and
 * either gives status 1.
 */
#include "app/status_command.h"

#include "app/status_report.h"
#include "history/spend_history.h"
#include "model/burn_rate.h"
#include "settings/app_dir.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace quillmere {

int answer_status(bool json, std::FILE* out, std::FILE* err) {
    // Found as the window finds it.
    const std::filesystem::path folder = settings_dir();
    const Settings settings(read_settings_file(folder, first_read_settings_dir(folder)));
    const auto now = std::chrono::system_clock::now();
    const std::filesystem::path history = folder / HISTORY_FILE;
    const StatusReport report = status_report(
        settings, read_history_tail(history, now - PACE_WINDOW), history_file_time(history), now);

    const std::string& answer = json ? report.json : report.line;
    // Cleared so that an error number left by the file reads above is not named as the cause of a
    // failed write.
    errno = 0;
    bool written = true;
    if (!answer.empty()) {
        written = std::fputs((answer + "\n").c_str(), out) >= 0;
    }
    // The flush is tested first so that it runs even after a failed fputs; buffered text may meet
    // a full disk only here.
    if (std::fflush(out) != 0 || !written || std::ferror(out) != 0) {
        const int cause = errno;
        std::fprintf(err, "quillmere: cannot write to standard output: %s\n",
                     cause != 0 ? std::strerror(cause) : "write error");
        return 1;
    }
    if (!report.set_up) {
        std::fprintf(err, "quillmere: no account is set up in %s; start Quillmere to set one up\n",
                     (folder / SETTINGS_FILE).c_str());
        return 1;
    }
    return 0;
}

}  // namespace quillmere
