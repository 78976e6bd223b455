/*
 * Builds and runs the screen where the player picks a classic level or starts a boss rush. The
 * builder makes one card per configured level, fills the references and then calls Wire, which
 * attaches the button handlers once; OnEnable afterwards refreshes what is shown from
 * PlayerDataManager. Pressing a card either selects its level and moves on to the garage or, while
 * the level is locked, pays coins through a transaction whose success callback unlocks, saves and
 * plays a fade. Boss rush takes the same transaction route unless the next run is marked free. The
 * selection is kept in PlayerDataManager, so it must be written before the garage opens.
 */
#include "screens/classic_mode_menu.h"

#include <algorithm>
#include <string>

#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "online/tank_analytics.h"
#include "screens/garage_menu.h"
#include "screens/out_of_currency_popup.h"
#include "ui/audio_map.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"
#include "ui/show.h"

namespace game {

using engine::Log;

namespace {

// Length in seconds of each half of the unlock animation; fading the button out and the score in
// takes 0.8 together.
constexpr float kUnlockFade = 0.4f;

// Answers null for an index outside the configuration, so callers must check. The static flag
// limits the warning to the first bad index of the run. The pointer leads into the configuration's
// own vector and is good only while that vector stays unchanged.
const Variables::Level* LevelOf(int index) {
    const auto& levels = PlayerDataManager::Config().levels;
    if (index >= 0 && index < static_cast<int>(levels.size())) return &levels[index];
    static bool told = false;
    if (!told) {
        told = true;
        Log::Warningf("ClassicModeMenu: no level {} in the configuration", index);
    }
    return nullptr;
}

void OpenGarage() {
    MenuController::HideMenu<ClassicModeMenu>();
    MenuController::ShowMenu<GarageMenu>();
}

void SetAlpha(const engine::Ref<engine::CanvasGroup>& g, float a) {
    if (g) g->SetAlpha(a);
}

}  // namespace

// ---- a level's card

void ClassicModeButton::Wire() {
    // Listeners add up, so wiring twice would make one press run its action twice. The button
    // references must be filled before this call, because an empty one is simply skipped.
    if (wired_) return;
    wired_ = true;
    const Variables::Level* l = LevelOf(level());
    price = l ? l->price : 0;
    if (unlockButton) unlockButton->onClick.AddListener([this] { Unlock(); });
    if (button)
        button->onClick.AddListener([this] {
            // The lock is read at the moment of the press, so the same listener starts playing
            // after a purchase without being wired again.
            if (PlayerDataManager::LevelLocked(level()))
                Unlock();
            else
                Play();
        });
    if (coinMultiplierText)
        if (auto* lt = coinMultiplierText->gameObject()->GetComponent<engine::LocalizedText>())
            lt->SetParameter("AMOUNT", std::to_string(l ? l->coinsPerScore : 0) + "X");
}

void ClassicModeButton::OnEnable() {
    // Before Wire has run the price has not been read, so an early enable leaves the card alone.
    if (!wired_) return;
    const bool locked = PlayerDataManager::LevelLocked(level());
    Show(unlockButton, locked);
    // Undoes what an earlier purchase left behind: UnlockAnimation fades this group out and Unlock
    // disables the button.
    SetAlpha(unlockGroup, 1);
    if (unlockButton) unlockButton->SetInteractable(true);
    if (unlockPriceText) unlockPriceText->SetText(std::to_string(price));
    Show(scoreText, !locked);
    if (scoreText)
        scoreText->SetText(std::to_string(PlayerDataManager::GetLeaderboardScore(leaderboard)));
    // An unlock animation cut short can leave the score half transparent; an unlocked card
    // therefore goes back to full alpha on each enable.
    if (!locked) {
        SetAlpha(scoreGroup, 1);
        SetAlpha(scoreBackground, 1);
    }
}

void ClassicModeButton::Play() {
    PlayerDataManager::SelectedGameMode = GameMode::Classic;
    PlayerDataManager::SetSelectedLevel(level(), GameMode::Classic);
    OpenGarage();
}

void ClassicModeButton::Unlock() {
    // Both the unlock button and the card itself lead here, so the lock is checked again and a
    // level already owned is not paid for twice.
    if (!PlayerDataManager::LevelLocked(level())) return;
    // The failure callback enables the button again. After a success it stays disabled while it
    // fades, until OnEnable resets it.
    if (unlockButton) unlockButton->SetInteractable(false);
    // The callbacks may run after the card is gone, so they hold a Ref that can be tested instead
    // of a bare this. The price is copied as well, which lets the failure branch fill its popup
    // without the card.
    engine::Ref<ClassicModeButton> self(this);
    const int p = price;
    PlayerDataManager::OnTransaction(
        CurrencyType::Coins, p,
        [self, p] {
            if (!self) return;
            // The unlock comes before both saves so that they contain it. The animation starts
            // last: by then the purchase is complete, and leaving the screen midway costs only the
            // effect.
            PlayerDataManager::UnlockLevel(self->level());
            TankPrefs::Save();
            TankPrefs::SaveAndSendToCloud(true);
            // The reported name uses the zero-based index: the first level is "level0" here
            // although its card node is called "Level1".
            TankAnalytics::BoughtWithSoftCurrency("level", "level" + std::to_string(self->level()),
                                                  p);
            MenuController::UpdateTopMenu();
            self->StartCoroutine(UnlockAnimation(self));
        },
        [self, p] {
            if (auto* popup = MenuController::ShowMenu<OutOfCurrencyPopup>())
                popup->SetCurrency(CurrencyType::Coins, p);
            if (self && self->unlockButton) self->unlockButton->SetInteractable(true);
        });
}

engine::Routine ClassicModeButton::UnlockAnimation(engine::Ref<ClassicModeButton> self) {
    // Runs over many frames, so it takes the Ref by value and tests it again after every wait,
    // since the card may be destroyed in between. The button fades out first, then the score fades
    // in where it stood.
    AudioMap* map = AudioMap::instance();
    AudioMap::PlayClipAt("levelUnlock", {}, map ? map->uiMixerGroup() : nullptr, 0);
    for (float t = 0; t < kUnlockFade; t += engine::Time::deltaTime()) {
        if (!self) co_return;
        // The exponential ease does most of its work early: halfway through, at t = 0.2, the
        // button's alpha is already about 0.03. The fade-in below mirrors it, staying near 0.03 at
        // its own halfway point and rising late.
        SetAlpha(self->unlockGroup,
                 1 - engine::Easing::Evaluate(engine::Ease::easeOutExpo, t / kUnlockFade));
        co_await engine::NextFrame{};
    }
    if (!self) co_return;
    Show(self->unlockButton, false);
    // Both groups go to 0 before the score text is shown; otherwise it would flash at its old
    // alpha for a frame.
    SetAlpha(self->scoreGroup, 0);
    SetAlpha(self->scoreBackground, 0);
    Show(self->scoreText, true);
    for (float t = 0; t < kUnlockFade; t += engine::Time::deltaTime()) {
        if (!self) co_return;
        const float a = engine::Easing::Evaluate(engine::Ease::easeInExpo, t / kUnlockFade);
        SetAlpha(self->scoreGroup, a);
        SetAlpha(self->scoreBackground, a);
        co_await engine::NextFrame{};
    }
    if (!self) co_return;
    // The loop ends without drawing t = 0.4. A last frame at t = 0.39 would leave the alpha near
    // 0.84, so the full value is set explicitly.
    SetAlpha(self->scoreGroup, 1);
    SetAlpha(self->scoreBackground, 1);
}

// ---- the menu

void ClassicModeMenu::Wire() {
    if (wired_) return;
    wired_ = true;
    // Both buttons share one handler, which decides by the stored free flag and not by which of
    // them was pressed.
    for (auto* b : {&bossRushButton, &bossRushBuyButton})
        if (*b) (*b)->onClick.AddListener([this] { OnBossRushButton(); });
    for (auto& level : levelButtons)
        if (level) level->Wire();
}

void ClassicModeMenu::OnEnable() {
    if (!wired_) return;
    ShowBossRushLook(PlayerDataManager::IsNextBossRushFree());
    // The amount is read again on each enable, so it follows the configuration; the currency
    // picture is chosen only once, when the screen is built.
    if (bossRushPriceText)
        bossRushPriceText->SetText(std::to_string(PlayerDataManager::Config().bossRushCost.amount));
}

void ClassicModeMenu::ShowBossRushLook(bool free) {
    Show(bossRushFreeContainer, free);
    Show(bossRushPayContainer, !free);
}

void ClassicModeMenu::OnBossRushButton() {
    if (PlayerDataManager::IsNextBossRushFree()) {
        StartBossRush();
        return;
    }
    engine::Ref<ClassicModeMenu> self(this);
    // No failure action: the transaction shows the out-of-currency popup itself.
    PlayerDataManager::OnTransaction(
        PlayerDataManager::Config().bossRushCost,
        [self] {
            // Starting comes before saving, so the free flag that StartBossRush sets is part of
            // what gets saved.
            if (self) self->StartBossRush();
            TankPrefs::Save();
        },
        nullptr);
}

void ClassicModeMenu::StartBossRush() {
    // For a paid run this records the payment: while the flag stays set, coming back to this
    // screen offers Play instead of the price. On the free path it is already true.
    PlayerDataManager::SetNextBossRushFree(true);
    ShowBossRushLook(true);
    PlayerDataManager::SelectedGameMode = GameMode::BossRush;
    OpenGarage();
}

// ---- layout

namespace {

using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using menu::kInk;
using menu::Spr;
using menu::Term;

// Matched to levels by position in the configuration. A level past the fifth, such as index 5,
// falls back to the first picture.
const char* const kLevelArt[] = {"classic_level_solstice", "classic_level_frost",
                                 "classic_level_desert", "classic_level_jungle",
                                 "classic_level_moon"};

ClassicModeButton* LevelCard(UiNode row, int index, const Variables::Level& level) {
    UiNode card = row.AddButton("Level" + std::to_string(index + 1), {},
                                Spr(index < 5 ? kLevelArt[index] : kLevelArt[0]));
    card.Size(254, 380);
    auto* b = card.object()->AddComponent<ClassicModeButton>();
    // The index is cast straight to the enum, so the LeaderboardID values must follow the order of
    // the configured levels. Reordering one without the other would show a card another level's
    // score.
    b->leaderboard = static_cast<LeaderboardID>(index);
    b->button = card.Get<engine::Button>();
    Term(card, "Name", level.name.c_str(), 30)
        .Anchor(anchor::Top)
        .Pos(0, -34)
        .Size(240, 50)
        .BestFit(18, 30);
    UiNode multiplier = Term(card, "Multiplier", "CoinMultiplier", 30)
                            .Anchor(anchor::Top)
                            .Pos(0, -84)
                            .Size(200, 44)
                            .TextColor(engine::Color{0.96f, 0.77f, 0.26f, 1});
    b->coinMultiplierText = multiplier.Get<engine::Label>();

    UiNode scoreBack = card.AddImage("ScoreBack", Spr("classic_score_back"))
                           .Anchor(anchor::Bottom)
                           .Pos(0, 70)
                           .Size(220, 96)
                           .RaycastTarget(false)
                           .Group();
    b->scoreBackground = scoreBack.Get<engine::CanvasGroup>();
    Term(scoreBack, "Best", "BestScore", 22).Anchor(anchor::Top).Pos(0, -18).Size(200, 30);
    UiNode score = scoreBack.AddText("Score", "0", 38)
                       .Anchor(anchor::Bottom)
                       .Pos(0, 28)
                       .Size(200, 50)
                       .Align(TextAnchor::MiddleCenter)
                       .Bold()
                       .Group();
    b->scoreText = score.Get<engine::Label>();
    b->scoreGroup = score.Get<engine::CanvasGroup>();

    // Sits on the same spot as the score panel and, at 230 by 100 against 220 by 96, covers it
    // completely. That is why OnEnable can leave the panel active under a locked card and hide
    // just the score text.
    UiNode unlock = card.AddButton("Unlock", {}, Spr("garage_button_yellow"))
                        .Anchor(anchor::Bottom)
                        .Pos(0, 70)
                        .Size(230, 100)
                        .Group();
    b->unlockButton = unlock.Get<engine::Button>();
    b->unlockGroup = unlock.Get<engine::CanvasGroup>();
    unlock.AddImage("Padlock", Spr("menu_padlock"))
        .Anchor(anchor::Top)
        .Pos(0, 36)
        .Size(64, 64)
        .RaycastTarget(false);
    unlock.AddImage("Coin", Spr("coin")).Anchor(anchor::Left).Pos(46, -4).Size(52, 52);
    UiNode price = unlock.AddText("Price", "0", 36)
                       .Stretch(80, 0, 10, 10)
                       .Align(TextAnchor::MiddleCenter)
                       .Bold()
                       .TextColor(kInk);
    b->unlockPriceText = price.Get<engine::Label>();
    return b;
}

}  // namespace

ClassicModeMenu* BuildClassicModeMenu(UiNode container) {
    MenuSettings s;
    s.hidePrev = true;
    s.useBg = true;
    s.showTopCurrencies = true;
    s.showTopCurrencyButtons = true;
    s.showTopExitButton = true;
    UiNode screen(nullptr);
    auto* m = menu::MakeScreen<ClassicModeMenu>(container, "ClassicModeMenu", s, &screen);
    Term(screen, "Title", "ClassicTitle", 60)
        .Anchor(anchor::Top)
        .Pos(0, -160)
        .Size(1000, 90)
        .TextColor(engine::Color::white());
    UiNode row = screen.AddPanel("Levels").Pos(0, 70).Size(1400, 390);
    const auto& levels = PlayerDataManager::Config().levels;
    const int n = static_cast<int>(levels.size());
    // As many cards as fit the narrowest screen side by side.
    const float step = n > 1 ? std::min(272.0f, 1380.0f / n) : 0;
    for (int i = 0; i < n; ++i) {
        ClassicModeButton* b = LevelCard(row, i, levels[i]);
        // Centres the row around its middle card: with five levels the step is min(272, 276) =
        // 272, so the cards stand at -544, -272, 0, 272 and 544, with 18 between cards 254 wide.
        // From six levels on the width sets the step, 1380 / 6 = 230. A single card has step 0 and
        // stands at the centre.
        UiNode(b->gameObject()).Pos((i - (n - 1) / 2.0f) * step, 0);
        m->levelButtons.emplace_back(b);
    }

    UiNode rush = screen.AddImage("BossRush", Spr("classic_boss_rush"))
                      .Anchor(anchor::Bottom)
                      .Pos(0, 150)
                      .Size(900, 200);
    Term(rush, "Title", "BossRush", 48)
        .Anchor(anchor::Left)
        .Pivot({0, 0.5f})
        .Pos(200, 30)
        .Size(360, 70)
        .Align(TextAnchor::MiddleLeft);
    Term(rush, "Hint", "BossRushHint", 26)
        .Anchor(anchor::Left)
        .Pivot({0, 0.5f})
        .Pos(200, -34)
        .Size(360, 50)
        .Align(TextAnchor::MiddleLeft);
    UiNode free = rush.AddPanel("Free").Anchor(anchor::Right).Pos(-170, 0).Size(280, 120);
    m->bossRushFreeContainer = free.object();
    UiNode freeButton = free.AddButton("Play", {}, Spr("menu_button_green")).Stretch();
    Term(freeButton, "Label", "Play", 44).Stretch(0, 8, 0, 0);
    m->bossRushButton = freeButton.Get<engine::Button>();
    // Takes exactly the place and size of the free panel; ShowBossRushLook keeps one of the two
    // visible at a time.
    UiNode pay = rush.AddPanel("Pay").Anchor(anchor::Right).Pos(-170, 0).Size(280, 120);
    m->bossRushPayContainer = pay.object();
    UiNode payButton = pay.AddButton("Buy", {}, Spr("garage_button_purple")).Stretch();
    m->bossRushBuyButton = payButton.Get<engine::Button>();
    const TransactionCost& cost = PlayerDataManager::Config().bossRushCost;
    payButton.AddImage("Currency", Spr(cost.currency == CurrencyType::Gems ? "gem" : "coin"))
        .Anchor(anchor::Left)
        .Pos(56, 4)
        .Size(60, 60);
    UiNode price = payButton.AddText("Price", std::to_string(cost.amount), 42)
                       .Stretch(90, 10, 10, 0)
                       .Align(TextAnchor::MiddleCenter)
                       .Bold();
    m->bossRushPriceText = price.Get<engine::Label>();
    // Must come after the cards and both boss rush buttons are stored, because Wire passes over
    // empty references without a word and does its work only once.
    m->Wire();
    return m;
}

}  // namespace game
