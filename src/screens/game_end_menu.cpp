#include "screens/game_end_menu.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/render/art.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "online/tank_analytics.h"
#include "sdk/ads_manager.h"
#include "sdk/tarvok_ad_manager.h"
#include "ui/audio_manager.h"
#include "ui/audio_map.h"
#include "ui/fill_target.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"
#include "ui/music_manager.h"

namespace game {

namespace {

const Variables& Vars() {
    static const Variables empty;
    const Variables* v = Variables::instance();
    return v ? *v : empty;
}

void SetActive(engine::GameObject* obj, bool on) {
    if (obj) obj->SetActive(on);
}
void SetActive(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
void SetText(engine::Label* label, const std::string& text) {
    if (label) label->SetText(text);
}
void SetParameter(engine::LocalizedText* text, const char* name, int value) {
    if (!text) return;
    text->SetParameter(name, std::to_string(value));
    text->OnLocalize(true);
}

// A sprite by its name on an image, at the sprite's own size.
void ShowSprite(engine::Image* image, const std::string& name) {
    if (!image) return;
    image->SetSprite(name.empty() ? nullptr : engine::Art::GetSprite(name));
    image->SetNativeSize();
}

void SetFill(engine::Image* fill, engine::Image* indicator, float amount) {
    if (!fill) return;
    fill->SetFillAmount(amount);
    if (!indicator) return;
    auto* rt = indicator->rectTransform();
    rt->SetAnchoredPosition(
        {fill->fillAmount() * fill->rectTransform()->rect().width, rt->anchoredPosition().y});
}

void PlayUiSound(const char* name) {
    AudioMap* map = AudioMap::instance();
    AudioMap::PlayClipAt(name, {}, map ? map->uiMixerGroup() : nullptr, 0);
}

bool ActiveSelf(engine::GameObject* obj) {
    return obj && obj->activeSelf();
}

std::string Signed(int value) {
    return "+" + std::to_string(value);
}

}  // namespace

float GameEndMenu::RollTime(int amount) {
    return std::min(0.1f * static_cast<float>(amount), 2.0f);
}

float GameEndMenu::BandFill(int value, int low, int high) {
    if (high == low) return 0;
    return static_cast<float>(value - low) / static_cast<float>(high - low);
}

// ---------------------------------------------------------------- life cycle

void GameEndMenu::OnEnable() {
    SetText(coinsText, "");
    leaving_ = false;
    auto returnAction = [this] { ReturnAction(); };
    if (gameOverBackToMainButton) {
        gameOverBackToMainButton->onClick.RemoveAllListeners();
        gameOverBackToMainButton->onClick.AddListener(returnAction);
    }
    MenuController::SetBackButtonOverride(returnAction, this);
    SetActive(shareButton, false);
}

void GameEndMenu::Start() {
    if (shareButton) shareButton->onClick.AddListener([this] { Share(); });
}

void GameEndMenu::OnDisable() {
    MenuController::ClearBackButtonOverride(this);
    for (auto* cards : {&gameOverChallengeInfos, &gameOverPlayerInfos, &gameOver2v2PlayerInfos})
        for (auto& c : *cards)
            if (c.nameText) c.nameText->SetColor(engine::Color::white());
    // Hidden, its routines are gone; a later press must not act on them.
    scoreRollRoutine = {};
    highscoreRoutine = {};
    leaving_ = false;
}

void GameEndMenu::ResetRun() {
    // A screen shown again for the next match starts with no roll, scroll or spin.
    StopAllCoroutines();
    scoreRollRoutine = {};
    highscoreRoutine = {};
    // Each match decides its own promotion; an old one must not come back.
    didArenaLevelUp = false;
    ranks = {};
    prevRank.reset();
    nextRank.reset();
    // Whatever an older match's video answers, it pays nothing now.
    ++videoGeneration_;
    videoPending_ = false;
    if (doubleRewardButton) {
        doubleRewardButton->onClick.RemoveAllListeners();
        doubleRewardButton->SetInteractable(true);
    }
}

// ---------------------------------------------------------------- set-up

void GameEndMenu::Init() {
    ResetRun();
    const GameMode mode = PlayerDataManager::SelectedGameMode;
    initMode_ = mode;
    SetActive(gameOverAdventureContainer, !PlayerDataManager::IsSelectedGameModePvP());
    SetActive(gameOverArenaContainer, mode == GameMode::Arena);
    SetActive(gameOverArena2v2Container, mode == GameMode::Arena2v2);
    SetActive(challengeContainer, mode == GameMode::Event);
    SetActive(promotionContainer, false);
    MusicManager::CrossFadeToMenu(3, true);
    SetActive(doubleRewardButton, mode != GameMode::Arena && mode != GameMode::Arena2v2);
    SetActive(shareButton, false);
}

void GameEndMenu::Init(int highscore, int oldXpValue, int score, int coins, bool bossDefeated) {
    Init();
    SetActive(gameOverDiedContainer, !bossDefeated);
    SetActive(gameOverBossDefeatedContainer, bossDefeated);
    SetActive(newHighscoreAnnouncement, false);
    SetActive(gameOverShine, false);

    if (doubleRewardButton)
        doubleRewardButton->onClick.AddListener([this, coins] { OfferDoubleCoins(coins); });

    ranks = Vars().GetRanks(oldXpValue, score);
    oldXp = oldXpValue;
    oldHighscore = highscore;
    scoreGotten = score;
    coinsGotten = coins;

    SetText(newScoreText, std::to_string(score));
    SetParameter(oldScoreText, "SCORE", highscore);

    SetXpBar(ranks, oldXp, gameOverXpBarFill, gameOverXpIndicator, gameOverPrevRank,
             gameOverNextRank, gameOverXpContainer, gameOverLastRankImage);
    if (nextRank) {
        if (FillTarget* ft = XpFillTarget()) ft->velocity = 0;
        SetFill(gameOverXpBarFill, gameOverXpIndicator, XpFill(oldXp));
    }
    scoreRollRoutine = StartCoroutine(ScoreRoll(this));
    // A roll with nothing to count is over inside the call.
    if (!scoreRollRoutine.IsRunning()) scoreRollRoutine = {};
}

void GameEndMenu::Init(int ratingBefore, int ratingDifference,
                       const std::vector<ArenaGameOverStats>& stats, int winStreakCount,
                       int winStreakBonus, bool showWinStreak) {
    Init();
    StartCoroutine(RatingScroll(this, ratingBefore, ratingDifference, winStreakCount,
                                winStreakBonus, showWinStreak));
    if (initMode_ == GameMode::Arena)
        FillPlayerCards(gameOverPlayerInfos, stats, false);
    else if (initMode_ == GameMode::Arena2v2)
        FillPlayerCards(gameOver2v2PlayerInfos, stats, true);
}

void GameEndMenu::Init(MatchResult result, int winCount, int defeatCount, int winStreak,
                       const std::vector<ArenaGameOverStats>& stats) {
    Init();
    // No coins are doubled after an event match; the button would only
    // carry an earlier match's offer.
    SetActive(doubleRewardButton, false);
    for (auto* banner : gameOverBanners) SetActive(banner, false);
    const int index = static_cast<int>(result) + 1;
    if (index >= 0 && index < static_cast<int>(gameOverBanners.size()))
        SetActive(gameOverBanners[index], true);
    for (size_t i = 0; i < defeatCounters.size(); ++i)
        if (defeatCounters[i])
            defeatCounters[i]->SetSprite(static_cast<int>(i) < defeatCount ? defeatedSprite
                                                                           : undefeatedSprite);
    SetText(winCountText, std::to_string(winCount));
    SetParameter(winStreakText, "AMOUNT", winStreak);
    SetActive(winStreakText, winStreak > 1);
    FillPlayerCards(gameOverChallengeInfos, stats, false);
}

void GameEndMenu::FillPlayerCards(std::vector<GameOverPlayerInfo>& cards,
                                  const std::vector<ArenaGameOverStats>& stats, bool withRating) {
    if (stats.size() > cards.size())
        engine::Log::Errorf("GameEndMenu: {} player records for {} cards", stats.size(),
                            cards.size());
    for (size_t i = 0; i < stats.size() && i < cards.size(); ++i) {
        const ArenaGameOverStats& s = stats[i];
        GameOverPlayerInfo& c = cards[i];
        if (c.profileImage) {
            SetActive(c.profileImage, s.profileTexture != nullptr);
            if (s.profileTexture) c.profileImage->SetTexture(s.profileTexture);
        }
        if (c.flagImage) c.flagImage->SetSprite(s.flagSprite);
        if (c.rankImage) c.rankImage->SetSprite(s.rankSprite);
        SetText(c.nameText, s.name);
        if (withRating) SetText(c.ratingText, s.rating);
    }
}

// ---------------------------------------------------------------- experience bar

void GameEndMenu::SetXpBar(const Ranks& list, int currentXp, engine::Image*, engine::Image*,
                           engine::Image* prevRankImage, engine::Image* nextRankImage,
                           engine::GameObject* xpBarContainer, engine::GameObject* lastRankImage) {
    prevRank.reset();
    nextRank.reset();
    for (const Rank& r : list.ranks) {
        if (r.xp <= currentXp) {
            prevRank = r;
        } else {
            nextRank = r;
            break;
        }
    }
    if (nextRank) {
        SetActive(xpBarContainer, true);
        SetActive(lastRankImage, false);
        if (prevRankImage) {
            ShowSprite(prevRankImage, prevRank ? prevRank->smallSprite : std::string());
            prevRankImage->SetEnabled(prevRank.has_value());
        }
        ShowSprite(nextRankImage, nextRank->smallSprite);
    } else {
        SetActive(xpBarContainer, false);
        SetActive(lastRankImage, true);
    }
}

float GameEndMenu::XpFill(int xp) const {
    const int low = prevRank ? prevRank->xp : 0;
    return BandFill(xp, low, nextRank ? nextRank->xp : low);
}

FillTarget* GameEndMenu::XpFillTarget() const {
    return gameOverXpBarFill ? gameOverXpBarFill->gameObject()->GetComponent<FillTarget>()
                             : nullptr;
}

// ---------------------------------------------------------------- the PvE roll

void GameEndMenu::ScoreStep(int value) {
    SetXpBar(ranks, oldXp + value, gameOverXpBarFill, gameOverXpIndicator, gameOverPrevRank,
             gameOverNextRank, gameOverXpContainer, gameOverLastRankImage);
    SetText(newScoreText, std::to_string(value));
    PlayUiSound("scoreroll");
    if (!nextRank) return;
    FillTarget* ft = XpFillTarget();
    if (!ft) return;
    const float r = XpFill(oldXp + value);
    // A new rank starts its bar from the left at once; within a rank it glides.
    if (r < ft->fillTarget)
        ft->Reset(r);
    else
        ft->fillTarget = r;
}

engine::Routine GameEndMenu::ScoreRoll(GameEndMenu* self) {
    const float rollTime = RollTime(self->scoreGotten);
    if (FillTarget* ft = self->XpFillTarget()) ft->smoothTime = 0.066f;

    if (rollTime > 0) {
        self->ScoreStep(0);
        co_await engine::WaitForSeconds(1);
        for (float elapsed = 0; elapsed < rollTime;) {
            const float share = engine::Mathf::Clamp01(elapsed / rollTime);
            self->ScoreStep(
                engine::Mathf::RoundToInt(static_cast<float>(self->scoreGotten) * share));
            elapsed += engine::Time::deltaTime();
            co_await engine::NextFrame();
        }
    }
    SetText(self->newScoreText, std::to_string(self->scoreGotten));
    if (self->nextRank)
        if (FillTarget* ft = self->XpFillTarget())
            ft->fillTarget = self->XpFill(self->oldXp + self->scoreGotten);

    // Read the amount every frame: a doubling during the count is followed.
    const float coinTime = RollTime(self->coinsGotten);
    int shown = 0;
    for (float elapsed = 0; elapsed < coinTime;) {
        SetText(self->coinsText, std::to_string(shown));
        PlayUiSound("coinroll");
        shown = engine::Mathf::RoundToInt(static_cast<float>(self->coinsGotten) *
                                          engine::Mathf::Clamp01(elapsed / coinTime));
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    self->scoreRollRoutine = {};
    self->FinishScoreRoll();
}

void GameEndMenu::FinishScoreRoll() {
    SetText(coinsText, std::to_string(coinsGotten));
    SetText(newScoreText, std::to_string(scoreGotten));
    if (oldHighscore < scoreGotten) {
        StartCoroutine(HighScoreIntro(this));
        highscoreRoutine = StartCoroutine(HighScoreRoutine(this));
        SetActive(newHighscoreAnnouncement, true);
        SetParameter(oldScoreText, "SCORE", scoreGotten);
        SetActive(gameOverShine, true);
    }
    SetXpBar(ranks, oldXp + scoreGotten, gameOverXpBarFill, gameOverXpIndicator, gameOverPrevRank,
             gameOverNextRank, gameOverXpContainer, gameOverLastRankImage);
}

engine::Routine GameEndMenu::HighScoreIntro(GameEndMenu* self) {
    auto scale = [self](engine::Vector3 s) {
        if (self->newHighscoreAnnouncement)
            self->newHighscoreAnnouncement->transform().SetLocalScale(s);
        if (self->gameOverShine) self->gameOverShine->transform().SetLocalScale(s);
    };
    for (float t = 0; t < 0.5f; t += engine::Time::deltaTime()) {
        const float k = engine::Mathf::Lerp(0, 1, t * 2);
        scale({k, k, 1});
        co_await engine::NextFrame();
    }
    scale({1, 1, 1});
}

engine::Routine GameEndMenu::HighScoreRoutine(GameEndMenu* self) {
    float angle = 0, since = 0, pulse = 0;
    for (;;) {
        const float dt = engine::Time::deltaTime();
        angle += 90 * dt;
        if (auto* a = self->newHighscoreAnnouncement) {
            a->transform().SetLocalRotation(engine::Mathf::PingPong(angle, 90) - 45);
            if (since >= 0.5f) {
                const float s = 1 + engine::Mathf::PingPong(pulse, 0.5f);
                a->transform().SetLocalScale({s, s, 1});
            }
        }
        if (auto* shine = self->gameOverShine)
            shine->transform().SetLocalRotation(shine->transform().localRotation() + 45 * dt);
        if (since >= 0.5f) pulse += dt;
        since += dt;
        co_await engine::NextFrame();
    }
}

// ---------------------------------------------------------------- the arena scroll

void GameEndMenu::DrawRatingBar(const ArenaResultScreen& record, int rating) {
    const Variables& vars = Vars();
    const RankStats prev = vars.GetPrevRankStats(rating);
    const RankStats cur = vars.GetRankStats(rating);
    const RankStats next = vars.GetNextRankStats(rating);
    ShowSprite(record.prevRank, cur.smallSprite);
    if (record.nextRank) {
        SetActive(record.nextRank, !next.sprite.empty());
        if (!next.sprite.empty()) ShowSprite(record.nextRank, next.smallSprite);
    }
    const bool top =
        !vars.rankStats.empty() && cur.maxTrophies == vars.rankStats.back().maxTrophies;
    SetActive(record.barContainer, !top);
    SetFill(record.barFill, record.barFillIndicator,
            BandFill(rating, prev.maxTrophies, cur.maxTrophies));
}

engine::Routine GameEndMenu::RatingScroll(GameEndMenu* self, int ratingBefore, int difference,
                                          int winStreakCount, int winStreakBonus,
                                          bool showWinStreak) {
    const bool twoVsTwo = self->initMode_ == GameMode::Arena2v2;
    for (auto* r : {&self->arenaWinResult, &self->arenaOtherResult, &self->arena2v2WinResult,
                    &self->arena2v2OtherResult})
        SetActive(r->container, false);
    const bool win = difference > 0 && showWinStreak;
    const ArenaResultScreen& record =
        twoVsTwo ? (win ? self->arena2v2WinResult : self->arena2v2OtherResult)
                 : (win ? self->arenaWinResult : self->arenaOtherResult);
    SetActive(record.container, true);
    SetText(record.ratingText, std::to_string(ratingBefore));
    SetActive(record.ratingChangeText, true);
    SetActive(record.winStreakCountText, showWinStreak);

    if (difference < 0) {
        SetText(record.ratingChangeText, std::to_string(difference));
    } else if (difference > 0) {
        SetText(record.ratingChangeText, Signed(difference - winStreakBonus));
        if (showWinStreak) {
            SetParameter(record.winStreakCountText, "AMOUNT", winStreakCount);
            SetText(record.winStreakBonusText, Signed(winStreakBonus));
        }
    } else {
        SetActive(record.ratingChangeText, false);
    }

    const Variables& vars = Vars();
    self->didArenaLevelUp = vars.GetRankStats(ratingBefore + difference).maxTrophies >
                            vars.GetRankStats(ratingBefore).maxTrophies;

    self->DrawRatingBar(record, ratingBefore);
    // Steps are timed from the start, so frame lengths do not add up into drift.
    const float start = engine::Time::realtimeSinceStartup();
    const int steps = std::abs(difference);
    const int sign = difference < 0 ? -1 : 1;
    for (int done = 0; done < steps;) {
        co_await engine::NextFrame();
        const float since = engine::Time::realtimeSinceStartup() - start;
        if (since < 1) continue;
        const int due = std::min(steps, 1 + static_cast<int>((since - 1) / 0.1f + 1e-3f));
        if (due == done) continue;
        done = due;
        const int rating = ratingBefore + done * sign;
        SetText(record.ratingText, std::to_string(rating));
        self->DrawRatingBar(record, rating);
    }
}

// ---------------------------------------------------------------- promotion

void GameEndMenu::InitPromotion() {
    SetActive(gameOverAdventureContainer, false);
    SetActive(gameOverArenaContainer, false);
    SetActive(gameOverArena2v2Container, false);
    SetActive(promotionContainer, true);

    if (PlayerDataManager::IsSelectedGameModePvP()) {
        const GameMode mode = PlayerDataManager::SelectedGameMode;
        const int rating = PlayerDataManager::GetRating(mode);
        const Variables& vars = Vars();
        const RankStats prev = vars.GetPrevRankStats(rating);
        const RankStats cur = vars.GetRankStats(rating);
        const RankStats next = vars.GetNextRankStats(rating);
        SetFill(promotionXpBarFill, promotionXpIndicator,
                BandFill(rating, prev.maxTrophies, cur.maxTrophies));
        SetText(promotionRankText, engine::Localization::Get(cur.name));
        ShowSprite(newRank, mode == GameMode::Arena2v2 ? cur.sprite2v2 : cur.sprite);
        ShowSprite(promotionPrevRank, cur.smallSprite);
        ShowSprite(promotionNextRank, next.smallSprite);
    } else {
        if (ranks.DidLevelUp && !ranks.ranks.empty()) {
            const size_t n = ranks.ranks.size();
            const Rank& reached = nextRank && n >= 2 ? ranks.ranks[n - 2] : ranks.ranks.back();
            TankAnalytics::PlayerPromotion(reached.name);
            SetText(promotionRankText, engine::Localization::Get(reached.name));
            ShowSprite(newRank, reached.sprite);
        }
        SetXpBar(ranks, oldXp + scoreGotten + 1, promotionXpBarFill, promotionXpIndicator,
                 promotionPrevRank, promotionNextRank, promotionXpContainer, nullptr);
        if (nextRank)
            SetFill(promotionXpBarFill, promotionXpIndicator, XpFill(oldXp + scoreGotten));
    }
    StartCoroutine(PromotionAnimation(this));
    if (auto* mc = MenuController::instance())
        mc->StartCoroutine(AudioManager::FadeMusicForSound("promotion"));
}

engine::Routine GameEndMenu::PromotionAnimation(GameEndMenu* self) {
    for (;;) {
        co_await engine::WaitForEndOfFrame();
        if (auto* shine = self->newRankShine)
            shine->transform().SetLocalRotation(shine->transform().localRotation() +
                                                45 * engine::Time::deltaTime());
    }
}

// ---------------------------------------------------------------- buttons

void GameEndMenu::OfferDoubleCoins(int coins) {
    // One request at a time: a second answer would pay the coins again.
    if (videoPending_) return;
    videoPending_ = true;
    if (doubleRewardButton) doubleRewardButton->SetInteractable(false);
    const int generation = videoGeneration_;
    engine::Ref<GameEndMenu> self(this);
    TarvokAdManager::Instance()->ShowVideo(
        [self, generation, coins](TarvokVideoStatus status) {
            GameEndMenu* menu = self.get();
            if (!menu || menu->videoGeneration_ != generation) return;
            menu->videoPending_ = false;
            if (menu->doubleRewardButton) menu->doubleRewardButton->SetInteractable(true);
            if (status != TarvokVideoStatus::SUCCESS) return;
            menu->coinsGotten = coins * 2;
            PlayerDataManager::AddCoins(coins, true, false);
            SetText(menu->coinsText, std::to_string(menu->coinsGotten));
            SetActive(menu->doubleRewardButton, false);
        },
        TarvokVideoPlace("tank", "tank", "tank"));
}

void GameEndMenu::ReturnAction() {
    if (leaving_) return;
    if (scoreRollRoutine.IsRunning()) {
        StopCoroutine(scoreRollRoutine);
        scoreRollRoutine = {};
        FinishScoreRoll();
        return;
    }
    if (highscoreRoutine.IsRunning()) StopCoroutine(highscoreRoutine);
    highscoreRoutine = {};
    const bool pve = ActiveSelf(gameOverAdventureContainer) && ranks.DidLevelUp;
    const bool arena =
        (ActiveSelf(gameOverArenaContainer) || ActiveSelf(gameOverArena2v2Container)) &&
        didArenaLevelUp;
    if (pve || arena) {
        InitPromotion();
        return;
    }
    // Once on the way out, further presses would count more games and save again.
    leaving_ = true;
    PlayerDataManager::GamesThisSession += 1;
    if (PlayerDataManager::SelectedGameMode != GameMode::Event)
        PlayerDataManager::SelectedGameMode = GameMode::Adventure;
    TankPrefs::Save();
    LoadingScreen::ReloadGame([] {
        TankPrefs::CheckAndCreateLongtermBackup();
        MenuController::HideMenu<GameEndMenu>();
        AdsManager::ShowInterstitial();
    });
}

// ---------------------------------------------------------------- layout

namespace {

using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using menu::Spr;
using menu::Term;

const engine::Color kGold{1.0f, 0.84f, 0.3f, 1};
const engine::Color kPale{0.86f, 0.9f, 0.95f, 1};

UiNode Deco(UiNode parent, const char* name, const char* sprite) {
    return parent.AddImage(name, Spr(sprite)).RaycastTarget(false);
}

UiNode Number(UiNode parent, const char* name, int size) {
    return parent.AddText(name, "0", size).Align(TextAnchor::MiddleCenter).Bold();
}

// A ribbon across the top of the results panel with a translated title.
UiNode Ribbon(UiNode parent, const char* name, const char* sprite, const char* term) {
    UiNode r = Deco(parent, name, sprite).Anchor(anchor::Top).Pos(0, 6).Size(980, 150);
    Term(r, "Title", term, 64).Stretch(90, 38, 90, 20).BestFit(30, 64);
    return r;
}

// Rank on the left, the bar with its rider, next rank on the right.
struct BarParts {
    UiNode container{nullptr};
    engine::Image *prev = nullptr, *next = nullptr, *fill = nullptr, *indicator = nullptr;
};
BarParts Bar(UiNode parent, const char* name, float y, float width) {
    BarParts b;
    b.container = parent.AddPanel(name).Pos(0, y).Size(width + 260, 110);
    UiNode back = Deco(b.container, "Back", "gameend_xp_back").Size(width, 52);
    UiNode fill = Deco(back, "Fill", "gameend_xp_fill").Stretch(6, 6, 6, 6);
    fill.Fill(engine::Image::FillMethod::Horizontal, 0);
    b.fill = fill.Get<engine::Image>();
    UiNode marker =
        Deco(fill, "Indicator", "gameend_xp_marker").Anchor(anchor::Left).Pos(0, 0).Size(28, 68);
    b.indicator = marker.Get<engine::Image>();
    b.prev = Deco(b.container, "PrevRank", "rank_private_small")
                 .Anchor(anchor::Left)
                 .Pos(60, 0)
                 .NativeSize()
                 .Get<engine::Image>();
    b.next = Deco(b.container, "NextRank", "rank_corporal_small")
                 .Anchor(anchor::Right)
                 .Pos(-60, 0)
                 .NativeSize()
                 .Get<engine::Image>();
    return b;
}

GameEndMenu::GameOverPlayerInfo PlayerCard(UiNode parent, const std::string& name, float x, float y,
                                           float width, bool withRating) {
    GameEndMenu::GameOverPlayerInfo c;
    UiNode card = Deco(parent, name.c_str(), "gameend_card").Pos(x, y).Size(width, 150);
    c.container = card.object();
    UiNode picture = card.AddRawImage("Profile", nullptr)
                         .Anchor(anchor::Left)
                         .Pos(75, 0)
                         .Size(110, 110)
                         .RaycastTarget(false);
    c.profileImage = picture.Get<engine::RawImage>();
    c.rankImage = Deco(card, "Rank", "arena_recruit_small")
                      .Anchor(anchor::Left)
                      .Pos(150, -36)
                      .Size(56, 56)
                      .Get<engine::Image>();
    c.flagImage = Deco(card, "Flag", "flag_unknown")
                      .Anchor(anchor::TopRight)
                      .Pos(-44, -34)
                      .Size(54, 36)
                      .Get<engine::Image>();
    c.nameText = card.AddText("Name", "", 36)
                     .Anchor(anchor::Left)
                     .Pivot({0, 0.5f})
                     .Pos(140, 24)
                     .Size(width - 230, 50)
                     .Align(TextAnchor::MiddleLeft)
                     .BestFit(20, 36)
                     .Bold()
                     .Get<engine::Label>();
    if (withRating)
        c.ratingText = card.AddText("Rating", "", 30)
                           .Anchor(anchor::Left)
                           .Pivot({0, 0.5f})
                           .Pos(186, -36)
                           .Size(width - 230, 44)
                           .Align(TextAnchor::MiddleLeft)
                           .TextColor(kGold)
                           .Get<engine::Label>();
    return c;
}

GameEndMenu::ArenaResultScreen RatingRecord(UiNode parent, const char* name) {
    GameEndMenu::ArenaResultScreen r;
    UiNode box = parent.AddPanel(name).Pos(0, -150).Size(1100, 300);
    r.container = box.object();
    Deco(box, "Trophy", "gameend_trophy").Pos(-150, 70).Size(84, 84);
    r.ratingText = Number(box, "Rating", 84).Pos(20, 70).Size(260, 110).Get<engine::Label>();
    r.ratingChangeText =
        Number(box, "Change", 56).Pos(230, 70).Size(200, 80).TextColor(kGold).Get<engine::Label>();
    r.winStreakCountText = Term(box, "WinStreak", "WinStreak", 36)
                               .Pos(-370, 70)
                               .Size(300, 60)
                               .TextColor(kPale)
                               .Get<engine::LocalizedText>();
    r.winStreakBonusText = Number(box, "StreakBonus", 36)
                               .Pos(-370, 20)
                               .Size(200, 50)
                               .TextColor(kGold)
                               .Get<engine::Label>();
    r.winStreakBonusText->SetText("");
    BarParts bar = Bar(box, "Bar", -70, 640);
    r.barContainer = bar.container.object();
    r.prevRank = bar.prev;
    r.nextRank = bar.next;
    r.barFill = bar.fill;
    r.barFillIndicator = bar.indicator;
    return r;
}

void BuildPve(GameEndMenu* m, UiNode panel) {
    UiNode pve = panel.AddPanel("Adventure").Stretch();
    m->gameOverAdventureContainer = pve.object();

    UiNode boss = Ribbon(pve, "BossDefeated", "gameend_ribbon_gold", "BossDefeated");
    Deco(boss, "Trophy", "gameend_trophy").Anchor(anchor::Left).Pos(110, 12).Size(96, 96);
    Deco(boss, "Trophy2", "gameend_trophy").Anchor(anchor::Right).Pos(-110, 12).Size(96, 96);
    m->gameOverBossDefeatedContainer = boss.object();
    UiNode died = Ribbon(pve, "Died", "gameend_ribbon_red", "TankDestroyed");
    Deco(died, "Skull", "gameend_skull").Anchor(anchor::Left).Pos(110, 12).Size(96, 96);
    Deco(died, "Skull2", "gameend_skull").Anchor(anchor::Right).Pos(-110, 12).Size(96, 96);
    m->gameOverDiedContainer = died.object();

    // Score, with the new-best badge spinning beside it.
    UiNode shine = Deco(pve, "Shine", "gameend_shine").Pos(-250, 70).Size(520, 520);
    m->gameOverShine = shine.Get<engine::Image>();
    Term(pve, "ScoreCaption", "Score", 40).Pos(-250, 170).Size(440, 56).TextColor(kPale);
    m->newScoreText = Number(pve, "Score", 120)
                          .Pos(-250, 70)
                          .Size(520, 150)
                          .BestFit(40, 120)
                          .Get<engine::Label>();
    m->oldScoreText = Term(pve, "Best", "BestScoreValue", 40)
                          .Pos(-250, -30)
                          .Size(520, 56)
                          .TextColor(kGold)
                          .Get<engine::LocalizedText>();
    UiNode badge = Deco(pve, "NewBest", "gameend_newbest").Pos(30, 150).Size(190, 190);
    Term(badge, "Text", "NewBest", 34).Stretch(26, 40, 26, 40).BestFit(18, 34);
    m->newHighscoreAnnouncement = badge.Get<engine::Image>();

    // Coins of the match.
    Deco(pve, "Divider", "gameend_divider").Pos(130, 70).Size(8, 220);
    Term(pve, "CoinsCaption", "CoinsEarned", 40).Pos(330, 170).Size(400, 56).TextColor(kPale);
    Deco(pve, "Coin", "coin").Pos(220, 70).Size(104, 104);
    m->coinsText = Number(pve, "Coins", 96)
                       .Anchor(anchor::Center)
                       .Pivot({0, 0.5f})
                       .Pos(290, 70)
                       .Size(330, 130)
                       .Align(TextAnchor::MiddleLeft)
                       .BestFit(40, 96)
                       .TextColor(kGold)
                       .Get<engine::Label>();

    // Experience toward the next rank.
    Deco(pve, "Rule", "gameend_rule").Pos(0, -95).Size(1080, 4);
    Term(pve, "XpCaption", "Experience", 34).Pos(0, -145).Size(600, 50).TextColor(kPale);
    BarParts bar = Bar(pve, "Xp", -220, 760);
    m->gameOverXpContainer = bar.container.object();
    m->gameOverPrevRank = bar.prev;
    m->gameOverNextRank = bar.next;
    m->gameOverXpBarFill = bar.fill;
    m->gameOverXpIndicator = bar.indicator;
    auto* ft = bar.fill->gameObject()->AddComponent<FillTarget>();
    ft->moveImages.push_back(bar.indicator);

    UiNode last = pve.AddPanel("LastRank").Pos(0, -220).Size(900, 110);
    Deco(last, "StarL", "star").Anchor(anchor::Left).Pos(90, 0).Size(80, 80);
    Deco(last, "StarR", "star").Anchor(anchor::Right).Pos(-90, 0).Size(80, 80);
    Term(last, "Text", "TopRankReached", 44).Stretch(150, 0, 150, 0).TextColor(kGold);
    last.Active(false);
    m->gameOverLastRankImage = last.object();
}

void BuildArena(GameEndMenu* m, UiNode panel, bool twoVsTwo) {
    UiNode arena = panel.AddPanel(twoVsTwo ? "Arena2v2" : "Arena").Stretch();
    UiNode ribbon =
        Deco(arena, "Ribbon", "gameend_ribbon_blue").Anchor(anchor::Top).Pos(0, 6).Size(980, 150);
    auto& texts = twoVsTwo ? m->arena2v2GameOverTexts : m->arenaGameOverTexts;
    const char* terms[] = {"ResultDefeat", "ResultDraw", "ResultVictory"};
    for (int i = 0; i < 3; ++i) {
        UiNode t = Term(ribbon, terms[i], terms[i], 64).Stretch(90, 38, 90, 20);
        texts[i] = t.Get<engine::Label>();
        t.Active(i == 2);
    }
    auto& cards = twoVsTwo ? m->gameOver2v2PlayerInfos : m->gameOverPlayerInfos;
    if (twoVsTwo) {
        for (int i = 0; i < 4; ++i)
            cards.push_back(PlayerCard(arena, "Player" + std::to_string(i), i < 2 ? -290 : 290,
                                       i % 2 ? 12 : 172, 540, true));
    } else {
        cards.push_back(PlayerCard(arena, "Player0", -290, 120, 540, false));
        cards.push_back(PlayerCard(arena, "Player1", 290, 120, 540, false));
        Term(arena, "Versus", "Versus", 56).Pos(0, 120).Size(120, 80).TextColor(kGold);
    }
    auto& win = twoVsTwo ? m->arena2v2WinResult : m->arenaWinResult;
    auto& other = twoVsTwo ? m->arena2v2OtherResult : m->arenaOtherResult;
    win = RatingRecord(arena, "WinResult");
    other = RatingRecord(arena, "OtherResult");
    UiNode(win.container).Active(false);
    UiNode(other.container).Active(false);
    if (twoVsTwo) {
        for (auto* r : {&win, &other}) UiNode(r->container).Pos(0, -190);
        m->gameOverArena2v2Container = arena.object();
    } else {
        m->gameOverArenaContainer = arena.object();
    }
    arena.Active(false);
}

void BuildEvent(GameEndMenu* m, UiNode panel) {
    UiNode ev = panel.AddPanel("Event").Stretch();
    m->challengeContainer = ev.object();
    const char* sprites[] = {"gameend_ribbon_red", "gameend_ribbon_blue", "gameend_ribbon_gold"};
    const char* terms[] = {"ResultDefeat", "ResultDraw", "ResultVictory"};
    for (int i = 0; i < 3; ++i) {
        UiNode b = Ribbon(ev, terms[i], sprites[i], terms[i]);
        b.Active(i == 2);
        m->gameOverBanners[i] = b.object();
    }
    m->gameOverChallengeInfos.push_back(PlayerCard(ev, "Player0", -290, 120, 540, false));
    m->gameOverChallengeInfos.push_back(PlayerCard(ev, "Player1", 290, 120, 540, false));
    Term(ev, "Versus", "Versus", 56).Pos(0, 120).Size(120, 80).TextColor(kGold);

    Term(ev, "WinsCaption", "Wins", 40).Pos(-200, -60).Size(300, 56).TextColor(kPale);
    m->winCountText = Number(ev, "Wins", 96).Pos(-200, -140).Size(300, 120).Get<engine::Label>();
    m->winStreakText = Term(ev, "WinStreak", "WinStreak", 36)
                           .Pos(-200, -220)
                           .Size(400, 56)
                           .TextColor(kGold)
                           .Get<engine::LocalizedText>();
    Term(ev, "DefeatsCaption", "Defeats", 40).Pos(220, -60).Size(300, 56).TextColor(kPale);
    m->defeatedSprite = Spr("gameend_defeat_mark");
    m->undefeatedSprite = Spr("gameend_defeat_empty");
    for (int i = 0; i < 3; ++i)
        m->defeatCounters.push_back(
            Deco(ev, ("Defeat" + std::to_string(i)).c_str(), "gameend_defeat_empty")
                .Pos(120.0f + 100.0f * i, -140)
                .Size(84, 84)
                .Get<engine::Image>());
    ev.Active(false);
}

void BuildPromotion(GameEndMenu* m, UiNode panel) {
    UiNode pr = panel.AddPanel("Promotion").Stretch();
    m->promotionContainer = pr.object();
    Ribbon(pr, "Title", "gameend_ribbon_gold", "Promoted");
    m->newRankShine =
        Deco(pr, "Shine", "gameend_shine").Pos(0, 60).Size(460, 460).Get<engine::Image>();
    m->newRank = Deco(pr, "Rank", "rank_corporal").Pos(0, 60).NativeSize().Get<engine::Image>();
    m->promotionRankText = pr.AddText("RankName", "", 56)
                               .Pos(0, -115)
                               .Size(900, 80)
                               .Align(TextAnchor::MiddleCenter)
                               .Bold()
                               .TextColor(kGold)
                               .Get<engine::Label>();
    BarParts bar = Bar(pr, "Xp", -220, 700);
    m->promotionXpContainer = bar.container.object();
    m->promotionPrevRank = bar.prev;
    m->promotionNextRank = bar.next;
    m->promotionXpBarFill = bar.fill;
    m->promotionXpIndicator = bar.indicator;
    pr.Active(false);
}

}  // namespace

GameEndMenu* BuildGameEndMenu(UiNode container) {
    MenuSettings s;
    s.useDimmer = true;
    // The player's totals above, where the doubled coins show up too.
    s.showTopCurrencies = true;
    s.dimmerColor = {0.05f, 0.07f, 0.12f, 0.72f};
    UiNode screen(nullptr);
    auto* m = menu::MakeScreen<GameEndMenu>(container, "GameEndMenu", s, &screen);

    UiNode panel = Deco(screen, "Panel", "gameend_panel").Pos(0, 70).Size(1200, 700);
    BuildPve(m, panel);
    BuildArena(m, panel, false);
    BuildArena(m, panel, true);
    BuildEvent(m, panel);
    BuildPromotion(m, panel);

    // A row that closes up around the buttons a mode shows.
    UiNode buttons = screen.AddPanel("Buttons").Pos(0, -390).Size(1200, 130).HorizontalLayout(
        40, {}, TextAnchor::MiddleCenter);
    UiNode dbl = buttons.AddButton("DoubleReward", {}, Spr("gameend_button_video")).Size(420, 124);
    Deco(dbl, "Video", "gameend_video_icon").Anchor(anchor::Left).Pos(70, 4).Size(80, 60);
    Term(dbl, "Label", "DoubleCoins", 44).Stretch(120, 14, 96, 8).BestFit(24, 44);
    Deco(dbl, "Coin", "coin").Anchor(anchor::Right).Pos(-62, 4).Size(64, 64);
    m->doubleRewardButton = dbl.Get<engine::Button>();
    UiNode back =
        buttons.AddButton("BackToMain", {}, Spr("gameend_button_green")).Pos(230, 0).Size(420, 124);
    Term(back, "Label", "Continue", 48).Stretch(20, 14, 20, 8).BestFit(24, 48);
    m->gameOverBackToMainButton = back.Get<engine::Button>();
    UiNode share = buttons.AddButton("Share", {}, Spr("menu_button_small")).Size(124, 124);
    share.Active(false);
    m->shareButton = share.Get<engine::Button>();
    return m;
}

// ---------------------------------------------------------------- seams

void RegisterGameEndMenuSeams(TankGame& battle) {
    battle.screens.showGameEndPvE = [](int highscore, int oldXp, int score, int coins,
                                       bool bossDefeated) {
        if (auto* menu = MenuController::ShowMenu<GameEndMenu>())
            menu->Init(highscore, oldXp, score, coins, bossDefeated);
    };
}

}  // namespace game
