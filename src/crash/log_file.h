#pragma once

#include <cstddef>

namespace quillmere {

// Both are async-signal-safe, for the records of fatal signals.

// Appends the bytes to the crash log at `path`, created 0600 when missing. Nothing is written to a
// log that is not a file of the user's alone: a link (in a folder others can write, someone else
// may have put it there to have the records land in a file of the user's), a pipe that would hold
// a dying process, a device, a file another user owns or one that another name shares.
void append_to_log(const char* path, const char* data, std::size_t size);

// Writes all the bytes, as far as the file takes them.
void write_all(int fd, const char* data, std::size_t size);

}  // namespace quillmere
