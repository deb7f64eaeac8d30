#pragma once

#include <cstdio>

namespace quillmere {

// `quillmere --status` (or `--status=json` with `json`): the figures of this copy's settings file
// and history, one line on `out`, for people, scripts and status bars. Reads those two files and
// nothing else: no window, no request, no password store, no claim on the settings file, so the
// running copy is never disturbed. Needs the QCoreApplication with its name, as the window does
// to find the settings file. Returns 0 with figures; 1 for a copy never set up (the JSON form
// still prints its object) or an answer that could not be written, saying why on `err`.
int answer_status(bool json, std::FILE* out, std::FILE* err);

}  // namespace quillmere
