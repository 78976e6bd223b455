#pragma once
// What the arena modes share: the set-up of the opponents (their records
// bounded, their tanks spawned between the walls, their panels filled, the
// AI told who is who), the introduction, the clock of 60 s with its one
// sudden death of 30 s more, and the result. Each mode says where its
// opponents come from and what its end does. Kills pay nothing.
#include <vector>

#include "battle/modes/match_mode.h"
#include "core/challenge.h"
#include "core/match_result.h"

namespace game {

class Variables;

class PvpMode : public MatchMode {
  public:
    // The opponents, their tanks, the AI, then the introduction (waited for).
    engine::Routine Introduce(TankGame* game) const override;
    // The clock, the result, then the mode's end.
    engine::Routine Play(TankGame* game) const override;
    void TickUnits(TankGame& game) const override;
    void Tick(TankGame& game) const override;

    // Puts an opponent record within what the configuration allows: an
    // unknown tank becomes "tank0" before its levels are bounded by it.
    static void Bound(Challenge& record, const Variables& vars);
    // "Name..." for a 1v1 panel: more than 11 characters keep their first 9.
    static std::string PanelName(const std::string& name);

  protected:
    // The mode's opponent records, in slot order; drawn now when the
    // profile holds none (a match started without the loading screen).
    virtual std::vector<Challenge*> Opponents() const = 0;
    // The first record is the player's ally.
    virtual bool TwoVsTwo() const { return false; }
    // After the result: ratings, streak and the results screen.
    virtual engine::Routine End(TankGame* game, MatchResult result) const = 0;
    // Runs, one physics step at a time, until a side is out, the player
    // surrenders or the time is up; one sudden death when the time ran out.
    static engine::Routine Clock(TankGame* game);
    // The rating and streak of an arena match, then the results screen.
    static engine::Routine EndArena(TankGame* game, MatchResult result);
};

}  // namespace game
