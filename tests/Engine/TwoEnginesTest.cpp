#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/Camera.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/NoticeBoard.h"
#include "Engine/Core/Notices.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Settings/SettingsStore.h"
#include "Support/ScratchFolder.h"

// Two engines in one process, as a test with two games or a relaunch over a live one has them:
// what the game code of each reaches through the static facades is its own engine's.
namespace engine {
namespace {

// Game code of one engine, run in that engine's frame.
class Probe : public Component {
    ENGINE_COMPONENT(Probe)
  public:
    void Update() override {
        if (onUpdate)
            onUpdate();
    }
    std::function<void()> onUpdate;
};

// What an engine's code saw of the camera and the stored coins in its last frame.
struct Seen {
    Camera* camera = nullptr;
    int coins = 0;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "{camera " << (seen.camera ? seen.camera->gameObject()->name : "none") << " @"
         << seen.camera << ", coins " << seen.coins << "}";
}

class Game {
  public:
    explicit Game(const std::filesystem::path& file) : store_(file) {
        Settings::Bind(engine_, &store_);
        Probe* probe = engine_.CreateObject("Probe")->AddComponent<Probe>();
        probe->onUpdate = [this] {
            seen_ = {Camera::main(), Settings::GetInt("coins", -1)};
            if (write_)
                std::exchange(write_, {})();
        };
    }
    Engine& engine() { return engine_; }
    SettingsStore& store() { return store_; }
    Camera* AddCamera() { return engine_.CreateObject("Main Camera")->AddComponent<Camera>(); }
    // Runs a frame, with one more piece of the game's code in it when given.
    Seen Frame(std::function<void()> code = {}) {
        write_ = std::move(code);
        engine_.Frame();
        return seen_;
    }

  private:
    Engine engine_;
    SettingsStore store_;
    Seen seen_;
    std::function<void()> write_;
};

std::vector<std::string> Texts(const NoticeBoard& board) {
    std::vector<std::string> texts;
    for (const auto& notice : board.Current())
        texts.push_back(notice.text);
    return texts;
}

using Lines = std::vector<std::string>;

class TwoEnginesTest : public ScratchFolderTest<> {
  protected:
    TwoEnginesTest() : ScratchFolderTest("two-engines") {}
};

TEST_F(TwoEnginesTest, EachEnginesCodeSeesItsOwnCameraAndStoreWhileTheOtherRuns) {
    Game first(folder_ / "first.db");
    first.store().SetInt("coins", 170);
    Camera* firstCamera = first.AddCamera();
    // Made last, so it is the current engine between frames.
    Game second(folder_ / "second.db");
    second.store().SetInt("coins", 30);

    EXPECT_EQ(first.Frame(), (Seen{firstCamera, 170}));
    EXPECT_EQ(second.Frame(), (Seen{nullptr, 30})) << "a scene without a camera has none";

    second.Frame([] { Settings::SetInt("coins", 31); });
    EXPECT_EQ(second.store().GetInt("coins"), 31);
    EXPECT_EQ(first.store().GetInt("coins"), 170) << "a write goes to its own engine's store";

    Camera* secondCamera = second.AddCamera();
    EXPECT_EQ(second.Frame(), (Seen{secondCamera, 31}));
    EXPECT_EQ(first.Frame(), (Seen{firstCamera, 170}))
        << "the older engine's code keeps its camera while the newer one is current";
    EXPECT_EQ(Camera::main(), secondCamera) << "between frames the newest engine is current";

    Destroy(secondCamera->gameObject());
    second.Frame();
    EXPECT_EQ(second.Frame(), (Seen{nullptr, 31}));
    EXPECT_EQ(first.Frame(), (Seen{firstCamera, 170})) << "its camera was not the other's";
}

TEST_F(TwoEnginesTest, ANoticeIsShownOnlyByTheEngineItWasPostedFor) {
    Game first(folder_ / "first.db");
    Game second(folder_ / "second.db");
    first.Frame([] { Notices::Post("save", "the first game cannot save"); });
    Notices::Post("shop", "the second game's pack arrived", Notices::Tone::Good);
    // Work on a thread of its own posts through the handle it took when it started.
    std::thread worker([board = NoticeBoard::Of(first.engine()).Handle()] {
        if (const auto held = board.lock())
            held->Post("disk", "the first game's disk is full");
    });
    worker.join();

    NoticeBoard& firstBoard = NoticeBoard::Of(first.engine());
    NoticeBoard& secondBoard = NoticeBoard::Of(second.engine());
    EXPECT_EQ(Texts(firstBoard),
              (Lines{"the first game cannot save", "the first game's disk is full"}));
    EXPECT_EQ(Texts(secondBoard), (Lines{"the second game's pack arrived"}));
    const auto firstRevision = firstBoard.Revision();
    second.Frame([] { Notices::Withdraw("save"); });
    EXPECT_EQ(firstBoard.Revision(), firstRevision) << "the other engine's withdrawal is not ours";
    EXPECT_EQ(Texts(firstBoard).size(), 2u);
}

// The writer thread has no current engine: it tells the board of the engine its store is bound
// to, and a store handed to another engine takes its shown failure along.
TEST_F(TwoEnginesTest, AStoreTellsItsFailuresToTheEngineItIsBoundTo) {
    Game first(folder_ / "settings.db");
    Game second(folder_ / "other.db");
    NoticeBoard& firstBoard = NoticeBoard::Of(first.engine());
    NoticeBoard& secondBoard = NoticeBoard::Of(second.engine());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((folder_ / "settings.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    first.store().SetInt("coins", 1);
    first.store().EndFrame();
    first.store().Flush();
    ASSERT_EQ(Texts(firstBoard).size(), 1u);
    EXPECT_NE(Texts(firstBoard)[0].find("cannot be saved"), std::string::npos);
    EXPECT_TRUE(Texts(secondBoard).empty());

    Settings::Bind(second.engine(), &first.store());
    EXPECT_TRUE(Texts(firstBoard).empty()) << "the failure moved with the store";
    EXPECT_EQ(Texts(secondBoard).size(), 1u);

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    first.store().Flush();
    EXPECT_TRUE(Texts(secondBoard).empty()) << "withdrawn from the board it was moved to";
    EXPECT_TRUE(Texts(firstBoard).empty());
}

}  // namespace
}  // namespace engine
