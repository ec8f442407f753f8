// Settings as a device may hold them after an update, a downgrade or a tampered file: any key
// with any type and value. The game reads them at start and plays some frames on them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "App/GameHost.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/SettingsStore.h"
#include "FuzzFolder.h"

namespace {

FuzzFolder* folder = nullptr;
// The keys the game itself stores, learnt from one run, so most entries hit a key it reads.
std::vector<std::string> knownKeys;

// Reads the input front to back; past its end every read gives zeros.
class Bytes {
  public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return position_ >= size_; }
    uint8_t Byte() { return Empty() ? 0 : data_[position_++]; }
    template <class T>
    T Value() {
        unsigned char raw[sizeof(T)] = {};
        for (auto& byte : raw)
            byte = Byte();
        T value;
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }
    std::string Text() {
        const size_t length = Byte();
        std::string text;
        while (text.size() < length && !Empty())
            text.push_back(static_cast<char>(Byte()));
        return text;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

GameOptions Options() {
    GameOptions options;
    options.dataDir = folder->Data();
    options.seed = 1;
    options.deployment = folder->Deployment();
    return options;
}

void LearnKeys() {
    {
        GameHost host(Options());
        host.Frames(120);
        for (const auto& [key, value] : host.settings().All())
            knownKeys.push_back(key);
    }
    if (knownKeys.empty())
        knownKeys.push_back("Coins");
    std::filesystem::remove_all(folder->Data());
}

void Store(Bytes& input, engine::SettingsStore& store) {
    const uint8_t kind = input.Byte();
    const uint8_t keyChoice = input.Byte();
    const std::string key =
        keyChoice < 224 ? knownKeys[keyChoice % knownKeys.size()] : input.Text();
    switch (kind % 4) {
        case 0:
            store.SetInt(key, input.Value<int32_t>());
            break;
        case 1:
            store.SetFloat(key, input.Value<float>());
            break;
        case 2:
            store.SetString(key, input.Text());
            break;
        default:
            store.DeleteKey(key);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    folder = new FuzzFolder;
    std::atexit([] { delete folder; });
    LearnKeys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::filesystem::remove_all(folder->Data());
    std::filesystem::create_directories(folder->Data());
    Bytes input(data, size);
    {
        engine::SettingsStore store(folder->Data() / "settings.db");
        for (int entries = 0; entries < 64 && !input.Empty(); ++entries)
            Store(input, store);
        store.Flush();
    }
    GameHost host(Options());
    host.Frames(90);
    return 0;
}
