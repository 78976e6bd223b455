#include "screens/main_menu.h"

#include <algorithm>
#include <string>

#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "core/version_manager.h"
#include "engine/log.h"
#include "engine/render/art.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/localized_text.h"
#include "online/notification_manager.h"
#include "sdk/tarvok_ad_manager.h"
#include "sdk/zelto_sdk.h"
#include "ui/animated_currency_controller.h"
#include "ui/count_text.h"
#include "ui/menu_controller.h"
#include "ui/music_manager.h"
#include "ui/small_popups.h"

namespace game {

namespace {
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
void ShowByName(const char* name) {
    if (!MenuController::ShowMenuByName(name))
        engine::Log::Warningf("MainMenu: no screen {}", name);
}
}  // namespace

MainMenu::GridFit MainMenu::FitForAspect(float aspect) const {
    float f = (aspect - 1.3333334f) / (1.7777778f - 1.3333334f);
    f = std::clamp(f, 0.0f, 1.0f);
    GridFit g;
    g.scale = {Lerp(ContainerScalingMin.x, ContainerScalingMax.x, f),
               Lerp(ContainerScalingMin.y, ContainerScalingMax.y, f),
               Lerp(ContainerScalingMin.z, ContainerScalingMax.z, f)};
    g.cellWidth = Lerp(CellWidthLimits.min, CellWidthLimits.max, f);
    g.spacing = Lerp(CellSpacingLimits.min, CellSpacingLimits.max, f);
    return g;
}

float MainMenu::ChestFill(int progress, int pointsNeeded) {
    if (pointsNeeded <= 0) return 0;
    return std::clamp(float(progress) / float(pointsNeeded), 0.0f, 1.0f);
}

void MainMenu::AddStarsFromGameMode(GameMode mode, int count) {
    int i = int(mode);
    if (i < 0 || i >= int(starsToAddPerGameMode.size())) return;
    starsToAddPerGameMode[i] += count;
}

bool MainMenu::HaveStarsToAdd() const {
    return std::any_of(starsToAddPerGameMode.begin(), starsToAddPerGameMode.end(),
                       [](int n) { return n > 0; });
}

void MainMenu::ShowQuitDialog() {
    if (showQuitDialog)
        showQuitDialog();
    else
        engine::Log::Warning("MainMenu: no quit dialog");
}

void MainMenu::PlayArena(GameMode mode, int aiCount) {
    NeedToBeOnlinePopup::OnlineAction([mode, aiCount] {
        PlayerDataManager::FetchCountryCode(false);
        PlayerDataManager::SelectedGameMode = mode;
        PlayerDataManager::ArenaMultiplayerAICount = aiCount;
        int rating = PlayerDataManager::GetRating(mode);
        if (mode == GameMode::Arena && LoadingScreen::RequestChallenge)
            LoadingScreen::RequestChallenge(rating);
        if (mode == GameMode::Arena2v2 && LoadingScreen::RequestChallenges)
            LoadingScreen::RequestChallenges(rating, aiCount);
        MenuController::HideMenu<MainMenu>();
        ShowByName("GarageMenu");
    });
}

void MainMenu::RequestCustomInfo() {
    std::string host = engine::Settings::GetString("sdk.contentServerHost", "");
    engine::Ref<MainMenu> self(this);
    auto fail = [self](const std::string& error) {
        engine::Log::Info("获取格子信息失败：" + error);
        if (self) self->customInfo = CustomInfo{};
    };
    if (host.empty()) {
        fail("no content server set");
        return;
    }
    if (host.back() == '/') host.pop_back();
    ZeltoSdk::Instance()->HttpGet(
        host + "/Vexholm/Tank/wxcdn/Custom.json",
        [self](const HttpGetSuccessResult& r) {
            engine::Log::Info("获取格子信息成功：" + r.Data.substr(0, 2048));
            if (!self) return;
            // A body that is not a usable record keeps the defaults.
            self->customInfo = CustomInfo::FromJson(r.Data).value_or(CustomInfo{});
        },
        fail, {}, 60);
}

void MainMenu::Wire() {
    if (wired_) return;
    wired_ = true;
    SetInstance(this);
    RequestCustomInfo();
    if (playAdventureButton.button)
        playAdventureButton.button->onClick.AddListener([] {
            PlayerDataManager::SelectedGameMode = GameMode::Adventure;
            MenuController::HideMenu<MainMenu>();
            ShowByName("GarageMenu");
        });
    if (play1V1Button.button)
        play1V1Button.button->onClick.AddListener([this] { PlayArena(GameMode::Arena, 1); });
    if (play2V2Button.button)
        play2V2Button.button->onClick.AddListener([this] { PlayArena(GameMode::Arena2v2, 3); });
    if (classicModeButton.button)
        classicModeButton.button->onClick.AddListener([] {
            MenuController::HideMenu<MainMenu>();
            ShowByName("ClassicModeMenu");
            AdsManager::ShowInterstitial();
        });
    auto chest = [](ProgressChestView& v, ChestProgressionType type) {
        if (!v.button) return;
        ProgressChestView* view = &v;
        v.button->onClick.AddListener([view, type] {
            if (!view->openable) return;
            if (openProgressChest)
                openProgressChest(type);
            else
                engine::Log::Warning("MainMenu: no chest opening yet");
        });
    };
    chest(pvpChest, ChestProgressionType::Pvp);
    chest(adventureChest, ChestProgressionType::Adventure);
    if (videoChestButton)
        videoChestButton->onClick.AddListener([] {
            if (openVideoChest) openVideoChest();
        });
}

void MainMenu::ApplyChest(ProgressChestView& v, ChestProgressionType type) {
    const Variables* vars = Variables::instance();
    int need = vars ? vars->GetChestPointsNeeded(type) : -1;
    int progress = PlayerDataManager::GetChestProgress(type);
    if (need <= 0) {
        static bool logged = false;
        if (!logged) engine::Log::Warning("MainMenu: a chest track needs no points; shown empty");
        logged = true;
    }
    if (v.image && need > 0) {
        auto next = PlayerDataManager::GetNextChest(type);
        if (auto s = engine::Art::GetSprite(next.sprite)) v.image->SetSprite(s);
    }
    if (v.counter) v.counter->Init(progress, std::max(need, 0));
    float fill = ChestFill(progress, need);
    if (v.fill) v.fill->SetFillAmount(fill);
    v.openable = need > 0 && progress >= need;
}

void MainMenu::UpdatePlayMenu(bool updateChests) {
    if (play1V1Button.scoreText)
        play1V1Button.scoreText->SetText(
            std::to_string(PlayerDataManager::GetRating(GameMode::Arena)));
    if (play2V2Button.scoreText)
        play2V2Button.scoreText->SetText(
            std::to_string(PlayerDataManager::GetRating(GameMode::Arena2v2)));
    if (playAdventureButton.scoreText)
        playAdventureButton.scoreText->SetText(
            std::to_string(PlayerDataManager::GetLeaderboardScore(LeaderboardID::Adventure)));
    if (!HaveStarsToAdd()) {
        int level = PlayerDataManager::GetSelectedLevel(GameMode::Adventure);
        for (int i = 0; i < int(adventureThemeLogos.size()); ++i) {
            if (!adventureThemeLogos[i]) continue;
            adventureThemeLogos[i]->SetActive(i == level);
            adventureThemeLogos[i]->transform().SetLocalScale({1, 1, 1});
        }
        if (adventureStageText) {
            adventureStageText->gameObject()->transform().SetLocalScale({1, 1, 1});
            if (auto* t = adventureStageText->gameObject()->GetComponent<engine::Label>())
                t->SetColor(engine::Color::white());
        }
    }
    if (updateChests) {
        ApplyChest(pvpChest, ChestProgressionType::Pvp);
        ApplyChest(adventureChest, ChestProgressionType::Adventure);
    }
    if (videoChest) {
        auto* ads = TarvokAdManager::Instance();
        videoChest->SetActive(ads && ads->GetVideoChestCountLeft() > 0);
    }
    if (buttonLayoutGroup && engine::Screen::height() > 0) {
        GridFit g = FitForAspect(float(engine::Screen::width()) / float(engine::Screen::height()));
        buttonLayoutGroup->gameObject()->transform().SetLocalScale(g.scale);
        buttonLayoutGroup->cellSize.x = g.cellWidth;
        buttonLayoutGroup->spacing.x = g.spacing;
    }
}

void MainMenu::OnEnable() {
    SetInstance(this);
    rewardCalendarShown_ = false;
    int level = PlayerDataManager::GetSelectedLevel(GameMode::Adventure);
    for (int i = 0; i < int(adventureThemeLogos.size()); ++i)
        if (adventureThemeLogos[i]) adventureThemeLogos[i]->SetActive(i == level);
    if (HaveStarsToAdd())
        adventureLogoLevel = level;
    else if (adventureStageText)
        adventureStageText->gameObject()->SetActive(true);
    if (adventureStageText)
        adventureStageText->SetParameter("STAGE",
                                         std::to_string(PlayerDataManager::GetCurrentStage() + 1));
    UpdatePlayMenu(!HaveStarsToAdd());
    MenuController::backButtonFallbackAction.Add([this] { ShowQuitDialog(); }, this);
    MenuController::UpdateTopMenu();
    if (PlayerDataManager::GamesThisSession > 0 &&
        !NotificationManager::NotificationRegistrationAsked())
        NotificationManager::TryFullInit();
    PlayerDataManager::SaveToCloudOnNextInterval = true;
    if (PlayerDataManager::IsInitialized && !PlayerDataManager::HasActiveDailyOffer()) {
        PlayerDataManager::SetDailyOfferTime();
        PlayerDataManager::SetDailyOffers(PlayerDataManager::GenerateDailyOffers());
    }
    AdsManager::HideBanner();
}

void MainMenu::Start() {
    MusicManager::CrossFadeToMenu(3, true);
    UpdatePlayMenu(true);
}

void MainMenu::OnEnter() {
    bool bonusDue = PlayerDataManager::IsTimeForDailyBonus();
    if (bonusDue && showRewardCalendar && TankPrefs::GetInt("privacyPolicyAgreed") == 1 &&
        !rewardCalendarShown_ && !TankGame::Running) {
        rewardCalendarShown_ = true;
        MenuController::Delay(0.25f, [] {
            if (showRewardCalendar) showRewardCalendar();
        });
    }
    if (!bonusDue) VersionManager::ShowWhatsNew();
}

void MainMenu::OnLeave() {
    AnimatedCurrencyController::CancelAllAnimations();
}

void MainMenu::OnDisable() {
    for (GameModeButton* b : {&play1V1Button, &play2V2Button, &playAdventureButton}) {
        if (!b->glow) continue;
        b->glow->gameObject()->SetActive(false);
    }
    AnimatedCurrencyController::CancelAllAnimations();
    starsToAddPerGameMode.fill(0);
    UpdatePlayMenu(true);
    MenuController::backButtonFallbackAction.RemoveKey(this);
    AdsManager::ShowBanner();
}

}  // namespace game
