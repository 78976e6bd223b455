#include "screens/chest_popup.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "screens/card_element.h"
#include "screens/main_menu.h"
#include "screens/new_card_popup.h"
#include "screens/out_of_currency_popup.h"
#include "screens/reward_burst.h"
#include "sdk/ads_manager.h"
#include "ui/animated_currency_controller.h"
#include "ui/audio_map.h"
#include "ui/menu_controller.h"
#include "ui/show.h"

namespace game {

using engine::Color;
using engine::Log;
using engine::Vector2;

namespace {

constexpr float kRevealGap = 0.25f;
constexpr int kCoinsPerIcon = 5;
constexpr int kTopAlignedFrom = 8;

void PlayUi(std::string_view name, float delay = 0) {
    AudioMap* map = AudioMap::instance();
    AudioMap::PlayClipAt(name, {}, map ? map->uiMixerGroup() : nullptr, delay);
}

engine::Vector3 ScreenPointOf(const engine::Ref<CardElement>& e) {
    if (!e || !e->container) return {};
    Vector2 p = e->container->position();
    return {p.x, p.y, 0};
}

// The stack label is widened while it names a covered tank's rarity.
constexpr float kStackWidth = 92, kTeaserStackWidth = 168;
void SetStackWidth(CardElement* e, float width) {
    if (!e || !e->stackSizeContainer) return;
    if (auto* rt = e->stackSizeContainer->GetComponent<engine::RectTransform>())
        rt->SetSizeDelta({width, rt->sizeDelta().y});
    if (e->stackSizeText) e->stackSizeText->SetFontSize(width > kStackWidth ? 20 : 30);
}

// Display options for rarities the scene has none for: the default timings.
const ChestPopup::ChestDisplayOptions kFallbackOptions{};

}  // namespace

// ---- the entry

bool ChestPopup::QueueAndOpen(Rarity rarity, std::function<void()> onComplete,
                              bool showOpenAnother) {
    PlayerDataManager::AddToChestOpenQueue(rarity);
    // The chest is kept from here on, in the same save as whatever was paid
    // or taken for it.
    TankPrefs::Save();
    ChestPopup* popup = MenuController::GetMenu<ChestPopup>();
    if (!popup) {
        Log::Error("ChestPopup: no chest popup; the chest stays queued");
        return false;
    }
    if (!popup->busy()) popup->ShowOpenAnother = showOpenAnother;
    PlayerDataManager::OpenChestQueue(std::move(onComplete));
    return true;
}

std::vector<ShopItem> ChestPopup::RewardLines(const ChestRewards& rewards, Rarity rarity) {
    std::vector<ShopItem> lines;
    for (const Card& card : rewards.cards) {
        ShopItem line;
        line.type =
            card.type == CardType::TankCard ? ShopItemType::TankCard : ShopItemType::BoosterCard;
        line.rarity = card.rarity;
        line.count = card.count;
        line.id = card.id;
        line.isNew = card.isNew;
        lines.push_back(std::move(line));
    }
    if (rewards.gems > 0) {
        ShopItem gems;
        gems.type = ShopItemType::Gem;
        gems.rarity = Rarity::Epic;
        gems.count = rewards.gems;
        lines.push_back(std::move(gems));
    }
    ShopItem coins;
    coins.type = ShopItemType::Coin;
    coins.rarity = rarity;
    coins.count = rewards.coins;
    lines.push_back(std::move(coins));
    return lines;
}

void ChestPopup::OpenChest(Rarity rarity, std::function<void()> callback, bool showOpenAnother) {
    Log::Info("zyq log4 OpenChest start");
    if (!gameObject()->activeInHierarchy() && !MenuController::ShowMenu<ChestPopup>())
        Log::Error("ChestPopup: the popup cannot be shown; the chest is granted unseen");
    // A chest opened over another starts from nothing: the two never merge.
    if (rewardRoutine.IsRunning()) StopCoroutine(rewardRoutine);
    if (doubleRewardRoutine.IsRunning()) StopCoroutine(doubleRewardRoutine);
    doubleRewardRoutine = {};
    for (auto& e : elements)
        if (e) engine::GameObject::Destroy(e->gameObject());
    elements.clear();
    shopItems.clear();
    newCards = {};
    onComplete = std::move(callback);
    ShowOpenAnother = showOpenAnother;
    currentRarity = rarity;
    chestExploded = rewardingDone = openAnotherPressed = false;
    doubleRewardingDone = false;
    Init(rarity);
    // Granted and saved before anything moves: from here on the chest is in
    // the profile, whatever becomes of the popup.
    busy_ = true;
    currentChestRewards = PlayerDataManager::GrantChest(rarity);
    if (gameObject()->activeInHierarchy()) {
        rewardRoutine = StartCoroutine(ChestRoutine(this, rarity));
    } else {
        // Nothing to play it in: the caller goes on as after a closed popup.
        busy_ = false;
        auto done = std::move(onComplete);
        onComplete = nullptr;
        if (done) done();
    }
    Log::Info("zyq log4 OpenChest end");
}

void ChestPopup::Init(Rarity rarity) {
    currentOptions = nullptr;
    for (const ChestDisplayOptions& o : chestDisplayOptions) {
        const bool mine = o.rarity == rarity;
        Show(o.enable, mine);
        Show(o.explosion, mine);
        if (mine && !currentOptions) currentOptions = &o;
    }
    if (!currentOptions) {
        Log::Warningf("ChestPopup: no display options for a {} chest; the defaults are used",
                      EnumName(rarity));
        currentOptions = &kFallbackOptions;
    }
    if (globalBackground) globalBackground->SetColor(currentOptions->background);
}

void ChestPopup::AddElement(CardElement* element) {
    if (!element) return;
    if (element->container && contents)
        element->container->transform().SetParent(&contents->transform(), false);
    element->transform().SetLocalScale({1, 1, 1});
    elements.emplace_back(element);
}

// ---- the opening

engine::Routine ChestPopup::ChestRoutine(engine::Ref<ChestPopup> self, Rarity rarity) {
    const ChestDisplayOptions options =
        self->currentOptions ? *self->currentOptions : kFallbackOptions;
    // One card per reward line, laid out once and then left where they are.
    self->shopItems = RewardLines(self->currentChestRewards, rarity);
    if (self->contentGridLayoutGroup) self->contentGridLayoutGroup->SetEnabled(true);
    for (const ShopItem& line : self->shopItems) {
        CardElement* e = BuildCardElement(engine::UiNode(self->contents->gameObject()));
        e->gameObject()->SetActive(true);
        self->AddElement(e);
        if (line.type == ShopItemType::TankCard && line.isNew)
            if (const Tank* tank = PlayerDataManager::Config().GetTank(line.id))
                self->newCards.emplace(tank, e);
    }
    if (auto* grid = self->contentGridLayoutGroup.get()) {
        grid->childAlignment = self->elements.size() < kTopAlignedFrom
                                   ? engine::TextAnchor::MiddleCenter
                                   : engine::TextAnchor::UpperCenter;
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(self->contents.get());
        grid->SetEnabled(false);
    }
    for (auto& e : self->elements) e->gameObject()->SetActive(false);

    // Still, then shaking, then open.
    engine::Image* chest = self->chest.get();
    if (chest) {
        chest->SetSprite(rarity == Rarity::Rare   ? self->rareChestSprite
                         : rarity == Rarity::Epic ? self->epicChestSprite
                         : rarity == Rarity::Lite && self->liteChestSprite
                             ? self->liteChestSprite
                             : self->commonChestSprite);
        chest->SetNativeSize();
        chest->transform().SetLocalRotation(0);
        chest->gameObject()->SetActive(true);
    }
    co_await engine::WaitForSeconds(options.shakeTime);
    PlayUi("chestShake");
    PlayUi("chestWindup", std::max(0.0f, options.windupTime - WindupSoundDuration));
    for (float t = 0; t <= options.windupTime; t += engine::Time::deltaTime()) {
        if (self->chest)
            self->chest->transform().SetLocalRotation(
                (engine::Mathf::PingPong(t / 0.2f, 0.3f) - 0.2f) * 50);
        if (self->glowImage)
            self->glowImage->SetColor(
                {1, 1, 1,
                 engine::Easing::Evaluate(engine::Ease::easeInExpo, t / options.windupTime)});
        co_await engine::NextFrame();
    }
    if (self->chest) {
        self->chest->transform().SetLocalRotation(0);
        self->chest->gameObject()->SetActive(false);
    }
    if (options.explosion) options.explosion->Play();
    PlayUi("chestOpen");
    if (rarity == Rarity::Epic) PlayUi("chestOpenChime");
    co_await engine::WaitForSeconds(options.postExplosionWaitTime);

    Show(self->openAnotherContainer, self->ShowOpenAnother);
    if (self->ShowOpenAnother) self->PrepareOpenAnother();
    self->chestExploded = true;
    self->doubleRewardingDone = false;
    self->SetBackOverride(&ChestPopup::FinishAnimation);

    for (size_t i = 0; i < self->elements.size() && i < self->shopItems.size(); ++i) {
        engine::Ref<CardElement> e = self->elements[i];
        if (!e) continue;
        PlayUi("cardReveal");
        e->gameObject()->SetActive(true);
        e->SetValues(self->shopItems[i], true, true, true);
        self->SetTeaser(static_cast<int>(i));
        self->FlyHalf(static_cast<int>(i));
        co_await engine::WaitForSeconds(kRevealGap);
    }
    self->StartDoubleRewards();
    self->FinishAnimation();
}

void ChestPopup::FlyHalf(int i) {
    if (i < 0 || i >= static_cast<int>(shopItems.size()) || i >= static_cast<int>(elements.size()))
        return;
    const ShopItem& line = shopItems[i];
    const int half = line.count / 2;
    if (half <= 0) return;
    if (line.type == ShopItemType::Coin)
        MenuController::AnimateCurrency(CurrencyType::Coins, half, ScreenPointOf(elements[i]),
                                        kCoinsPerIcon);
    else if (line.type == ShopItemType::Gem)
        MenuController::AnimateCurrency(CurrencyType::Gems, half, ScreenPointOf(elements[i]), 1);
}

void ChestPopup::SetTeaser(int i) {
    if (i < 0 || i >= static_cast<int>(shopItems.size()) || i >= static_cast<int>(elements.size()))
        return;
    const ShopItem& line = shopItems[i];
    CardElement* e = elements[i].get();
    if (!e || line.type != ShopItemType::TankCard || !line.isNew) return;
    // Still covered: only the rarity shows until the new tank is revealed.
    bool stillToReveal = false;
    auto copy = newCards;
    for (; !copy.empty(); copy.pop())
        if (copy.top().second == e) stillToReveal = true;
    if (!stillToReveal) return;
    Show(e->teaserContainer, true);
    if (e->teaserContainer)
        if (auto* img = e->teaserContainer->GetComponent<engine::Image>())
            img->SetSprite(CardElement::CardBackground(line.rarity));
    if (e->stackSizeText)
        e->stackSizeText->SetText(
            engine::Localization::Get(std::string(EnumName(line.rarity)) + "Tank"));
    SetStackWidth(e, kTeaserStackWidth);
    Show(e->footerText, false);
}

void ChestPopup::FinishAnimation() {
    if (rewardRoutine.IsRunning()) StopCoroutine(rewardRoutine);
    if (elements.size() != shopItems.size())
        Log::Error("Element count does not match ShopItem count!");
    if (!rewardingDone) {
        for (size_t i = 0; i < elements.size() && i < shopItems.size(); ++i) {
            CardElement* e = elements[i].get();
            if (!e || e->gameObject()->activeSelf()) continue;
            e->gameObject()->SetActive(true);
            e->SetValues(shopItems[i], false, false, true);
            SetTeaser(static_cast<int>(i));
        }
    }
    rewardingDone = true;
    if (!newCards.empty()) {
        SetBackOverride(&ChestPopup::ShowNewCard);
    } else if (!doubleRewardingDone) {
        StartDoubleRewards();
        SetBackOverride(&ChestPopup::WaitForAnimation);
    } else {
        ClearBackOverride();
    }
    StartDoubleRewards();
}

void ChestPopup::StartDoubleRewards() {
    if (doubleRewardRoutine || !gameObject()->activeInHierarchy()) return;
    doubleRewardRoutine = StartCoroutine(DoubleRewardRoutine(this));
}

engine::Routine ChestPopup::DoubleRewardRoutine(engine::Ref<ChestPopup> self) {
    co_await engine::WaitForSeconds(kRevealGap);
    Show(self->doubleRewardsActiveContainer, true);
    engine::RectTransform* block = self->doubleRewardsTextContainer.get();
    engine::Vector3 home = block ? block->transform().position() : engine::Vector3{};
    if (block) block->transform().SetPosition({0, 0, 0});
    PlayUi("vipDoubleSplash");
    auto scale = [&self](float s) {
        if (self->doubleRewardsTextContainer)
            self->doubleRewardsTextContainer->transform().SetLocalScale({s, s, 1});
    };
    for (float t = 0; t < 0.6f; t += engine::Time::deltaTime()) {
        scale(1 + engine::Easing::Evaluate(engine::Ease::easeOutCirc, t / 0.6f));
        co_await engine::NextFrame();
    }
    scale(2);
    co_await engine::WaitForSeconds(kRevealGap);
    engine::Vector3 centre = self->doubleRewardsTextContainer
                                 ? self->doubleRewardsTextContainer->transform().position()
                                 : engine::Vector3{};
    for (float t = 0; t < 0.4f; t += engine::Time::deltaTime()) {
        const float f = t / 0.4f;
        if (self->doubleRewardsTextContainer)
            self->doubleRewardsTextContainer->transform().SetPosition(engine::Vector3::Lerp(
                centre, home, engine::Easing::Evaluate(engine::Ease::easeOutCirc, f)));
        scale(2 - engine::Easing::Evaluate(engine::Ease::easeOutCubic, f));
        co_await engine::NextFrame();
    }
    scale(1);
    if (self->doubleRewardsTextContainer)
        self->doubleRewardsTextContainer->SetAnchoredPosition({0, 0});
    co_await engine::WaitForSeconds(kRevealGap);

    PlayUi("vipDoubleRoll");
    for (size_t i = 0; i < self->elements.size() && i < self->shopItems.size(); ++i) {
        if (CardElement* e = self->elements[i].get()) e->SetDoubleValues(self->shopItems[i]);
        co_await engine::NextFrame();
    }
    co_await engine::WaitForEndOfFrame();
    for (size_t i = 0; i < self->elements.size(); ++i) self->FlyHalf(static_cast<int>(i));
    self->doubleRewardingDone = true;
    self->ClearBackOverride();
    if (!self->newCards.empty()) self->SetBackOverride(&ChestPopup::ShowNewCard);
}

void ChestPopup::ShowNewCard() {
    if (newCards.empty()) return;
    auto [tank, element] = newCards.top();
    newCards.pop();
    if (auto* reveal = MenuController::ShowMenu<NewCardPopup>())
        reveal->Init(*tank);
    else
        Log::Warning("ChestPopup: no new-tank reveal");
    if (element) {
        Show(element->teaserContainer, false);
        SetStackWidth(element.get(), kStackWidth);
        if (element->stackSizeText)
            element->stackSizeText->SetText(
                "X" + std::to_string(PlayerDataManager::GetTankCardCount(*tank)));
        Show(element->footerText, true);
    }
    rewardingDone = false;
    if (newCards.empty()) ClearBackOverride();
    SetBadges(false);
}

void ChestPopup::OnNewCardRewarded() {
    SetBadges(true);
    rewardingDone = true;
    if (currentOptions) {
        if (globalBackground) globalBackground->SetColor(currentOptions->background);
        Show(currentOptions->enable, true);
    }
}

void ChestPopup::SetBadges(bool on) {
    for (auto& e : elements)
        if (e) Show(e->doubleCardContainer, on);
}

// ---- open another

void ChestPopup::PrepareOpenAnother() {
    const Variables& config = PlayerDataManager::Config();
    const auto index = static_cast<size_t>(currentRarity);
    if (oldPriceText && index < config.chests.size())
        oldPriceText->SetText(std::to_string(config.chests[index].gemValue));
    ++currentDiscountIndex;
    nextChestPrice = config.GetChestDiscountPrice(currentDiscountIndex, currentRarity);
    if (discountedPriceText) discountedPriceText->SetText(std::to_string(nextChestPrice));
    if (openAnotherButton) {
        openAnotherButton->onClick.RemoveAllListeners();
        openAnotherButton->onClick.AddListener([this] { OnOpenAnother(); });
    }
}

void ChestPopup::OnOpenAnother() {
    openAnotherPressed = true;
    const Rarity rarity = currentRarity;
    engine::Ref<ChestPopup> self(this);
    PlayerDataManager::OnTransaction(
        CurrencyType::Gems, nextChestPrice,
        [self, rarity] {
            if (self) Show(self->openAnotherContainer, false);
            MenuController::HideMenu<ChestPopup>();
            // Paid and queued in one save: the gems never go without the chest.
            PlayerDataManager::AddToChestOpenQueue(rarity);
            TankPrefs::Save();
            PlayerDataManager::OnNextFrame([] { PlayerDataManager::OpenChestQueue(nullptr); });
        },
        nullptr);
}

// ---- back key

void ChestPopup::SetBackOverride(void (ChestPopup::*action)()) {
    engine::Ref<ChestPopup> self(this);
    MenuController::SetBackButtonOverride(
        [self, action] {
            if (ChestPopup* p = self.get()) (p->*action)();
        },
        this);
}

void ChestPopup::ClearBackOverride() {
    MenuController::ClearBackButtonOverride(this);
}

// ---- life cycle

void ChestPopup::OnEnable() {
    if (!wired_) return;
    AnimatedCurrencyController::CancelAllAnimations();
    elements.clear();
    shopItems.clear();
    newCards = {};
    if (glowImage) glowImage->SetColor({1, 1, 1, 0});
    SetBackOverride(&ChestPopup::WaitForAnimation);
    Show(doubleRewardsActiveContainer, false);
    Show(openAnotherContainer, false);
    openedFromShop = isShopActive && isShopActive();
    if (vipText) MenuController::AnimateVipGradient(vipText.get(), this);
    AdsManager::ShowInterstitial();
    AdsManager::ShowBanner();
}

void ChestPopup::OnEnter() {
    openAnotherPressed = false;
    ignoreInputThisFrame = true;
    if (!elements.empty()) SetBadges(true);
}

void ChestPopup::OnLeave() {
    SetBadges(false);
}

void ChestPopup::Update() {
    const bool blocked = MenuController::IsShown<NewCardPopup>() ||
                         MenuController::IsShown<OutOfCurrencyPopup>() ||
                         (isBlockingPopupShown && isBlockingPopupShown());
    if (!ignoreInputThisFrame && !blocked && RevealTapped()) {
        if (!chestExploded || openAnotherPressed) {
            // Nothing to skip before the burst, nor while a purchase is on.
        } else if (!rewardingDone) {
            FinishAnimation();
        } else if (doubleRewardingDone) {
            if (!newCards.empty())
                ShowNewCard();
            else
                MenuController::HideMenu<ChestPopup>();
        } else {
            StartDoubleRewards();
        }
    }
    ignoreInputThisFrame = false;
}

void ChestPopup::OnDisable() {
    if (!wired_) return;
    StopAllCoroutines();
    rewardRoutine = {};
    for (auto& e : elements)
        if (e) engine::GameObject::Destroy(e->gameObject());
    elements.clear();
    shopItems.clear();
    newCards = {};
    if (globalBackground) globalBackground->SetColor(defaultBackground);
    if (currentOptions) Show(currentOptions->enable, false);
    if (chest) chest->gameObject()->SetActive(false);
    if (!openAnotherPressed) currentDiscountIndex = -1;
    Show(openAnotherContainer, false);
    AnimatedCurrencyController::CancelAllAnimations();
    busy_ = false;
    chestExploded = false;
    auto done = std::move(onComplete);
    onComplete = nullptr;
    if (done) done();
    MenuController::UpdateTopMenu();
    currentOptions = nullptr;
    ClearBackOverride();
    doubleRewardRoutine = {};
    if (openedFromShop && showShopChests)
        PlayerDataManager::OnNextFrame([] {
            if (showShopChests) showShopChests();
        });
    if (MainMenu* mm = MainMenu::instance(); mm && mm->gameObject()->activeInHierarchy())
        AdsManager::HideBanner();
}

}  // namespace game
