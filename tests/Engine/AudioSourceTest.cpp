/*
 * Checks how AudioSource and the Audio service play, record, time and stop sounds, with a back-end
 * that writes its calls into a list. Each Play can be followed in two places: played(), the clip
 * names kept by the service, and calls, what actually reached the back-end. The two part ways when
 * the back-end fails or is absent. Engine frames move the clock that ends a sound, and the last
 * tests swap the ready back-end for a maker to see when a device is created.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"

namespace engine {
namespace {

// Writes down what the mixer was asked to do.
class RecordingBackend : public AudioBackend {
  public:
    // Keeps a reference to the caller's list, so the entries stay readable after the service has
    // taken ownership of the back-end. The list must outlive it.
    explicit RecordingBackend(std::vector<std::string>& calls) : calls_(calls) {}
    void Play(uint64_t id, const std::string& clip, float volume, bool loop) override {
        // Throws before writing anything, so a failed play leaves no entry in calls.
        if (failPlay)
            throw std::runtime_error("device lost");
        calls_.push_back("play " + std::to_string(id) + " " + clip + " " +
                         std::to_string(static_cast<int>(volume * 100)) + (loop ? " loop" : ""));
    }
    void Stop(uint64_t id) override { calls_.push_back("stop " + std::to_string(id)); }
    bool failPlay = false;

  private:
    std::vector<std::string>& calls_;
};

class AudioSourceTest : public ::testing::Test {
  protected:
    AudioSourceTest() {
        auto backend = std::make_unique<RecordingBackend>(calls);
        // The raw pointer is taken before ownership moves to the service, and is good only while
        // the service keeps this back-end. The tests that install a maker do not use it.
        mixer = backend.get();
        Audio::Current().SetBackend(std::move(backend));
        object = engine.CreateObject("Sfx");
        source = object->AddComponent<AudioSource>();
        source->clip = "coin";
        source->volume = 0.5f;
        id = std::to_string(source->InstanceId());
    }
    std::vector<std::string>& played() { return Audio::Current().played(); }

    // Declared before engine and therefore destroyed after it, because the back-end held by the
    // engine's audio service refers to this list.
    std::vector<std::string> calls;
    Engine engine;
    RecordingBackend* mixer = nullptr;
    GameObject* object = nullptr;
    AudioSource* source = nullptr;
    std::string id;
};

TEST_F(AudioSourceTest, SilencedSourcePlaysNothing) {
    struct Case {
        const char* name;
        std::function<void()> silence;
    };
    const std::vector<Case> cases = {
        {"muted", [&] { source->mute = true; }},
        {"component disabled", [&] { source->SetEnabled(false); }},
        {"object inactive", [&] { object->SetActive(false); }},
        {"parent inactive",
         [&] {
             auto* parent = engine.CreateObject("Sounds");
             // The object's own active flag stays true here; the inactive parent alone must
             // silence it.
             object->transform().SetParent(&parent->transform());
             parent->SetActive(false);
         }},
        {"no clip", [&] { source->clip.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.silence();
        source->Play();
        EXPECT_TRUE(played().empty());
        // No "stop" may appear either, since nothing was playing when the source was silenced.
        EXPECT_TRUE(calls.empty());
        EXPECT_FALSE(source->isPlaying());
        // Undo for the next case.
        object->transform().SetParent(nullptr);
        object->SetActive(true);
        source->SetEnabled(true);
        source->mute = false;
        source->clip = "coin";
    }
}

TEST_F(AudioSourceTest, PlayRecordsTheClipAndRunsForItsLength) {
    // At 60 frames a second the clip lasts 30 frames. It must still play after 27 and be over
    // after 33, a margin of three frames on each side that keeps rounding out of the result.
    source->clipLength = 0.5f;
    source->Play();
    EXPECT_EQ(played(), (std::vector<std::string>{"coin"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"play " + id + " coin 50"}));
    EXPECT_TRUE(source->isPlaying());
    // Sounds run in real time: pausing the game does not hold them.
    engine.time().timeScale = 0;
    engine.RunFrames(27);
    EXPECT_TRUE(source->isPlaying());
    engine.RunFrames(6);
    EXPECT_FALSE(source->isPlaying());

    source->Play();
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(calls.back(), "stop " + id);
    // Stopping does not take a clip off the record: both plays are still listed.
    EXPECT_EQ(played().size(), 2u);
}

TEST_F(AudioSourceTest, LoopRunsUntilStoppedAndDisablingStopsIt) {
    source->loop = true;
    source->Play();
    engine.RunSeconds(10);
    EXPECT_TRUE(source->isPlaying());
    object->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    // Deactivating the object sends the stop by itself, without a call to Stop.
    EXPECT_EQ(calls, (std::vector<std::string>{"play " + id + " coin 50 loop", "stop " + id}));
    object->SetActive(true);
    // Reactivating does not restart the loop, so this Stop finds nothing playing and sends
    // nothing.
    source->Stop();
    EXPECT_EQ(calls.size(), 2u) << "nothing left to stop";
}

TEST_F(AudioSourceTest, PlayOnAwakeAndSilentDefault) {
    auto* music = engine.CreateTemplate("Music")->AddComponent<AudioSource>();
    music->clip = "theme";
    music->playOnAwake = true;
    // A template does not play, even with playOnAwake set; the copy made by Instantiate does.
    EXPECT_TRUE(played().empty());
    engine.Instantiate(*music->gameObject());
    EXPECT_EQ(played(), (std::vector<std::string>{"theme"}));

    // No back-end: silent, but still recorded and timed.
    Engine quiet;
    auto* click = quiet.CreateObject("Click")->AddComponent<AudioSource>();
    click->clip = "click";
    click->Play();
    EXPECT_TRUE(click->isPlaying());
    EXPECT_EQ(Audio::Current().played(), (std::vector<std::string>{"click"}));
    EXPECT_EQ(&Audio::Current(), &quiet.GetService<Audio>());
}

TEST_F(AudioSourceTest, FailingBackendCostsAWarning) {
    Log::SetEcho(false);
    Log::Capture log;
    mixer->failPlay = true;
    source->Play();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "device lost"));
    // The clip is recorded even though the back-end threw, and the exception does not reach the
    // caller of Play.
    EXPECT_EQ(played(), (std::vector<std::string>{"coin"}));
    mixer->failPlay = false;
    source->Play();
    // Only the second play got through to the list; the first threw before writing.
    EXPECT_EQ(calls.size(), 1u);
    Log::SetEcho(true);
}

// A window makes its sound device only when it has the time: the first sound that needs it, or
// the front end asking, whichever comes first; once, even when the making fails.
TEST_F(AudioSourceTest, AMadeBackEndIsMadeOnFirstNeedAndOnlyOnce) {
    struct Case {
        const char* first;
        std::function<void()> need;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"a sound plays", [&] { source->Play(); }, {"play " + id + " coin 50"}},
        {"the front end asks", [] { Audio::Current().OpenBackend(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // Ends the sound left by the previous case. Clearing comes second so that the "stop" entry
        // this may write does not end up in the new case's list.
        source->Stop();
        calls.clear();
        int made = 0;
        // Setting a maker again allows one more making, which is why both cases can run on the
        // same service.
        Audio::Current().SetBackendMaker([&] {
            ++made;
            return std::make_unique<RecordingBackend>(calls);
        });
        // Frames passing must not create the device; only a need may.
        engine.RunFrames(3);
        EXPECT_EQ(made, 0) << "made before anything needed it";
        c.need();
        EXPECT_EQ(made, 1);
        EXPECT_EQ(calls, c.heard);
        // Both kinds of need come again, and neither may make a second device; the play goes to
        // the one already there.
        source->Play();
        Audio::Current().OpenBackend();
        EXPECT_EQ(made, 1);
        EXPECT_EQ(calls.back(), "play " + id + " coin 50");
    }
}

TEST_F(AudioSourceTest, ABackEndThatCannotBeMadeLeavesTheGameSilent) {
    Log::SetEcho(false);
    Log::Capture log;
    int tries = 0;
    Audio::Current().SetBackendMaker([&]() -> std::unique_ptr<AudioBackend> {
        // Counted before the throw, so failed attempts are included: two plays and a single try
        // show that the failure is remembered and not repeated for each sound.
        ++tries;
        throw std::runtime_error("no sound server");
    });
    source->Play();
    source->Play();
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(Audio::Current().OpenBackend(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sound server"));
    // Still recorded and timed, as with no back-end at all.
    EXPECT_EQ(played(), (std::vector<std::string>{"coin", "coin"}));
    EXPECT_TRUE(source->isPlaying());
    Log::SetEcho(true);
}

}  // namespace
}  // namespace engine
