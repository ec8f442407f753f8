#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "Sandbox/OrderStore.h"
#include "Sandbox/SandboxClock.h"
#include "Sandbox/SandboxKeys.h"

namespace sandbox {

// What every part of one sandbox shares: its keys, its orders, its clock and its address.
class SandboxContext {
  public:
    SandboxContext(Keys keys, OrderStore& orders, Clock clock)
        : keys_(std::move(keys)), orders_(orders), clock_(std::move(clock)) {}

    const Keys& keys() const { return keys_; }
    OrderStore& orders() { return orders_; }
    double Now() const {
        std::lock_guard lock(clockMutex_);
        return clock_();
    }
    int64_t NowSeconds() const { return static_cast<int64_t>(Now()); }
    void SetClock(Clock clock) {
        std::lock_guard lock(clockMutex_);
        clock_ = std::move(clock);
    }
    const std::string& baseUrl() const { return baseUrl_; }
    void SetBaseUrl(std::string url) { baseUrl_ = std::move(url); }

    // Where a checkout page of an order lives, and the address every checkout ends on.
    std::string CheckoutUrl(const std::string& orderNo) const {
        return baseUrl_ + "/checkout/" + orderNo;
    }
    std::string SecureCheckUrl(const std::string& orderNo) const {
        return CheckoutUrl(orderNo) + "/3ds";
    }
    static constexpr const char* kEndMarker = "/checkout/done";
    static constexpr const char* kSecureCheckMarker = "/3ds";
    // How far a request's timestamp may be from the sandbox's clock.
    static constexpr double kTimestampWindow = 300;

  private:
    Keys keys_;
    OrderStore& orders_;
    mutable std::mutex clockMutex_;
    Clock clock_;
    std::string baseUrl_;
};

}  // namespace sandbox
