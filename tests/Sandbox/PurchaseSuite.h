#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "App/GameHost.h"
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"
#include "Engine/Core/Log.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/Api/Commodity.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/PayCenter/PayCenterHttpManager.h"
#include "Shell/Screens/UiManager.h"
#include "Support/TempDir.h"

// What the purchase fault suites share: one game for a whole suite (the suite starts it), the
// pack each row buys on the row's path, and the reading of what the player got.
template <class Row>
class PurchaseSuite : public ::testing::TestWithParam<Row> {
  protected:
    void SetUp() override {
        pack_.id = 2;
        pack_.amount = 10.0;
        pack_.posision = 1000;
        FunctionDefine::Instance->isPayCenter = this->GetParam().payCenter;
        capture_ = std::make_unique<engine::Log::Capture>();
    }

    static WebCheckoutCanvas& canvas() { return *WebCheckoutCanvas::Instance; }
    // Neither transport has an exchange in flight.
    static bool Quiet() {
        return !ApiHttpManager::Instance->Busy() && !PayCenterHttpManager::Instance->Busy();
    }
    // Packs credited between two coin totals. The board's own small rewards (ad-stack gifts,
    // merges) come in while frames run; a pack is a thousand coins, far above them.
    int PacksBetween(int before, int after) const {
        return static_cast<int>(std::lround(double(after - before) / pack_.posision));
    }
    // Coins are added over a short count-up: the total is read once it stopped moving.
    static int SettledCoins() {
        int last = -1;
        for (int i = 0; i < 10 && last != UiManager::TotalCoins(); ++i) {
            last = UiManager::TotalCoins();
            host_->Frames(settleFrames_);
        }
        return UiManager::TotalCoins();
    }
    // A notice to the player with the text in it (any notice for an empty text); each reaches
    // the log as one line.
    bool Said(const std::string& text = "") const {
        for (const engine::Log::Line& line : capture_->Lines())
            if (line.text.find("ShowNotification = ") != std::string::npos &&
                line.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    bool Told() const { return Said(); }
    // "Failed" in any of its forms: never said of an order that may be paid.
    bool SaidFailed() const {
        return Said("Failed") || Said("did not go through") || Said("declined");
    }

    static inline std::unique_ptr<TempDir> data_;
    static inline std::unique_ptr<GameHost> host_;
    // Frames between two looks at a count-up: about a second of the suite's game clock.
    static inline int settleFrames_ = 60;
    std::unique_ptr<engine::Log::Capture> capture_;
    Commodity pack_;
};
