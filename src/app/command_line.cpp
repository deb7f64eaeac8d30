/*
 * Reduces argv to a single action, then writes the answer to it and picks the exit status. The
 * scan runs left to right and ranks what it meets: help ends it at once, a refusal outranks the
 * version, and an empty command line stays a run.
 */
#include "app/command_line.h"

#include "app/version.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace quillmere {

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            // Help wins over whatever else is there, as people expect.
            return {CommandLine::Action::show_help, {}};
        }
        if (argument == "--version" && line.action == CommandLine::Action::run) {
            line.action = CommandLine::Action::show_version;
        } else if (argument == "--version") {
            // A second --version would otherwise fall to the next branch and be refused as an
            // unknown option.
            continue;
        } else if (line.action != CommandLine::Action::refuse) {
            // Only the first bad argument is reported: `--foo bar` complains of --foo. It also
            // replaces an earlier --version.
            line.action = CommandLine::Action::refuse;
            line.complaint = argument.starts_with('-')
                                 ? "quillmere: unknown option '" + std::string(argument) + "'"
                                 : "quillmere: unexpected argument '" + std::string(argument) + "'";
        }
    }
    return line;
}

// Expects an action other than run, which would get the usage text.
int answer_command_line(const CommandLine& command, std::FILE* out, std::FILE* err) {
    if (command.action == CommandLine::Action::refuse) {
        std::fprintf(err, "%s\n%s", command.complaint.c_str(), usage_text().c_str());
        return USAGE_STATUS;
    }
    const std::string answer =
        command.action == CommandLine::Action::show_version ? version_text() : usage_text();
    // The buffer hides a failed write until it is flushed.
    errno = 0;
    const bool written = std::fputs(answer.c_str(), out) >= 0;
    if (std::fflush(out) == 0 && written && std::ferror(out) == 0) {
        return 0;
    }
    // Saved before the next fprintf can change errno. Zero means no cause was recorded, and
    // strerror would then describe no error.
    const int cause = errno;
    std::fprintf(err, "quillmere: cannot write to standard output: %s\n",
                 cause != 0 ? std::strerror(cause) : "write error");
    return OUTPUT_FAILED_STATUS;
}

std::string version_text() {
    return "Quillmere " + std::string(VERSION) + "\n";
}

std::string usage_text() {
    return "Usage: quillmere [--help | --version]\n"
           "\n"
           "Keeps track of prepaid DeepSeek API spend in a small desktop window. Started again\n"
           "on the same settings file, it brings the running window to the front instead.\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n";
}

}  // namespace quillmere
