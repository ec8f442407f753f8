#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Crypto/Aes.h"
#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/CryptoError.h"
#include "Net/Api/AESTool.h"
#include "Net/Api/AESUtils.h"
#include "Util/HelperFuncs.h"

using engine::Base64;
using engine::CipherMode;
using engine::CipherPadding;
using engine::CryptoError;

// The expected values were made outside this code by the command written beside each, so the
// body cipher and the script cipher are pinned to what a peer's standard tools produce.
namespace {

const std::string kKey16 = "0123456789abcdef";
const std::string kKey32 = "0123456789abcdef0123456789abcdef";
const std::string kIv = "fedcba9876543210";
const std::string kText = "Grüße, 世界";  // 15 bytes of UTF-8

}  // namespace

TEST(AESUtilsTest, DecryptsEnvelopesMadeByTheCommandLine) {
    struct Case {
        std::string key, envelope, plain;
    };
    // K=$(printf KEY | xxd -p -c64); IV=$(printf fedcba9876543210 | xxd -p)
    // (printf fedcba9876543210; printf '%s' PLAIN | openssl enc -aes-128-cbc -K $K -iv $IV)
    //     | base64 -w0            (aes-256-cbc for the 32-byte key)
    const Case cases[] = {
        {kKey16, "ZmVkY2JhOTg3NjU0MzIxMH9xVEjCoVNW7+NOg6rMpWQ=", kText},
        // 16 plain bytes: the whole last block is padding
        {kKey16, "ZmVkY2JhOTg3NjU0MzIxMGV1z2s3R52SFTN/+XZ/54Zmc+cNfgvxdJgBnuG8e5Rf",
         "0123456789abcdef"},
        {kKey32,
         "ZmVkY2JhOTg3NjU0MzIxME0Cq3/h7uooi/QWYsta4ZD0WOaE0CH6SXkhikFvZHqScitqAE4DuyywtEOjy3LxTQ==",
         R"({"name":"paypal","charge_id":"7"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AESUtils::AESDecrypt(c.key, c.envelope), c.plain);
        EXPECT_EQ(AESUtils::AESDecryptBytes(c.key, c.envelope), c.plain);
        EXPECT_EQ(AESUtils::AesDecrypt2(c.key, c.envelope), c.plain);
    }
}

TEST(AESUtilsTest, EncryptsWithAFreshIvIntoWholeBlocks) {
    struct Case {
        std::string plain;
        size_t decodedSize;
    };
    const Case cases[] = {
        {"", 32}, {std::string(15, 'a'), 32}, {std::string(16, 'a'), 48}, {kText + kText, 48}};
    for (const Case& c : cases) {
        const std::string first = AESUtils::AESEncrypt(kKey16, c.plain);
        const std::string second = AESUtils::AESEncrypt(kKey16, c.plain);
        EXPECT_NE(first, second) << "the IV must be fresh each time";
        EXPECT_EQ(Base64::DecodeOrThrow(first).size(), c.decodedSize) << c.plain;
        EXPECT_EQ(AESUtils::AESDecrypt(kKey16, first), c.plain);
        EXPECT_EQ(AESUtils::AESDecrypt(kKey16, second), c.plain);
        EXPECT_EQ(AESUtils::AesDecrypt2(kKey16, AESUtils::AesEncrypt2(kKey16, c.plain)), c.plain);
    }
}

TEST(AESUtilsTest, BadKeysTextsAndCiphertextsRaise) {
    const std::string good = AESUtils::AESEncrypt(kKey16, kText);
    EXPECT_THROW(AESUtils::AESEncrypt("fifteen-bytes!!", kText), CryptoError);
    EXPECT_THROW(AESUtils::AESDecrypt("fifteen-bytes!!", good), CryptoError);
    EXPECT_THROW(AESUtils::AESDecrypt(kKey16, "not base64!"), CryptoError);
    // An IV without any ciphertext block.
    EXPECT_THROW(AESUtils::AESDecrypt(kKey16, Base64::Encode(kIv)), CryptoError);
    // A ciphertext that is not whole blocks.
    EXPECT_THROW(AESUtils::AESDecrypt(kKey16, Base64::Encode(kIv + "0123456789abcdefX")),
                 CryptoError);
    // Under the wrong key the first fixture decrypts to noise ending in 0xb2 (openssl enc -d
    // -nopad shows it), which no padding count can be.
    const std::string fixture = "ZmVkY2JhOTg3NjU0MzIxMH9xVEjCoVNW7+NOg6rMpWQ=";
    EXPECT_THROW(AESUtils::AESDecrypt("fedcba9876543210", fixture), CryptoError);
    EXPECT_THROW(AESUtils::AesDecrypt2("fedcba9876543210", fixture), CryptoError);
    // A text whose last decrypted byte is 0: a padding count of nothing, which no PKCS#7 text
    // ends in, is an error rather than a text handed on with its padding.
    const std::string zeroEnded = Base64::Encode(
        kIv + engine::Aes::Encrypt({kKey16, kIv, CipherMode::CBC, CipherPadding::None},
                                   std::string("fifteen bytes..\0", 16)));
    EXPECT_THROW(AESUtils::AESDecrypt(kKey16, zeroEnded), CryptoError);
    EXPECT_THROW(AESUtils::AESDecryptBytes(kKey16, zeroEnded), CryptoError);
}

TEST(AESToolTest, DeciphersScriptsMadeByTheCommandLine) {
    // printf '%s' 'console.log("héllo")' | openssl enc -aes-256-cbc -K $(printf KEY32 | xxd -p
    //     -c64) -iv $(printf fedcba9876543210 | xxd -p) | base64 -w0
    const AESTool tool(kKey32, kIv, CipherMode::CBC, CipherPadding::PKCS7);
    EXPECT_EQ(tool.Decipher("5WJRz44F2HsvRbvI5bC9XDmhTHjP4F+pl/AS9XDlCiw="),
              R"(console.log("héllo"))");
    EXPECT_EQ(tool.Encrypt(R"(console.log("héllo"))"),
              "5WJRz44F2HsvRbvI5bC9XDmhTHjP4F+pl/AS9XDlCiw=");
    EXPECT_EQ(tool.Decipher(tool.Encrypt(kText)), kText);
    const AESTool shortIv(kKey32, "fifteen-bytes!!", CipherMode::CBC, CipherPadding::PKCS7);
    EXPECT_THROW((void)shortIv.Decipher("5WJRz44F2HsvRbvI5bC9XDmhTHjP4F+pl/AS9XDlCiw="),
                 CryptoError);
}

TEST(ZipTest, CompressesToTheStreamOfTheStandardLibraryAndBack) {
    struct Case {
        std::string text, base64;
    };
    // python3 -c "import zlib,base64;print(base64.b64encode(zlib.compress(TEXT.encode(),6))
    //     .decode())"   (this machine's openssl is built without zlib)
    const Case cases[] = {
        {"金币 stack ✓", "eJx72T7x6Y5GheKSxORshUdzJgMATS8Ihw=="},
        {R"({"code":0,"message":"ok"})", "eJyrVkrOT0lVsjLQUcpNLS5OTAeylfKzlWoBZwoH7w=="},
    };
    engine::Log::Capture capture;
    for (const Case& c : cases) {
        EXPECT_EQ(HelperFuncs::ZipCompress(c.text), c.base64);
        EXPECT_EQ(HelperFuncs::ZipDecompress(c.base64), c.text);
        EXPECT_EQ(static_cast<unsigned char>(Base64::DecodeOrThrow(c.base64)[0]), 0x78);
    }
    EXPECT_TRUE(capture.Contains("ZipCompress compressedData.Length = 25"));
    const std::string long_text = std::string(5000, 'z') + kText;
    EXPECT_EQ(HelperFuncs::ZipDecompress(HelperFuncs::ZipCompress(long_text)), long_text);
}

TEST(ZipTest, EmptyStaysEmptyWithoutALogAndGarbageRaises) {
    engine::Log::Capture capture;
    EXPECT_EQ(HelperFuncs::ZipCompress(""), "");
    EXPECT_EQ(HelperFuncs::ZipDecompress(""), "");
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_THROW(HelperFuncs::ZipDecompress("{\"code\":0}"), CryptoError);
    EXPECT_THROW(HelperFuncs::ZipDecompress(Base64::Encode("plain, not a stream")), CryptoError);
}

TEST(EncryptedBodyTest, AnEnvelopeMadeByStandardToolsOpensToItsBody) {
    // The "encrypted" member as a peer builds it: the Base64 envelope of the first case above,
    // deflated with python3's zlib (level 6) and Base64-encoded again.
    const std::string encrypted =
        "eJyLyg3LjjTyyvAPSTf2ywo18K3yrPD1sKwIc81yzg/zCzfX9vNPNyvyLQgPtAUASaQOcA==";
    const std::string inner = HelperFuncs::ZipDecompress(encrypted);
    EXPECT_EQ(inner, "ZmVkY2JhOTg3NjU0MzIxMH9xVEjCoVNW7+NOg6rMpWQ=");
    EXPECT_EQ(AESUtils::AESDecrypt(kKey16, inner), kText);
    EXPECT_EQ(HelperFuncs::ZipCompress(inner), encrypted);
}
