/*
 * Runs a match against recorded opponents from introduction to results. Introduce resets the
 * battle's arena state, bounds the records, spawns their tanks and hands them to the arena AI.
 * Play waits on Clock, which runs until a side is gone, the player surrenders or sudden death runs
 * out too, then turns the alive counts into a result for the mode's End. EndArena settles rating,
 * streak and results. The alive counts on TankGame tie these steps together, so they must be right
 * before Clock starts.
 */
#include "battle/modes/pvp_mode.h"

#include <algorithm>

#include "battle/ai_controller.h"
#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/command_line.h"
#include "engine/log.h"
#include "engine/physics/layer_mask.h"
#include "engine/platform/social.h"
#include "engine/time.h"
#include "engine/unicode.h"
#include "online/backend_manager.h"
#include "online/platform_manager.h"
#include "online/profanity_filter.h"
#include "online/tank_analytics.h"
#include "sdk/tarvok_ad_manager.h"
#include "ui/music_manager.h"
#include "vehicles/tank_container.h"

namespace game {

using engine::Log;

namespace {

std::string PlayerName() {
    return TankPrefs::GetString("challengeName", engine::Social::Platform().LocalUserName());
}

int ShownRating(const Challenge& c) {
    return c.actualRating != 0 ? c.actualRating : c.rating;
}

}  // namespace

// Forces a record into the ranges the configuration allows, changing it in place; Introduce calls
// it before a tank is spawned from the record.
void PvpMode::Bound(Challenge& c, const Variables& vars) {
    // The tank first: its own limits bound the rest.
    if (!vars.IsValidTankId(c.tankId)) c.tankId = "tank0";
    // The max with 0 keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    const int maxUpgrade = std::max(0, vars.GetMaxTankUpgradeLevel(c.tankId));
    c.armorLevel = std::clamp(c.armorLevel, 0, maxUpgrade);
    c.engineLevel = std::clamp(c.engineLevel, 0, maxUpgrade);
    c.gunLevel = std::clamp(c.gunLevel, 0, maxUpgrade);
    int skins = 3;
    // At most three skins are used: a tank with two allows 0 and 1, and one with none still allows
    // 0.
    if (const Tank* tank = vars.GetTank(c.tankId))
        skins = std::min(skins, std::max(1, static_cast<int>(tank->tankSkins.size())));
    c.skin = std::clamp(c.skin, 0, skins - 1);
    c.boosterLevel = std::clamp(c.boosterLevel, 0, 14);
    c.rating = std::clamp(c.rating, 0, std::max(0, vars.GetMaxTrophies()));
    c.boosterCount = std::clamp(c.boosterCount, 0, std::max(0, vars.GetBoosterCardCountMax()));
}

std::string PvpMode::PanelName(const std::string& name) {
    const std::u32string wide = engine::Unicode::Utf8ToUtf32(name);
    // Counted in code points, not bytes, so the cut cannot split a UTF-8 sequence: 11 pass
    // unchanged, while 12 become the first 9 and three dots.
    if (wide.size() <= 11) return name;
    return engine::Unicode::Utf32ToUtf8(wide.substr(0, 9)) + "...";
}

engine::Routine PvpMode::Introduce(TankGame* self) const {
    const GameMode mode = this->mode();
    const Variables& vars = self->Vars();
    // 1
    Log::Info("zyq log3 TankGame start  PlayerDataManager.IsSelectedGameModePvP 111");
    self->PlayerSurrendered = false;
    self->arenaAllies.clear();
    self->arenaEnemies.clear();
    // The player counts as the first ally; a 2v2 ally raises this to 2 below.
    self->arenaAlliesAliveCount = 1;
    self->arenaEnemiesAliveCount = 0;
    self->arenaResult.reset();

    // 2, 3
    std::vector<Challenge*> records = Opponents();
    self->arenaSlots.clear();
    TankGame::ArenaSlot me;
    me.name = PlayerName();
    me.rating = PlayerDataManager::GetRating(mode);
    me.profileId = TankPrefs::GetString("facebookId", "");
    me.countryCode = PlayerDataManager::GetCountryCode();
    me.isVip = true;
    // The player's slot goes first, so record j sits in slot j + 1.
    self->arenaSlots.push_back(me);
    for (const Challenge* c : records)
        self->arenaSlots.push_back(
            {c->name, ShownRating(*c), c->facebookId, c->countryCode, c->isVip});
    Log::Info(TwoVsTwo() ? "zyq log3 TankGame start  PlayerDataManager.IsSelectedGameModePvP 333"
                         : "zyq log3 TankGame start  PlayerDataManager.IsSelectedGameModePvP 222");

    // 4, 5
    for (auto& slot : self->arenaSlots) {
        // Filtered before it is shortened, because a word cut off by the dots might no longer be
        // recognised.
        slot.name = ProfanityFilter::Filter(slot.name, U'*');
        if (!TwoVsTwo()) slot.name = PanelName(slot.name);
    }
    if (self->screens.showArenaSlots) self->screens.showArenaSlots(mode, self->arenaSlots);

    // 6
    Log::Info("zyq log3 TankGame start   444");
    // The slots above were copied from the records before this, so the panels show the ratings as
    // received, while the tanks are spawned from the bounded values.
    for (Challenge* c : records) Bound(*c, vars);

    // 7
    Log::Info("zyq log3 TankGame start   555");
    self->InitAiSamplePoints();
    self->aiController = std::make_shared<AIController>();
    self->aiController->Init(*self);

    // 8
    std::vector<std::shared_ptr<AITankData>> computers;
    for (size_t j = 0; j < records.size(); ++j) {
        const bool ally = TwoVsTwo() && j == 0;
        TankContainer* t = self->SpawnArenaTank(*records[j], static_cast<int>(j), ally);
        if (!t) {
            Log::Warningf("the arena opponent \"{}\" has no tank to drive", records[j]->name);
            // The tank is not counted, so with no enemy tank at all the match is decided as soon
            // as Clock looks.
            continue;
        }
        if (ally) {
            self->arenaAllies.emplace_back(t);
            ++self->arenaAlliesAliveCount;
        } else {
            if (self->arenaTanksShouldCollide) {
                TankGame::SetLayerRecursive(t->transform(),
                                            engine::LayerMask::NameToLayer("PlayerTankRight"));
                // The call above goes through the tank's hierarchy, so the driver is put on its
                // own layer afterwards.
                if (t->driverRagdoll)
                    TankGame::SetLayerRecursive(t->driverRagdoll->transform(),
                                                engine::LayerMask::NameToLayer("TankDriver"));
            }
            if (!TwoVsTwo()) {
                if (t->healthBarBase) t->healthBarBase->SetActive(false);
                if (self->screens.arenaHealthBar) {
                    auto [bar, base] = self->screens.arenaHealthBar(1);
                    t->SetHealthBar(bar, base, false);
                }
                self->events.OnPlayerHealth();
            }
            t->UpdateHitMask();
            self->FlipTank(t);
            self->arenaEnemies.emplace_back(t);
            ++self->arenaEnemiesAliveCount;
        }
        computers.push_back(std::make_shared<AITankData>(
            *self->aiController, ally ? AI::Team::Left : AI::Team::Right, t, records[j]->rating));
    }

    // 9
    Log::Info("zyq log3 TankGame start   666");
    TankContainer* player = self->playerTankContainer.get();
    // Kept on the battle because the death trigger below needs it long after this routine is done.
    self->arenaPlayerRecord =
        std::make_shared<AITankData>(*self->aiController, AI::Team::Left, player, me.rating);
    if (player) {
        // The trigger and the delayed camera calls hold this Ref rather than the bare pointer, and
        // test it when they run, since the battle may be gone by then.
        engine::Ref<TankGame> game(self);
        player->AddHealthLossTrigger(Vehicle::TriggerAtHealth(
            [game] {
                TankGame* g = game.get();
                if (!g || !g->arenaPlayerRecord) return;
                // Runs before the alive counts are read below, so that they are taken with the
                // player dead.
                g->ArenaPlayerDied(*g->arenaPlayerRecord);
                if (g->screens.showOtherThanBoss) g->screens.showOtherThanBoss(false);
                auto follow = [game](bool ally) {
                    TankGame* b = game.get();
                    if (!b || !b->aiController || !b->arenaPlayerRecord) return;
                    const AITankData* to =
                        ally ? b->aiController->GetClosestAlly(*b->arenaPlayerRecord)
                             : b->aiController->GetEnemyLeader(*b->arenaPlayerRecord);
                    if (to && to->vehicle) b->cameraFollowTransform = to->vehicle->gameObject();
                };
                // With an ally still alive the match goes on, so the surrender button appears and
                // the camera goes to the ally; otherwise it goes to the enemies' leader.
                if (g->arenaAlliesAliveCount >= 1) {
                    if (g->screens.showSurrenderButton) g->screens.showSurrenderButton();
                    g->Delay(1, [follow] { follow(true); });
                } else if (g->arenaEnemiesAliveCount >= 1) {
                    g->Delay(1, [follow] { follow(false); });
                }
            },
            0));
    }
    self->aiController->AddPlayers(self->arenaPlayerRecord, std::move(computers));
    if (engine::CommandLine::Current().autoplay) {
        // --autoplay: the arena AI drives the player's tank as well.
        self->RemovePlayerControllers();
        // The player's own controllers are removed first, so that they do not steer against the
        // AI.
        self->aiController->DrivePlayer();
    }

    // 10
    co_await self->events.OnArenaIntro(self);
    self->arenaIntroDone = true;
}

// Counts in fixed steps up to ArenaTime, then through the second half again if time runs out with
// both sides alive. With 60 seconds, sudden death sets the clock to 30 and so lasts 30 more. When
// the match is stopped from outside, arenaClockDone stays false, which tells Play that there is no
// result.
engine::Routine PvpMode::Clock(TankGame* self) {
    // 1
    Log::Info("zyq log3 TankGame start PlayerDataManager.IsSelectedGameModePvP  888");
    self->arenaClock = 0;
    self->arenaTime = TankGame::ArenaTime;
    self->arenaPhase = 0;
    self->arenaClockDone = false;
    bool red = false;
    auto live = [self] {
        return TankGame::Running && self->arenaClock < self->arenaTime &&
               self->arenaAlliesAliveCount > 0 && self->arenaEnemiesAliveCount > 0 &&
               !self->PlayerSurrendered;
    };
    for (;;) {
        // 2
        while (live()) {
            if (self->screens.setArenaClock)
                self->screens.setArenaClock(
                    static_cast<int>(std::lround(self->arenaTime - self->arenaClock)), red);
            self->arenaClock += engine::Time::fixedDeltaTime();
            co_await engine::WaitForFixedUpdate();
        }
        // Stopped from outside (an abandoned match): no result.
        if (!TankGame::Running) co_return;
        // 3
        const bool timeUp = self->arenaAlliesAliveCount > 0 && self->arenaEnemiesAliveCount > 0 &&
                            !self->PlayerSurrendered;
        // Sudden death comes once: in phase 1, or with a side gone or a surrender, the match is
        // over.
        if (self->arenaPhase != 0 || !timeUp) break;
        self->arenaClock = self->arenaTime * 0.5f;
        self->StartSuddenDeath();
        MusicManager::SetToBossMusic();
        // Freezes scaled time for the banner; it has to be set back to 1 afterwards, or the battle
        // would stay frozen.
        engine::Time::SetTimeScale(0);
        if (self->screens.suddenDeathBanner) co_await self->screens.suddenDeathBanner();
        engine::Time::SetTimeScale(1);
        red = true;
        self->arenaPhase = 1;
    }
    // 4
    Log::Info("zyq log3 TankGame start PlayerDataManager.IsSelectedGameModePvP  999");
    // Marks a proper finish; without it Play returns before working out a result.
    self->arenaClockDone = true;
    TankGame::Running = false;
}

engine::Routine PvpMode::Play(TankGame* self) const {
    co_await Clock(self);
    if (TankGame::Running) co_return;
    if (!self->arenaClockDone) co_return;
    const MatchResult result = TankGame::ArenaResultOf(
        self->arenaAlliesAliveCount, self->arenaEnemiesAliveCount, self->PlayerSurrendered);
    // Counts a success just when the enemies are wiped out and the player's side still has a tank,
    // whatever the result says.
    if (self->arenaEnemiesAliveCount == 0 && self->arenaAlliesAliveCount >= 1)
        TarvokAdManager::AddLevelSuccessCount();
    self->arenaResult = result;
    co_await End(self, result);
}

// Settles a finished match for the selected mode, since a static method has no controller to ask.
// Rating and streak change first, because the record sent out and the results panel below use the
// new values.
engine::Routine PvpMode::EndArena(TankGame* self, MatchResult result) {
    const GameMode mode = PlayerDataManager::SelectedGameMode;
    // 1
    TankAnalytics::PvpMatchEnded(mode, result);
    PlayerDataManager::PvpGamePlayed();
    Log::Info("zyq log3 TankGame start PlayerDataManager.IsSelectedGameModePvP  aaa");

    // 2
    const int ratingBefore = PlayerDataManager::GetRating(mode);
    bool hadStreak = false;
    switch (result) {
        case MatchResult::Loss:
            // Noted before the reset below wipes it, so that the panel can still show a lost
            // streak.
            hadStreak = PlayerDataManager::GetWinStreak(mode) > 0;
            PlayerDataManager::AddLoseRating(mode);
            PlayerDataManager::ResetWinStreak(mode);
            break;
        case MatchResult::Win: {
            PlayerDataManager::AddWinRating(mode);
            if (self->screens.addStarsFromGameMode) self->screens.addStarsFromGameMode(mode, 1);
            PlayerDataManager::AddToChestProgress(ChestProgressionType::Pvp, 1);
            // The streak goes up first, so this win is already in it when the streak's rating is
            // added.
            PlayerDataManager::AdvanceWinStreak(mode);
            PlayerDataManager::AddWinStreakRating(mode);
            const int now = PlayerDataManager::GetRating(mode);
            const std::string label = mode == GameMode::Arena ? "1v1" : "2v2";
            // Reports a mark just on crossing it: 95 to 108 reports 100, and 100 to 112 reports
            // nothing. The rating read above includes the streak's addition.
            if (ratingBefore <= 99 && now > 99)
                TankAnalytics::NewAttributionEvent(TankAnalytics::AttributionEvent::RatingReached,
                                                   100, label);
            else if (ratingBefore <= 999 && now > 999)
                TankAnalytics::NewAttributionEvent(TankAnalytics::AttributionEvent::RatingReached,
                                                   1000, label);
            break;
        }
        case MatchResult::Tie:
            hadStreak = PlayerDataManager::GetWinStreak(mode) > 0;
            PlayerDataManager::ResetWinStreak(mode);
            break;
    }

    // 3
    const int ratingAfter = PlayerDataManager::GetRating(mode);
    Log::Info("zyq log3 TankGame start PlayerDataManager.IsSelectedGameModePvP  bbb");

    // 4
    if (BackendManager* backend = BackendManager::instance()) {
        Challenge me;
        me.name = PlayerName();
        if (self->playerTank) {
            me.tankId = self->playerTank->id;
            me.skin = PlayerDataManager::GetSelectedSkin(*self->playerTank);
            me.tankLevel = PlayerDataManager::GetTankUpgradeLevel(*self->playerTank);
        }
        if (TankContainer* p = self->playerTankContainer.get()) {
            me.boosterId = p->Booster.id;
            me.boosterCount = p->Booster.Count;
            me.boosterLevel = p->Booster.Level;
        }
        // Both ratings get the new value, so ShownRating gives the same number whichever it takes.
        me.rating = me.actualRating = ratingAfter;
        me.countryCode = PlayerDataManager::GetCountryCode();
        me.facebookId = TankPrefs::GetString("facebookId", "");
        me.isVip = true;
        backend->SendChallenge(me, mode);
    }
    Log::Info("zyq log3 TankGame start PlayerDataManager.IsSelectedGameModePvP  ccc");

    // 5, 6
    const Variables& vars = self->Vars();
    const int streak = PlayerDataManager::GetWinStreak(mode);
    for (const auto& a : vars.GetWinStreakAchievements(mode, streak))
        PlatformManager::ReportAchievement(a.achievement);

    // 7
    TankGame::ArenaOutcome outcome;
    outcome.mode = mode;
    outcome.result = result;
    outcome.ratingBefore = ratingBefore;
    outcome.ratingAfter = ratingAfter;
    outcome.winStreak = streak;
    outcome.winStreakBonus = vars.GetWinStreakBonus(streak);
    // A first win, streak 1, is not shown and a second, 2, is; a loss after a streak of 4 is shown
    // through hadStreak, although the streak has been reset.
    outcome.showWinStreak = hadStreak || streak > 1;
    if (self->screens.showGameEndArena) self->screens.showGameEndArena(outcome);
    if (self->screens.hideGameMenu) self->screens.hideGameMenu();
    Log::Info(mode == GameMode::Arena2v2
                  ? "zyq log3 TankGame start PlayerDataManager.IsSelectedGameModePvP  eee"
                  : "zyq log3 TankGame start PlayerDataManager.IsSelectedGameModePvP  ddd");

    // 8
    TankPrefs::Save();
    self->RemovePlayerControllers();
    if (self->aiController) self->aiController->Disable();
    Log::Info("zyq log3 TankGame start end");
    co_return;
}

void PvpMode::TickUnits(TankGame& game) const {
    // The player's own tank is in neither list; an entry may be empty, hence the test.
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
