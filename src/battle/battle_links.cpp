/*
 * Lets the vehicle and sound layers reach the running match without depending on it. A stateless
 * adapter forwards each question to TankGame, and two callbacks look the match up afresh at every
 * call, so nothing has to be undone when a match ends.
 */
#include "battle/battle_links.h"

#include "battle/tank_game.h"
#include "ui/audio_map.h"
#include "vehicles/battlefield.h"
#include "vehicles/tank_container.h"

namespace game {

namespace {

// The running TankGame, as the vehicles see it.
class TankGameField final : public Battlefield {
  public:
    float GroundHeight(float x, bool approximate) override {
        return TankGame::GetGroundHeight(x, approximate);
    }
    engine::GameObject* BackBlocker() override {
        // No null check here: the callback given to Connect hands the adapter out only while an
        // instance exists.
        return TankGame::instance->backBlockerContainer.get();
    }
    engine::GameObject* FrontBlocker() override {
        return TankGame::instance->frontBlockerContainer.get();
    }
    TankContainer* PlayerTank() override { return TankGame::instance->playerTankContainer.get(); }
    std::shared_ptr<Enemy> Boss() override { return TankGame::instance->boss; }
    float OriginX() override { return TankGame::instance->transform().position().x; }
    void GivePlayerHealth(TankContainer* player, float percentage) override {
        TankGame::GivePlayerHealth(player, percentage);
    }
    void AddScrap(int count) override { TankGame::AddScrap(count); }
};

}  // namespace

void ConnectBattleLinks() {
    // Static, because the callback returns its address long after this function has returned.
    static TankGameField field;
    Battlefield::Connect([]() -> Battlefield* { return TankGame::instance ? &field : nullptr; });
    AudioMap::SoundParent = []() -> engine::GameObject* {
        TankGame* battle = TankGame::instance.get();
        return battle ? battle->gameObject() : nullptr;
    };
}

}  // namespace game
