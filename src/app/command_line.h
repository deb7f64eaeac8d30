#pragma once

#include <cstdio>
#include <string>

namespace quillmere {

// What the program was asked to do on its command line. Read from plain argv, before any
// application object exists, so that --help and --version need no display.
struct CommandLine {
    enum class Action { run, show_version, show_help, show_status, refuse };
    Action action = Action::run;
    // For refuse: the one line that says what was wrong.
    std::string complaint;
    // For show_status: `--status=json`, the form status bars read.
    bool status_json = false;
};

CommandLine parse_command_line(int argc, const char* const* argv);

// "Quillmere 1.0.0" and its line break.
std::string version_text();
std::string usage_text();

// The status of a start that was refused for its command line.
inline constexpr int USAGE_STATUS = 2;
// The status of --help or --version whose answer could not be written (a full disk, a closed
// output): a script must not take a lost answer for one given.
inline constexpr int OUTPUT_FAILED_STATUS = 1;

// Writes the answer to a command that is not `run` or `show_status` (the version or the help to
// `out`, a refusal and the usage to `err`) and returns the exit status.
int answer_command_line(const CommandLine& command, std::FILE* out, std::FILE* err);

}  // namespace quillmere
