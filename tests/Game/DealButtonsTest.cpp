/*
 * Checks the static UIService helpers that switch the deal, ad-deal and shuffle buttons and write
 * the price label. A bare engine without a scene is enough: each test creates its own objects,
 * passes them in and reads back their flags and text. Each helper also gets a call with a null
 * object, which has to return normally.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Engine.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"
#include "Game/Board/UIService.h"

namespace {

class DealButtonsTest : public ::testing::Test {
  protected:
    engine::Button* MakeButton(const char* name) {
        return engine.CreateObject(name)->AddComponent<engine::Button>();
    }
    // The member has the same name as the namespace; `engine::Button` still compiles because a
    // name before `::` is looked up only among namespaces and types.
    engine::Engine engine;
};

TEST_F(DealButtonsTest, ShowDealSwapsTheDealAndAdDealButtons) {
    engine::Button* deal = MakeButton("Deal");
    engine::GameObject* adDeal = engine.CreateObject("AdDeal");
    UIService::ShowDeal(deal, adDeal, false);
    EXPECT_TRUE(adDeal->activeSelf());
    EXPECT_FALSE(deal->gameObject()->activeSelf());
    EXPECT_FALSE(deal->interactable);
    UIService::ShowDeal(deal, adDeal, true);
    EXPECT_FALSE(adDeal->activeSelf());
    EXPECT_TRUE(deal->gameObject()->activeSelf());
    EXPECT_TRUE(deal->interactable);
    // Without the ad-deal object nothing changes.
    deal->interactable = false;
    // The flag was just cleared by hand, so a call that still enabled the button would show up.
    UIService::ShowDeal(deal, nullptr, true);
    EXPECT_FALSE(deal->interactable);
    // adDeal is inactive since the `true` call, so a null deal button must stop `false` from
    // activating it.
    UIService::ShowDeal(nullptr, adDeal, false);
    EXPECT_FALSE(adDeal->activeSelf());
}

TEST_F(DealButtonsTest, PriceLabelShowsFreeAtZeroOrBelowAndAlwaysTheIcon) {
    auto* label = engine.CreateObject("Price")->AddComponent<engine::Text>();
    engine::GameObject* icon = engine.CreateObject("Icon");
    const std::pair<int, const char*> cases[] = {{10, "10"}, {1, "1"}, {0, "FREE"}, {-5, "FREE"}};
    for (auto [price, text] : cases) {
        // Hiding the icon before each price proves that every call shows it again.
        icon->SetActive(false);
        UIService::SetPriceLabel(label, icon, price);
        EXPECT_EQ(label->text, text);
        EXPECT_TRUE(icon->activeSelf());
    }
    UIService::SetPriceLabel(label, nullptr, 3);
    EXPECT_EQ(label->text, "3");
    UIService::SetPriceLabel(nullptr, icon, 3);
}

TEST_F(DealButtonsTest, ShuffleStateShowsAndEnablesTogether) {
    engine::Button* shuffle = MakeButton("Shuffle");
    UIService::ApplyShuffleState(false, shuffle);
    EXPECT_FALSE(shuffle->interactable);
    EXPECT_FALSE(shuffle->gameObject()->activeSelf());
    UIService::ApplyShuffleState(true, shuffle);
    EXPECT_TRUE(shuffle->interactable);
    EXPECT_TRUE(shuffle->gameObject()->activeSelf());
    UIService::ApplyShuffleState(true, nullptr);
    UIService::SetButtonInteractable(nullptr, true);
    UIService::SetButtonInteractable(shuffle, false);
    EXPECT_FALSE(shuffle->interactable);
}

}  // namespace
