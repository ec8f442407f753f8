/*
 * Draws one small scene without a display and checks the pixels, the PNG files and the warnings
 * that come out. OffscreenRenderer works in steps, Draw and then Read, while RenderToPicture and
 * RenderToPng do a whole drawing in one call; LoadPicture brings a PNG back for comparison with a
 * picture in memory. The fixture gives each test an engine, a label and a scratch folder, which
 * the tests change before drawing again. A Log::Capture has to exist before the call whose
 * warnings are checked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/OffscreenRenderer.h"
#include "Engine/Render/Screenshot.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Support/RenderScene.h"
#include "Support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// A small scene (a coin and a labelled panel) and a scratch folder for the files it writes.
class RenderOutputTest : public ::testing::Test {
  protected:
    RenderOutputTest() {
        // SDL reads this variable when its video part starts, so it is set before a test draws
        // anything; the final 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        AddGameCamera(engine);
        AddCoinDisc(engine);
        auto* root = AddCanvas(engine)->gameObject();
        auto* panel = engine.CreateObject("Panel", &root->transform());
        panel->transform().SetLocalPosition({0, -700, 0});
        panel->transform().SetSize({800, 200});
        panel->AddComponent<Image>()->color = {0.2f, 0.3f, 0.8f, 1};
        label = panel->AddComponent<Text>();
        label->text = "Play";
    }

    // Pixels of the panel's area that are not the panel's own colour: its label's ink.
    static int InkOnPanel(const Picture& picture) {
        // The window, columns 100 to 439 and rows 790 to 869, lies inside the panel only when the
        // picture is 540 by 960, so a test that changes the screen size cannot use this count.
        int ink = 0;
        for (int y = 790; y < 870; ++y)
            for (int x = 100; x < 440; ++x) {
                const auto p = picture.At(x, y);
                // The panel's red 0.2 and blue 0.8 are 51 and 204 out of 255. A pixel counts when
                // the two differences add up to more than 60: white gives 204 + 51 = 255 and
                // counts, while a slight rounding difference does not.
                ink += std::abs(p.r - 51) + std::abs(p.b - 204) > 60;
            }
        return ink;
    }

    Engine engine;
    Text* label = nullptr;
    // Declared before folder, which is initialised from its path; members are built in the order
    // they are declared.
    TempDir scratch{"render-output"};
    fs::path folder = scratch.path();
};

// Share of the pixels two pictures of one size agree on (each channel within a few levels).
double Agreement(const Picture& a, const Picture& b) {
    // Pictures of different sizes agree on nothing, and leaving here also keeps the loop from
    // indexing past the smaller one.
    if (a.width != b.width || a.height != b.height)
        return 0;
    size_t same = 0;
    // Steps one RGBA pixel at a time and compares red, green and blue; alpha is left out.
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        same += std::abs(a.rgba[i] - b.rgba[i]) <= 8 &&
                std::abs(a.rgba[i + 1] - b.rgba[i + 1]) <= 8 &&
                std::abs(a.rgba[i + 2] - b.rgba[i + 2]) <= 8;
    return static_cast<double>(same) / (a.rgba.size() / 4);
}

TEST_F(RenderOutputTest, TrianglesAndRowsFillTheSameShapes) {
    auto body = [&](MeshShape shape, Vector3 at, Vector3 euler, Vector3 scale, Color color) {
        auto* object = engine.CreateObject("Body");
        object->transform().SetPosition(at);
        object->transform().SetEulerAngles(euler);
        object->transform().SetLocalScale(scale);
        auto* mesh = object->AddComponent<MeshRenderer>();
        mesh->shape = shape;
        mesh->material.color = color;
    };
    body(MeshShape::Box, {-2, 0.5f, 1}, {0, 30, 0}, {1.2f, 1, 1.2f}, {0.4f, 0.3f, 0.6f, 1});
    body(MeshShape::Disc, {2, 1.5f, 0}, {50, 10, 70}, {1, 0.1f, 1}, {0.3f, 0.8f, 0.4f, 1});
    // Being see-through, this quad and the images below would show a pixel that one way of filling
    // paints twice or skips, since blending again changes the colour.
    body(MeshShape::Quad, {0, 0.01f, -2}, {}, {5, 1, 1}, {1, 1, 1, 0.4f});
    auto* canvas = engine.Find("Canvas");
    // The callback runs after the shared colour is set, so each call states only what makes its
    // shape different.
    auto image = [&](Vector2 at, Vector2 size, auto&& shape) {
        auto* object = engine.CreateObject("Shape", &canvas->transform());
        object->transform().SetLocalPosition({at.x, at.y, 0});
        object->transform().SetSize(size);
        auto* made = object->AddComponent<Image>();
        made->color = {0.9f, 0.4f, 0.3f, 0.8f};
        shape(*made);
    };
    image({-300, 700}, {300, 150}, [](Image& i) { i.rounded = true; });
    image({100, 700}, {200, 200}, [](Image& i) { i.sprite = "circle"; });
    image({-300, 400}, {200, 200}, [](Image& i) {
        i.type = ImageType::Filled;
        i.fillAmount = 0.7f;
    });
    image({150, 400}, {400, 60}, [](Image& i) {
        i.type = ImageType::Filled;
        i.fillMethod = FillMethod::Horizontal;
        i.fillAmount = 0.35f;
        i.rounded = true;
    });

    // The empty braces keep the default fonts, so the two pictures differ only in how polygons are
    // filled. At 540 by 960 there are 518,400 pixels, and agreement above 0.99 allows fewer than
    // 5,184 of them to differ.
    const auto rows = RenderToPicture(engine, {{}, PolygonFill::Rows});
    const auto triangles = RenderToPicture(engine, {{}, PolygonFill::Triangles});
    ASSERT_TRUE(rows && triangles);
    // Only the pixels right on the shapes' edges may come out differently.
    EXPECT_GT(Agreement(*rows, *triangles), 0.99);
    // The fill chosen by default for the software renderer is the rows.
    EXPECT_EQ(RenderToPicture(engine)->rgba, rows->rgba);
}

// A window redraws only when the fingerprint moves: every change that shows must move it, and a
// scene left alone must keep it.
TEST_F(RenderOutputTest, FingerprintMovesExactlyWhenThePictureChanges) {
    OffscreenRenderer renderer;
    GameObject* coin = engine.Find("Coin");
    GameObject* panel = engine.Find("Canvas/Panel");
    ASSERT_TRUE(coin && panel);
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The changes pile up in this order. Hiding the panel comes after the changes to its label and
    // size, because those would not show in the picture once it is hidden.
    const Change changes[] = {
        {"a body's colour", [&] { coin->GetComponent<MeshRenderer>()->material.color.g = 0.3f; }},
        {"a body moved",
         [&] {
             coin->transform().SetPosition({0.4f, 0, 0});
         }},
        {"the camera turned",
         [&] {
             Camera::main()->transform()->SetEulerAngles({40, 0, 0});
         }},
        {"a label's text", [&] { label->text = "Pause"; }},
        {"a label fading", [&] { label->color.a = 0.5f; }},
        {"a panel resized",
         [&] {
             panel->transform().SetSize({700, 200});
         }},
        {"a panel hidden", [&] { panel->SetActive(false); }},
        {"the screen size", [&] { engine.input().screenWidth = 480; }},
    };
    uint64_t fingerprint = renderer.Fingerprint(engine);
    // Frames alone must not move the fingerprint, or a window would redraw a still scene.
    engine.RunFrames(3);
    ASSERT_EQ(renderer.Fingerprint(engine), fingerprint) << "nothing changed";
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ASSERT_TRUE(renderer.Draw(engine));
        // Kept as a picture of its own, because the later Draw gives the renderer a new one to
        // read.
        const auto before = renderer.Read();
        change.make();
        engine.Frame();
        const uint64_t changed = renderer.Fingerprint(engine);
        EXPECT_NE(changed, fingerprint);
        EXPECT_EQ(renderer.Fingerprint(engine), changed) << "the same scene again";
        // The change is one the picture shows.
        ASSERT_TRUE(renderer.Draw(engine));
        // This guards the table itself: a change that left the pixels alone would not prove that
        // the fingerprint had to move. For the screen size the pixel arrays already differ in
        // length.
        EXPECT_NE(renderer.Read()->rgba, before->rgba);
        fingerprint = changed;
    }
}

TEST_F(RenderOutputTest, PngHoldsTheSamePictureAsTheOneInMemory) {
    const fs::path file = folder / "shot.png";
    ASSERT_TRUE(RenderToPng(engine, file));
    const auto loaded = LoadPicture(file);
    const auto direct = RenderToPicture(engine);
    ASSERT_TRUE(loaded.has_value());
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(loaded->width, 540);
    EXPECT_EQ(loaded->height, 960);
    EXPECT_EQ(loaded->rgba, direct->rgba);
    // Two blank pictures would also be equal, so the label has to be visible in the loaded one.
    EXPECT_GT(InkOnPanel(*loaded), 50);
    EXPECT_FALSE(fs::exists(folder / "shot.png.partial"));
}

TEST_F(RenderOutputTest, NewPictureReplacesAnOldFileWhole) {
    const fs::path file = folder / "shot.png";
    // These bytes are not a PNG, so a later successful load shows that the new picture took their
    // place.
    std::ofstream(file) << "an older file, much shorter than a picture";
    ASSERT_TRUE(RenderToPng(engine, file));
    EXPECT_TRUE(LoadPicture(file).has_value());
}

TEST_F(RenderOutputTest, OnlyARegularFileIsReplaced) {
    std::ofstream(folder / "kept.txt") << "kept";
    fs::create_symlink(folder / "kept.txt", folder / "link.png");
    // Opening a pipe for writing can block until something reads from it, so the kind of file has
    // to be found out before it is opened.
    ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    for (const char* name : {"link.png", "pipe.png"}) {
        Log::Capture capture;
        EXPECT_FALSE(RenderToPng(engine, folder / name)) << name;
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "not a regular file")) << name;
    }
    EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
    EXPECT_TRUE(fs::is_fifo(folder / "pipe.png"));
    // Writing through the link would have changed the four bytes of its target.
    EXPECT_EQ(fs::file_size(folder / "kept.txt"), 4u);
    EXPECT_FALSE(fs::exists(folder / "link.png.partial"));
}

TEST_F(RenderOutputTest, UnwritablePlaceFailsWithAWarningAndLeavesNothing) {
    Log::Capture capture;
    // The parent folder does not exist, and the empty scratch folder at the end shows that it was
    // not created either.
    const fs::path file = folder / "missing" / "shot.png";
    EXPECT_FALSE(RenderToPng(engine, file));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "shot.png"));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(RenderOutputTest, UnusableScreenSizesGiveNoPicture) {
    // Zero, negative and far too large: the last would need 100,000 x 100,000 x 4 bytes, 40
    // billion, a number that does not fit in 32 bits.
    for (auto [width, height] :
         {std::pair{0, 960}, std::pair{540, -1}, std::pair{100000, 100000}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        engine.input().screenWidth = width;
        engine.input().screenHeight = height;
        Log::Capture capture;
        EXPECT_FALSE(RenderToPicture(engine).has_value());
        EXPECT_FALSE(RenderToPng(engine, folder / "shot.png"));
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "screen size"));
    }
    EXPECT_TRUE(fs::is_empty(folder));
    // The same renderer draws again once the size makes sense.
    OffscreenRenderer renderer;
    // The screen still has the last size from the loop, so Draw fails and Read has no picture to
    // give.
    EXPECT_FALSE(renderer.Draw(engine));
    EXPECT_FALSE(renderer.Read().has_value());
    engine.input().screenWidth = 270;
    engine.input().screenHeight = 480;
    ASSERT_TRUE(renderer.Draw(engine));
    EXPECT_EQ(renderer.Read()->width, 270);
}

TEST_F(RenderOutputTest, UnreadableFilesAreReportedNotLoaded) {
    // The first eight bytes are the genuine PNG signature, so a check of the signature alone would
    // accept this file; it fails only when the rest is decoded.
    std::ofstream(folder / "broken.png") << "\x89PNG\r\n\x1a\n but then nothing that follows";
    Log::Capture capture;
    EXPECT_FALSE(LoadPicture(folder / "broken.png").has_value());
    EXPECT_FALSE(LoadPicture(folder / "absent.png").has_value());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "broken.png"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "absent.png"));
}

TEST_F(RenderOutputTest, MissingFontSkipsTextsWithOneWarningAndDrawsTheRest) {
    Log::Capture capture;
    RenderOptions absent{{folder / "none.ttf", folder / "none-bold.ttf"}};
    const auto picture = RenderToPicture(engine, absent);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(InkOnPanel(*picture), 0);
    // The panel itself is drawn.
    const auto p = picture->At(270, 860);
    // 204 is the panel's blue, 0.8 of 255, so a missing font costs the text but not the graphic
    // behind it.
    EXPECT_NEAR(p.b, 204, 3);
    int warnings = 0;
    for (const auto& line : capture.Lines())
        warnings += line.level == LogLevel::Warning && line.text.find("font") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// Each font file is read once, when a text first needs it, and every size is opened from what
// was read: a size needed later is drawn even if the file has gone since, and a file first
// needed after it went is told once and drawn without.
TEST_F(RenderOutputTest, EachFontFileIsReadOnceForEverySize) {
    const fs::path regular = folder / "regular.ttf", bold = folder / "bold.ttf";
    // The default font paths are only copied from, so the test can delete its copies without
    // touching the installed fonts.
    const FontFiles system;
    fs::copy_file(system.regular, regular);
    fs::copy_file(system.bold, bold);
    OffscreenRenderer renderer(RenderOptions{{regular, bold}});
    // The label is not bold yet, so this draw reads the regular file and leaves the bold one
    // unread.
    ASSERT_TRUE(renderer.Draw(engine));
    EXPECT_GT(InkOnPanel(*renderer.Read()), 50);
    fs::remove(regular);
    fs::remove(bold);
    Log::Capture capture;
    for (const float size : {24.0f, 52.0f, 61.0f}) {
        SCOPED_TRACE(size);
        label->fontSize = size;
        ASSERT_TRUE(renderer.Draw(engine));
        EXPECT_GT(InkOnPanel(*renderer.Read()), 50);
    }
    // The bold file is first needed now, after its removal. Both sizes draw without ink, yet one
    // warning is expected for the two, so the failed read has to be remembered.
    label->bold = true;
    for (const float size : {30.0f, 44.0f}) {
        label->fontSize = size;
        ASSERT_TRUE(renderer.Draw(engine));
        EXPECT_EQ(InkOnPanel(*renderer.Read()), 0);
    }
    int warnings = 0;
    for (const auto& line : capture.Lines())
        warnings += line.level == LogLevel::Warning &&
                    line.text.find("cannot open the font " + bold.string()) != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// A renderer that has drawn texts of other sizes draws each size exactly as one that draws only
// it: a face shared between sizes is always at the size of the text at hand.
TEST_F(RenderOutputTest, TextsOfEverySizeMatchAFreshRenderersAfterOtherSizes) {
    OffscreenRenderer shared;
    // 24 and 37 each come back after another size was drawn, which covers returning to a size
    // already opened as well as opening a new one.
    for (const float size : {24.0f, 52.0f, 24.0f, 37.0f, 61.0f, 37.0f}) {
        SCOPED_TRACE(size);
        label->fontSize = size;
        ASSERT_TRUE(shared.Draw(engine));
        OffscreenRenderer fresh;
        ASSERT_TRUE(fresh.Draw(engine));
        const auto seen = shared.Read(), expected = fresh.Read();
        ASSERT_TRUE(seen && expected);
        // Without ink in the reference, two pictures lacking the text would count as a match.
        EXPECT_GT(InkOnPanel(*expected), 50);
        EXPECT_EQ(seen->rgba, expected->rgba);
    }
}

TEST_F(RenderOutputTest, HostileTextsDrawWithoutHarm) {
    OffscreenRenderer renderer;
    // Bytes that are not valid UTF-8, a very long line, empty lines, and a text that starts with a
    // zero byte; its length of 7 is given because the string would otherwise end at that byte.
    for (const std::string& text :
         {std::string("\xff\xfe broken \xc3 utf-8"), std::string(20000, 'W'),
          std::string("two\nlines\n\n"), std::string("\0hidden", 7)}) {
        label->text = text;
        ASSERT_TRUE(renderer.Draw(engine));
        const auto picture = renderer.Read();
        ASSERT_TRUE(picture.has_value());
        // Whatever the text does, the coin above it is still there.
        const auto coin = picture->At(270, 480);
        EXPECT_GT(coin.r, 180);
    }
    // For a huge and a negative font size only a successful Draw is asked, not how the text looks.
    label->fontSize = 1e9f;
    EXPECT_TRUE(renderer.Draw(engine));
    label->fontSize = -5;
    EXPECT_TRUE(renderer.Draw(engine));
}

}  // namespace
}  // namespace engine
