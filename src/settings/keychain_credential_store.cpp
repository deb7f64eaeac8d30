#include "settings/keychain_credential_store.h"

#include "settings/keychain_job_thread.h"

#include <qt6keychain/keychain.h>
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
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

// Overwrites a buffer that held the token before it is freed, so that it outlives its use in no
// freed memory; the writes through a volatile pointer are not optimised away.
void wipe(char* data, std::size_t size) {
    volatile char* bytes = data;
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
}

// In place, also where the buffer is shared: every sharer is done with the token. Data that Qt
// does not own (read-only memory, say) is left alone.
void wipe(QByteArray& data) {
    if (data.data_ptr().isMutable()) {
        wipe(data.data_ptr().data(), static_cast<std::size_t>(data.size()));
    }
}

void wipe(QString& text) {
    if (text.data_ptr().isMutable()) {
        wipe(reinterpret_cast<char*>(text.data_ptr().data()),
             static_cast<std::size_t>(text.size()) * sizeof(char16_t));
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
    if (early_read_) {
        outcome = KeychainJobThread::wait(*early_read_, timeout_);
        early_read_.reset();
    }
    const Status status = status_of(outcome);
    if (status != Status::ok) {
        return {status, {}};
    }
    std::string token(outcome->data.constData(), static_cast<std::size_t>(outcome->data.size()));
    wipe(outcome->data);
    return {Status::ok, std::move(token)};
}

CredentialStore::Status KeychainCredentialStore::write_token(const std::string& token) {
    early_read_.reset();
    const auto outcome = KeychainJobThread::run(
        [service = QString::fromStdString(service_), key = QString::fromStdString(key_),
         text = QString::fromStdString(token)]() mutable -> QKeychain::Job* {
            if (text.isEmpty()) {
                auto* erase = new QKeychain::DeletePasswordJob(service);
                erase->setKey(key);
                return erase;
            }
            auto* write = new QKeychain::WritePasswordJob(service);
            write->setKey(key);
            write->setTextData(text);
            // The job holds its own copy from here on.
            wipe(text);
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
