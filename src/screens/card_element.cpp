/*
 * Fills a card with a shop item or a tank and plays the count-up of newly won cards. SetValues
 * picks art, labels and bar by item type; tank cards go on to the Tank overload, and both tank and
 * booster cards may start CardCountRollRoutine. For a doubled reward, SetValues with `vip` shows
 * the first half and SetDoubleValues then rolls the second half and shows the full amount. Card
 * totals are read from PlayerDataManager and are taken to include the reward already, so
 * `deductCount` steps back to the state before it. BuildCardElement returns the card inactive, for
 * its caller to switch on.
 */
#include "screens/card_element.h"

#include <algorithm>
#include <string>

#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "ui/audio_map.h"
#include "ui/menu_builders.h"
#include "ui/show.h"

namespace game {

using engine::Log;

namespace {

std::string Fraction(int a, int b) {
    return std::to_string(a) + "/" + std::to_string(b);
}

void SetText(const engine::Ref<engine::Label>& label, const std::string& text) {
    if (label) label->SetText(text);
}

// Still plays when there is no AudioMap instance, but without a mixer group.
void PlayUi(std::string_view name) {
    AudioMap* map = AudioMap::instance();
    AudioMap::PlayClipAt(name, {}, map ? map->uiMixerGroup() : nullptr, 0);
}

// The cards a tank needs to reach `level` (0 below the first level).
int Cumulative(Rarity rarity, int level) {
    return level < 0 ? 0 : PlayerDataManager::Config().GetTankLevelUpCardsCumulative(rarity, level);
}

}  // namespace

// Rarities without coin art of their own, such as Lite, share the common picture.
std::shared_ptr<engine::Sprite> CardElement::CoinSprite(Rarity rarity) {
    switch (rarity) {
        case Rarity::Epic:
            return menu::Spr("reward_coins_epic");
        case Rarity::Rare:
            return menu::Spr("reward_coins_rare");
        default:
            return menu::Spr("reward_coins_common");
    }
}

// Picks by amount, since gems are graded by number here: up to 2 is common, 3 is rare and 4 or
// more is epic. SetValues passes the item's full count even when it shows half.
std::shared_ptr<engine::Sprite> CardElement::GemSprite(int count) {
    if (count <= 2) return menu::Spr("reward_gems_common");
    if (count == 3) return menu::Spr("reward_gems_rare");
    return menu::Spr("reward_gems_epic");
}

std::shared_ptr<engine::Sprite> CardElement::CardBackground(Rarity rarity) {
    switch (rarity) {
        case Rarity::Lite:
            return menu::Spr("card_back_lite");
        case Rarity::Common:
            return menu::Spr("card_back_common");
        case Rarity::Rare:
            return menu::Spr("card_back_rare");
        case Rarity::Epic:
            return menu::Spr("card_back_epic");
    }
    // Reached by a value outside the four cases, which then gets the common back.
    return menu::Spr("card_back_common");
}

// The blue, green and red bars share one parent, so switching it hides or shows all three. This
// relies on BuildCardElement placing the blue bar directly under that panel.
void CardElement::ShowCountBar(bool on) {
    if (!countBlueContainer) return;
    if (auto* parent = countBlueContainer->transform().parent())
        parent->gameObject()->SetActive(on);
}

// Shows one of three bars: red at the top level, blue below the next threshold, green once it is
// reached. The arguments are running totals, so with shown 25, from 10 and to 30 the text is
// "15/20" and the blue fill 0.75. At exactly 30 the bar turns green.
void CardElement::ShowBar(int shown, int from, int to, bool top) {
    ShowCountBar(true);
    Show(countRedContainer, top);
    Show(countBlueContainer, !top && shown < to);
    Show(countGreenContainer, !top && shown >= to);
    const std::string text = Fraction(shown - from, to - from);
    SetText(countBlueText, text);
    SetText(countGreenText, text);
    // An empty or reversed step would divide by zero or give a nonsense fill, so the fill is then
    // left alone.
    if (countBlueImage && shown < to && from < to)
        countBlueImage->SetFillAmount(static_cast<float>(shown - from) /
                                      static_cast<float>(to - from));
}

// With `vip` the item's count is the doubled total and this call presents the first half: a count
// of 10 reads 5 until SetDoubleValues raises it.
void CardElement::SetValues(const ShopItem& item, bool animateRoll, bool deductCount, bool vip) {
    const int amount = vip ? item.count / 2 : item.count;
    switch (item.type) {
        case ShopItemType::Coin:
        case ShopItemType::Gem: {
            const bool coins = item.type == ShopItemType::Coin;
            if (image) image->SetSprite(coins ? CoinSprite(item.rarity) : GemSprite(item.count));
            if (background)
                background->SetSprite(CardBackground(coins ? item.rarity : Rarity::Epic));
            // Currency has no level to count towards. The card may have shown a tank or booster
            // before, so everything that belongs to those is switched off here.
            ShowCountBar(false);
            SetText(stackSizeText, std::to_string(amount));
            Show(stackSizeContainer, true);
            Show(newIconContainer, false);
            Show(newTextContainer, false);
            Show(newBorderContainer, false);
            Show(bottomBarText, true);
            SetText(bottomBarText, engine::Localization::Get(coins ? "Coins" : "Gems"));
            Show(levelText, false);
            Show(footerText, false);
            break;
        }
        case ShopItemType::TankCard: {
            const Tank* tank = PlayerDataManager::Config().GetTank(item.id);
            if (!tank) {
                Log::Warningf("CardElement: no tank \"{}\"; the card stays empty", item.id);
                return;
            }
            // Fills the card first; the roll below then takes over the bar and runs from the old
            // total upwards.
            SetValues(*tank, amount, true, true, deductCount, true, item.isNew);
            if (item.count > 0 && animateRoll) AnimateTankCardCountRoll(item, deductCount, vip);
            break;
        }
        case ShopItemType::BoosterCard: {
            // A local copy, so the deduction below changes what is drawn and not the player's
            // data.
            Booster b = PlayerDataManager::GetBooster(item.id);
            if (image) image->SetSprite(menu::Spr(b.bigCard.c_str()));
            if (background) background->SetSprite(CardBackground(b.rarity));
            // Goes back to the total before the reward, by the full count even for `vip`. With 25
            // cards of which 10 are new, the bar starts at 15, rolls to 20 for a doubled item and
            // leaves the last 5 to SetDoubleValues.
            if (deductCount) b.Count -= item.count;
            SetText(levelText,
                    engine::Localization::Get("Level") + " " + std::to_string(b.Level + 1));
            Show(levelText, true);
            ShowBar(b.Count, b.ThisLevelCount, b.NextLevelCount, b.MaxLevel);
            Show(countGreenContainer, !b.MaxLevel && b.Count >= b.NextLevelCount);
            SetText(stackSizeText, "X" + std::to_string(amount));
            Show(stackSizeContainer, true);
            Show(bottomBarText, false);
            // Judged after the deduction, so with `deductCount` a booster counts as new when this
            // reward brought its very first cards.
            const bool fresh = b.Count == 0;
            Show(newBorderContainer, fresh);
            Show(newIconContainer, fresh);
            Show(newTextContainer, fresh);
            Show(footerText, true);
            SetText(footerText, engine::Localization::Get(b.tankName) + "\n" +
                                    engine::Localization::Get(EnumName(b.type)));
            if (item.count > 0 && animateRoll)
                StartCoroutine(CardCountRollRoutine(this, amount, b.Count, b.ThisLevelCount,
                                                    b.NextLevelCount, b.MaxLevel));
            break;
        }
        // These types draw nothing, so the card keeps whatever it showed before.
        case ShopItemType::Chest:
        case ShopItemType::PremiumCard:
            break;
    }
}

// Can also be used without a shop item. The flags choose whether the new mark, the stack label and
// the tank's name appear, while the level and the bar come from the player's own data.
void CardElement::SetValues(const Tank& tank, int count, bool useNew, bool useStackSize,
                            bool deductCount, bool useTankName, bool isNew) {
    if (image) image->SetSprite(menu::Spr(tank.card.c_str()));
    if (background) background->SetSprite(CardBackground(tank.rarity));
    const Variables& config = PlayerDataManager::Config();
    const int level = PlayerDataManager::GetTankUpgradeLevel(tank);
    const int top = config.tankLevelMinMax.max;
    const int cards = PlayerDataManager::GetTankCardCount(tank);
    // Level counts from 0, so a tank at its first level asks for level -1 here and Cumulative
    // answers 0. Its bar then starts from no cards at all.
    const int from = Cumulative(tank.rarity, level - 1);
    const int to = Cumulative(tank.rarity, level);
    SetText(levelText, engine::Localization::Get("Level") + " " + std::to_string(level + 1));
    Show(levelText, true);
    // With 25 cards and a count of 5 the bar starts at 20, so the roll can climb back to 25.
    const int shown = deductCount ? cards - count : cards;
    ShowBar(shown, from, to, level >= top);
    Show(bottomBarText, false);
    Show(footerText, useTankName);
    if (useTankName) SetText(footerText, engine::Localization::Get(tank.name));
    SetText(stackSizeText, "X" + std::to_string(count));
    Show(stackSizeContainer, useStackSize);
    // Needs both the caller's wish and the item's own mark.
    const bool showNew = useNew && isNew;
    Show(newBorderContainer, showNew);
    Show(newIconContainer, showNew);
    Show(newTextContainer, showNew);
}

// Works out the range for a tank's count-up and starts it. It reads the card total itself, so it
// must run after the reward has been added.
void CardElement::AnimateTankCardCountRoll(const ShopItem& item, bool deductCount,
                                           bool doubleCards) {
    if (item.count == 0) return;
    const Tank* tank = PlayerDataManager::Config().GetTank(item.id);
    if (!tank) return;
    const int level = PlayerDataManager::GetTankUpgradeLevel(*tank);
    const int top = PlayerDataManager::Config().tankLevelMinMax.max;
    const int cards = PlayerDataManager::GetTankCardCount(*tank);
    const int from = Cumulative(tank->rarity, level - 1);
    const int to = Cumulative(tank->rarity, level);
    const int amount = doubleCards ? item.count / 2 : item.count;
    // Goes back by the full count even when half is rolled. With 20 cards of which 10 are new and
    // doubled, this run goes from 10 to 15. SetDoubleValues then passes a count of 5 undoubled and
    // runs from 15 to 20.
    const int start = deductCount ? cards - item.count : cards;
    StartCoroutine(CardCountRollRoutine(this, amount, start, from, to, level + 1 == top));
}

// Counts the bar up one card at a time and changes from blue to green when the next threshold is
// reached. The Ref parameter lets it notice between steps that the card is gone.
engine::Routine CardElement::CardCountRollRoutine(engine::Ref<CardElement> self, int amountToAdd,
                                                  int currentCount, int prevLevelMax,
                                                  int nextLevelMin, bool nextIsMax) {
    // A roll of nothing shows where it stands and ends.
    const int steps = std::max(amountToAdd, 0);
    // Spreads the roll over about 0.4 seconds whatever the amount: 5 cards take 0.08 seconds each
    // and 20 take 0.02. The test avoids a division by zero.
    const float step = steps > 0 ? 0.4f / static_cast<float>(steps) : 0;
    const int span = nextLevelMin - prevLevelMax;
    // Runs to `steps` inclusive, so the starting value is shown first and the last pass shows the
    // full total.
    for (int i = 0; i <= steps; ++i) {
        if (!self) co_return;
        const int value = currentCount + i;
        const std::string text = Fraction(value - prevLevelMax, span);
        const bool below = value < nextLevelMin;
        Show(self->countBlueContainer, below);
        Show(self->countGreenContainer, !below);
        // The tick sounds and the fill moves only below the threshold. The span test also guards
        // the division.
        if (below && span > 0) {
            PlayUi("progressBarTick");
            if (self->countBlueImage)
                self->countBlueImage->SetFillAmount(static_cast<float>(value - prevLevelMax) /
                                                    static_cast<float>(span));
            SetText(self->countBlueText, text);
        }
        if (!below) {
            SetText(self->countGreenText, text);
            // At the last step there is nothing further to count towards, so the roll stops on
            // reaching it and the text doesn't climb past the full fraction.
            if (nextIsMax) co_return;
        }
        // Nothing to add, so the one pass has already drawn the final state.
        if (steps == 0) co_return;
        co_await engine::WaitForSecondsRealtime(step);
    }
}

// Second part of a doubled reward, meant to follow SetValues with `vip`. It shows the badge, rolls
// the remaining half and replaces the halved number with the full count.
void CardElement::SetDoubleValues(ShopItem item) {
    Show(doubleCardContainer, true);
    const int half = item.count / 2;
    if (item.type == ShopItemType::TankCard) {
        ShopItem second = item;
        second.count = half;
        // The count is already halved, so it is deducted as it stands and not divided again. A
        // half of 0 is turned away inside the call, while the booster branch tests for it itself.
        AnimateTankCardCountRoll(second, true, false);
    } else if (item.type == ShopItemType::BoosterCard && half > 0) {
        const Booster b = PlayerDataManager::GetBooster(item.id);
        StartCoroutine(CardCountRollRoutine(this, half, b.Count - half, b.ThisLevelCount,
                                            b.NextLevelCount, b.MaxLevel));
    }
    // Keeps the style SetValues used: a bare number for currency and an X before a card count.
    const bool plain = item.type == ShopItemType::Coin || item.type == ShopItemType::Gem;
    SetText(stackSizeText, (plain ? "" : "X") + std::to_string(item.count));
    StartCoroutine(DoubleTextScaleRoutine(this));
}

// Shrinks the stack label from 1.4 times its size to normal in 0.4 seconds to draw the eye to the
// doubled number.
engine::Routine CardElement::DoubleTextScaleRoutine(engine::Ref<CardElement> self) {
    constexpr float kTime = 0.4f;
    engine::EaseParams back{1, 0};
    for (float t = 0; t < kTime; t += engine::Time::deltaTime()) {
        if (!self || !self->stackSizeText) co_return;
        // An ease-in-back curve dips below 0 at first, so the label swells slightly beyond 1.4
        // before it shrinks.
        const float e = engine::Easing::Evaluate(engine::Ease::easeInBack, t / kTime, back);
        const float s = 1.4f + (1 - 1.4f) * e;
        self->stackSizeText->transform().SetLocalScale({s, s, 1});
        co_await engine::NextFrame();
    }
    // The loop ends before the curve reaches 1, so the exact size is set here.
    if (self && self->stackSizeText) self->stackSizeText->transform().SetLocalScale({1, 1, 1});
}

// ---- layout

namespace {

using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using menu::Spr;
using menu::Term;

// Builds one of the stacked bars. A null `text` leaves out the number, and a null `fillImage`
// leaves the fill as a full, fixed picture.
engine::Ref<engine::GameObject> Bar(UiNode parent, const char* name, const char* fill,
                                    engine::Ref<engine::Label>* text,
                                    engine::Ref<engine::Image>* fillImage) {
    UiNode bar = parent.AddImage(name, Spr("card_bar_back")).Stretch().RaycastTarget(false);
    UiNode f = bar.AddImage("Fill", Spr(fill)).Stretch(3, 3, 3, 3).RaycastTarget(false);
    if (fillImage) {
        f.Fill(engine::Image::FillMethod::Horizontal, 0);
        *fillImage = f.Get<engine::Image>();
    }
    if (text) {
        UiNode t = bar.AddText("Count", "0/0", 22)
                       .Stretch()
                       .Align(TextAnchor::MiddleCenter)
                       .Bold()
                       .RaycastTarget(false);
        *text = t.Get<engine::Label>();
    }
    return bar.object();
}

}  // namespace

// Creates the widgets and stores them in the element, with the face on top and the count bar and
// footer below. What is added later is drawn over what came before, so the order of the blocks
// matters.
CardElement* BuildCardElement(UiNode parent) {
    UiNode root = parent.AddPanel("Card").Size(190, 290);
    auto* c = root.object()->AddComponent<CardElement>();
    c->container = root.rect();
    UiNode face =
        root.AddPanel("Face").Anchor(anchor::Top).Pivot({0.5f, 1}).Pos(0, 0).Size(180, 220);
    UiNode bg = face.AddImage("Background", Spr("card_back_common")).Stretch().RaycastTarget(false);
    c->background = bg.Get<engine::Image>();
    UiNode art = face.AddImage("Image").Stretch(10, 34, 10, 10).RaycastTarget(false);
    c->image = art.Get<engine::Image>();
    UiNode border = face.AddImage("NewBorder", Spr("card_border_new"))
                        .Stretch(-6, -6, -6, -6)
                        .RaycastTarget(false);
    c->newBorderContainer = border.object();
    UiNode level = face.AddText("Level", "", 20)
                       .Anchor(anchor::Top)
                       .Pos(0, -18)
                       .Size(170, 28)
                       .Align(TextAnchor::MiddleCenter)
                       .Bold()
                       .RaycastTarget(false);
    c->levelText = level.Get<engine::Label>();
    UiNode stack = face.AddImage("StackSize", Spr("card_stack_back"))
                       .Anchor(anchor::BottomRight)
                       .Pivot({1, 0})
                       .Pos(-6, 40)
                       .Size(92, 44)
                       .RaycastTarget(false);
    UiNode stackText = stack.AddText("Text", "", 30)
                           .Stretch()
                           .Align(TextAnchor::MiddleCenter)
                           .Bold()
                           .RaycastTarget(false);
    c->stackSizeContainer = stack.object();
    c->stackSizeText = stackText.Get<engine::Label>();
    // One line: a covered tank's rarity goes here too, in a smaller size.
    c->stackSizeText->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
    UiNode bottom = face.AddText("BottomBar", "", 26)
                        .Anchor(anchor::Bottom)
                        .Pos(0, 18)
                        .Size(170, 32)
                        .Align(TextAnchor::MiddleCenter)
                        .Bold()
                        .BestFit(14, 26)
                        .RaycastTarget(false);
    c->bottomBarText = bottom.Get<engine::Label>();
    UiNode icon = face.AddImage("NewIcon", Spr("card_badge_new"))
                      .Anchor(anchor::TopLeft)
                      .Pos(20, 4)
                      .Size(64, 40)
                      .RaycastTarget(false);
    c->newIconContainer = icon.object();
    UiNode newText = Term(icon, "Text", "New", 22).Stretch().RaycastTarget(false);
    c->newTextContainer = newText.object();
    // The bar under the face: towards the next level, reached, or the top.
    UiNode bars =
        root.AddPanel("CountBar").Anchor(anchor::Top).Pivot({0.5f, 1}).Pos(0, -226).Size(176, 30);
    // Each bar covers the whole panel and ShowBar leaves one visible. Blue alone gets an
    // adjustable fill, since green and red stand for a completed step.
    c->countBlueContainer =
        Bar(bars, "Blue", "card_bar_blue", &c->countBlueText, &c->countBlueImage);
    c->countGreenContainer = Bar(bars, "Green", "card_bar_green", &c->countGreenText, nullptr);
    c->countRedContainer = Bar(bars, "Red", "card_bar_red", nullptr, nullptr);
    // The red bar has no number, so it carries a fixed caption instead.
    Term(UiNode(c->countRedContainer.get()), "Max", "Max", 22).Stretch().RaycastTarget(false);
    UiNode footer = root.AddText("Footer", "", 22)
                        .Anchor(anchor::Bottom)
                        .Pos(0, 4)
                        .Size(186, 52)
                        .Align(TextAnchor::MiddleCenter)
                        .Bold()
                        .BestFit(12, 22)
                        .RaycastTarget(false);
    c->footerText = footer.Get<engine::Label>();
    // Covers the whole face, including the art and labels added before it, and starts hidden.
    UiNode teaser = face.AddImage("Teaser", Spr("card_back_common")).Stretch().RaycastTarget(false);
    teaser.AddImage("Mark", Spr("card_teaser_mark")).Pos(0, 16).Size(110, 110).RaycastTarget(false);
    teaser.Active(false);
    c->teaserContainer = teaser.object();
    UiNode twice = face.AddImage("Double", Spr("card_badge_double"))
                       .Anchor(anchor::TopRight)
                       .Pos(-4, 6)
                       .Size(74, 54)
                       .RaycastTarget(false);
    twice.AddText("Text", "x2", 30)
        .Stretch(0, 2, 0, 0)
        .Align(TextAnchor::MiddleCenter)
        .Bold()
        .RaycastTarget(false);
    // Stays hidden until SetDoubleValues shows it.
    twice.Active(false);
    c->doubleCardContainer = twice.object();
    // Over the teaser: the new tank's rarity shows on the stack label.
    for (UiNode* n : {&border, &icon, &stack, &twice}) n->object()->transform().SetAsLastSibling();
    root.Active(false);
    return c;
}

}  // namespace game
