/*
 * Tests an overlay that shows one waiting element per wait name. Show finds or makes the element
 * for a name, places it under the given parent or else under the overlay itself, and sets its
 * text; Hide makes it invisible but keeps it for the next Show of that name. The fixture builds
 * the scene on a fresh engine and then takes the overlay from its static Instance. Most checks
 * read the overlay's own lists, while the last test compares rendered pictures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/Scene/SceneParts.h"
#include "Deposit/Panels/WaittingUI.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Support/RenderScene.h"

namespace {

using engine::GameObject;
using Names = std::vector<std::string>;

// The overlay exactly as the game's scene builds it, on an engine of its own.
class WaittingUITest : public ::testing::Test {
  protected:
    // The scene has to be built before Instance is read. A fatal failure in SetUp makes the test
    // framework skip the test body, so no test runs with a null ui_.
    void SetUp() override {
        engine::Log::SetEcho(false);
        scene::BuildWaitting(engine_);
        ui_ = WaittingUI::Instance;
        ASSERT_NE(ui_, nullptr);
    }

    // The canvas is made on the first call and shared by later panels of the same test; a test
    // that never calls this runs with the overlay's scene alone.
    GameObject* Panel(const std::string& name) {
        if (!canvas_)
            canvas_ = engine::testing_support::AddCanvas(engine_)->gameObject();
        GameObject* panel = engine_.CreateObject(name, &canvas_->transform());
        panel->transform().SetSize({1080, 1920});
        return panel;
    }
    // Call this only after Show has used the name, because at() throws for an unknown one.
    // activeInHierarchy also reads false when a parent is inactive, so a hidden element counts as
    // showing no text.
    bool TextShown(const std::string& waitName) {
        const auto& text = ui_->usedCells.at(waitName).text_desc;
        return text && text->gameObject()->activeInHierarchy();
    }

    // Owns the scene; the two pointers below only borrow objects living in it.
    engine::Engine engine_;
    WaittingUI* ui_ = nullptr;
    GameObject* canvas_ = nullptr;
};

TEST_F(WaittingUITest, TheTemplateIsHiddenAndEachNameGetsOneElementItReuses) {
    ASSERT_TRUE(ui_->cellTemp);
    EXPECT_FALSE(ui_->cellTemp->activeSelf());
    EXPECT_TRUE(ui_->VisibleNames().empty());

    ui_->Show("PayC_DepositInfoUI", nullptr, "Connecting");
    ui_->Show("Api_charge", nullptr, "");
    // The template is not counted in cells: two names give exactly two elements.
    ASSERT_EQ(ui_->cells.size(), 2u);
    const auto& first = ui_->usedCells.at("PayC_DepositInfoUI");
    EXPECT_EQ(first.gameObject->transform().parent(), &ui_->gameObject()->transform())
        << "no parent puts the element directly under the overlay";
    // The object's name does not contain the wait name, so elements have to be looked up through
    // usedCells.
    EXPECT_EQ(first.gameObject->name, "Waitting_WaittingUI");
    EXPECT_EQ(first.text_desc->text, "Connecting");
    EXPECT_EQ(ui_->VisibleNames(), (Names{"PayC_DepositInfoUI", "Api_charge"}));

    // A second request under the same name shares the element, so the first completion hides
    // it for both.
    ui_->Show("PayC_DepositInfoUI", nullptr, "Connecting");
    EXPECT_EQ(ui_->cells.size(), 2u);
    ui_->Hide("PayC_DepositInfoUI");
    EXPECT_EQ(ui_->VisibleNames(), (Names{"Api_charge"}));
    // Hiding an unknown name must neither throw nor create an element, so the count stays at two.
    ui_->Hide("never-shown");
    EXPECT_EQ(ui_->cells.size(), 2u);

    ui_->Show("PayC_DepositInfoUI", nullptr, "again");
    EXPECT_EQ(ui_->cells.size(), 2u);
    EXPECT_EQ(ui_->VisibleNames(), (Names{"PayC_DepositInfoUI", "Api_charge"}))
        << "creation order, not the order of the latest show";
}

TEST_F(WaittingUITest, AnEmptyTextHidesTheTextLineUntilATextComesAgain) {
    // The three calls share one element, so the text line must be switched back on by a text as
    // well as off by an empty one.
    ui_->Show("wait", nullptr, "");
    EXPECT_FALSE(TextShown("wait"));
    ui_->Show("wait", nullptr, "Loading");
    EXPECT_TRUE(TextShown("wait"));
    EXPECT_EQ(ui_->usedCells.at("wait").text_desc->text, "Loading");
    ui_->Show("wait", nullptr, "");
    EXPECT_FALSE(TextShown("wait"));
}

TEST_F(WaittingUITest, AParentHoldsTheElementAndADestroyedOneFallsBackToTheOverlay) {
    GameObject* panel = Panel("DepositInfoUI");
    // This form of Show takes no wait name; the panel's object name becomes the key, here
    // "DepositInfoUI".
    ui_->Show(panel, "Paying");
    const auto& cell = ui_->usedCells.at("DepositInfoUI");
    EXPECT_EQ(cell.gameObject->transform().parent(), &panel->transform());
    EXPECT_EQ(cell.gameObject->name, "Waitting_DepositInfoUI");

    // A parent on its way out, and one already gone (its handle reads empty).
    GameObject* leaving = Panel("Leaving");
    engine::Destroy(leaving);
    ui_->Show("leaving", leaving, "");
    // A Ref is needed because a raw pointer would dangle once the frame below has removed the
    // panel.
    engine::Ref<GameObject> gone = Panel("Checkout");
    engine::Destroy(gone.get());
    engine_.Frame();
    ui_->Show("late", gone.get(), "");
    for (const char* name : {"leaving", "late"})
        EXPECT_EQ(ui_->usedCells.at(name).gameObject->transform().parent(),
                  &ui_->gameObject()->transform())
            << name;

    // The panel takes its element along when it goes; the next wait of that name makes a new
    // one instead of reaching for the destroyed copy.
    engine::Destroy(panel);
    // After this frame the name's element no longer exists, and Hide has to cope with that. The
    // replacement counts as newly created, so the name moves from first place to last in
    // VisibleNames.
    engine_.Frame();
    ui_->Hide("DepositInfoUI");
    ui_->Show("DepositInfoUI", nullptr, "");
    EXPECT_EQ(ui_->VisibleNames(), (Names{"leaving", "late", "DepositInfoUI"}));
}

TEST_F(WaittingUITest, AShownElementIsDrawnDimmedWithItsSpinnerAndText) {
    using engine::testing_support::Near;
    using engine::testing_support::RenderOrEmpty;
    using engine::testing_support::ToPixel;
    // A white screen under the overlay, so the dimming shows.
    GameObject* backdrop = Panel("Backdrop");
    backdrop->AddComponent<engine::Image>()->color = engine::Color::White();

    const engine::Picture before = RenderOrEmpty(engine_);
    ui_->Show("wait", nullptr, "Please wait");
    const engine::Picture shown = RenderOrEmpty(engine_);
    ui_->Hide("wait");
    const engine::Picture hidden = RenderOrEmpty(engine_);
    // An empty picture has width 0 and must stop the test before any pixel is sampled.
    ASSERT_GT(shown.width, 0);

    const int cx = shown.width / 2;
    const int cy = shown.height / 2;
    // This pixel lies far from the spinner and text, so it shows only the backdrop and the dimming
    // over it.
    const auto corner = shown.At(5, 5);
    EXPECT_TRUE(Near(before.At(5, 5), ToPixel(engine::Color::White())));
    EXPECT_LT(corner.r, 160) << "the screen is dimmed";
    EXPECT_TRUE(Near(hidden.At(5, 5), before.At(5, 5))) << "and bright again once hidden";

    // The spinner sits above the centre, the text line below it.
    int spinnerPixels = 0;
    int textPixels = 0;
    // The canvas is 1080 units wide, so a picture 540 pixels wide gives 5 pixels per ten units.
    const int unit = shown.width / 108;  // ten canvas units
    // Rows count downwards, so this band is 20 to 100 canvas units above the centre. High red with
    // low blue picks the spinner's colour and leaves out white and grey pixels.
    for (int y = cy - 10 * unit; y < cy - 2 * unit; ++y)
        for (int x = cx - 4 * unit; x < cx + 4 * unit; ++x)
            spinnerPixels += shown.At(x, y).b < 100 && shown.At(x, y).r > 200;
    // The band is 40 to 100 units below the centre. The dimmed backdrop stays under 160 in red, as
    // checked at the corner, so it cannot pass for text.
    for (int y = cy + 4 * unit; y < cy + 10 * unit; ++y)
        for (int x = cx - 30 * unit; x < cx + 30 * unit; ++x)
            textPixels += shown.At(x, y).r > 200 && shown.At(x, y).b > 200;
    EXPECT_GT(spinnerPixels, 50);
    EXPECT_GT(textPixels, 50);
}

}  // namespace
