#pragma once

// Stand-in until the game-backend transport lands: the client clock in Unix seconds, set once at
// start-up from the device time. Replace freely.

#include <cstdint>

class ServerTimeTool {
  public:
    static void SetServerTime(int64_t unixSeconds) { serverTime_ = unixSeconds; }
    static int64_t ServerTime() { return serverTime_; }
    static bool IsSet() { return serverTime_ != 0; }

  private:
    static inline int64_t serverTime_ = 0;
};
