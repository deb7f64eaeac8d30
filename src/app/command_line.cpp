#include "app/command_line.h"

#include "app/version.h"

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
            continue;
        } else if (line.action != CommandLine::Action::refuse) {
            line.action = CommandLine::Action::refuse;
            line.complaint = argument.starts_with('-')
                                 ? "quillmere: unknown option '" + std::string(argument) + "'"
                                 : "quillmere: unexpected argument '" + std::string(argument) + "'";
        }
    }
    return line;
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
