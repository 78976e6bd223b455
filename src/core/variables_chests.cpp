// Chest lookups and chest reward generation.
#include <algorithm>
#include <cmath>

#include "core/player_collection.h"
#include "core/variables.h"
#include "engine/log.h"
#include "engine/mathf.h"

namespace game {

namespace {

// The upper end is left out, as in GetBoosterRewardTypeCount where Range(1, 4) gives 1 to 3. A
// configured range of 2 to 5 therefore yields 2, 3 or 4.
int RandomIn(const MinMaxInt& m, engine::Rng& rng) {
    return rng.Range(m.min, m.max);
}

// The list must hold at least one entry, since there is no valid index into an empty one. The
// callers here test for that first.
template <class T>
size_t RandomIndex(const std::vector<T>& list, engine::Rng& rng) {
    return static_cast<size_t>(rng.Range(0, static_cast<int>(list.size())));
}

// Adds a card to `into`, or grows the first card accepted by `same`.
template <class Same>
void AddOrMerge(std::vector<Card>& into, Card card, Same same) {
    // Only the count of the earlier card grows. Its other fields, isNew included, stay as they
    // were when it was first added.
    for (auto& c : into) {
        if (same(c, card)) {
            c.count += card.count;
            return;
        }
    }
    into.push_back(std::move(card));
}

}  // namespace

// The result points into chestRewards, so it stays valid only as long as that vector is left
// alone.
const ChestGenerationSettings* Variables::GetChestSettings(Rarity rarity) const {
    for (const auto& s : chestRewards)
        if (s.rarity == rarity) return &s;
    return nullptr;
}

// Gives the order in which GenerateTankRewards looks for a tank when the rolled rarity has none.
// It differs from the High variant for Rare alone: here Rare falls back to Common before Epic,
// there to Epic before Common.
std::array<Rarity, 3> Variables::GetRaritiesOrderedPriorityLow(Rarity input) {
    switch (input) {
        case Rarity::Rare:
            return {Rarity::Rare, Rarity::Common, Rarity::Epic};
        case Rarity::Epic:
            return {Rarity::Epic, Rarity::Rare, Rarity::Common};
        default:
            return {Rarity::Common, Rarity::Rare, Rarity::Epic};
    }
}

std::array<Rarity, 3> Variables::GetRaritiesOrderedPriorityHigh(Rarity input) {
    switch (input) {
        case Rarity::Rare:
            return {Rarity::Rare, Rarity::Epic, Rarity::Common};
        case Rarity::Epic:
            return {Rarity::Epic, Rarity::Rare, Rarity::Common};
        default:
            return {Rarity::Common, Rarity::Rare, Rarity::Epic};
    }
}

int Variables::GetChestPointsNeeded(ChestProgressionType type) const {
    for (const auto& p : chestProgression)
        if (p.type == type) return p.pointsToOpen;
    return -1;
}

const ChestStruct& Variables::GetChest(Rarity rarity) const {
    // A negative enum value would become a huge index in the cast, so at() throws for it as well.
    return chests.at(static_cast<size_t>(rarity));
}

int Variables::GetChestDiscountPrice(int index, Rarity rarity) const {
    for (const auto& d : openAnotherDiscounts) {
        if (d.rarity != rarity) continue;
        if (d.prices.empty()) return 0;
        // The index is clamped at both ends. With prices 50, 40, 30, index -1 costs 50, index 1
        // costs 40 and index 7 stays at the last price, 30.
        if (index < 0) index = 0;
        return static_cast<size_t>(index) < d.prices.size() ? d.prices[index] : d.prices.back();
    }
    return 0;
}

// Raises the chance of a new tank with bad luck. Unlucky chests and unlucky days are each turned
// into a fraction of their configured limit, added, and used as the position on the rarity's
// curve. With 3 unlucky chests of 10 and 4 days of 20, x is 0.3 + 0.2 = 0.5.
float Variables::EvaluateNewTankFactor(Rarity rarity, const PlayerCollection& player) const {
    for (const auto& f : chestNewTankFactors) {
        if (f.rarity != rarity) continue;
        // A divisor of 0 turns its term off instead of making the chance NaN
        // (which would stop new tanks from ever coming).
        float x = 0;
        if (f.maxValue > 0)
            x += static_cast<float>(player.GetChestsOpenedUnluckyCount(rarity)) /
                 static_cast<float>(f.maxValue);
        if (chestNewTankOfflineDaysFactor > 0)
            x += static_cast<float>(player.GetDaysUnlucky(rarity)) /
                 static_cast<float>(chestNewTankOfflineDaysFactor);
        // The two terms can add up to more than 1, so x is held to the 0 to 1 span before the
        // curve is read.
        float v = f.curve.Evaluate(engine::Mathf::Clamp01(x));
        return std::isfinite(v) ? v : 0.0f;
    }
    return 0;
}

// Draws the tank cards of one chest. Each draw rolls a rarity, takes a locked tank while the quota
// of new ones lasts and an owned one otherwise, and pays coins when no tank is left. The pools are
// local working lists that shrink as tanks are drawn; the player's collection is not changed.
ChestRewards Variables::GenerateTankRewards(const ChestGenerationSettings& chest,
                                            const PlayerCollection& player,
                                            engine::Rng& rng) const {
    ChestRewards result;
    TankPool noCards = player.GetTanksWithNoCards();
    TankPool owned = player.GetTanksWithOwnedCards();
    TankPool nonMaxed = player.GetNonMaxedTanks();
    int lockedLeft = static_cast<int>(noCards.TotalCount());

    int draws = RandomIn(chest.tankCardCount, rng);
    // Each of the newTankCardsMax trials can add one new tank to the quota. They run before the
    // test for zero draws, so they use up random numbers even when the chest holds no tank cards,
    // which matters to results from a seeded generator.
    int newAllowed = 0;
    float newChance = chest.newTankCardProbability + EvaluateNewTankFactor(chest.rarity, player);
    for (int i = 0; i < chest.newTankCardsMax; ++i)
        if (rng.Value() < newChance) ++newAllowed;
    if (draws <= 0) return result;

    // The stack size follows the rolled rarity, not that of the tank finally given. A rarity
    // without a drop entry counts as a stack of 1.
    auto stackOf = [&](Rarity key) {
        const auto* drop = chest.GetDrop(key);
        return drop ? RandomIn(drop->stackSize, rng) : 1;
    };
    auto coinsInstead = [&](Rarity key) {
        result.coins += GetTankCardCoinValue(key) * stackOf(key);
    };

    for (int d = 0; d < draws; ++d) {
        Rarity key = chest.GetTankRarity(rng.Value());
        auto order = GetRaritiesOrderedPriorityLow(key);

        const Tank* tank = nullptr;
        // Set when the rolled rarity has no non-maxed tank left but another rarity has. It
        // survives the choice of tank below and turns on the stack conversion.
        bool fallback = false;
        if (!nonMaxed[key].empty()) {
            tank = nonMaxed[key][RandomIndex(nonMaxed[key], rng)];
        } else {
            // Every rarity of the order is tried; the last one with tanks wins.
            for (Rarity r : order) {
                if (nonMaxed[r].empty()) continue;
                tank = nonMaxed[r][RandomIndex(nonMaxed[r], rng)];
                fallback = true;
            }
        }

        // With the quota spent or no locked tank left, the card must go to a tank that already has
        // cards.
        if (newAllowed <= 0 || lockedLeft <= 0) {
            const Tank* pick = nullptr;
            for (Rarity r : order) {
                auto& list = owned[r];
                if (list.empty()) continue;
                size_t i = RandomIndex(list, rng);
                pick = list[i];
                // Removing the pick keeps later draws from taking the same tank from this pool.
                // With 3 owned tanks, 5 draws and no new tank allowed, three draws give cards and
                // two give coins.
                list.erase(list.begin() + static_cast<long>(i));
                break;
            }
            if (!pick) {
                coinsInstead(key);
                continue;
            }
            tank = pick;
        } else {
            for (Rarity r : order) {
                auto& list = noCards[r];
                if (list.empty()) continue;
                size_t i = RandomIndex(list, rng);
                tank = list[i];
                list.erase(list.begin() + static_cast<long>(i));
                // Both counters drop together: one tracks the locked tanks that remain, the other
                // how many this chest may still hand out. The tank is not added to the owned list,
                // so it cannot come up there later in the same chest.
                --lockedLeft;
                --newAllowed;
                break;
            }
        }

        if (!tank) {
            coinsInstead(key);
            continue;
        }
        // Drawn tanks leave the rolled rarity's list, so later draws of that rarity can find it
        // empty and set fallback.
        auto& keyList = nonMaxed[key];
        if (auto it = std::find(keyList.begin(), keyList.end(), tank); it != keyList.end())
            keyList.erase(it);

        int have = player.GetTankCardCount(*tank);
        // The first card of a tank comes alone, and no stack size is drawn for it.
        int stack = have == 0 ? 1 : stackOf(key);
        // Converts the stack by coin value, because its size was set for the rolled rarity. With a
        // stack of 4, a value of 10 for that rarity and 25 for the tank, 40 / 25 = 1.6 is cut to 1
        // card. The result never falls below 1.
        if (fallback) {
            // The loop has no break, so the last tank of the rolled rarity supplies the value; 1
            // stands in when there is none.
            int cv = 1;
            for (const auto& t : tanks)
                if (t.rarity == key) cv = t.coinValue;
            // A tank without a coin value keeps its stack rather than dividing by 0.
            if (tank->coinValue > 0) {
                double scaled = std::floor(
                    static_cast<double>(static_cast<float>(stack) * static_cast<float>(cv) /
                                        static_cast<float>(tank->coinValue)));
                stack = std::max(1, SaturatingInt(scaled));
            }
        }
        Card card = tank->CreateCards(stack);
        // GenerateChestRewards reads this flag to find the tanks whose boosters become available
        // in the same chest.
        card.isNew = have == 0;
        AddOrMerge(result.cards, std::move(card), [](const Card& a, const Card& b) {
            return a.type == CardType::TankCard && a.id == b.id;
        });
    }
    return result;
}

// Draws booster cards from the boosters of owned tanks and of the tanks this chest has just
// unlocked. The latter must be passed in, as the collection does not count them as owned yet.
ChestRewards Variables::GenerateBoosterRewards(const ChestGenerationSettings& chest,
                                               const std::vector<const Tank*>& newTanks,
                                               const PlayerCollection& player,
                                               engine::Rng& rng) const {
    ChestRewards result;
    int draws = RandomIn(chest.boosterCardCount, rng);
    std::vector<Booster> list = player.GetBoostersForOwnedTanks();
    for (const Tank* t : newTanks) {
        auto more = player.GetTankBoosters(*t);
        list.insert(list.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
    }
    // The collection does not change while a chest is drawn, so the coin
    // fallback's test of the first tank's first booster is made once.
    bool firstHasCards = false;
    if (!tanks.empty()) {
        auto own = player.GetTankBoosters(tanks.front());
        firstHasCards = !own.empty() && own.front().Count > 0;
    }
    // Shuffles the list by swapping each place, from the end, with a random one at or before it.
    // Without this, the search below for the first booster without cards would favour those listed
    // early.
    for (size_t i = list.size(); i > 1; --i)
        std::swap(list[i - 1], list[static_cast<size_t>(rng.Range(0, static_cast<int>(i)))]);

    for (int i = 0; i < draws; ++i) {
        // The draw number grows while the list shrinks. Starting with 4 boosters, draws 0, 1 and 2
        // find 4, 3 and 2 left and give cards; draw 3 finds only 1 left and pays coins.
        if (static_cast<size_t>(i) <= list.size() && !list.empty()) {
            // This random pick stands only if the wanted kind, with or without cards, is missing
            // from the list.
            size_t b = RandomIndex(list, rng);
            float v = rng.Value();
            if (chest.newBoosterCardProbability > v) {
                for (size_t k = 0; k < list.size(); ++k) {
                    if (list[k].Count <= 0) {
                        b = k;
                        break;
                    }
                }
            } else {
                std::vector<size_t> withCards;
                for (size_t k = 0; k < list.size(); ++k)
                    if (list[k].Count > 0) withCards.push_back(k);
                if (!withCards.empty()) b = withCards[RandomIndex(withCards, rng)];
            }
            // The booster is moved out before its place is erased, since its count is still needed
            // for isNew.
            Booster booster = std::move(list[b]);
            list.erase(list.begin() + static_cast<long>(b));
            Card card = booster.CreateCards(RandomIn(chest.boosterStackSize, rng));
            card.isNew = booster.Count == 0;
            // Comparing ids is enough, because this result holds booster cards only.
            AddOrMerge(result.cards, std::move(card),
                       [](const Card& a, const Card& c) { return a.id == c.id; });
        } else {
            result.coins += RandomBoosterCoinValue(firstHasCards, rng);
        }
    }
    return result;
}

// Tank cards come first, because the new ones decide which boosters can be drawn. Fixed coins and
// gems follow, and the doubling comes last so that it covers everything. Changing the order of the
// draws changes what a seeded generator produces.
std::optional<ChestRewards> Variables::GenerateChestRewards(Rarity rarity,
                                                            const PlayerCollection& player,
                                                            engine::Rng& rng) const {
    const ChestGenerationSettings* chest = GetChestSettings(rarity);
    if (!chest) {
        engine::Log::Error("Chest reward pool not found.");
        return std::nullopt;
    }
    ChestRewards result;
    // The returned value is dropped, so this counts on operator+ adding into its left side.
    result + GenerateTankRewards(*chest, player, rng);

    std::vector<const Tank*> newTanks;
    for (const auto& c : result.cards)
        if (c.isNew)
            if (const Tank* t = GetTank(c.id)) newTanks.push_back(t);
    result + GenerateBoosterRewards(*chest, newTanks, player, rng);

    // Tank cards go before booster cards, and within each kind the lower rarity comes first. Cards
    // equal in both may end up in any order, since std::sort is not stable.
    std::sort(result.cards.begin(), result.cards.end(), [](const Card& a, const Card& b) {
        bool ab = a.type == CardType::BoosterCard, bb = b.type == CardType::BoosterCard;
        if (ab != bb) return !ab;
        return static_cast<int>(a.rarity) < static_cast<int>(b.rarity);
    });

    result.coins += RandomIn(chest->coinCount, rng);
    // The amount is drawn only when the gem roll succeeds, so later numbers of the generator
    // depend on it.
    if (rng.Value() <= chest->gemDropProbability) result.gems += RandomIn(chest->gemCount, rng);

    // The double-rewards subscription counts as active throughout.
    for (auto& c : result.cards) c.count *= 2;
    // Coins paid in place of cards are doubled too: 30 of those plus 100 from the chest's range
    // make 260.
    result.coins *= 2;
    result.gems *= 2;
    return result;
}

std::optional<ChestRewards> Variables::GenerateChestRewards(Rarity rarity,
                                                            const PlayerCollection& player) const {
    return GenerateChestRewards(rarity, player, engine::Random::Shared());
}

}  // namespace game
