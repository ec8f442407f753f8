#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Engine/Http/HttpHandlePool.h"
#include "Engine/Http/HttpMulti.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double SecondsOfWait(HttpMulti& multi, int milliseconds) {
    const auto start = Clock::now();
    multi.Wait(milliseconds);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A worker asleep with nothing on the wire must wake for a request sent from another thread,
// however far off its own time-out is.
TEST(HttpMulti, WakeFromAnotherThreadEndsAWaitWithAMinuteToGo) {
    HttpMulti multi;
    std::thread waker([&] {
        std::this_thread::sleep_for(50ms);
        multi.Wake();
    });
    const double waited = SecondsOfWait(multi, 60'000);
    waker.join();
    EXPECT_LT(waited, 30.0);
}

// Wakes that came while the worker was busy are all taken by its next wait, so the wait after
// that sleeps again instead of spinning on a wake already seen.
TEST(HttpMulti, WakesBeforeAWaitEndItAndAreTakenByIt) {
    HttpMulti multi;
    for (int i = 0; i < 3; ++i)
        multi.Wake();
    EXPECT_LT(SecondsOfWait(multi, 60'000), 30.0);
    // A wait cannot end early on its own, only for a wake or a socket: the lower bound is firm.
    EXPECT_GE(SecondsOfWait(multi, 100), 0.09);
}

TEST(HttpHandlePool, HandlesComeBackUntilThePoolIsFullAndThenGo) {
    HttpHandlePool pool(2);
    CURL* first = pool.Take();
    CURL* second = pool.Take();
    CURL* third = pool.Take();
    ASSERT_TRUE(first && second && third);
    pool.Give(first);
    pool.Give(second);
    pool.Give(third);
    EXPECT_EQ(pool.Idle(), 2u) << "the third is freed, not kept";
    CURL* again = pool.Take();
    EXPECT_TRUE(again == first || again == second) << "a kept handle is handed out again";
    pool.Give(again);
}

}  // namespace
}  // namespace engine
