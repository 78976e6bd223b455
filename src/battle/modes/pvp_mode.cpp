#include "battle/modes/pvp_mode.h"

#include "battle/tank_game.h"
#include "engine/log.h"
#include "vehicles/tank_container.h"

namespace game {

engine::Routine PvpMode::Introduce(TankGame* self) const {
    self->InitAiSamplePoints();
    co_await self->events.OnArenaIntro(self);
    self->arenaIntroDone = true;
}

engine::Routine PvpMode::Play(TankGame* self) const {
    co_await Clock(self);
    engine::Log::Info("zyq log3 TankGame start end");
}

engine::Routine PvpMode::Clock(TankGame*) {
    while (TankGame::Running) co_await engine::WaitForFixedUpdate();
}

void PvpMode::TickUnits(TankGame& game) const {
    for (auto* list : {&game.arenaAllies, &game.arenaEnemies})
        for (auto& t : *list)
            if (t) {
                game.CheckWheels(t.get());
                game.CheckBlockerWheels(t.get());
            }
}

void PvpMode::Tick(TankGame& game) const {
    game.UpdateArena();
}

}  // namespace game
