#pragma once
// The rules of a match that differ between the game modes, one controller per
// mode behind this interface: the set-up, the per-frame tick, the spawn
// director's quota and bosses, a unit killed, the player died, the end check,
// the score and the results. The battle asks the controller of the selected
// mode each time (TankGame::Mode()), so a match follows the selected mode
// as it always did.
//
// A controller keeps no state: the match's state lives on the battle, where
// the screens and the tests read it. Each mode registers one controller in
// match_mode.cpp.
#include <optional>

#include "core/game_types.h"
#include "engine/math_types.h"
#include "engine/routine.h"

namespace game {

class Enemy;
class TankContainer;
class TankGame;

class MatchMode {
  public:
    virtual ~MatchMode() = default;

    virtual GameMode mode() const = 0;
    // The mode's name in analytics and logs (TankGame::GameModeToString).
    virtual const char* ReportName() const = 0;

    // ---- set-up
    // The level the match is played on; the arena's level unless told.
    virtual int Level() const;
    // The stage counter the match starts from.
    virtual int FirstStage() const { return 0; }
    // The freshly spawned player's tank, before its booster and the camera.
    virtual void SetUpPlayer(TankGame&, TankContainer&) const {}
    // Once the ground is built around the player: the best score shown.
    virtual void SetUpScore(TankGame&) const {}
    // The last step before OnGameBegin: the arena's opponents and introduction.
    virtual engine::Routine Introduce(TankGame*) const { return {}; }
    // After OnGameBegin, until the match is over: the watch loop or the arena clock.
    virtual engine::Routine Play(TankGame* game) const = 0;

    // ---- per frame
    // Before the player's upkeep: the wheels of the mode's own units.
    virtual void TickUnits(TankGame&) const {}
    // After the background: the spawn director or the arena AI, and the progress bar.
    virtual void Tick(TankGame& game) const = 0;

    // ---- the spawn director
    // Kills that bring the boss of stage `stage` (0 or more).
    virtual int BossKillCount(int stage) const;
    // Groups and coin rows come between the bosses.
    virtual bool SpawnsGroups() const { return true; }
    // After an ordinary enemy joined the battle.
    virtual void EnemySpawned(TankGame&) const {}
    // The enemy type of the next boss (there is at least one enemy type);
    // the level's own bosses unless told.
    virtual int NextBossType(TankGame& game) const;

    // ---- a unit killed
    struct KillReward {
        int coins = 0;
        int score = 0;
    };
    // Coins and score for a killed PvE enemy or boss scoring `reward`; none
    // where kills pay nothing.
    virtual std::optional<KillReward> RewardFor(TankGame&, int) const { return std::nullopt; }
    // The boss has just died: its bonus, the banner.
    virtual void BossKilled(TankGame&, const Enemy&) const {}
    // Its wreck has been made where it died (local position).
    virtual void BossWrecked(TankGame&, engine::Vector3) const {}
    // The boss and its panel are gone.
    virtual void BossGone(TankGame&) const {}
    // A moment after the boss's death: the results or the next stage.
    virtual engine::Routine AfterBoss(TankGame*) const { return {}; }

    // ---- the player died
    // The end of a life, once the match noticed it.
    virtual engine::Routine PlayerDied(TankGame*) const { return {}; }

    // ---- end check
    // The match is over even though Running is still set.
    virtual bool Ended(const TankGame&) const { return false; }

    // ---- score and results
    // The board of the mode's best score; none for a mode that keeps none.
    virtual std::optional<LeaderboardID> BestScoreId() const { return std::nullopt; }
    // The end of the match reports the level's play time.
    virtual bool TimesLevel() const { return false; }

    // The registered controller of `mode`; Adventure's for a mode with none.
    static const MatchMode& Of(GameMode mode);
    // The registered controller of `mode`, or none.
    static const MatchMode* Find(GameMode mode);
};

}  // namespace game
