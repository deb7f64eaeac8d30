#pragma once

#include "settings/credential_store.h"
#include "settings/keychain_job_thread.h"

#include <chrono>
#include <future>
#include <optional>
#include <string>

namespace quillmere {

// The token's entry in the desktop's secret service, through QtKeychain. Every call blocks the
// calling thread until the answer comes, without handling that thread's events in the meantime
// (the job runs on KeychainJobThread), but never longer than the time-out: a dead session bus
// then reads as `unavailable` instead of hanging start-up or closing. The time-out is long enough
// for the user to answer an unlock prompt. Needs the QCoreApplication to exist.
class KeychainCredentialStore : public CredentialStore {
  public:
    static constexpr std::chrono::milliseconds DEFAULT_TIMEOUT = std::chrono::seconds(45);

    // The entry `key` of `service` (token_entry.h names the program's).
    KeychainCredentialStore(std::string service, std::string key,
                            std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);

    // Sends the read to the secret service now and returns at once, so that its round trip runs
    // while the caller goes on with other work; the next read_token() waits for that answer
    // instead of asking again. A write in between drops the early answer.
    void begin_read();

    ReadResult read_token() override;
    Status write_token(const std::string& token) override;

  private:
    std::string service_;
    std::string key_;
    std::chrono::milliseconds timeout_;
    std::optional<std::future<KeychainJobThread::Outcome>> early_read_;
};

}  // namespace quillmere
