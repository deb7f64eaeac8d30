#pragma once

#include <qt6keychain/keychain.h>
#include <QByteArray>
#include <QObject>
#include <QThread>

#include <chrono>
#include <functional>
#include <future>
#include <optional>

namespace quillmere {

// The thread on which the process runs its QtKeychain jobs, so that a caller can wait for a job
// without handling its own thread's events: nothing else of the UI runs inside a store call.
//
// There is one such thread per process, started on first use and stopped when the
// QCoreApplication is destroyed: QtKeychain queues all jobs through one executor that stays on
// the thread of the first job.
class KeychainJobThread {
  public:
    KeychainJobThread(const KeychainJobThread&) = delete;
    KeychainJobThread& operator=(const KeychainJobThread&) = delete;

    struct Outcome {
        QKeychain::Error error = QKeychain::OtherError;
        // What a read job found, as UTF-8: the job's own buffer, shared, so that wiping it in
        // place wipes the job's copy too.
        QByteArray data;
    };
    // Called on the keychain thread; the job it returns is started there and deletes itself.
    using JobFactory = std::function<QKeychain::Job*()>;

    // Blocks the calling thread, without handling its events, until the job finishes or
    // `timeout` passes. No outcome on a time-out or without a QCoreApplication. A job that times
    // out goes on running; its late answer reaches nothing of this call.
    static std::optional<Outcome> run(JobFactory make_job, std::chrono::milliseconds timeout);

    // Queues the job and returns at once; its outcome comes through the future. Nothing without
    // a QCoreApplication. The future may be dropped unread.
    static std::optional<std::future<Outcome>> start(JobFactory make_job);
    // Waits as run() does for a job that start() queued.
    static std::optional<Outcome> wait(std::future<Outcome>& outcome,
                                       std::chrono::milliseconds timeout);

  private:
    KeychainJobThread();
    ~KeychainJobThread();

    static void stop();

    QThread thread_;
    QObject* anchor_;  // lives on thread_, so that work posted to it runs there
};

}  // namespace quillmere
