/*
 * Checks the digests, AES, Base64, zlib and random helpers, mostly against fixed values. Inputs go
 * through the helper under test and the result is compared byte for byte with a constant, then the
 * AES and zlib constants are fed back the other way. Binary constants are stored as Base64 or hex,
 * so the Base64 decoder is itself a dependency of the AES and zlib tests. Malformed input has to
 * end in a CryptoError, except in Base64::Decode, which returns an empty optional.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Engine/Crypto/Aes.h"
#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/CryptoError.h"
#include "Engine/Crypto/Digest.h"
#include "Engine/Crypto/SecureRandom.h"
#include "Engine/Crypto/Zlib.h"

using engine::Aes;
using engine::Base64;
using engine::CipherMode;
using engine::CipherPadding;
using engine::CryptoError;
using engine::Digest;
using engine::Zlib;

// Every expected value below was made outside this code, by the command written beside it, so a
// mistake shared by the clients and the sandbox cannot hide behind a round trip.
namespace {

// At 15 bytes it is one short of an AES block, so PKCS#7 adds a single byte and the ciphertext is
// 16 bytes long.
const std::string kText = "Grüße, 世界";  // 15 bytes of UTF-8
const std::string kKey16 = "0123456789abcdef";
const std::string kKey32 = "0123456789abcdef0123456789abcdef";
const std::string kIv = "fedcba9876543210";

// Throws on bad Base64, so a mistyped constant stops the test instead of reaching the cipher or
// inflater as wrong bytes.
std::string Decoded(const std::string& base64) {
    return Base64::DecodeOrThrow(base64);
}

// Takes two digits at a time, so "ba78" gives the bytes 0xba and 0x78. A lone digit at the end is
// dropped, and std::stoi throws if a pair does not start with a hex digit.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

}  // namespace

TEST(DigestTest, MatchesTheCommandLineDigests) {
    struct Case {
        std::string input, sha1, md5, sha256;
    };
    // printf '%s' INPUT | openssl dgst -sha1 (and -md5, -sha256)
    const Case cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "900150983cd24fb0d6963f7d28e17f72",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {kText, "3e5721529bceb180397d308b1fcf4ddcd13552d9", "3f09d838cd485bfad6c29ac11286f1ac",
         "49837434716aa6f6917104cbba82bd5b8e82a970ddc5bfef7bcc45e3d6ea60b6"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "d41d8cd98f00b204e9800998ecf8427e",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Digest::Sha1Hex(c.input), c.sha1) << c.input;
        EXPECT_EQ(Digest::Md5Hex(c.input), c.md5) << c.input;
        EXPECT_EQ(Digest::Sha256Hex(c.input), c.sha256) << c.input;
        // The raw digest must hold the same bytes the hex form spells out, so both forms are
        // checked against one constant.
        const auto raw = Digest::Sha256(c.input);
        EXPECT_EQ(std::string(raw.begin(), raw.end()), FromHex(c.sha256)) << c.input;
    }
}

TEST(AesTest, CbcWithPkcs7MatchesTheCommandLineCipher) {
    struct Case {
        std::string key, plain, cipherBase64;
    };
    // printf '%s' PLAIN | openssl enc -aes-128-cbc -K $(printf KEY | xxd -p)
    //     -iv $(printf fedcba9876543210 | xxd -p) | base64 -w0   (aes-256-cbc for the long key)
    const Case cases[] = {
        {kKey16, kText, "f3FUSMKhU1bv406DqsylZA=="},
        {kKey16, "0123456789abcdef", "ZXXPazdHnZIVM3/5dn/nhmZz5w1+C/F0mAGe4bx7lF8="},
        {kKey32, kText, "ee/kiVDlRAX+DvDCs5JCDQ=="},
    };
    for (const Case& c : cases) {
        // Key and IV are fixed, which makes the ciphertext repeatable and lets it be compared with
        // a constant. The key's length, 16 or 32 bytes, is what selects AES-128 or AES-256 here.
        const Aes::Setup setup{c.key, kIv};
        EXPECT_EQ(Base64::Encode(Aes::Encrypt(setup, c.plain)), c.cipherBase64) << c.plain;
        EXPECT_EQ(Aes::Decrypt(setup, Decoded(c.cipherBase64)), c.plain) << c.plain;
    }
}

// Sixteen bytes of text already fill a block, so PKCS#7 adds a whole second one, each byte holding
// the count 16 (0x10). Decrypting with no padding mode must hand back all 32 bytes instead of
// stripping the last 16.
TEST(AesTest, WithoutPaddingTheCipherKeepsThePaddingBlock) {
    const std::string plain = Aes::Decrypt({kKey16, kIv, CipherMode::CBC, CipherPadding::None},
                                           Decoded("ZXXPazdHnZIVM3/5dn/nhmZz5w1+C/F0mAGe4bx7lF8="));
    ASSERT_EQ(plain.size(), 32u);
    EXPECT_EQ(plain.substr(0, 16), "0123456789abcdef");
    EXPECT_EQ(plain.substr(16), std::string(16, '\x10'));
}

TEST(AesTest, BadKeysIvsAndCiphertextsRaise) {
    const std::string cipher = Decoded("f3FUSMKhU1bv406DqsylZA==");
    // The lengths are wrong by design: a 5-byte key, an 8-byte IV, then a ciphertext of 15 bytes,
    // which is not a whole number of blocks.
    EXPECT_THROW(Aes::Encrypt({"short", kIv}, kText), CryptoError);
    EXPECT_THROW(Aes::Encrypt({kKey16, "short iv"}, kText), CryptoError);
    EXPECT_THROW(Aes::Decrypt({kKey16, kIv}, cipher.substr(0, 15)), CryptoError);
    // A wrong key leaves a padding that does not check out.
    EXPECT_THROW(Aes::Decrypt({"fedcba9876543210", kIv}, cipher), CryptoError);
    // Without padding the input must fill whole blocks itself, and three bytes do not.
    EXPECT_THROW(Aes::Encrypt({kKey16, kIv, CipherMode::CBC, CipherPadding::None}, "odd"),
                 CryptoError);
}

TEST(Base64Test, EncodesAndDecodesStrictly) {
    // printf 'ab' | base64 ; printf '\377\376' | base64
    EXPECT_EQ(Base64::Encode("ab"), "YWI=");
    // The bits of ff fe split into 63, 63 and 56, which are '/', '/' and '4'. This pins the
    // standard alphabet, as the URL variant would write '_' for 63.
    EXPECT_EQ(Base64::Encode("\xff\xfe"), "//4=");
    EXPECT_EQ(Base64::Encode(""), "");
    EXPECT_EQ(Base64::Decode("YWI="), "ab");
    EXPECT_EQ(Base64::Decode("YWJj"), "abc");
    EXPECT_EQ(Base64::Decode(""), "");
    // Covers missing padding, data after padding, a group with a single data character, padding
    // with no data in its group, two encodings joined together and a character outside the
    // alphabet. In "YW I" the space itself is allowed, but the three characters left do not make a
    // group of four.
    for (const char* bad : {"YWI", "YW=I", "Y===", "YW I", "YWI=\nYWI=", "YWJj====", "?WJj"})
        EXPECT_FALSE(Base64::Decode(bad).has_value()) << bad;
    EXPECT_THROW(Base64::DecodeOrThrow("%%%%"), CryptoError);
}

TEST(Base64Test, LineBreaksAndSpacesFromAPeerAreSkipped) {
    // The inputs decode to either "abc" or "ab", so only the first two bytes are compared. A
    // failed decode turns into "<n" and shows up as a mismatch.
    for (const char* spaced : {"YWJj\n", "YW\r\nJj", " YWJj\t", "YW Jj", "YWI=\r\n"})
        EXPECT_EQ(Base64::Decode(spaced).value_or("<none>").substr(0, 2), "ab") << spaced;
    // head -c 100 /dev/zero | tr '\0' 'x' | base64   (wraps at 76 and ends in a newline)
    const std::string wrapped =
        "eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4\n"
        "eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eA==\n";
    // One hundred bytes encode to 136 characters, so the wrapped text has a break in the middle as
    // well as at the end.
    EXPECT_EQ(Base64::Decode(wrapped), std::string(100, 'x'));
    // What this side writes stays on one line.
    EXPECT_EQ(Base64::Encode(std::string(100, 'x')).find('\n'), std::string::npos);
}

TEST(ZlibTest, InflatesAStreamMadeElsewhereAndRoundTrips) {
    // python3 -c "import zlib,base64;print(base64.b64encode(zlib.compress('Grüße,
    // 世界'.encode(),6)).decode())" (the openssl command line of this machine is built without
    // zlib)
    const std::string stream = Decoded("eJxzLzq85/D8VB2FJzumPZ/aAwBBQgiG");
    EXPECT_EQ(Zlib::Decompress(stream), kText);
    const std::string ours = Zlib::Compress(kText);
    // Asks for identical bytes, not just a stream that inflates to the same text, so a change of
    // compression level or deflate implementation can fail here while the round trips still pass.
    EXPECT_EQ(ours, stream);
    const std::string big(100000, 'x');
    EXPECT_EQ(Zlib::Decompress(Zlib::Compress(big)), big);
    EXPECT_EQ(Zlib::Decompress(Zlib::Compress("")), "");
}

// The run of 50000 equal bytes deflates to far less than 1000 bytes, so the call with 1000 can
// only fail on the inflated size. An empty input raises too: even compressed empty data has a
// header and a checksum.
TEST(ZlibTest, BrokenTruncatedAndOversizedStreamsRaise) {
    const std::string stream = Zlib::Compress(std::string(50000, 'y'));
    EXPECT_THROW(Zlib::Decompress("not a stream"), CryptoError);
    EXPECT_THROW(Zlib::Decompress(stream.substr(0, stream.size() / 2)), CryptoError);
    EXPECT_THROW(Zlib::Decompress(stream, 1000), CryptoError);
    EXPECT_THROW(Zlib::Decompress(""), CryptoError);
}

TEST(SecureRandomTest, GivesFreshBytesAndTextsOfTheAlphabet) {
    // A set drops duplicates, so 50 entries mean no two draws of 16 bytes were equal. A chance
    // repeat among 128-bit values is too unlikely to matter.
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i)
        seen.insert(engine::SecureRandom::Bytes(16));
    EXPECT_EQ(seen.size(), 50u);
    const std::string text = engine::SecureRandom::Text(200, "ab");
    EXPECT_EQ(text.size(), 200u);
    EXPECT_EQ(text.find_first_not_of("ab"), std::string::npos);
    // With 200 draws from two letters, the chance of one never turning up is about 2 to the power
    // of -199, so a failure points at the selection and not at luck.
    EXPECT_NE(text.find('a'), std::string::npos);
    EXPECT_NE(text.find('b'), std::string::npos);
}
