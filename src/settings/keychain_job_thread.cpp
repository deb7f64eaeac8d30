#include "settings/keychain_job_thread.h"

#include <QCoreApplication>

#include <future>
#include <memory>
#include <mutex>
#include <utility>

namespace quillmere {
namespace {

std::mutex running_mutex;
KeychainJobThread* running = nullptr;  // guarded by running_mutex
// Held while a job is posted and taken by the job before it touches what it carries. Qt's event
// queue already orders the two, but out of sight of ThreadSanitizer; this orders them in sight.
std::mutex handoff_mutex;

}  // namespace

KeychainJobThread::KeychainJobThread() : anchor_(new QObject) {
    thread_.setObjectName(QStringLiteral("keychain"));
    anchor_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, anchor_, &QObject::deleteLater);
    thread_.start();
}

// Joins the thread rather than leaving it to run into the destruction of Qt's globals. That is
// quick even with a job stuck on a bus that never answers: the backends' D-Bus calls are
// asynchronous, so the thread sits in its event loop and quits at once. The stuck job stays
// allocated and can't be answered any more, as its answer would come through this thread's
// event loop. Only a synchronous D-Bus call (QtKeychain probes for KWallet that way) could hold
// the thread, and D-Bus ends such a call after its own reply time-out.
KeychainJobThread::~KeychainJobThread() {
    thread_.quit();
    thread_.wait();
}

std::optional<KeychainJobThread::Outcome> KeychainJobThread::run(
    JobFactory make_job, std::chrono::milliseconds timeout) {
    auto outcome = start(std::move(make_job));
    if (!outcome) {
        return std::nullopt;
    }
    return wait(*outcome, timeout);
}

std::optional<std::future<KeychainJobThread::Outcome>> KeychainJobThread::start(
    JobFactory make_job) {
    // Shared with the job, so that a late answer fills a promise nobody waits for any more.
    auto answer = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> outcome = answer->get_future();
    {
        // Held while posting, so that the thread can't be stopped in between.
        std::lock_guard lock(running_mutex);
        if (QCoreApplication::instance() == nullptr) {
            return std::nullopt;
        }
        if (running == nullptr) {
            running = new KeychainJobThread;
            qAddPostRoutine(&KeychainJobThread::stop);
        }
        std::lock_guard handoff(handoff_mutex);
        QMetaObject::invokeMethod(
            running->anchor_,
            [make_job = std::move(make_job), answer] {
                { std::lock_guard handed_over(handoff_mutex); }
                QKeychain::Job* job = make_job();
                QObject::connect(
                    job, &QKeychain::Job::finished, job,
                    [answer](QKeychain::Job* done) {
                        Outcome result;
                        result.error = done->error();
                        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done)) {
                            result.data = read->binaryData();
                        }
                        answer->set_value(std::move(result));
                    },
                    Qt::SingleShotConnection);
                job->start();
            },
            Qt::QueuedConnection);
    }
    return outcome;
}

std::optional<KeychainJobThread::Outcome> KeychainJobThread::wait(
    std::future<Outcome>& outcome, std::chrono::milliseconds timeout) {
    if (!outcome.valid() || outcome.wait_for(timeout) != std::future_status::ready) {
        return std::nullopt;
    }
    try {
        return outcome.get();
    } catch (const std::future_error&) {
        return std::nullopt;  // the thread stopped before the job could start
    }
}

void KeychainJobThread::stop() {
    std::lock_guard lock(running_mutex);
    delete running;
    running = nullptr;
}

}  // namespace quillmere
