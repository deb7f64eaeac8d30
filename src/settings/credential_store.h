#pragma once

#include <string>

namespace quillmere {

// The per-user credential store that holds the API token.
class CredentialStore {
  public:
    enum class Status {
        ok,           // the call succeeded
        not_found,    // the store answered and holds no token
        unavailable,  // no store answered (no service, a dead bus, a time-out, a refused unlock)
    };

    struct ReadResult {
        Status status = Status::unavailable;
        std::string token;
    };

    virtual ~CredentialStore() = default;
    virtual ReadResult read_token() = 0;
    // Writing an empty token removes the entry; a store may then read back not_found or "".
    virtual Status write_token(const std::string& token) = 0;
};

}  // namespace quillmere
