#pragma once
// The menu scene with the shipped configuration, a profile component for the
// next-frame work of the chest queue, and chest pools made to order: every
// chest of a rarity then holds a chosen number of new tanks, gems or not.
#include <SDL.h>

#include <cmath>
#include <string>

#include "core/chest_generation_settings.h"
#include "engine/random.h"
#include "screens/card_element.h"
#include "screens/chest_popup.h"
#include "screens/new_card_popup.h"
#include "test_meta_fixture.h"

namespace chesttest {

using game::ChestPopup;
using game::MenuController;
using game::NewCardPopup;
using game::Rarity;
using PDM = game::PlayerDataManager;

class ChestTest : public metatest::MetaScreenTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        MetaScreenTest::SetUp();
        vars_ = *garagetest::Shipped();
        game::Variables::SetInstance(&vars_);
        auto* obj = engine::GameObject::Create("Profile");
        PDM::SetInstance(obj->AddComponent<PDM>());
        rng_.Seed(3);
        PDM::SetRandomGenerator(&rng_);
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        PDM::SetRandomGenerator(nullptr);
        MetaScreenTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    // Every chest of `rarity` gives `newTanks` tanks not owned yet (one
    // draw each, while locked tanks are left), no boosters, 20 coins and,
    // when asked, 3 gems (all doubled, as every chest arrives).
    void Pool(Rarity rarity, int newTanks, bool gems) {
        for (game::ChestGenerationSettings& c : vars_.chestRewards) {
            if (c.rarity != rarity) continue;
            c.newTankCardProbability = 1;
            c.newTankCardsMax = newTanks;
            c.tankCardCount = {newTanks, newTanks};
            c.boosterCardCount = {0, 0};
            c.coinCount = {20, 20};
            c.gemDropProbability = gems ? 1.0f : 0.0f;
            c.gemCount = {3, 3};
        }
    }
    // Space goes down and up again: one tap.
    void Tap() {
        Key(SDL_KEYDOWN);
        Frames(1);
        Key(SDL_KEYUP);
        Frames(1);
    }
    static void Key(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&e);
    }
    void RunFor(float seconds) { Frames(static_cast<int>(std::ceil(seconds * 60))); }
    static ChestPopup* Popup() { return MenuController::GetMenu<ChestPopup>(); }
    static int CardsShown(const ChestPopup* p) {
        int n = 0;
        for (const auto& e : p->elements)
            if (e && e->gameObject()->activeSelf()) ++n;
        return n;
    }
    // Opens a chest as the game does and lets the popup wake.
    ChestPopup* Open(Rarity rarity, bool openAnother = false) {
        EXPECT_TRUE(ChestPopup::QueueAndOpen(
            rarity, [this] { ++completed; }, openAnother));
        ChestPopup* p = Popup();
        EXPECT_TRUE(p && MenuController::IsShown<ChestPopup>());
        return p;
    }
    // Taps through the rest of the opening and every new tank until the popup closes.
    void TapUntilClosed(int maxTaps = 40) {
        for (int i = 0; i < maxTaps && MenuController::IsShown<ChestPopup>(); ++i) {
            Tap();
            RunFor(1.5f);
        }
        ASSERT_FALSE(MenuController::IsShown<ChestPopup>());
    }

    game::Variables vars_;
    engine::Rng rng_;
    int completed = 0;
};

}  // namespace chesttest
