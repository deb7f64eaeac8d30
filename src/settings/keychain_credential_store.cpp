/*
 * Turns token reads and writes into QtKeychain jobs on the shared keychain thread and folds each
 * outcome into ok, not_found or unavailable. A read has two halves: begin_read() queues the job
 * and leaves its future in early_read_, and read_token() waits on that future and then clears it,
 * so one answer serves one read. A write queues its own job and waits for it at once.
 */
#include "settings/keychain_credential_store.h"

#include "settings/keychain_job_thread.h"

#include <qt6keychain/keychain.h>
#include <QString>

#include <optional>
#include <utility>

namespace quillmere {
namespace {

// A missing outcome and every keychain error but a missing entry count as unavailable, so a
// refused unlock is not mistaken for an empty store.
CredentialStore::Status status_of(const std::optional<KeychainJobThread::Outcome>& outcome) {
    if (!outcome) {
        return CredentialStore::Status::unavailable;
    }
    switch (outcome->error) {
        case QKeychain::NoError:
            return CredentialStore::Status::ok;
        case QKeychain::EntryNotFound:
            return CredentialStore::Status::not_found;
        default:
            return CredentialStore::Status::unavailable;
    }
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(std::string service, std::string key,
                                                 std::chrono::milliseconds timeout)
    : service_(std::move(service)), key_(std::move(key)), timeout_(timeout) {}

void KeychainCredentialStore::begin_read() {
    // The factory runs later on the keychain thread, so it captures copies of the names instead of
    // `this`, which may be gone by then.
    early_read_ = KeychainJobThread::start(
        [service = QString::fromStdString(service_), key = QString::fromStdString(key_)] {
            auto* job = new QKeychain::ReadPasswordJob(service);
            job->setKey(key);
            return job;
        });
}

CredentialStore::ReadResult KeychainCredentialStore::read_token() {
    if (!early_read_) {
        begin_read();
    }
    std::optional<KeychainJobThread::Outcome> outcome;
    // Still empty when there is no QCoreApplication; the outcome then stays empty and reads as
    // unavailable.
    if (early_read_) {
        outcome = KeychainJobThread::wait(*early_read_, timeout_);
        early_read_.reset();
    }
    const Status status = status_of(outcome);
    if (status != Status::ok) {
        return {status, {}};
    }
    return {Status::ok, outcome->text.toStdString()};
}

CredentialStore::Status KeychainCredentialStore::write_token(const std::string& token) {
    // An answer queued before this write could hand the old token to the next read_token().
    early_read_.reset();
    const auto outcome = KeychainJobThread::run(
        [service = QString::fromStdString(service_), key = QString::fromStdString(key_),
         text = QString::fromStdString(token)]() -> QKeychain::Job* {
            if (text.isEmpty()) {
                auto* erase = new QKeychain::DeletePasswordJob(service);
                erase->setKey(key);
                return erase;
            }
            auto* write = new QKeychain::WritePasswordJob(service);
            write->setKey(key);
            write->setTextData(text);
            return write;
        },
        timeout_);
    const Status status = status_of(outcome);
    // Removing an entry that was never there leaves the store as asked.
    if (token.empty() && status == Status::not_found) {
        return Status::ok;
    }
    return status == Status::not_found ? Status::unavailable : status;
}

}  // namespace quillmere
