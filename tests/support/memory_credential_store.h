#pragma once

#include "settings/credential_store.h"

#include <optional>
#include <string>

namespace quillmere::testing {

// A credential store in memory; `available` false makes it behave like no store at all.
class MemoryCredentialStore : public CredentialStore {
  public:
    ReadResult read_token() override {
        ++reads;
        if (!available) {
            return {Status::unavailable, {}};
        }
        if (!token) {
            return {Status::not_found, {}};
        }
        return {Status::ok, *token};
    }
    Status write_token(const std::string& value) override {
        ++writes;
        if (!available) {
            return Status::unavailable;
        }
        token = value;
        return Status::ok;
    }

    bool available = true;
    std::optional<std::string> token;
    int reads = 0;
    int writes = 0;
};

}  // namespace quillmere::testing
