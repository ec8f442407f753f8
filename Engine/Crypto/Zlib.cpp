/*
 * Compresses and inflates whole byte strings in memory with zlib. Both directions point the stream
 * at the full input, then loop over a small stack buffer and append what each round produced until
 * zlib reports the stream's end. The two wrapper classes own the zlib state, so it is released
 * when an error leaves the loop as well.
 */
#include "Engine/Crypto/Zlib.h"

#include <zlib.h>

#include "Engine/Crypto/CryptoError.h"

namespace engine {

namespace {

// The stream's own chunk sizes; small so that the cap is checked often.
constexpr size_t kDeflateChunk = 512;
constexpr size_t kInflateChunk = 4096;

class DeflateStream {
  public:
    explicit DeflateStream(int level) {
        if (deflateInit(&stream_, level) != Z_OK)
            throw CryptoError("the zlib compressor could not be set up");
    }
    ~DeflateStream() { deflateEnd(&stream_); }
    // A copy would share zlib's internal state, and both destructors would then release it.
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;
    z_stream& get() { return stream_; }

  private:
    z_stream stream_{};
};

class InflateStream {
  public:
    InflateStream() {
        if (inflateInit(&stream_) != Z_OK)
            throw CryptoError("the zlib decompressor could not be set up");
    }
    ~InflateStream() { inflateEnd(&stream_); }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    z_stream& get() { return stream_; }

  private:
    z_stream stream_{};
};

// zlib declares its input pointer non-const but does not write through it.
Bytef* Input(std::string_view bytes) {
    return reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
}

}  // namespace

std::string Zlib::Compress(std::string_view bytes, int level) {
    DeflateStream deflater(level);
    z_stream& stream = deflater.get();
    stream.next_in = Input(bytes);
    stream.avail_in = uInt(bytes.size());
    std::string out;
    unsigned char chunk[kDeflateChunk];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = deflate(&stream, Z_FINISH);
        // A full chunk also gives a status other than Z_STREAM_END; that just means another round
        // with a fresh buffer.
        if (status == Z_STREAM_ERROR)
            throw CryptoError("the zlib compressor failed");
        out.append(reinterpret_cast<char*>(chunk), sizeof chunk - stream.avail_out);
    }
    return out;
}

std::string Zlib::Decompress(std::string_view bytes, size_t cap) {
    InflateStream inflater;
    z_stream& stream = inflater.get();
    stream.next_in = Input(bytes);
    stream.avail_in = uInt(bytes.size());
    std::string out;
    unsigned char chunk[kInflateChunk];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        // Includes Z_BUF_ERROR, which empty input gives at once, and streams that need a preset
        // dictionary.
        if (status != Z_OK && status != Z_STREAM_END)
            throw CryptoError("the data is not a whole zlib stream");
        out.append(reinterpret_cast<char*>(chunk), sizeof chunk - stream.avail_out);
        // Tested after the append, so out can pass the cap by up to one chunk before the throw; a
        // result of exactly cap bytes is accepted.
        if (out.size() > cap)
            throw CryptoError("the zlib stream inflates past its cap");
        // Room left in the chunk means zlib has nothing more to give, so the input was cut off. A
        // full chunk may hide pending output and gets another round.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            throw CryptoError("the zlib stream ends early");
    }
    return out;
}

}  // namespace engine
