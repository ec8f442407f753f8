// Game-backend replies through the transport's reading steps: the compressed form unpacked as
// the transport does, then the record registered for the path.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <string>

#include "Engine/Core/Log.h"
#include "FuzzCheck.h"
#include "Net/Api/HttpRespCode.h"
#include "Net/Api/ResponseParser.h"
#include "Util/HelperFuncs.h"

namespace {

std::string Unpacked(std::string text) {
    if (text.find('{') != std::string::npos)
        return text;
    try {
        return HelperFuncs::ZipDecompress(text);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ResponseParser::Table& parsers = ResponseParser::responseParsers();
    if (size == 0 || parsers.empty())
        return 0;
    // The first byte picks the path and whether the reply travels compressed.
    auto entry = parsers.begin();
    std::advance(entry, (data[0] >> 1) % parsers.size());
    const std::string& api = entry->first;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        text = Unpacked(std::move(text));
    if (text.empty())
        return 0;

    const ResponsePtr record = ResponseParser::ToObjectEx(api, text);
    FUZZ_CHECK(record != nullptr);
    if (record->code == HttpRespCode::SerializeFail && !record->error.empty())
        return 0;
    // A record read from the wire writes itself out again, and reads back as the same record.
    const std::string written = record->ToJson();
    const ResponsePtr again = ResponseParser::ToObjectEx(api, written);
    FUZZ_CHECK(again != nullptr && again->ToJson() == written);
    return 0;
}
