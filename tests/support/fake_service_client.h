#pragma once

#include "net/service_client.h"

#include <mutex>
#include <string>
#include <vector>

namespace quillmere::testing {

// Answers with programmed results and records what it was asked; safe from any thread.
class FakeServiceClient : public ServiceClient {
  public:
    BalanceResult fetch_balance(const std::string& token) override {
        std::lock_guard lock(mutex_);
        tokens_.push_back(token);
        return balance_;
    }
    HermesStatus hermes_probe(const std::string& url) override {
        std::lock_guard lock(mutex_);
        urls_.push_back(url);
        return hermes_;
    }

    void set_balance(BalanceResult result) {
        std::lock_guard lock(mutex_);
        balance_ = std::move(result);
    }
    void set_hermes(HermesStatus status) {
        std::lock_guard lock(mutex_);
        hermes_ = status;
    }
    std::vector<std::string> tokens() const {
        std::lock_guard lock(mutex_);
        return tokens_;
    }
    std::vector<std::string> urls() const {
        std::lock_guard lock(mutex_);
        return urls_;
    }

  private:
    mutable std::mutex mutex_;
    BalanceResult balance_{true, "Valid", 20.0, "USD"};
    HermesStatus hermes_;
    std::vector<std::string> tokens_;
    std::vector<std::string> urls_;
};

}  // namespace quillmere::testing
