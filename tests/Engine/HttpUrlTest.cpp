#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Http/HttpUrl.h"

namespace engine {
namespace {

TEST(HttpUrl, LoopbackHostsAreExactlyTheLocalOnes) {
    struct Case {
        const char* host;
        bool loopback;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", true},
        {"127.255.3.9", true},
        {"localhost", true},
        {"LocalHost", true},
        {"[::1]", true},
        {"[::ffff:127.0.0.9]", true},
        {"128.0.0.1", false},
        {"10.0.0.1", false},
        {"0.0.0.0", false},
        {"[::2]", false},
        {"[::ffff:10.0.0.1]", false},
        {"localhost.example.com", false},
        {"127.0.0.1.example", false},
        {"example.com", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpUrl::IsLoopbackHost(c.host), c.loopback) << c.host;
}

TEST(HttpUrl, ParseKeepsHttpsAndLoopbackHttpAndRefusesTheRest) {
    struct Case {
        const char* url;
        const char* problemFragment;  // nullptr: allowed
    };
    const std::vector<Case> cases = {
        {"https://api.example.com/v1/coins?page=2", nullptr},
        {"HTTPS://API.EXAMPLE.COM/", nullptr},
        {"http://127.0.0.1:8080/x", nullptr},
        {"http://127.3.4.5/", nullptr},
        {"http://localhost/", nullptr},
        {"http://[::1]:9/", nullptr},
        {"http://user:pw@127.0.0.1/", nullptr},
        // libcurl reads these as 127.0.0.1, and that is where it would connect.
        {"http://2130706433/", nullptr},
        {"http://%31%32%37.0.0.1/", nullptr},
        {"http://example.com/", "plain http"},
        {"http://127.0.0.1.example.com/", "plain http"},
        {"http://127.0.0.1@example.com/", "plain http"},
        {"http://example.com#@127.0.0.1", "plain http"},
        {"http://localhost.example.com/", "plain http"},
        {"http://[::2]/", "plain http"},
        {"http://0.0.0.0/", "plain http"},
        {"ftp://127.0.0.1/", "scheme"},
        {"ws://127.0.0.1/", "malformed"},
        {"javascript:alert(1)", "malformed"},
        {"127.0.0.1/no-scheme", "malformed"},
        {"https://", "malformed"},
        {"http://127.0.0.1:99999/", "malformed"},
        {"", "malformed"},
    };
    for (const Case& c : cases) {
        std::string problem;
        std::optional<HttpUrl> url = HttpUrl::Parse(c.url, problem);
        if (!c.problemFragment) {
            EXPECT_TRUE(url) << c.url << ": " << problem;
        } else {
            EXPECT_FALSE(url) << c.url;
            EXPECT_NE(problem.find(c.problemFragment), std::string::npos)
                << c.url << ": " << problem;
        }
    }
    std::string problem;
    const std::string withNul("http://127.0.0.1\0.example.com/", 30);
    EXPECT_FALSE(HttpUrl::Parse(withNul, problem)) << "a URL with a NUL in it is not one URL";
}

TEST(HttpUrl, RedactedKeepsNeitherCredentialsNorQueryNorFragment) {
    EXPECT_EQ(HttpUrl::Redacted("https://ann:s3cret@api.example.com:8443/pay?token=abc#top"),
              "https://api.example.com:8443/pay");
    EXPECT_EQ(HttpUrl::Redacted("not a url?token=abc"), "<malformed URL>");
}

TEST(HttpUrl, WithQueryAppendsAfterTheExistingQuery) {
    std::string problem;
    auto bare = HttpUrl::Parse("https://api.example.com/coins", problem);
    auto queried = HttpUrl::Parse("https://api.example.com/coins?page=2#list", problem);
    ASSERT_TRUE(bare && queried);
    EXPECT_EQ(bare->WithQuery("a=1&b=%20")->Text(), "https://api.example.com/coins?a=1&b=%20");
    EXPECT_EQ(queried->WithQuery("a=1")->Text(), "https://api.example.com/coins?page=2&a=1#list");
}

}  // namespace
}  // namespace engine
