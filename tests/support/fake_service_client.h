#pragma once

#include "net/service_client.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillmere::testing {

// Answers with programmed results and records what it was asked; safe from any thread.
//
// By default every call answers at once. After hold_calls(), each fetch_balance waits until the
// test completes it with complete_call(), and then answers with the balance set at that moment;
// so a test decides when a refresh in flight ends, and with what.
class FakeServiceClient : public ServiceClient {
  public:
    BalanceResult fetch_balance(const std::string& token) override {
        std::unique_lock lock(mutex_);
        tokens_.push_back(token);
        if (holding_ && !aborted_) {
            const std::uint64_t ticket = arrived_++;
            changed_.notify_all();
            changed_.wait(lock, [&] { return ticket < completed_ || aborted_; });
        }
        if (throws_) {
            throw std::runtime_error("fake service failure");
        }
        return balance_;
    }
    HermesStatus hermes_probe(const std::string& url) override {
        std::lock_guard lock(mutex_);
        urls_.push_back(url);
        return hermes_;
    }
    // Lets every held call answer, and no later one wait.
    void abort_transfers() override {
        std::lock_guard lock(mutex_);
        aborted_ = true;
        changed_.notify_all();
    }

    void set_balance(BalanceResult result) {
        std::lock_guard lock(mutex_);
        balance_ = std::move(result);
    }
    void set_hermes(HermesStatus status) {
        std::lock_guard lock(mutex_);
        hermes_ = status;
    }
    // fetch_balance throws instead of answering.
    void set_throws(bool throws) {
        std::lock_guard lock(mutex_);
        throws_ = throws;
    }
    std::vector<std::string> tokens() const {
        std::lock_guard lock(mutex_);
        return tokens_;
    }
    std::vector<std::string> urls() const {
        std::lock_guard lock(mutex_);
        return urls_;
    }

    void hold_calls() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    // Waits until `count` calls are held; false if they do not come within a few seconds.
    bool wait_for_held(int count = 1) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            return arrived_ - completed_ >= static_cast<std::uint64_t>(count);
        });
    }
    // Lets the oldest held call answer, once there is one; false if none comes within a few
    // seconds.
    bool complete_call() {
        if (!wait_for_held()) {
            return false;
        }
        std::lock_guard lock(mutex_);
        ++completed_;
        changed_.notify_all();
        return true;
    }

    // Lets every held call answer, and every later one answer at once.
    void stop_holding() {
        std::lock_guard lock(mutex_);
        holding_ = false;
        completed_ = arrived_;
        changed_.notify_all();
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    BalanceResult balance_{true, "Valid", 20.0, "USD"};
    HermesStatus hermes_;
    bool throws_ = false;
    bool holding_ = false;
    bool aborted_ = false;
    std::uint64_t arrived_ = 0;
    std::uint64_t completed_ = 0;
    std::vector<std::string> tokens_;
    std::vector<std::string> urls_;
};

}  // namespace quillmere::testing
