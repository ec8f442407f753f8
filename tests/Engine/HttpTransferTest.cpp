#include <gtest/gtest.h>

#include <vector>

#include "Engine/Http/CurlLibrary.h"
#include "Engine/Http/HttpTransfer.h"

namespace engine {
namespace {

TEST(HttpTransfer, TimeOutsAreToldApartByWhetherAConnectionExisted) {
    struct Case {
        CURLcode code;
        bool connected;
        HttpState state;
    };
    const std::vector<Case> cases = {
        {CURLE_OK, true, HttpState::Finished},
        {CURLE_OPERATION_TIMEDOUT, false, HttpState::ConnectionTimedOut},
        {CURLE_OPERATION_TIMEDOUT, true, HttpState::TimedOut},
        {CURLE_COULDNT_CONNECT, false, HttpState::Error},
        {CURLE_COULDNT_RESOLVE_HOST, false, HttpState::Error},
        {CURLE_PEER_FAILED_VERIFICATION, true, HttpState::Error},
        {CURLE_WRITE_ERROR, true, HttpState::Error},
        {CURLE_GOT_NOTHING, true, HttpState::Error},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyTransfer(c.code, c.connected), c.state)
            << Curl().easy_strerror(c.code) << (c.connected ? " (connected)" : "");
}

}  // namespace
}  // namespace engine
