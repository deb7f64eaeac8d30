#pragma once

#include "files/whole_file.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace quillmere {

// Writes whole files on a thread of its own, so that whoever hands in a file's new content never
// waits for the disk. Files are written one at a time, in the order they were handed in. A file
// whose earlier content still waits takes the new content in its place: a burst of changes costs
// one write, of the newest content. Failed writes are silent and do not stop later ones.
//
// The thread starts with the first write, not before (a process that forks before writing
// anything keeps a writer that works in the child), and ends when the writer is destroyed, after
// writing everything still waiting.
class OrderedFileWriter {
  public:
    // Makes the file at the path hold the bytes, as the options say; called on the writer's
    // thread, must not throw.
    using WriteFile = std::function<void(const std::filesystem::path&, const std::string&,
                                         const ReplaceOptions&)>;

    // Writes with replace_whole_file (all or nothing).
    OrderedFileWriter();
    explicit OrderedFileWriter(WriteFile write_file);
    ~OrderedFileWriter();
    OrderedFileWriter(const OrderedFileWriter&) = delete;
    OrderedFileWriter& operator=(const OrderedFileWriter&) = delete;

    // Returns at once; the file is written later, on the writer's thread.
    void write(std::filesystem::path path, std::string bytes, ReplaceOptions options = {});

    // Returns at once; the task runs later on the writer's thread, after everything handed in
    // before it and never merged with anything else (for files that grow line by line). It must
    // not throw and must not call the writer.
    void run(std::function<void()> task);

    // Returns once everything handed in before the call has been written (or has failed).
    void wait_until_written();

  private:
    struct Job {
        std::filesystem::path path;
        std::string bytes;
        ReplaceOptions options;
        std::uint64_t queued_as = 0;  // number of the write that put the file in the queue
        std::function<void()> task;   // set for a task, which has no path
    };

    void enqueue(Job job);
    void work();
    void write_waiting_here(std::unique_lock<std::mutex>& lock);
    // Takes the oldest waiting job and writes it with the lock released.
    void write_oldest(std::unique_lock<std::mutex>& lock);
    void write_silently(const Job& job);
    // Every write numbered up to `number` is on disk (or has failed).
    bool written_up_to(std::uint64_t number) const;

    WriteFile write_file_;
    std::mutex mutex_;
    std::condition_variable work_arrived_;
    std::condition_variable job_done_;
    std::deque<Job> waiting_;
    std::uint64_t handed_in_ = 0;      // writes handed in so far; numbers them
    std::uint64_t being_written_ = 0;  // queued_as of the job on the thread now, 0 when none
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quillmere
