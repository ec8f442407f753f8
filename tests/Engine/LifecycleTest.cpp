#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/BoxCollider.h"
#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"

namespace engine {
namespace {

std::vector<std::string>* journal = nullptr;

// Records every callback it receives, tagged with its object's name.
class Recorder : public Component {
    ENGINE_COMPONENT(Recorder)
  public:
    void Note(const char* what) {
        if (journal)
            journal->push_back(gameObject()->name + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void OnTap() override { Note("OnTap"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    std::function<void(Recorder&)> onUpdate;
};

class LifecycleTest : public ::testing::Test {
  protected:
    LifecycleTest() { journal = &lines; }
    ~LifecycleTest() override { journal = nullptr; }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
    // Declared last so it goes first, while the journal still exists.
    Engine engine;
};

using Lines = std::vector<std::string>;

TEST_F(LifecycleTest, CallbacksRunInOrderForParentsAndChildren) {
    auto* parent = engine.CreateObject("P");
    parent->AddComponent<Recorder>();
    auto* child = engine.CreateObject("C", &parent->transform());
    child->AddComponent<Recorder>();
    EXPECT_EQ(Take(), (Lines{"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable"}));

    engine.Frame();
    EXPECT_EQ(Take(), (Lines{"P.Start", "C.Start", "P.Update", "C.Update"}));
    engine.Frame();
    EXPECT_EQ(Take(), (Lines{"P.Update", "C.Update"}));

    parent->SetActive(false);
    EXPECT_EQ(Take(), (Lines{"P.OnDisable", "C.OnDisable"}));
    engine.Frame();
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"P.OnEnable", "C.OnEnable"}));

    engine.Destroy(parent);
    EXPECT_TRUE(Take().empty()) << "destroy waits for the end of the frame";
    engine.Frame();
    EXPECT_EQ(Take(), (Lines{"P.Update", "C.Update", "P.OnDisable", "P.OnDestroy", "C.OnDisable",
                             "C.OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
    auto* object = engine.CreateObject("I");
    object->SetActive(false);
    object->AddComponent<Recorder>();
    engine.Frame();
    EXPECT_TRUE(Take().empty());
    object->SetActive(true);
    engine.Frame();
    EXPECT_EQ(Take(), (Lines{"I.Awake", "I.OnEnable", "I.Start", "I.Update"}));
}

TEST_F(LifecycleTest, ObjectsCreatedOrDestroyedDuringAFrame) {
    auto* a = engine.CreateObject("A");
    auto* b = engine.CreateObject("B");
    auto* recorderA = a->AddComponent<Recorder>();
    b->AddComponent<Recorder>();
    engine.Frame();
    Take();
    recorderA->onUpdate = [&](Recorder& self) {
        auto* fresh = engine.CreateObject("N");
        fresh->AddComponent<Recorder>();
        engine.Destroy(b);
        self.onUpdate = nullptr;
    };
    engine.Frame();
    // The new component wakes at once but gets its first frame next time; B still updates in
    // the frame it is destroyed in and goes at the end of it.
    EXPECT_EQ(Take(), (Lines{"A.Update", "N.Awake", "N.OnEnable", "B.Update", "B.OnDisable",
                             "B.OnDestroy"}));
    engine.Frame();
    EXPECT_EQ(Take(), (Lines{"N.Start", "A.Update", "N.Update"}));
}

TEST_F(LifecycleTest, ThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    Log::SetEcho(false);
    Log::Capture capture;
    auto* a = engine.CreateObject("A");
    a->AddComponent<Recorder>()->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
    engine.CreateObject("B")->AddComponent<Recorder>();
    engine.Frame();
    EXPECT_EQ(Take(), (Lines{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.Start", "B.Start",
                             "A.Update", "B.Update"}));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "boom"));
    Log::SetEcho(true);
}

// Calling the base version from an override, as one does with other callbacks, must not stop
// the engine from calling the override.
class CallsBaseUpdate : public Component {
    ENGINE_COMPONENT(CallsBaseUpdate)
  public:
    void Update() override {
        Component::Update();
        ++updates;
    }
    int updates = 0;
};

TEST_F(LifecycleTest, AnUpdateThatCallsTheBaseKeepsBeingCalled) {
    auto* component = engine.CreateObject("U")->AddComponent<CallsBaseUpdate>();
    engine.RunFrames(3);
    EXPECT_EQ(component->updates, 3);
}

TEST_F(LifecycleTest, HandleToDestroyedObjectReadsEmpty) {
    auto* object = engine.CreateObject("X");
    auto* recorder = object->AddComponent<Recorder>();
    Ref<GameObject> objectRef = object;
    Ref<Recorder> componentRef = recorder;
    engine.Destroy(object);
    EXPECT_TRUE(objectRef) << "still there until the end of the frame";
    engine.Frame();
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(engine.Find("X"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsItsGameTime) {
    auto* object = engine.CreateObject("D");
    Ref<GameObject> ref = object;
    engine.Destroy(object, 0.5);
    engine.RunFrames(29);
    EXPECT_TRUE(ref);
    engine.RunFrames(1);
    EXPECT_FALSE(ref);
}

// A component whose fields point at other parts of its hierarchy.
class Linker : public Component {
    ENGINE_COMPONENT(Linker)
  public:
    Ref<GameObject> child;
    Ref<Linker> self;
    std::vector<Ref<GameObject>> list;
    Ref<GameObject> outside;
};

TEST_F(LifecycleTest, InstantiateCopiesHierarchyAndRemapsInternalReferences) {
    auto* outside = engine.CreateObject("Outside");
    auto* templ = engine.CreateTemplate("Coin");
    auto* face = engine.CreateObject("Face", &templ->transform());
    face->transform().SetLocalPosition({0, 1, 0});
    auto* linker = templ->AddComponent<Linker>();
    linker->child = face;
    linker->self = linker;
    linker->list = {face, templ};
    linker->outside = outside;
    face->AddComponent<Recorder>();
    engine.Frame();
    EXPECT_TRUE(Take().empty()) << "templates get no callbacks";

    auto* parent = engine.CreateObject("Board");
    parent->transform().SetPosition({10, 0, 0});
    GameObject* copy = engine.Instantiate(*templ, &parent->transform());
    EXPECT_EQ(Take(), (Lines{"Face.Awake", "Face.OnEnable"}));
    auto* copied = copy->GetComponent<Linker>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, linker);
    EXPECT_EQ(copied->child.get(), copy->Find("Face"));
    EXPECT_EQ(copied->self.get(), copied);
    EXPECT_EQ(copied->list[0].get(), copy->Find("Face"));
    EXPECT_EQ(copied->list[1].get(), copy);
    EXPECT_EQ(copied->outside.get(), outside);
    EXPECT_EQ(linker->child.get(), face) << "the original is untouched";
    EXPECT_EQ(copy->Find("Face")->transform().position(), (Vector3{10, 1, 0}));
    EXPECT_EQ(engine.Find("Board/Coin/Face"), copy->Find("Face"));
}

TEST_F(LifecycleTest, SceneReloadKeepsPersistentObjectsAndRebuildsTheRest) {
    int builds = 0;
    engine.AddScene("Main", [&](Engine& e) {
        ++builds;
        e.CreateObject("Board")->AddComponent<Recorder>();
    });
    auto* keeper = engine.CreateObject("Keeper");
    engine.DontDestroyOnLoad(keeper);
    engine.LoadScene("Main");
    Ref<GameObject> board = engine.Find("Board");
    ASSERT_TRUE(board);
    engine.Frame();
    Take();
    engine.LoadScene("Main");
    EXPECT_FALSE(board);
    EXPECT_NE(engine.Find("Board"), nullptr);
    EXPECT_NE(engine.Find("Keeper"), nullptr);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(Take(),
              (Lines{"Board.OnDisable", "Board.OnDestroy", "Board.Awake", "Board.OnEnable"}));
}

// The scene-singleton rule: the first instance keeps itself across reloads; a duplicate that a
// reload builds removes its own object.
class Keeper : public Component {
    ENGINE_COMPONENT(Keeper)
  public:
    static inline Keeper* instance = nullptr;
    void Awake() override {
        if (instance && instance != this) {
            gameObject()->engine().Destroy(gameObject());
            return;
        }
        instance = this;
        gameObject()->engine().DontDestroyOnLoad(gameObject());
    }
    void OnDestroy() override {
        if (instance == this)
            instance = nullptr;
    }
};

TEST_F(LifecycleTest, ReloadedSingletonDuplicateRemovesItself) {
    engine.AddScene("Main", [](Engine& e) { e.CreateObject("Keeper")->AddComponent<Keeper>(); });
    engine.LoadScene("Main");
    Keeper* first = Keeper::instance;
    ASSERT_NE(first, nullptr);
    engine.LoadScene("Main");
    engine.Frame();
    EXPECT_EQ(Keeper::instance, first);
    int keepers = 0;
    for (auto* root : engine.Roots())
        keepers += root->name == "Keeper";
    EXPECT_EQ(keepers, 1);
}

TEST_F(LifecycleTest, TapGoesToTheNearestColliderUnderThePointer) {
    auto* cameraObject = engine.CreateObject("Camera");
    cameraObject->transform().SetPosition({0, 0, -10});
    cameraObject->AddComponent<Camera>();
    auto* front = engine.CreateObject("Front");
    front->transform().SetPosition({0, 0, -1});
    front->AddComponent<BoxCollider>();
    front->AddComponent<Recorder>();
    auto* back = engine.CreateObject("Back");
    back->transform().SetPosition({0, 0, 2});
    back->AddComponent<BoxCollider>()->size = {4, 4, 1};
    back->AddComponent<Recorder>();
    engine.Frame();
    Take();
    const Vector3 centre = Camera::main()->WorldToScreenPoint({0, 0, 0});
    engine.input().Push({PointerPhase::Began, {centre.x, centre.y}, 0, true});
    engine.input().Push({PointerPhase::Ended, {centre.x, centre.y}, 0, true});
    const Vector3 side = Camera::main()->WorldToScreenPoint({1.5f, 0, 2});
    engine.input().Push({PointerPhase::Began, {side.x, side.y}, 0, true});
    engine.Frame();
    // The centre hits both boxes and the nearer one takes it; the side only hits the far one.
    EXPECT_EQ(Take(), (Lines{"Front.OnTap", "Back.OnTap", "Front.Update", "Back.Update"}));
}

}  // namespace
}  // namespace engine
