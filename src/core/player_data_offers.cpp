// The shop's daily offers: up to four tank-card offers a day, generated from
// the rarity pools, stored as a JSON array with their expiry, and marked or
// removed when bought or no longer sensible.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/extensions.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/json_input.h"
#include "engine/log.h"

namespace game {

using engine::DateTime;
using engine::Log;

namespace {

// GenerateDailyOffers stops adding offers at this size; a set can still end up smaller when the
// pools run out.
constexpr int kMaxOffers = 4;
constexpr float kGemOfferMultiplier = 0.01f;

// The field order of the stored form; other builds read the text as it is.
constexpr const char* kFields[] = {"Index",    "Type", "Rarity", "Currency", "Price",
                                   "Discount", "Id",   "Count",  "Bought"};

// Maps a position in kFields to the member it names, so reading and writing share one table. Both
// arrays must keep the same order, and i must stay in 0 ... 8 because nothing checks it here.
int* Field(ShopItemSerialized& s, int i) {
    int* fields[] = {&s.Index,    &s.Type, &s.Rarity, &s.Currency, &s.Price,
                     &s.Discount, &s.Id,   &s.Count,  &s.Bought};
    return fields[i];
}

// An int of a stored offer: integral numbers only; a missing field reads 0.
bool ReadInt(const nlohmann::json& object, const char* name, int& out) {
    auto it = object.find(name);
    // A missing field does not reject the offer at this point. A missing Bought therefore reads as
    // not bought, while a missing Count or Price becomes 0 and is turned down later by Usable.
    if (it == object.end()) {
        out = 0;
        return true;
    }
    if (it->is_number_integer()) {
        // Read wide first, so that 3000000000 is refused by the range check instead of wrapping
        // when narrowed to int.
        auto v = it->get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
        return true;
    }
    if (it->is_number_float()) {
        double v = it->get<double>();
        // 5.0 is taken as 5 and 5.5 is refused. The range has to be checked before the cast, since
        // converting an out-of-range double to int is undefined.
        if (!std::isfinite(v) || v != std::trunc(v) || v < std::numeric_limits<int>::min() ||
            v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

// The stored offers, or nothing when the text is not such an array.
std::optional<std::vector<ShopItemSerialized>> ParseOffers(const std::string& text) {
    // An array of flat objects.
    nlohmann::json json = engine::ParseBoundedJson(text, 2);
    if (json.is_discarded() || !json.is_array()) return std::nullopt;
    std::vector<ShopItemSerialized> out;
    for (const auto& entry : json) {
        // A malformed entry or field rejects the whole list, whereas a well-formed offer with bad
        // values costs only itself, in Usable.
        if (!entry.is_object()) return std::nullopt;
        ShopItemSerialized s;
        for (int i = 0; i < 9; ++i)
            if (!ReadInt(entry, kFields[i], *Field(s, i))) return std::nullopt;
        out.push_back(s);
    }
    return out;
}

// An offer the shop can show and sell: a configured tank, a tank-card type,
// values inside their ranges, at least one card and a price of at least 1
// (a save edited to a zero or negative price must not hand out currency).
bool Usable(const ShopItemSerialized& s) {
    // Deserialize casts these numbers to enums without checking, so this has to run before it. The
    // tank lookup comes last and is reached only when every other value has passed.
    const bool ok = (s.Type == static_cast<int>(ShopItemType::TankCard) ||
                     s.Type == static_cast<int>(ShopItemType::PremiumCard)) &&
                    s.Rarity >= 0 && s.Rarity < kRarityCount &&
                    (s.Currency == 0 || s.Currency == 1) && s.Count > 0 && s.Price >= 1 &&
                    s.Discount >= 0 && s.Discount <= 100 && (s.Bought == 0 || s.Bought == 1) &&
                    PlayerDataManager::Config().GetTank("tank" + std::to_string(s.Id));
    if (!ok)
        Log::Warningf("profile: stored daily offer for tank{} is not usable and is skipped", s.Id);
    return ok;
}

// The stored offer whose own index is `index` (the list may have lost
// entries, so positions and indices can differ).
ShopItem* FindOffer(std::vector<ShopItem>& offers, int index) {
    // The result points into the caller's vector and is valid only until that vector changes. With
    // stored indices 0, 1 and 3, asking for 3 gives the element at position 2, and asking for 2
    // gives nullptr.
    auto it = std::find_if(offers.begin(), offers.end(),
                           [index](const ShopItem& o) { return o.index == index; });
    return it == offers.end() ? nullptr : &*it;
}

int CeilToInt(float value) {
    return SaturatingInt(std::ceil(static_cast<double>(value)));
}

// Picks a random tank of `rarity` from `pool`, takes it out of both pools and
// makes its offer.
ShopItem PickOffer(TankPool& pool, TankPool& other, Rarity rarity, float multiplier,
                   CurrencyType currency) {
    // The list for this rarity must not be empty; each caller checks that first. Its size is
    // passed as the upper bound of the draw, which relies on Range leaving that bound out.
    auto& list = pool[rarity];
    const Tank* tank = list[PlayerDataManager::Rng().Range(0, static_cast<int>(list.size()))];
    // The offer is sized by the cards needed at the level the tank could reach with its present
    // cards, not at its current level.
    const int cards = PlayerDataManager::GetCardsNeededForLevelUp(
        *tank, PlayerDataManager::GetTankPossibleLevel(*tank));
    // Removing the tank from both pools keeps a later pick from offering it again in the same set.
    // The pointer was copied out of the list, so it stays usable after the erase.
    for (TankPool* p : {&pool, &other})
        for (auto& l : p->lists) std::erase(l, tank);
    // Rounded up, so 50 cards with a multiplier of 0.25 give 12.5 and ask for 13.
    // GenerateDailyOffer may still replace this count.
    return PlayerDataManager::GenerateDailyOffer(*tank, CeilToInt(cards * multiplier), currency);
}

}  // namespace

// Only the number of the tank id is stored, and Deserialize puts "tank" back in front. isNew is
// not stored.
std::optional<ShopItemSerialized> ShopItem::Serialize() const {
    ShopItemSerialized s;
    s.Index = index;
    s.Type = static_cast<int>(type);
    s.Rarity = static_cast<int>(rarity);
    s.Currency = static_cast<int>(currency);
    s.Price = price;
    s.Discount = discount;
    s.Count = count;
    s.Bought = bought ? 1 : 0;
    std::string number = id;
    // The search starts over after each removal, and ends because the text gets four characters
    // shorter each time.
    for (size_t at; (at = number.find("tank")) != std::string::npos;) number.erase(at, 4);
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), s.Id);
    // The rest must be one whole int: "tank12" gives 12, while "tank", "tank12b" and a number too
    // large for int give nothing.
    if (number.empty() || ec != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return s;
}

// The subtype is matched by the text it contains, case-sensitively, and the first match wins:
// gems, then coins, then tank cards. A subtype that matches none keeps the default type and id of
// a new ShopItem.
ShopItem ShopItem::FromPayoutDefinition(const PayoutDefinition& definition) {
    ShopItem item;
    const double q = definition.quantity;
    // Fractions are cut off, so 2.9 counts as 2; a quantity that is not finite counts as 0.
    item.count = std::isfinite(q) ? SaturatingInt(std::trunc(q)) : 0;
    const std::string& sub = definition.subtype;
    if (sub.find("gems") != std::string::npos) {
        item.type = ShopItemType::Gem;
    } else if (sub.find("coins") != std::string::npos) {
        item.type = ShopItemType::Coin;
    } else if (sub.find("tank") != std::string::npos && sub.find("Cards") != std::string::npos) {
        item.type = ShopItemType::TankCard;
        item.id = sub;
        // "tank5Cards" becomes the tank id "tank5".
        for (size_t at; (at = item.id.find("Cards")) != std::string::npos;) item.id.erase(at, 5);
    }
    return item;
}

// Does no checking of its own; GetActiveDailyOffers passes only offers that Usable accepted.
ShopItem ShopItemSerialized::Deserialize() const {
    ShopItem item;
    item.index = Index;
    item.type = static_cast<ShopItemType>(Type);
    item.rarity = static_cast<game::Rarity>(Rarity);
    item.currency = static_cast<CurrencyType>(Currency);
    item.price = Price;
    item.discount = Discount;
    item.id = "tank" + std::to_string(Id);
    item.count = Count;
    item.bought = Bought == 1;
    item.isNew = false;
    return item;
}

// Looks only at the expiry, not at the stored list. An absent or unreadable time counts as
// expired, and so does the exact moment of the reset.
bool PlayerDataManager::HasActiveDailyOffer() {
    std::string text = TankPrefs::GetString("dailyOfferResetTime", "");
    if (text.empty()) return false;
    DateTime reset;
    if (!Extensions::DateTimeTryParse(text, reset)) return false;
    return DateTime::Now() < reset;
}

std::vector<ShopItem> PlayerDataManager::GetActiveDailyOffers() {
    std::string text = TankPrefs::GetString("currentDailyOffers", "");
    if (text.empty()) return {};
    auto stored = ParseOffers(text);
    if (!stored) {
        Log::Warning("profile: the stored daily offers do not read; no offers");
        return {};
    }
    // Skipped offers leave gaps, because the others keep their stored index. The store is not
    // touched here, but the next DailyOfferBought writes this filtered list back and so removes
    // the skipped offers for good.
    std::vector<ShopItem> out;
    for (const ShopItemSerialized& s : *stored)
        if (Usable(s)) out.push_back(s.Deserialize());
    return out;
}

void PlayerDataManager::SetDailyOffers(const std::vector<ShopItem>& items) {
    // An offer that cannot be stored is dropped on its own: keeping the old
    // set instead would bring yesterday's offers back under today's expiry.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const ShopItem& item : items) {
        auto s = item.Serialize();
        if (!s) {
            Log::Errorf("profile: daily offer for \"{}\" cannot be stored and is dropped", item.id);
            continue;
        }
        // The ordered type keeps the fields in kFields order; the plain json type would sort them
        // by name.
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        for (int i = 0; i < 9; ++i) entry[kFields[i]] = *Field(*s, i);
        array.push_back(std::move(entry));
    }
    // With no offer left this stores "[]", which reads back as an empty list.
    TankPrefs::SetString("currentDailyOffers", array.dump());
    TankPrefs::Save();
}

// The offers expire at the next local midnight, however late in the day they were made. Nothing is
// saved here; a SetDailyOffers call afterwards saves this too.
void PlayerDataManager::SetDailyOfferTime() {
    TankPrefs::SetString("dailyOfferResetTime",
                         Extensions::DateTimeToString(DateTime::Today().AddDays(1)));
}

// An expiry in the past makes HasActiveDailyOffer false. The offers themselves stay stored, so
// GetActiveDailyOffers still returns them.
void PlayerDataManager::ResetDailyOffers() {
    TankPrefs::SetString("dailyOfferResetTime",
                         Extensions::DateTimeToString(DateTime::Today().AddDays(-1)));
}

bool PlayerDataManager::BuyDailyOffer(int index) {
    std::vector<ShopItem> offers = GetActiveDailyOffers();
    // Used for checking only: DailyOfferBought reads the list again and marks its own copy.
    const ShopItem* offer = FindOffer(offers, index);
    if (!offer || offer->bought || offer->price < 1) return false;
    DailyOfferBought(index);
    return true;
}

// An unknown index marks nothing, yet the list is still written back and saved.
void PlayerDataManager::DailyOfferBought(int index) {
    std::vector<ShopItem> offers = GetActiveDailyOffers();
    if (ShopItem* offer = FindOffer(offers, index)) offer->bought = true;
    SetDailyOffers(offers);
}

std::vector<ShopItem> PlayerDataManager::GenerateDailyOffers() {
    const Variables& config = Config();
    engine::Rng& rng = Rng();
    // Both pools are working copies that shrink with each PickOffer, which is what keeps the tanks
    // in a set distinct.
    TankPool newPool = GetTanksWithNoCards();
    TankPool ownedPool = GetTanksWithOwnedCards();
    // FirstOnline is a midnight, so this holds during the whole first day and fails from the next
    // midnight on.
    const bool firstDay = FirstOnline >= DateTime::Today();
    std::vector<ShopItem> set;

    // The gem offer: the first rarity of the premium order with a locked tank.
    const double v = rng.NextDouble();
    // Stays in force when the probabilities add up to less than the draw; then only Lite is tried.
    std::array<Rarity, 3> order{Rarity::Lite, Rarity::Lite, Rarity::Lite};
    float sum = 0;
    for (const auto& entry : config.premiumOfferProbabilities) {
        // A running sum turns the weights into ranges: with 0.5, 0.25 and 0.25, a draw of 0.6
        // passes the first entry and picks the second, whose sum is 0.75.
        sum += entry.probability;
        if (v < sum) {
            const int r = static_cast<int>(entry.rarity);
            // The other two of the first three rarities follow, wrapping round: starting from
            // value 1 the order is 1, 2, 0. A rarity without locked tanks then passes its turn on.
            order = {entry.rarity, static_cast<Rarity>((r + 1) % 3),
                     static_cast<Rarity>((r + 2) % 3)};
            break;
        }
    }
    for (Rarity r : order) {
        if (!newPool[r].empty()) {
            set.push_back(
                PickOffer(newPool, ownedPool, r, kGemOfferMultiplier, CurrencyType::Gems));
            break;
        }
    }

    // On the first day, while the garage's first tank has at most 11 cards, its coin offer is the
    // only one added, so the set holds two offers at most. Otherwise the set is filled up from the
    // pools.
    const Tank* starter = GetGarageTank(0);
    if (firstDay && starter && GetTankCardCount(*starter) <= 11 &&
        static_cast<int>(set.size()) < kMaxOffers) {
        set.push_back(GenerateDailyOffer(*starter, rng.Range(4, 7), CurrencyType::Coins));
    } else if (const ChestGenerationSettings* common = config.GetChestSettings(Rarity::Common)) {
        // Each pass either adds one offer or leaves the loop, so it ends even when the pools are
        // empty.
        while (static_cast<int>(set.size()) < kMaxOffers) {
            // Both draws are made on every pass, whichever branch follows; changing their order
            // changes the sets a seeded generator gives.
            const float a = rng.Value();
            const Rarity key = common->GetTankRarity(rng.Value());
            // A rarity with no list in the pools ends the filling, since indexing with it would
            // run past the lists.
            if (static_cast<size_t>(key) >= newPool.lists.size()) break;
            auto stack = [&] {
                return rng.Range(config.dailyOfferStackSize.min, config.dailyOfferStackSize.max);
            };
            // When no locked tank of this rarity is left, the pass falls through to an owned one,
            // so the real share of new tanks can be below the configured probability.
            if (a < common->newTankCardProbability && !newPool[key].empty()) {
                set.push_back(
                    PickOffer(newPool, ownedPool, key, kGemOfferMultiplier, CurrencyType::Gems));
            } else if (!ownedPool[key].empty()) {
                set.push_back(PickOffer(ownedPool, newPool, key, stack(), CurrencyType::Coins));
            } else {
                bool picked = false;
                // With neither kind left in the drawn rarity, the first of these that still has an
                // owned tank is used; if none has, the set stays short.
                for (Rarity fallback : {Rarity::Common, Rarity::Rare, Rarity::Epic}) {
                    if (ownedPool[fallback].empty()) continue;
                    set.push_back(
                        PickOffer(ownedPool, newPool, fallback, stack(), CurrencyType::Coins));
                    picked = true;
                    break;
                }
                if (!picked) break;
            }
        }
    } else {
        Log::Error("profile: no Common chest settings; daily offers are not filled");
    }

    // An offer that cannot be priced is never put on sale.
    std::erase_if(set, [](const ShopItem& offer) { return offer.price < 0; });
    // Puts the gem offers first and keeps the order of picking within each currency.
    std::stable_partition(set.begin(), set.end(), [](const ShopItem& offer) {
        return offer.currency == CurrencyType::Gems;
    });
    // Numbered only after removal and reordering, so that index and position agree in a new set.
    // BuyDailyOffer finds offers by this number.
    for (size_t i = 0; i < set.size(); ++i) set[i].index = static_cast<int>(i);
    return set;
}

ShopItem PlayerDataManager::GenerateDailyOffer(const Tank& tank, int count, CurrencyType currency) {
    const Variables& config = Config();
    engine::Rng& rng = Rng();
    const bool gems = currency == CurrencyType::Gems;
    // A gem offer is always a single card, whatever count was passed. A coin offer has at least 3,
    // so a requested 2 becomes 3.
    const int n = gems ? 1 : std::max(3, count);
    const TankRarityProgression* table = config.GetTankLevelUpRequirements(tank.rarity);
    const float g = table ? table->cardGemValue : 0.0f;
    float d = 0;
    float v = 0;
    if (gems) {
        const auto& discounts = config.premiumDailyOfferDiscounts;
        // Each listed discount is equally likely; an empty list means no discount.
        if (!discounts.empty()) d = discounts[rng.Range(0, static_cast<int>(discounts.size()))];
        v = config.dollarGemValue * config.premiumOfferMultiplier;
    } else {
        v = config.gemCoinValue / static_cast<float>(config.tankLevelMinMax.max);
        d = rng.Range(config.dailyOfferDiscount.min, config.dailyOfferDiscount.max);
    }

    ShopItem offer;
    offer.currency = currency;
    offer.type = gems ? ShopItemType::PremiumCard : ShopItemType::TankCard;
    offer.id = tank.id;
    offer.rarity = tank.rarity;
    // A fraction of 0.25 is shown as 25. The price below uses the unrounded fraction, so it can
    // differ slightly from what the shown percentage suggests.
    offer.discount = SaturatingInt(std::nearbyint(d * 100.0f));
    offer.count = n;
    offer.bought = false;
    // For example, a discount of 0.25, a card value of 2, a rate of 5 and 3 cards give 0.75 x 30 =
    // 22.5, priced at 23.
    const float value = (1.0f - d) * (g * v * static_cast<float>(n));
    // The finite check also catches a top tank level of 0 in the configuration, which makes the
    // coin rate infinite.
    if (!table || !std::isfinite(value)) {
        Log::Errorf("profile: no card value for {}; its daily offer has no price", tank.id);
        offer.price = -1;
    } else {
        // At least 1, because Usable rejects a stored price below that and the offer would vanish
        // when read back.
        offer.price = std::max(1, CeilToInt(value));
    }
    return offer;
}

}  // namespace game
