/*
 * Sends presses, drags and scripted clicks into a small scene and checks who receives them: an
 * element on a canvas or the box collider behind it. The UiPressTest fixture supplies a camera, a
 * collider that counts taps and an empty canvas, which the tests fill. Pointer events pushed to
 * engine.input() take effect when a frame runs, while EventSystem::ClickAt acts at once. Outcomes
 * are read from the shared clicks list, the board's tap count, pointerOverUi and the raycast hits.
 * The last test checks UiEvent alone, without an engine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Core/BoxCollider.h"
#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Support/UiCanvas.h"

namespace engine {
namespace {

using namespace testing_support;

// Stands for a stack of the board: counts the taps its collider receives.
class TapCounter : public Component {
    ENGINE_COMPONENT(TapCounter)
  public:
    void OnTap() override { ++taps; }
    int taps = 0;
};

// A canvas over a box collider at the screen centre, so a press the UI lets through is seen by
// the board and one it takes is not.
class UiPressTest : public ::testing::Test {
  protected:
    // Echo is set on the Log class and not on the fixture, so the destructor has to turn it on
    // again for the tests that follow.
    UiPressTest() {
        Log::SetEcho(false);
        // The camera stands at z = -10 and the stack keeps its default position, so a press at the
        // screen centre that gets past the canvas lands on the collider.
        auto* eye = engine.CreateObject("Camera");
        eye->transform().SetPosition({0, 0, -10});
        eye->AddComponent<Camera>();
        auto* stack = engine.CreateObject("Stack");
        stack->AddComponent<BoxCollider>();
        board = stack->AddComponent<TapCounter>();
        canvas = AddCanvas(engine);
        root = canvas->gameObject();
    }
    ~UiPressTest() override { Log::SetEcho(true); }

    // An image of the given canvas size centred at a canvas offset.
    GameObject* Element(const std::string& name, GameObject* parent, Vector2 at = {0, 0},
                        Vector2 size = {200, 100}) {
        // A null parent means the root canvas, so root must be set before this helper is used.
        auto* object = engine.CreateObject(name, &(parent ? parent : root)->transform());
        object->transform().SetLocalPosition({at.x, at.y, 0});
        object->transform().SetSize(size);
        // The Image is what a raycast hits. An object without a graphic would let the press go on
        // to whatever lies below.
        object->AddComponent<Image>();
        return object;
    }
    Button* CountingButton(const std::string& name, GameObject* parent = nullptr,
                           Vector2 at = {0, 0}) {
        auto* button = Element(name, parent, at)->AddComponent<Button>();
        // The name is captured by value because the listener outlives this call. Clicks are
        // appended, so tests can check their order as well as their source.
        button->onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }
    Vector2 CentreOf(GameObject* object) {
        // The nearest canvas does the conversion, so the result is in screen pixels and can be
        // pushed as a pointer position.
        return Canvas::Of(object->transform())->ScreenRect(object->transform()).Center();
    }
    // A press and release through the engine's input step, as the window sends them.
    void Tap(Vector2 at) { TapAt(engine, at); }
    EventSystem& events() { return engine.GetService<EventSystem>(); }

    Engine engine;
    TapCounter* board = nullptr;
    GameObject* root = nullptr;
    Canvas* canvas = nullptr;
    std::vector<std::string> clicks;
    // Middle of the 540x960 screen. The canvas draws its 1080x1920 units at half size, so a
    // default 200x100 element with no offset covers x 220 to 320 and y 455 to 505, which includes
    // this point.
    const Vector2 centre{270, 480};
};

TEST_F(UiPressTest, PressOverNoUiReachesTheCollider) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
    };
    const std::vector<Case> cases = {
        {"nothing on the canvas", [] {}},
        {"an element elsewhere",
         [&] {
             // 700 canvas units are 350 pixels, so this button is centred at y = 830, well clear
             // of the press at y = 480.
             CountingButton("Far", nullptr, {0, 700});
         }},
        {"a graphic that is no raycast target",
         [&] { Element("Glass", nullptr)->GetComponent<Image>()->raycastTarget = false; }},
        {"a text label (no raycast target by default)",
         [&] { engine.CreateObject("Label", &root->transform())->AddComponent<Text>(); }},
        {"a hidden button with nothing beneath it",
         [&] { CountingButton("Gone")->gameObject()->SetActive(false); }},
        {"a button on a switched-off canvas",
         [&] {
             CountingButton("Off");
             canvas->SetEnabled(false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case: its elements go, the canvas is enabled again in case it was
        // switched off, and a frame runs before new elements are made.
        for (auto* child : root->transform().children())
            engine.Destroy(child->gameObject());
        canvas->SetEnabled(true);
        engine.Frame();
        c.setUp();
        // The board lives through all the cases, so its count is compared with the value just
        // before the tap.
        const int before = board->taps;
        Tap(centre);
        EXPECT_EQ(board->taps, before + 1);
        EXPECT_FALSE(engine.input().pointerOverUi);
        EXPECT_TRUE(clicks.empty());
    }
}

TEST_F(UiPressTest, ClickThroughTheInputStepReachesTheButtonOnly) {
    CountingButton("Deal");
    Tap(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Deal"}));
    EXPECT_EQ(board->taps, 0) << "the UI took the press";
    EXPECT_TRUE(engine.input().pointerOverUi);

    // Press and release in different frames, still over the button.
    engine.input().Push({PointerPhase::Began, centre});
    engine.Frame();
    EXPECT_EQ(clicks.size(), 1u) << "a press alone is no click";
    // The pointer moves to (300, 490), still inside the button's 100x50 pixels, so the release
    // there completes the click.
    engine.input().Push({PointerPhase::Moved, centre + Vector2{30, 10}});
    engine.Frame();
    engine.input().Push({PointerPhase::Ended, centre + Vector2{30, 10}});
    engine.Frame();
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(UiPressTest, ReleaseAwayFromThePressedButtonDoesNotClick) {
    CountingButton("Deal");
    // 400 units are 200 pixels, so the release at centre + {0, 200} falls on the middle of
    // Shuffle. A click needs the same button at both ends of the press.
    CountingButton("Shuffle", nullptr, {0, 400});
    engine.input().Push({PointerPhase::Began, centre});
    engine.input().Push({PointerPhase::Ended, centre + Vector2{0, 200}});
    engine.Frame();
    EXPECT_TRUE(clicks.empty()) << "neither the pressed nor the released-over button clicks";

    engine.input().Push({PointerPhase::Began, centre});
    // The cancel arrives over the pressed button itself, so it is the phase and not the position
    // that prevents the click.
    engine.input().Push({PointerPhase::Canceled, centre});
    engine.Frame();
    EXPECT_TRUE(clicks.empty()) << "a cancelled press never clicks";
}

TEST_F(UiPressTest, ReleaseOverAnotherPartOfTheSameButtonClicks) {
    auto* deal = CountingButton("Deal");
    // Deal now covers x 170 to 370, and the icon is a 50-pixel square centred at x = 220. The
    // press starts on the icon and ends at x = 330, off the icon but on Deal, so the click depends
    // on the button that owns the hit and not on the graphic.
    deal->transform()->SetSize({400, 200});
    auto* icon = Element("Icon", deal->gameObject(), {-100, 0}, {100, 100});
    engine.input().Push({PointerPhase::Began, CentreOf(icon)});
    engine.input().Push({PointerPhase::Ended, centre + Vector2{60, 0}});
    engine.Frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Deal"}));
}

TEST_F(UiPressTest, BlockedButtonDoesNothingAndKeepsThePressFromTheBoard) {
    struct Case {
        const char* name;
        std::function<void(Button&)> block;
    };
    const std::vector<Case> cases = {
        {"not interactable", [](Button& b) { b.interactable = false; }},
        {"button component switched off", [](Button& b) { b.SetEnabled(false); }},
        {"hidden over a screen panel", [](Button& b) { b.gameObject()->SetActive(false); }},
        {"covered by a panel drawn later",
         [&](Button&) {
             // The popup is a later sibling of Screen and fills the whole canvas, so it is drawn
             // over Screen and over the button inside it.
             Element("Popup", nullptr, {}, {1080, 1920});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto* child : root->transform().children())
            engine.Destroy(child->gameObject());
        engine.Frame();
        // This panel has an image but no button. When the button is hidden, the panel is what
        // still takes the press and keeps it from the board.
        auto* screen = Element("Screen", nullptr, {}, {1080, 1920});
        auto* button = CountingButton("Merge", screen);
        c.block(*button);
        Tap(centre);
        EXPECT_TRUE(clicks.empty());
        EXPECT_EQ(board->taps, 0);
        EXPECT_TRUE(engine.input().pointerOverUi);
        // The result says whether the UI took the click, not whether a listener ran: it is true
        // here although clicks stays empty.
        EXPECT_TRUE(events().ClickAt(centre)) << "a scripted click is taken the same way";
        EXPECT_TRUE(clicks.empty());
        // Invoke goes straight to the listeners and skips the button's own state, so it works even
        // in the blocked cases.
        button->onClick.Invoke();
        EXPECT_EQ(clicks.size(), 1u) << "the listener itself was there all along";
        clicks.clear();
    }
}

TEST_F(UiPressTest, TopmostOfOverlappingGraphicsTakesThePress) {
    struct Case {
        const char* name;
        std::function<void()> build;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"later sibling over earlier",
         [&] {
             CountingButton("Back");
             CountingButton("Front");
         },
         "Front"},
        {"child over its parent",
         [&] {
             auto* parent = CountingButton("Parent");
             CountingButton("Child", parent->gameObject());
         },
         "Child"},
        {"moved to the front",
         [&] {
             auto* first = CountingButton("First");
             CountingButton("Second");
             // First was made before Second and would lie under it. Moving it to the end of the
             // sibling list is enough to put it on top.
             first->transform()->SetAsLastSibling();
         },
         "First"},
        {"a graphic that ignores presses lets the one below take them",
         [&] {
             CountingButton("Below");
             Element("Glow", nullptr)->GetComponent<Image>()->raycastTarget = false;
         },
         "Below"},
        {"higher canvas order wins over drawing order",
         [&] {
             auto* overlay = engine.CreateObject("Overlay");
             // Canvas order is compared before creation order. Later is made after Overlay and
             // keeps the default order, so without the 5 here Hidden would get the press.
             overlay->AddComponent<Canvas>()->sortingOrder = 5;
             CountingButton("Top", overlay);
             auto* later = engine.CreateObject("Later");
             later->AddComponent<Canvas>();
             CountingButton("Hidden", later);
         },
         "Top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may add canvases of its own, so the cleanup visits every root that has one. The
        // camera and the stack have none and stay.
        for (auto* r : engine.Roots())
            if (r->GetComponent<Canvas>())
                for (auto* child : r->transform().children())
                    engine.Destroy(child->gameObject());
        engine.Frame();
        c.build();
        Tap(centre);
        EXPECT_EQ(clicks, (std::vector<std::string>{c.expected}));
        clicks.clear();
    }
}

TEST_F(UiPressTest, RaycastAllListsHitsTopmostFirst) {
    auto* back = Element("Back", nullptr, {}, {1000, 1000});
    auto* inner = Element("Inner", back);
    auto* front = Element("Front", nullptr);
    Element("Elsewhere", nullptr, {0, 800});
    auto* overlay = engine.CreateObject("Overlay");
    overlay->AddComponent<Canvas>()->sortingOrder = 1;
    auto* hud = Element("Hud", overlay);
    auto* templ = engine.CreateTemplate("Row", &root->transform());
    templ->AddComponent<Image>();

    // Drawing goes depth first, Back, then its child Inner, then Front, and the hits are that
    // order reversed, after those of the higher canvas. Elsewhere is centred 400 pixels further
    // up, and Row is a template, so neither is listed.
    EXPECT_EQ(events().RaycastAll(centre), (std::vector<GameObject*>{hud, front, inner, back}));
    front->SetActive(false);
    hud->GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(events().RaycastAll(centre), (std::vector<GameObject*>{inner, back}));
    // Back is 500 pixels wide and starts at x = 20, so even the largest element leaves (2, 2)
    // free.
    EXPECT_TRUE(events().RaycastAll({2, 2}).empty());
}

// Presses look only at the graphics that have joined the raycast targets, so every way a graphic
// comes, goes or moves must keep the hits as a walk of the whole scene would find them.
TEST_F(UiPressTest, RaycastTargetsFollowTheSceneAsItChanges) {
    using Hits = std::vector<GameObject*>;
    auto* hidden = engine.CreateObject("Hidden", &root->transform());
    // The parent is inactive before Late is made, so Late gets its image while it cannot be hit.
    // Activating the parent alone must then bring it into the hits.
    hidden->SetActive(false);
    auto* late = Element("Late", hidden);
    EXPECT_TRUE(events().RaycastAll(centre).empty()) << "under an inactive parent";
    hidden->SetActive(true);
    EXPECT_EQ(events().RaycastAll(centre), (Hits{late})) << "woken by the activation";

    auto* row = engine.CreateTemplate("Row", &root->transform());
    row->transform().SetSize({200, 100});
    row->AddComponent<Image>();
    // The template itself is never a hit, only its copy. The copy is a later sibling of Hidden and
    // so lies above Late.
    GameObject* copy = engine.Instantiate(*row, &root->transform());
    EXPECT_EQ(events().RaycastAll(centre), (Hits{copy, late})) << "a copy of a template";

    auto* second = engine.CreateObject("SecondRoot");
    second->AddComponent<Canvas>();
    auto* above = Element("Above", second);
    EXPECT_EQ(events().RaycastAll(centre), (Hits{above, copy, late})) << "a later root on top";
    // Late goes from the bottom of the hits to the top: a child is drawn over its parent, and
    // SecondRoot over the first canvas.
    late->transform().SetParent(&above->transform(), false);
    EXPECT_EQ(events().RaycastAll(centre), (Hits{late, above, copy})) << "moved to another canvas";

    auto* off = engine.CreateObject("Off");
    off->AddComponent<Canvas>()->SetEnabled(false);
    auto* nested = engine.CreateObject("Nested", &off->transform());
    nested->AddComponent<Canvas>();
    Element("UnderOff", nested);
    EXPECT_EQ(events().RaycastAll(centre), (Hits{late, above, copy}))
        << "an enabled canvas inside a switched-off one";

    // Two ways to leave: Above goes with its whole subtree, which by now holds Late, while the
    // copy loses only its image and remains as an object.
    engine.Destroy(above);
    engine.Destroy(copy->GetComponent<Image>());
    engine.Frame();
    EXPECT_TRUE(events().RaycastAll(centre).empty()) << "destroyed graphics and their trees";
    Element("Again", nullptr);
    EXPECT_EQ(events().RaycastAll(centre).size(), 1u) << "the list still takes new graphics";
}

TEST_F(UiPressTest, HooksHearDownDragUpAndClickOnTheirNearestObject) {
    auto* area = Element("DragArea", nullptr, {}, {800, 800});
    area->tag = "UiDrag";
    auto* hooks = area->AddComponent<PointerHooks>();
    // Handle has no hooks of its own, so a press on it has to climb to DragArea to be heard.
    auto* handle = Element("Handle", area);
    std::vector<std::string> heard;
    auto note = [&](const char* what) {
        // The listener runs after note has returned, so it holds the list by reference and its own
        // copy of the pointer to the literal.
        return [&heard, what](const PointerEvent& e) {
            heard.push_back(std::string(what) + "@" + std::to_string(int(e.position.x)));
        };
    };
    hooks->onPointerDown.AddListener(note("down"));
    hooks->onDrag.AddListener(note("drag"));
    hooks->onPointerUp.AddListener(note("up"));
    hooks->onPointerClick.AddListener(note("click"));

    engine.input().Push({PointerPhase::Began, CentreOf(handle)});
    engine.Frame();
    // The press is still held on Handle, which has no tag yet. The tag of its parent is not
    // inherited.
    EXPECT_FALSE(events().IsPointerOverTag("UiDrag")) << "only the topmost hit's own tag counts";
    handle->tag = "UiDrag";
    EXPECT_TRUE(events().IsPointerOverTag("UiDrag"));
    // Both moves wait in the same frame and each gives its own drag call. On release, up is heard
    // before click.
    engine.input().Push({PointerPhase::Moved, {300, 480}});
    engine.input().Push({PointerPhase::Moved, {320, 480}});
    engine.input().Push({PointerPhase::Ended, {320, 480}});
    engine.Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"down@270", "drag@300", "drag@320", "up@320",
                                               "click@320"}));

    heard.clear();
    engine.input().Push({PointerPhase::Began, centre});
    // DragArea covers x 70 to 470 and y 280 to 680, so this point is outside. The pressed object
    // still hears the up, but no click, and with no Moved event there is no drag.
    engine.input().Push({PointerPhase::Ended, {530, 950}});
    engine.Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"down@270", "up@530"})) << "released off the area";
    EXPECT_EQ(board->taps, 0);
}

TEST_F(UiPressTest, ThrowingListenerIsLoggedAndTheOthersStillRun) {
    auto* button = CountingButton("Deal");
    // It sits between two recording listeners, so "after" in the list shows that the exception
    // stops neither the call nor the frame.
    button->onClick.AddListener([] { throw std::runtime_error("no coins"); });
    button->onClick.AddListener([&] { clicks.push_back("after"); });
    Log::Capture log;
    Tap(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Deal", "after"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no coins"));
    Tap(centre);
    EXPECT_EQ(clicks.size(), 4u) << "the UI goes on working";
}

TEST_F(UiPressTest, ClickAtUsesTheSameRouteAsAPress) {
    auto* deal = CountingButton("Deal");
    EXPECT_TRUE(events().ClickAt(CentreOf(deal->gameObject())));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Deal"}));
    EXPECT_FALSE(events().ClickAt({5, 5})) << "nothing there";
    EXPECT_EQ(board->taps, 0) << "a scripted click never taps the board";

    // Nothing lies beneath the hidden button, so no graphic is left to take the click and the
    // result is false.
    deal->gameObject()->SetActive(false);
    EXPECT_FALSE(events().ClickAt(centre));
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UiPressTest, ScriptedClickLeavesAHeldPressAlone) {
    CountingButton("Deal");
    auto* other = CountingButton("Other", nullptr, {0, 500});
    engine.input().Push({PointerPhase::Began, centre});
    engine.Frame();
    // Other is centred at y = 730, away from the held press. If this click replaced the stored
    // press, the release below would no longer click Deal.
    EXPECT_TRUE(events().ClickAt(CentreOf(other->gameObject())));
    engine.input().Push({PointerPhase::Ended, centre});
    engine.Frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Other", "Deal"}));
}

TEST_F(UiPressTest, ClickThatReplacesTheSceneIsSafe) {
    engine.AddScene("Next", [](Engine& e) { e.CreateObject("Canvas")->AddComponent<Canvas>(); });
    // The board and the camera are carried into the next scene so that the tap after the loop can
    // still be counted. The fixture's root and canvas are not, so each round builds a menu of its
    // own.
    engine.DontDestroyOnLoad(board->gameObject());
    engine.DontDestroyOnLoad(Camera::main()->gameObject());
    const std::vector<std::pair<const char*, std::function<void(Button&)>>> ways = {
        {"a click at its place", [&](Button&) { EXPECT_TRUE(events().ClickAt(centre)); }},
        {"a script clicking it", [](Button& b) { b.Click(); }},
    };
    for (const auto& [way, click] : ways) {
        SCOPED_TRACE(way);
        auto* menu = engine.CreateObject("Menu");
        menu->AddComponent<Canvas>();
        auto* play = engine.CreateObject("Play", &menu->transform());
        play->AddComponent<Image>();
        auto* button = play->AddComponent<Button>();
        // The load comes first, so the second listener has to run after its button is gone. Both
        // reach the engine and the list through the fixture, which outlives the scene.
        button->onClick.AddListener([&] { engine.LoadScene("Next"); });
        button->onClick.AddListener([&] { clicks.push_back("second listener"); });
        // Outside a frame the scene loads at once, freeing the button while its click runs.
        click(*button);
        EXPECT_EQ(clicks, (std::vector<std::string>{"second listener"}));
        EXPECT_EQ(engine.Find("Menu/Play"), nullptr);
        clicks.clear();
    }
    Tap(centre);
    EXPECT_EQ(board->taps, 1) << "the new scene has no UI there, so the board gets the press";
}

TEST_F(UiPressTest, PointerOverUiHoldsWhileAPressRestsOnUi) {
    CountingButton("Deal");
    engine.input().Push({PointerPhase::Began, centre});
    engine.Frame();
    EXPECT_TRUE(engine.input().pointerOverUi);
    engine.Frame();
    EXPECT_TRUE(engine.input().pointerOverUi) << "no event this frame, still held over the button";
    EXPECT_TRUE(events().IsPointerOverGameObject());
    // (10, 10) is off the button. The flag follows where the pointer is now, not where the press
    // began.
    engine.input().Push({PointerPhase::Moved, {10, 10}});
    engine.Frame();
    EXPECT_FALSE(engine.input().pointerOverUi);
    engine.Frame();
    EXPECT_FALSE(engine.input().pointerOverUi);
    engine.input().Push({PointerPhase::Ended, {10, 10}});
    engine.Frame();
    EXPECT_FALSE(events().IsPointerOverGameObject());
    EXPECT_TRUE(clicks.empty());
}

TEST(UiEventTest, ListenersRemovedAndAddedTakeEffectAtTheRightTime) {
    UiEvent<int> event;
    std::vector<std::string> heard;
    // Captured by reference below, because the first listener needs an id that is known only after
    // it has been added itself.
    UiEvent<int>::ListenerId second = 0;
    const auto first = event.AddListener([&](int v) {
        heard.push_back("first" + std::to_string(v));
        event.RemoveListener(second);
        // Every call of the first listener would add one more of these. It runs once, which is why
        // a single listener is left at the end.
        event.AddListener([&](int w) { heard.push_back("late" + std::to_string(w)); });
    });
    second = event.AddListener([&](int v) { heard.push_back("second" + std::to_string(v)); });
    event.AddListener([&](int v) { heard.push_back("keyed" + std::to_string(v)); }, "shop");
    event.AddListener([&](int v) { heard.push_back("keyed too" + std::to_string(v)); }, "shop");

    event.Invoke(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"first1", "keyed1", "keyed too1"}))
        << "removed during the invoke: not called; added during it: not yet";
    heard.clear();

    // One key can cover several listeners: this call removes both shop entries, and the next
    // removes the first by its id, leaving the late one.
    event.RemoveListener("shop");
    event.RemoveListener(first);
    event.Invoke(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"late2"}));
    EXPECT_EQ(event.ListenerCount(), 1u);
    // This id is already gone and the next key was never used. Removing either has to pass without
    // an error.
    event.RemoveListener(first);
    event.RemoveListener("no such key");
    event.RemoveAllListeners();
    heard.clear();
    event.Invoke(3);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace engine
