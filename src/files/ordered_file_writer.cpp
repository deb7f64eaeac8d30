#include "files/ordered_file_writer.h"

#include "files/whole_file.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace quillmere {

OrderedFileWriter::OrderedFileWriter()
    : OrderedFileWriter([](const std::filesystem::path& path, const std::string& bytes,
                           const ReplaceOptions& options) {
          replace_whole_file(path, bytes, nullptr, options);
      }) {}

OrderedFileWriter::OrderedFileWriter(WriteFile write_file) : write_file_(std::move(write_file)) {}

OrderedFileWriter::~OrderedFileWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_arrived_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void OrderedFileWriter::write(std::filesystem::path path, std::string bytes,
                              ReplaceOptions options) {
    enqueue(Job{std::move(path), std::move(bytes), std::move(options), 0, {}});
}

void OrderedFileWriter::run(std::function<void()> task) {
    enqueue(Job{{}, {}, {}, 0, std::move(task)});
}

void OrderedFileWriter::enqueue(Job job) {
    {
        std::unique_lock lock(mutex_);
        job.queued_as = ++handed_in_;
        const auto same_file =
            job.task ? waiting_.end()
                     : std::find_if(waiting_.begin(), waiting_.end(), [&job](const Job& waiting) {
                           return !waiting.task && waiting.path == job.path;
                       });
        if (same_file != waiting_.end()) {
            // The older content will never be written; the file keeps its place in the order.
            same_file->bytes = std::move(job.bytes);
            same_file->options = std::move(job.options);
        } else {
            waiting_.push_back(std::move(job));
        }
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { work(); });
            } catch (const std::system_error&) {
                // No thread to be had: the caller writes, as it did before there was a writer.
                write_waiting_here(lock);
            }
        }
    }
    work_arrived_.notify_one();
}

void OrderedFileWriter::write_waiting_here(std::unique_lock<std::mutex>& lock) {
    while (!waiting_.empty()) {
        write_oldest(lock);
    }
    job_done_.notify_all();
}

void OrderedFileWriter::write_oldest(std::unique_lock<std::mutex>& lock) {
    Job job = std::move(waiting_.front());
    waiting_.pop_front();
    being_written_ = job.queued_as;
    lock.unlock();
    write_silently(job);
    lock.lock();
    being_written_ = 0;
}

void OrderedFileWriter::write_silently(const Job& job) {
    try {
        if (job.task) {
            job.task();
        } else {
            write_file_(job.path, job.bytes, job.options);
        }
    } catch (...) {
        // A failed write is as silent as any other failure of a save.
    }
}

void OrderedFileWriter::wait_until_written() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = handed_in_;
    job_done_.wait(lock, [this, target] { return written_up_to(target); });
}

bool OrderedFileWriter::written_up_to(std::uint64_t number) const {
    // The queue is in the order files entered it, so its front holds the oldest write still due.
    if (being_written_ != 0 && being_written_ <= number) {
        return false;
    }
    return waiting_.empty() || waiting_.front().queued_as > number;
}

void OrderedFileWriter::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_arrived_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) {
            return;  // stopping, with nothing left to write
        }
        write_oldest(lock);
        job_done_.notify_all();
    }
}

}  // namespace quillmere
