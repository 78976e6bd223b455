/*
 * Builds a hand-made game configuration and runs the profile code on it, with the process-wide
 * hooks for configuration, saves, clock and random draws pointed at members of the test fixture.
 * Setup installs the time zone and configuration before the clock, save store and generator, and
 * teardown detaches them all while those members still exist. A test then either takes a component
 * that is only registered as the instance, or starts one and lets frames run its start-up routine.
 * A restart replaces the engine and resets the run state but keeps the same files, which is how
 * saved values are checked across runs.
 */
#pragma once
// Shared by the profile tests: a small configuration, a save store on files
// in memory that counts its writes, a fixed local clock and a seeded
// generator. Each test is a fresh run of the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/player_data_services.h"
#include "core/save_file_system.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/datetime.h"
#include "engine/object.h"
#include "engine/random.h"
#include "online/backend_manager.h"
#include "online/online_links.h"
#include "sdk/sdk_links.h"
#include "sdk/zelto_init.h"
#include "support/engine_fixture.h"
#include "support/memory_save_files.h"

namespace profiletest {

using engine::DateTime;
using engine::DateTimeKind;
using game::PlayerDataManager;
using game::Rarity;
using game::TankPrefs;
using PDM = game::PlayerDataManager;

// Eleven tanks (more garage positions than the first nine), four card steps
// per rarity (10 cards at most), two boosters, four chests, twelve levels.
inline game::Variables MakeProfileConfig() {
    game::Variables v;
    const Rarity rarities[] = {Rarity::Common, Rarity::Lite, Rarity::Rare,  Rarity::Epic,
                               Rarity::Common, Rarity::Lite, Rarity::Rare,  Rarity::Epic,
                               Rarity::Common, Rarity::Rare, Rarity::Common};
    // Types repeat after ten, so tank10 shares its type with tank0; the Mk2 suffix keeps their
    // names apart.
    for (int i = 0; i < 11; ++i) {
        game::Tank t;
        t.id = "tank" + std::to_string(i);
        t.type = static_cast<game::PlayerTankType>(i % 10);
        t.name = std::string(game::EnumName(t.type)) + (i >= 10 ? "Mk2" : "");
        t.rarity = rarities[i];
        t.tankSkins.resize(2);
        t.tankSkins[0].name = "SkinStandard";
        t.tankSkins[1].name = "SkinDesert";
        t.tankSkins[1].price = 100;
        v.tanks.push_back(t);
        v.tankOrder.push_back(i);
    }
    const float gemValues[] = {0.5f, 1, 2, 4};
    // The index doubles as the rarity's numeric value, so gemValues must stay in the order of the
    // enum.
    for (int r = 0; r < 4; ++r) {
        game::TankRarityProgression p;
        p.rarity = static_cast<Rarity>(r);
        p.levelUpCostCards = {1, 2, 3, 4};
        p.levelUpCostCoins = {10, 20, 30, 40};
        p.cardGemValue = gemValues[r];
        v.tankRarityProgression.push_back(p);
    }
    // The top level, 4, matches the four cost steps in each rarity's progression; change them
    // together.
    v.tankLevelMinMax = {0, 4};
    game::Booster airstrike;
    airstrike.id = "Airstrike";
    airstrike.type = game::BoosterGameplayType::Airstrike;
    game::Booster mine;
    mine.id = "Mine";
    mine.type = game::BoosterGameplayType::Mine;
    v.boosters = {airstrike, mine};
    v.boosterCardsPerLevelUp = {1, 3, 6, 10};
    v.boosterLevelUpCosts = {0, 40, 80, 140};
    // The four drop chances add up to 1.
    const float drops[] = {0.4f, 0.3f, 0.2f, 0.1f};
    for (int r = 0; r < 4; ++r) {
        game::ChestStruct c;
        c.rarity = static_cast<Rarity>(r);
        c.gemValue = 20 * (r + 1);
        c.dropProbability = drops[r];
        v.chests.push_back(c);
    }
    v.chestProgression = {{game::ChestProgressionType::Pvp, 4},
                          {game::ChestProgressionType::Adventure, 3}};
    game::ChestGenerationSettings common;
    common.rarity = Rarity::Common;
    common.newTankCardProbability = 0.5f;
    common.tankCardPool = {
        {Rarity::Common, 0, {1, 2}}, {Rarity::Rare, 0.3f, {1, 2}}, {Rarity::Epic, 0.1f, {1, 2}}};
    v.chestRewards = {common};
    v.levels.resize(12);
    v.ranks = {{0, "Recruit", "", "", game::AchievementID::Corporal},
               {100, "Private", "", "", game::AchievementID::Sergeant},
               {500, "Major", "", "", game::AchievementID::Major}};
    v.scoreAchievements = {{50, game::AchievementID::Highscore50},
                           {100, game::AchievementID::Highscore100}};
    v.rankStats.resize(2);
    v.rankStats[0].maxTrophies = 100;
    v.rankStats[0].loseTrophies = 20;
    v.rankStats[0].winTrophies = 30;
    v.rankStats[1].maxTrophies = 300;
    v.rankStats[1].loseTrophies = 25;
    v.rankStats[1].winTrophies = 30;
    v.winStreakBonuses = {1, 2, 3, 4, 5};
    v.dailyBonusAmounts = {5, 10, 15, 20, 25, 30, 50};
    v.dollarGemValue = 60;
    v.gemCoinValue = 280;
    v.premiumOfferMultiplier = 1.25f;
    v.premiumOfferProbabilities = {{Rarity::Common, 0.55f, {1, 2}},
                                   {Rarity::Rare, 0.35f, {1, 2}},
                                   {Rarity::Epic, 0.1f, {1, 2}}};
    v.premiumDailyOfferDiscounts = {0.2f, 0.3f, 0.4f};
    v.dailyOfferDiscount = {0.1f, 0.3f};
    v.dailyOfferStackSize = {0.5f, 1.0f};
    v.bundles = {{"bundle0", 2}, {"bundle1", 2}, {"bundle2", 2}, {"bundle3", 2}};
    return v;
}

// Save files in memory; every write is counted.
using CountingFiles = testsupport::MemorySaveFiles;

class ProfileTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The value is copied into a string because the setenv call that follows may invalidate
        // the pointer getenv returned.
        const char* tz = std::getenv("TZ");
        if (tz) savedTz_ = tz;
        UseTimeZone("UTC0");
        game::Globals::Load();
        config_ = MakeProfileConfig();
        // Only the address is handed over, so a test can edit config_ afterwards and the game code
        // reads the edited values.
        game::Variables::SetInstance(&config_);
        // The services the profile reports to, as the start-up connects them.
        game::ConnectSdkLinks();
        game::ConnectOnlineLinks();
        SetLocalNow(DateTime(2024, 3, 14, 18, 5, 9));
        // Old preferences are dropped first, then the memory store is attached, and only then does
        // Initialize run, so it works on files_ and not on a store left from elsewhere.
        TankPrefs::ResetForTests();
        TankPrefs::SetFileSystem(&files_);
        TankPrefs::Initialize();
        ResetRun();
        // A fixed seed makes each test draw the same sequence, whatever ran before it.
        rng_.Seed(7);
        PDM::SetRandomGenerator(&rng_);
    }
    void TearDown() override {
        ResetRun();
        PDM::SetRandomGenerator(nullptr);
        TankPrefs::ResetForTests();
        TankPrefs::SetFileSystem(nullptr);
        game::Variables::SetInstance(nullptr);
        // The clock callback captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        DateTime::SetClockForTests(nullptr);
        EngineTest::TearDown();
        // An empty savedTz_ means TZ was not set at all, which is restored by unsetting it and not
        // by writing an empty value.
        if (savedTz_)
            setenv("TZ", savedTz_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Forgets the run state, the hooks and the neighbours' class state.
    void ResetRun() {
        // These are statics that outlive a test; a hook left set here would call into the next
        // test's run.
        PDM::ResetRunState();
        PDM::ShowOutOfCurrencyPopup = nullptr;
        PDM::IsCloudSaveMenuOpen = nullptr;
        PDM::SetSoundOn = nullptr;
        PDM::OpenChestInPopup = nullptr;
        PDM::IsChestPopupBusy = nullptr;
        game::profileservices::OnAttribution.Clear();
        game::ZeltoInit::IsLogin = false;
        game::LoadingScreen::ResetForTests();
        game::BackendManager::ResetClassState();
    }

    static void UseTimeZone(const char* tz) {
        setenv("TZ", tz, 1);
        // setenv alone changes only the environment; tzset makes the C library take up the new
        // zone.
        tzset();
    }
    // The clock reads this local wall-clock time.
    void SetLocalNow(DateTime local) {
        // SpecifyKind marks the value as local without shifting it, then the conversion shifts it
        // to UTC. Under UTC0 18:05:09 stays as it is; in a zone five hours behind UTC it would be
        // held as 23:05:09. Set the zone before calling this.
        now_ = DateTime::SpecifyKind(local, DateTimeKind::Local).ToUniversalTime();
        // The callback reads now_ at each call, so time stands still until a test moves it.
        DateTime::SetClockForTests([this] { return now_.Ticks(); });
    }
    void AdvanceClock(engine::TimeSpan span) {
        now_ = now_ + span;
        DateTime::SetClockForTests([this] { return now_.Ticks(); });
    }

    // A profile component, initialised; the start-up routine runs from here.
    PlayerDataManager* StartProfile() {
        auto* obj = engine::GameObject::Create("Profile");
        auto* profile = obj->AddComponent<PlayerDataManager>();
        profile->Initialize();
        return profile;
    }
    // The start-up routine to its end (log-in already seen).
    PlayerDataManager* StartProfileToEnd() {
        // The flag must be set before the start-up routine runs. ResetRun clears it, so a start
        // after Restart needs it set again, as happens here.
        game::ZeltoInit::IsLogin = true;
        PlayerDataManager* profile = StartProfile();
        Frames(5);
        return profile;
    }
    // A profile component that is the instance but has not started up.
    PlayerDataManager* IdleProfile() {
        auto* obj = engine::GameObject::Create("Profile");
        auto* profile = obj->AddComponent<PlayerDataManager>();
        // Initialize is not called here, so the instance has to be registered by hand.
        PDM::SetInstance(profile);
        return profile;
    }
    // A new run on the same files.
    void Restart() {
        // The old engine goes first, so its objects are gone before the static state they use is
        // reset. Preferences are then initialised again from files_, and the new engine comes
        // last. Pointers to earlier profiles are invalid after this. The clock, config_ and the
        // position of rng_ carry over.
        engine_.reset();
        ResetRun();
        TankPrefs::ResetForTests();
        TankPrefs::Initialize();
        engine_ = std::make_unique<engine::Engine>();
    }

    const game::Tank& Tank(int i) const { return config_.tanks[i]; }
    int Int(std::string_view key, int fallback = 0) const {
        return TankPrefs::GetInt(key, fallback);
    }
    std::string Text(std::string_view key) const { return TankPrefs::GetString(key, ""); }

    game::Variables config_;
    CountingFiles files_;
    engine::Rng rng_;
    DateTime now_;
    std::optional<std::string> savedTz_;
};

}  // namespace profiletest
