/*
 * Turns the program's arguments into one CommandLine and writes the answers that need no window.
 * The parser starts from the action to run and walks the arguments once, stepping over those meant
 * for Qt; the first refusal keeps its complaint, while a later help option still overrides it.
 * Status requests are only counted on the way and settled after the loop, when everything beside
 * them is known. The answering function then picks the text, the stream and the exit status from
 * the action.
 */
#include "app/command_line.h"

#include "app/version.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace quillmere {
namespace {

// The options Qt's application objects read themselves (a session manager restarts a program
// with -session ID, say), which Qt takes with two dashes too.
constexpr std::string_view TOOLKIT_OPTIONS_WITH_VALUE[] = {
    "-display",       "-geometry", "-platform",        "-platformpluginpath",
    "-platformtheme", "-plugin",   "-qwindowgeometry", "-qwindowicon",
    "-qwindowtitle",  "-session",  "-style",           "-stylesheet"};
constexpr std::string_view TOOLKIT_FLAGS[] = {"-reverse", "-widgetcount"};
constexpr std::string_view TOOLKIT_OPTIONS_JOINED[] = {
    "-qmljsdebugger=", "-style=", "-stylesheet="};

// How many arguments a toolkit option takes, itself and its value; 0 for any other argument.
int toolkit_option_length(std::string_view argument) {
    // Drops one dash, so "--platform" is looked up as "-platform" and "--style=x" as "-style=x".
    if (argument.starts_with("--")) {
        argument.remove_prefix(1);
    }
    const auto is = [argument](std::string_view option) { return argument == option; };
    if (std::ranges::any_of(TOOLKIT_OPTIONS_WITH_VALUE, is)) {
        return 2;
    }
    const auto starts = [argument](std::string_view prefix) {
        return argument.starts_with(prefix);
    };
    return std::ranges::any_of(TOOLKIT_FLAGS, is) ||
                   std::ranges::any_of(TOOLKIT_OPTIONS_JOINED, starts)
               ? 1
               : 0;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine line;
    int statuses = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            // Help wins over whatever else is there, as people expect.
            return {CommandLine::Action::show_help, {}};
        }
        if (argument == "--status" || argument == "--status=json") {
            ++statuses;
            line.status_json = argument == "--status=json";
            continue;
        }
        // Left for Qt, which reads them once the application is made.
        if (const int length = toolkit_option_length(argument); length > 0) {
            // With "quillmere -style fusion", argc is 3 and i is 1: 1 + 2 fits, i becomes 2 and
            // the loop's own step moves past the value. The value is not looked at, so even
            // "--help" there is taken as one. Without "fusion", argc is 2 and the option is
            // refused.
            if (i + length <= argc) {
                i += length - 1;
                continue;
            }
            if (line.action != CommandLine::Action::refuse) {
                line.action = CommandLine::Action::refuse;
                line.complaint = "quillmere: option '" + std::string(argument) + "' needs a value";
            }
            // The loop goes on after a refusal, since a help option may still follow.
            continue;
        }
        if (argument == "--version" && line.action == CommandLine::Action::run) {
            line.action = CommandLine::Action::show_version;
        } else if (argument == "--version") {
            // A repeated version option changes nothing, and one after a refusal does not lift it.
            continue;
        } else if (line.action != CommandLine::Action::refuse) {
            // This also replaces a version request already seen: "--version extra" is refused.
            line.action = CommandLine::Action::refuse;
            line.complaint = argument.starts_with('-')
                                 ? "quillmere: unknown option '" + std::string(argument) + "'"
                                 : "quillmere: unexpected argument '" + std::string(argument) + "'";
        }
    }
    // Toolkit options leave the action at run and so may stand beside a status option. "--status
    // --version" fails on the action, "--status --status=json" on the count of 2. An earlier
    // refusal keeps its own complaint.
    if (statuses > 0 && line.action != CommandLine::Action::refuse) {
        // A status bar runs one form alone; anything beside it is a mistake worth saying.
        if (statuses > 1 || line.action != CommandLine::Action::run) {
            return {CommandLine::Action::refuse,
                    "quillmere: --status takes no other option beside it"};
        }
        line.action = CommandLine::Action::show_status;
    }
    return line;
}

// Handles refusals, version and help. Any other action would print the usage text, so the caller
// has to deal with run and show_status itself.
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
    // All three checks count: a short text may sit in the buffer until the flush, and the stream's
    // error flag also tells of an earlier failure.
    if (std::fflush(out) == 0 && written && std::ferror(out) == 0) {
        return 0;
    }
    // Saved first, because the fprintf below may change errno. It is still 0 when no call set a
    // cause, and the message then falls back to "write error".
    const int cause = errno;
    std::fprintf(err, "quillmere: cannot write to standard output: %s\n",
                 cause != 0 ? std::strerror(cause) : "write error");
    return OUTPUT_FAILED_STATUS;
}

std::string version_text() {
    return "Quillmere " + std::string(VERSION) + "\n";
}

std::string usage_text() {
    return "Usage: quillmere [--help | --version | --status[=json]]\n"
           "\n"
           "Keeps track of prepaid DeepSeek API spend in a small desktop window. Started again\n"
           "on the same settings file, it brings the running window to the front instead.\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "      --status   print the balance, the share used and the time left in one line,\n"
           "                 from the settings file and the history alone, and exit\n"
           "      --status=json\n"
           "                 the same as one JSON object, as status bars such as waybar read it\n";
}

}  // namespace quillmere
