#pragma once
// The card that shows one reward or offer line: a tank card or a booster card
// with the player's progress towards the next level (and the count rolling
// up into it), or a heap of coins or gems. The chest opening fills one per
// reward line; offers and the garage use its tank form.
#include <memory>

#include "core/shop_item.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Image;
class Label;
class RectTransform;
class Sprite;
class UiNode;
}  // namespace engine

namespace game {

struct Tank;

class CardElement : public engine::Component {
  public:
    engine::Ref<engine::RectTransform> container;
    engine::Ref<engine::GameObject> newTextContainer;
    engine::Ref<engine::GameObject> newBorderContainer;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Image> background;
    engine::Ref<engine::Label> levelText;
    engine::Ref<engine::Label> bottomBarText;
    engine::Ref<engine::GameObject> countGreenContainer;
    engine::Ref<engine::Label> countGreenText;
    engine::Ref<engine::GameObject> countBlueContainer;
    engine::Ref<engine::Label> countBlueText;
    engine::Ref<engine::Image> countBlueImage;
    engine::Ref<engine::GameObject> countRedContainer;
    engine::Ref<engine::GameObject> stackSizeContainer;
    engine::Ref<engine::Label> stackSizeText;
    engine::Ref<engine::GameObject> newIconContainer;
    engine::Ref<engine::Label> footerText;
    engine::Ref<engine::GameObject> teaserContainer;
    engine::Ref<engine::GameObject> doubleCardContainer;

    // Fills the card from a line. With `vip` every amount shown is half the
    // line's count (chest contents arrive doubled); `deductCount` shows the
    // player's cards as they were before this line.
    void SetValues(const ShopItem& item, bool animateRoll, bool deductCount, bool vip);
    // The tank form.
    void SetValues(const Tank& tank, int count, bool useNew, bool useStackSize, bool deductCount,
                   bool useTankName, bool isNew);
    void AnimateTankCardCountRoll(const ShopItem& item, bool deductCount, bool doubleCards);
    // The second half of a doubled line: badge, count roll and full amount.
    void SetDoubleValues(ShopItem item);

    // The count from `currentCount` up by `amountToAdd`, one step per card
    // over about 0.4 s of real time; stops on reaching a top level's count.
    static engine::Routine CardCountRollRoutine(engine::Ref<CardElement> self, int amountToAdd,
                                                int currentCount, int prevLevelMax,
                                                int nextLevelMin, bool nextIsMax);
    static engine::Routine DoubleTextScaleRoutine(engine::Ref<CardElement> self);

    // Pictures by reward: coins by the line's rarity, gems by the amount, the
    // small card background by rarity.
    static std::shared_ptr<engine::Sprite> CoinSprite(Rarity rarity);
    static std::shared_ptr<engine::Sprite> GemSprite(int count);
    static std::shared_ptr<engine::Sprite> CardBackground(Rarity rarity);

  private:
    // Shows one of the three bars for `shown` cards between `from` and `to`.
    void ShowBar(int shown, int from, int to, bool top);
    void ShowCountBar(bool on);
};

// A card under `parent` (inactive), as the chest opening's template.
CardElement* BuildCardElement(engine::UiNode parent);

}  // namespace game
