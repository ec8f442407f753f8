/*
 * Builds small UI scenes in a live engine, renders them into a picture in memory and compares
 * single pixels with the colours the scene should show there. The fixture owns the engine, one
 * camera and one base canvas, and its helpers add objects beneath that canvas or beneath a given
 * parent. A test sets up its scene, renders, asks the canvas for an object's screen rectangle and
 * probes points inside or just outside it. A picture is a snapshot, so a change made after
 * rendering shows up only in a new one. Tests of time-dependent effects also step the engine by
 * frames between pictures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Engine/Render/Screenshot.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/ParticleEffect.h"
#include "Support/RenderScene.h"

namespace engine {
namespace {

using namespace testing_support;

// Pixels are told apart by colour alone, so any two of these four differ by at least 0.7 in one
// channel. Red and pale, for instance, are 0.2 and 0.9 in green. Keep that gap when changing one,
// or a probe could accept the wrong layer.
constexpr Color kBackground{0.1f, 0.12f, 0.2f, 1};
constexpr Color kRed{0.9f, 0.2f, 0.2f, 1};
constexpr Color kBlue{0.2f, 0.4f, 0.9f, 1};
constexpr Color kPale{0.9f, 0.9f, 0.8f, 1};

// A camera with a known background and one canvas; UI objects are placed in canvas units and
// checked at the screen rectangles the canvas itself gives them.
class RenderUiTest : public ::testing::Test {
  protected:
    // Members are built before this body runs, so the engine already exists here. The variable has
    // to be in place before SDL starts its video system, and the offscreen driver then lets the
    // tests run on a machine with no display. The final 1 replaces a value already set in the
    // environment.
    RenderUiTest() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        AddGameCamera(engine)->background = kBackground;
        canvas = MakeCanvas("Canvas", 0);
    }

    // The canvas sits on a root object of its own. A higher order is drawn over a lower one,
    // whatever order the canvases were made in.
    Canvas* MakeCanvas(const std::string& name, int order) {
        auto* root = engine.CreateObject(name);
        auto* made = root->AddComponent<Canvas>();
        made->sortingOrder = order;
        return made;
    }
    // A null parent stands for the fixture's base canvas, so the constructor must have set that
    // first. The offset is local to the parent, which means a child moves and scales with it.
    GameObject* Ui(const std::string& name, Transform* parent, Vector2 offset, Vector2 size) {
        auto* object = engine.CreateObject(name, parent ? parent : canvas->transform());
        object->transform().SetLocalPosition({offset.x, offset.y, 0});
        object->transform().SetSize(size);
        return object;
    }
    Image* Panel(const std::string& name, Transform* parent, Vector2 offset, Vector2 size,
                 Color color) {
        auto* image = Ui(name, parent, offset, size)->AddComponent<Image>();
        image->color = color;
        return image;
    }
    // Labels start at the parent's origin and share one name, so tests keep the returned pointer
    // and move the label themselves when several must not overlap.
    Text* Label(const std::string& text, Transform* parent, Vector2 size, float fontSize = 60) {
        auto* label = Ui("Label", parent, {0, 0}, size)->AddComponent<Text>();
        label->text = text;
        label->fontSize = fontSize;
        label->color = kPale;
        return label;
    }

    Picture Render() { return RenderOrEmpty(engine); }
    // The component must sit somewhere beneath a canvas, because the canvas found is used without
    // a check. The rectangle depends on the screen size held by the engine, so ask again after
    // changing that.
    Rect RectOf(const Component& c) const {
        return Canvas::Of(*c.transform())->ScreenRect(*c.transform());
    }
    // Screen points count from the bottom, picture rows from the top.
    static Pixel At(const Picture& picture, float x, float y) {
        // In a picture 960 rows high, y = 0.5 gives row 959, the bottom one, and y = 960 gives row
        // 0. Flooring before the cast keeps points left of the screen outside it: -0.5 becomes -1,
        // where a bare cast would give 0.
        return picture.At(static_cast<int>(std::floor(x)),
                          static_cast<int>(std::floor(picture.height - y)));
    }
    static Pixel AtCentre(const Picture& picture, const Rect& r) {
        return At(picture, r.x + r.width / 2, r.y + r.height / 2);
    }
    // Columns of the pixels in the rectangle (and a margin around it) that differ from `base`.
    static std::vector<int> InkColumns(const Picture& picture, const Rect& r, Pixel base,
                                       float margin = 0) {
        // One entry is added per differing pixel, not per column, so a column with ten inked
        // pixels appears ten times. The size is therefore the amount of ink, and the mean of the
        // entries is its horizontal centre of mass. A tolerance of 30 leaves out faint edge
        // pixels.
        std::vector<int> columns;
        for (float y = r.y - margin; y < r.y + r.height + margin; y += 1)
            for (float x = r.x - margin; x < r.x + r.width + margin; x += 1)
                if (!Near(At(picture, x, y), base, 30))
                    columns.push_back(static_cast<int>(x));
        return columns;
    }

    Engine engine;
    // Points into an object held by the engine, so it is not deleted here.
    Canvas* canvas = nullptr;
};

TEST_F(RenderUiTest, ImageFillsItsScreenRectangleAtEveryScreenSize) {
    // Offset panel, scaled, with a child pivoted at its bottom left: every layout rule matters.
    Image* panel = Panel("Panel", nullptr, {-150, 300}, {400, 300}, kBlue);
    // The scale takes the panel from 400x300 to 600x450 canvas units and applies to the child as
    // well.
    panel->transform()->SetLocalScale({1.5f, 1.5f, 1});
    Image* child = Panel("Child", panel->transform(), {-50, 20}, {100, 80}, kRed);
    // With this pivot the child reaches right and up from its offset: -50 to 50 across and 20 to
    // 100 up, in the panel's own units. It stays inside the panel, so a point just left of it must
    // be blue.
    child->transform()->SetPivot({0, 0});

    // The first two sizes share the 9:16 shape and differ only in scale, while 400x900 is
    // narrower, so a layout that merely scales with one side is tried too.
    for (auto [width, height] : {std::pair{540, 960}, std::pair{720, 1280}, std::pair{400, 900}}) {
        SCOPED_TRACE(testing::Message() << "screen " << width << "x" << height);
        engine.input().screenWidth = width;
        engine.input().screenHeight = height;
        const Picture picture = Render();
        // Stops the test before pixels are read from a picture of the wrong size.
        ASSERT_EQ(picture.width, width);
        const Rect r = RectOf(*child);
        EXPECT_TRUE(Near(AtCentre(picture, r), ToPixel(kRed)));
        // Probing two points in from the corners proves the full extent without hitting pixels
        // blended along the edge.
        EXPECT_TRUE(Near(At(picture, r.x + 2, r.y + 2), ToPixel(kRed)));
        EXPECT_TRUE(Near(At(picture, r.x + r.width - 2, r.y + r.height - 2), ToPixel(kRed)));
        // Just outside the child lies the panel; just outside the panel, the background.
        EXPECT_TRUE(Near(At(picture, r.x - 3, r.y + r.height / 2), ToPixel(kBlue)));
        const Rect p = RectOf(*panel);
        EXPECT_TRUE(Near(At(picture, p.x - 3, p.y + p.height / 2), ToPixel(kBackground)));
        EXPECT_TRUE(Near(At(picture, p.x + p.width / 2, p.y + p.height + 3), ToPixel(kBackground)));
    }
}

TEST_F(RenderUiTest, SpriteNamesAndRoundingShapeTheImage) {
    Image* square = Panel("Square", nullptr, {-250, 0}, {300, 300}, kRed);
    Image* dot = Panel("Dot", nullptr, {250, 0}, {300, 300}, kRed);
    // A circle inscribed in a 300-unit square leaves about 44 units clear at each corner, both
    // across and up, so a probe two points in must find the background.
    dot->sprite = "WhiteCircle";
    Image* pill = Panel("Pill", nullptr, {0, -500}, {500, 200}, kRed);
    pill->rounded = true;
    const Picture picture = Render();
    auto corner = [&](const Image* image) {
        const Rect r = RectOf(*image);
        return At(picture, r.x + 2, r.y + 2);
    };
    EXPECT_TRUE(Near(corner(square), ToPixel(kRed)));
    EXPECT_TRUE(Near(corner(dot), ToPixel(kBackground)));
    EXPECT_TRUE(Near(corner(pill), ToPixel(kBackground)));
    // An image that failed to draw at all would pass the empty-corner checks, so the centres must
    // be filled too.
    for (const Image* image : {square, dot, pill})
        EXPECT_TRUE(Near(AtCentre(picture, RectOf(*image)), ToPixel(kRed)));
    // Rounding takes the corners only: the middle of an edge is still filled.
    const Rect r = RectOf(*pill);
    EXPECT_TRUE(Near(At(picture, r.x + 2, r.y + r.height / 2), ToPixel(kRed)));
}

TEST_F(RenderUiTest, TickSpritesDrawACheckMarkNotATile) {
    Image* tick = Panel("Done", nullptr, {0, 0}, {300, 300}, kPale);
    tick->sprite = "goal_tick";
    const Picture picture = Render();
    const Rect r = RectOf(*tick);
    // Screen fractions from the bottom left: the low point where the strokes meet and the tips
    // are inked, the corners and the middle of the top edge are not.
    auto inked = [&](float fx, float fy) {
        // Takes fractions of the rectangle rather than points, which keeps the probes valid at
        // whatever scale the canvas uses.
        return Near(At(picture, r.x + r.width * fx, r.y + r.height * fy), ToPixel(kPale));
    };
    EXPECT_TRUE(inked(0.40f, 0.22f));
    EXPECT_TRUE(inked(0.2f, 0.45f));
    EXPECT_TRUE(inked(0.84f, 0.76f));
    for (Vector2 empty : {Vector2{0.05f, 0.05f}, Vector2{0.05f, 0.95f}, Vector2{0.95f, 0.05f},
                          Vector2{0.5f, 0.95f}, Vector2{0.25f, 0.8f}})
        EXPECT_FALSE(inked(empty.x, empty.y)) << empty.x << ", " << empty.y;
    // Counts the inked points over the whole rectangle, since a few probes alone could miss a mark
    // that is far too thick or thin. In a rectangle of 150 by 150 points, 22,500 in all, the ink
    // must lie between 2,250 and 9,000; a solid tile would reach the full number.
    int ink = 0;
    for (float y = r.y; y < r.y + r.height; ++y)
        for (float x = r.x; x < r.x + r.width; ++x)
            ink += Near(At(picture, x, y), ToPixel(kPale));
    EXPECT_GT(ink, r.width * r.height * 0.1f);
    EXPECT_LT(ink, r.width * r.height * 0.4f);
}

// One way of partly filling an image, with the points that prove it. The probes keep clear of the
// fill boundary so that blending there cannot decide the result.
struct FillCase {
    const char* what;
    FillMethod method;
    // A share of the whole from 0 to 1, where 0 shows nothing.
    float amount;
    // Points inside the rectangle as fractions of its size from the bottom left, and whether
    // each must show the image.
    std::vector<std::pair<Vector2, bool>> probes;
};

TEST_F(RenderUiTest, FilledImagesShowOnlyTheirFilledPart) {
    // Radial fills run clockwise from the top: 0.25 covers the upper right quarter only, and 0.75
    // leaves just the upper left one empty. That is why (0.3, 0.7) is false in both timer cases.
    const std::vector<FillCase> cases = {
        {"bar from the left",
         FillMethod::Horizontal,
         0.5f,
         {{{0.2f, 0.5f}, true}, {{0.8f, 0.5f}, false}}},
        {"bar from the bottom",
         FillMethod::Vertical,
         0.3f,
         {{{0.5f, 0.1f}, true}, {{0.5f, 0.6f}, false}}},
        {"quarter timer from twelve o'clock",
         FillMethod::Radial360,
         0.25f,
         {{{0.7f, 0.7f}, true},
          {{0.3f, 0.7f}, false},
          {{0.7f, 0.3f}, false},
          {{0.3f, 0.3f}, false}}},
        {"three-quarter timer",
         FillMethod::Radial360,
         0.75f,
         {{{0.7f, 0.7f}, true}, {{0.7f, 0.3f}, true}, {{0.3f, 0.3f}, true}, {{0.3f, 0.7f}, false}}},
        {"empty bar", FillMethod::Horizontal, 0, {{{0.05f, 0.5f}, false}, {{0.5f, 0.5f}, false}}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.what);
        Image* image = Panel("Fill", nullptr, {0, 0}, {400, 400}, kRed);
        image->type = ImageType::Filled;
        image->fillMethod = c.method;
        image->fillAmount = c.amount;
        const Picture picture = Render();
        const Rect r = RectOf(*image);
        for (const auto& [at, filled] : c.probes) {
            const Pixel p = At(picture, r.x + at.x * r.width, r.y + at.y * r.height);
            EXPECT_TRUE(Near(p, ToPixel(filled ? kRed : kBackground)))
                << "at " << at.x << "," << at.y;
        }
        // The cases share one spot, so the old image has to be gone before the next is drawn.
        // Otherwise the three-quarter timer would still show behind the empty bar. The frame lets
        // the destruction take effect.
        engine.Destroy(image->gameObject());
        engine.Frame();
    }
}

TEST_F(RenderUiTest, LaterInTheHierarchyAndHigherCanvasesDrawOnTop) {
    Image* parent = Panel("Parent", nullptr, {0, 0}, {600, 600}, kRed);
    Image* child = Panel("Child", parent->transform(), {0, 0}, {200, 200}, kBlue);
    Image* earlier = Panel("Earlier", nullptr, {0, -600}, {300, 200}, kRed);
    // Across, the earlier panel spans -150 to 150 and this one -50 to 250, so they share -50 to
    // 150, where the later sibling must win.
    Image* later = Panel("Later", nullptr, {100, -600}, {300, 200}, kBlue);
    // A canvas made first but ordered higher covers the canvas made after it.
    Canvas* top = MakeCanvas("Top", 5);
    Canvas* bottom = MakeCanvas("Bottom", 0);
    Image* onTop = Panel("OnTop", top->transform(), {0, 600}, {200, 200}, kPale);
    // Larger than the pale panel and centred on the same point, so it would hide that panel
    // completely if creation order decided.
    Panel("Under", bottom->transform(), {0, 600}, {400, 400}, kRed);

    const Picture picture = Render();
    EXPECT_TRUE(Near(AtCentre(picture, RectOf(*child)), ToPixel(kBlue)));
    EXPECT_TRUE(Near(At(picture, RectOf(*parent).x + 5, RectOf(*parent).y + 5), ToPixel(kRed)));
    const Rect overlap = RectOf(*later);
    EXPECT_TRUE(Near(At(picture, overlap.x + 10, overlap.y + 10), ToPixel(kBlue)));
    // The leftmost 100 units of the earlier panel are not covered, so red here shows that it was
    // drawn and not just replaced.
    EXPECT_TRUE(Near(At(picture, RectOf(*earlier).x + 10, overlap.y + 10), ToPixel(kRed)));
    EXPECT_TRUE(Near(AtCentre(picture, RectOf(*onTop)), ToPixel(kPale)));
}

TEST_F(RenderUiTest, HiddenObjectsAndDisabledGraphicsAreNotDrawn) {
    Image* shown = Panel("Shown", nullptr, {-250, 0}, {300, 300}, kRed);
    Image* hidden = Panel("Hidden", nullptr, {250, 0}, {300, 300}, kRed);
    Image* insideHidden = Panel("InsideHidden", hidden->transform(), {0, 0}, {100, 100}, kBlue);
    // Deactivating the object takes its children with it, unlike disabling a single component
    // further down.
    hidden->gameObject()->SetActive(false);
    // A switched-off image leaves its children visible.
    Image* disabled = Panel("Disabled", nullptr, {0, -500}, {300, 300}, kRed);
    Image* childOfDisabled = Panel("Child", disabled->transform(), {0, 0}, {100, 100}, kBlue);
    disabled->SetEnabled(false);
    // Hiding a canvas hides all it holds.
    Canvas* off = MakeCanvas("Off", 1);
    Image* onHiddenCanvas = Panel("OnHiddenCanvas", off->transform(), {0, 600}, {200, 200}, kRed);
    off->SetEnabled(false);

    const Picture picture = Render();
    EXPECT_TRUE(Near(AtCentre(picture, RectOf(*shown)), ToPixel(kRed)));
    EXPECT_TRUE(Near(AtCentre(picture, RectOf(*hidden)), ToPixel(kBackground)));
    EXPECT_TRUE(Near(AtCentre(picture, RectOf(*insideHidden)), ToPixel(kBackground)));
    const Rect d = RectOf(*disabled);
    // The child covers only the middle third of the switched-off image, so a point near the corner
    // shows whether the image itself was drawn.
    EXPECT_TRUE(Near(At(picture, d.x + 5, d.y + 5), ToPixel(kBackground)));
    EXPECT_TRUE(Near(AtCentre(picture, RectOf(*childOfDisabled)), ToPixel(kBlue)));
    EXPECT_TRUE(Near(AtCentre(picture, RectOf(*onHiddenCanvas)), ToPixel(kBackground)));
}

TEST_F(RenderUiTest, NonInteractableButtonIsDimmedByItsTint) {
    Image* on = Panel("On", nullptr, {-250, 0}, {300, 200}, kPale);
    // No target graphic is set, so the tint is expected on the image of the button's own object.
    on->gameObject()->AddComponent<Button>();
    Image* off = Panel("Off", nullptr, {250, 0}, {300, 200}, kPale);
    Button* offButton = off->gameObject()->AddComponent<Button>();
    offButton->interactable = false;
    // The target graphic may sit on another object than the button.
    GameObject* holder = Ui("Holder", nullptr, {0, -500}, {300, 200});
    Image* target = Panel("Target", &holder->transform(), {0, 0}, {300, 200}, kPale);
    Button* remote = holder->AddComponent<Button>();
    remote->interactable = false;
    remote->targetGraphic = target;
    // The tint multiplies the colour: pale (0.9, 0.9, 0.8) times 0.5 gives (0.45, 0.45, 0.4), the
    // value checked below with a tolerance of only 4.
    remote->disabledTint = {0.5f, 0.5f, 0.5f, 1};

    const Picture picture = Render();
    EXPECT_TRUE(Near(AtCentre(picture, RectOf(*on)), ToPixel(kPale)));
    const Pixel dimmed = AtCentre(picture, RectOf(*off));
    EXPECT_FALSE(Near(dimmed, ToPixel(kPale), 20));
    // Checks the default tint without fixing its value. Leaving blue out of the right side sets
    // the limit at 1.8 of pale's 2.6, so the dimmed sum must fall below about 69 percent of the
    // full one.
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, ToPixel(kPale).r + ToPixel(kPale).g);
    EXPECT_TRUE(Near(AtCentre(picture, RectOf(*target)), ToPixel({0.45f, 0.45f, 0.4f, 1}), 4));

    // The same button must return to full colour, which shows the tint is not written permanently
    // into the image.
    offButton->interactable = true;
    EXPECT_TRUE(Near(AtCentre(Render(), RectOf(*off)), ToPixel(kPale)));
}

TEST_F(RenderUiTest, TextInksItsRectangleAndShrinksToFitItsWidth) {
    Image* backdrop = Panel("Backdrop", nullptr, {0, 0}, {1080, 1920}, kBlue);
    Text* title = Label("Score 170", backdrop->transform(), {600, 120});
    Text* empty = Label("", backdrop->transform(), {600, 120});
    // The three labels are 120 units high and 400 apart, so the ink of one cannot be counted in
    // the rectangle of another.
    empty->transform()->SetLocalPosition({0, -400, 0});
    Text* tooLong =
        Label("A label far too long for its little box", backdrop->transform(), {300, 120});
    tooLong->transform()->SetLocalPosition({0, 400, 0});

    const Picture picture = Render();
    const Pixel base = ToPixel(kBlue);
    EXPECT_GT(InkColumns(picture, RectOf(*title), base).size(), 200u);
    EXPECT_TRUE(InkColumns(picture, RectOf(*empty), base).empty());
    // Shrunk rather than cut or wrapped: ink spans most of the box and nothing spills past it.
    const Rect box = RectOf(*tooLong);
    // The margin of 40 looks beyond the box; without it, text spilling over the sides would go
    // unseen.
    const std::vector<int> ink = InkColumns(picture, box, base, 40);
    // The iterators below are dereferenced, which is valid only when some ink was found.
    ASSERT_FALSE(ink.empty());
    const auto [left, right] = std::minmax_element(ink.begin(), ink.end());
    EXPECT_GE(*left, box.x - 1);
    EXPECT_LE(*right, box.x + box.width + 1);
    // Guards against shrinking too far: in a box 150 points wide the ink must span more than 120.
    EXPECT_GT(*right - *left, box.width * 0.8f);
}

TEST_F(RenderUiTest, TextFollowsItsAlignmentAndColour) {
    Image* backdrop = Panel("Backdrop", nullptr, {0, 0}, {1080, 1920}, kBlue);
    const Pixel base = ToPixel(kBlue);
    for (TextAlignment alignment :
         {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right}) {
        SCOPED_TRACE(static_cast<int>(alignment));
        Text* text = Label("OK", backdrop->transform(), {800, 150});
        text->alignment = alignment;
        const Rect box = RectOf(*text);
        const std::vector<int> ink = InkColumns(Render(), box, base);
        // Also keeps the mean below from dividing by zero.
        ASSERT_FALSE(ink.empty());
        double mean = 0;
        for (int x : ink)
            mean += x;
        // Turns the mean column into a fraction of the box. With the box at x = 100, 400 wide, a
        // mean column of 140 gives 0.1, which counts as left.
        mean = (mean / ink.size() - box.x) / box.width;
        if (alignment == TextAlignment::Left)
            EXPECT_LT(mean, 0.2);
        else if (alignment == TextAlignment::Right)
            EXPECT_GT(mean, 0.8);
        else
            EXPECT_NEAR(mean, 0.5, 0.1);
        // Faded out completely, it leaves nothing.
        text->color.a = 0;
        // Nothing has moved, so the box measured earlier still applies. The label is then
        // destroyed because the next one takes the same place.
        EXPECT_TRUE(InkColumns(Render(), box, base).empty());
        engine.Destroy(text->gameObject());
        engine.Frame();
    }
}

TEST_F(RenderUiTest, ParticleBurstShowsOnlyWhilePlaying) {
    auto* burstObject = engine.CreateObject("Burst");
    burstObject->transform().SetPosition({0, 0, 0});
    auto* burst = burstObject->AddComponent<ParticleEffect>();
    burst->color = {1, 1, 0.3f, 1};
    burst->particles = 24;
    burst->duration = 1;
    auto* uiBurstObject = Ui("UiBurst", nullptr, {0, -600}, {200, 200});
    auto* uiBurst = uiBurstObject->AddComponent<ParticleEffect>();
    uiBurst->color = {1, 1, 0.3f, 1};
    uiBurst->duration = 1;

    // Counts the pixels that are not background in a square of 241 by 241 around the centre.
    // Particles move, so the tests ask how much is lit and not where.
    auto litAround = [&](const Picture& picture, Vector2 centre) {
        int lit = 0;
        for (int dy = -120; dy <= 120; ++dy)
            for (int dx = -120; dx <= 120; ++dx)
                lit += !Near(At(picture, centre.x + dx, centre.y + dy), ToPixel(kBackground), 30);
        return lit;
    };
    const Vector3 world = Camera::main()->WorldToScreenPoint({0, 0, 0});
    const Vector2 worldCentre{world.x, world.y};
    const Vector2 uiCentre = RectOf(*uiBurst).Center();

    // Adding the component must not start the burst; only Play does.
    EXPECT_EQ(litAround(Render(), worldCentre), 0);
    burst->Play();
    uiBurst->Play();
    // Twenty frames at 60 a second are a third of a second, well inside the duration of 1.
    engine.RunFrames(20);
    const Picture playing = Render();
    EXPECT_GT(litAround(playing, worldCentre), 50);
    EXPECT_GT(litAround(playing, uiCentre), 50);

    // Brings the total to 80 frames, about 1.33 seconds, past the end of both bursts.
    engine.RunFrames(60);
    const Picture done = Render();
    EXPECT_EQ(litAround(done, worldCentre), 0);
    EXPECT_EQ(litAround(done, uiCentre), 0);
}

TEST_F(RenderUiTest, BurstsStayUnderTheCanvasesAboveTheirOwnLayer) {
    // A full-screen panel on a higher canvas, as a settings screen is; bursts in the world and
    // in the lower canvas go off under it, a burst in the panel's own canvas over it.
    Canvas* panels = MakeCanvas("Panels", 5);
    Panel("Screen", panels->transform(), {0, 0}, {1080, 1920}, kBlue);
    auto burst = [&](GameObject* object) {
        auto* effect = object->AddComponent<ParticleEffect>();
        effect->color = {1, 1, 0.3f, 1};
        effect->particles = 24;
        effect->Play();
        return effect;
    };
    // Has no canvas above it, so its place on screen comes from the camera and not from RectOf.
    ParticleEffect* world = burst(engine.CreateObject("WorldBurst"));
    ParticleEffect* under = burst(Ui("UiBurst", nullptr, {0, -600}, {200, 200}));
    ParticleEffect* over = burst(Ui("PanelBurst", panels->transform(), {0, 600}, {200, 200}));
    engine.RunFrames(20);

    // The full-screen panel is the backdrop here, so anything that is not blue counts as a burst
    // showing through or over it.
    auto litAround = [&](const Picture& picture, Vector2 centre) {
        int lit = 0;
        for (int dy = -120; dy <= 120; ++dy)
            for (int dx = -120; dx <= 120; ++dx)
                lit += !Near(At(picture, centre.x + dx, centre.y + dy), ToPixel(kBlue), 30);
        return lit;
    };
    const Vector3 worldAt = Camera::main()->WorldToScreenPoint(world->transform()->position());
    const Picture picture = Render();
    EXPECT_EQ(litAround(picture, {worldAt.x, worldAt.y}), 0) << "the world's burst";
    EXPECT_EQ(litAround(picture, RectOf(*under).Center()), 0) << "the lower canvas's burst";
    // The three bursts start together with the same settings, so this one being visible shows that
    // the zeros above mean covered and not already finished.
    EXPECT_GT(litAround(picture, RectOf(*over).Center()), 50) << "the panel's own burst";
}

TEST_F(RenderUiTest, CanvasesStillDrawWithoutACamera) {
    // Removes the fixture's own camera, and the frame lets that take effect before anything is
    // drawn.
    engine.Destroy(Camera::main()->gameObject());
    engine.Frame();
    Image* panel = Panel("Panel", nullptr, {0, 0}, {300, 300}, kRed);
    const Picture picture = Render();
    EXPECT_TRUE(Near(AtCentre(picture, RectOf(*panel)), ToPixel(kRed)));
    // With no camera to supply kBackground, the area outside the canvas graphics is black. This
    // probe uses picture coordinates directly, near the top left corner and far from the centred
    // panel.
    EXPECT_TRUE(Near(picture.At(2, 2), ToPixel(Color::Black())));
}

}  // namespace
}  // namespace engine
