#include <gtest/gtest.h>

#include "Sandbox/Signatures.h"

namespace sandbox_test {
namespace {

// Keys sort in byte order; equal keys keep the order they arrived in, and the signature itself
// takes no part. The expected digests are the command line's over the text each service signs:
// printf '%s' 'YQ==MQ==&YQ==MA==&Yg==Mg==&secret' | openssl dgst -md5
// printf '%s' 'a=1&a=0&b=2key' | openssl dgst -sha1
TEST(SignaturesTest, SignThePairsSortedByKeyInTheOrderEqualKeysArrived) {
    const sandbox::Params params = {{"b", "2"}, {"a", "1"}, {"signature", "x"}, {"a", "0"}};
    EXPECT_EQ(sandbox::PayCenterSignature(params, "secret"), "bf9f7f71c8902789133cb28bbf3846e1");
    EXPECT_EQ(sandbox::BackendSignature(params, "key", false),
              "7ed96892a42c763f78967ff447caf9c06ebed795");
    const sandbox::Params swapped = {{"b", "2"}, {"a", "0"}, {"a", "1"}};
    EXPECT_EQ(sandbox::PayCenterSignature(swapped, "secret"), "06fac6faaeb6055b3e62b23e17ec24d6");

    const auto sorted = sandbox::SortedByKey(params);
    ASSERT_EQ(sorted.size(), params.size());
    EXPECT_EQ(sorted[0], &params[1]);
    EXPECT_EQ(sorted[1], &params[3]);
    EXPECT_EQ(sorted[2], &params[0]);
    EXPECT_EQ(sorted[3], &params[2]);
}

}  // namespace
}  // namespace sandbox_test
