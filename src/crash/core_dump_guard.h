#pragma once

namespace quillmere {

// Keeps the process out of core dumps, which would hold the API token; the crash log is the
// record of a crash. Where the system allows it (Linux), this also keeps other processes of the
// same user from attaching to the process or reading its memory, and makes its /proc files
// root's. Call it first thing in main(), before the token is read. Returns whether the system
// took it.
bool keep_out_of_core_dumps();

}  // namespace quillmere
