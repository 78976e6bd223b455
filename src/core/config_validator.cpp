// ConfigLoader::Validate: every rule that keeps a broken table from reaching
// the game, where it would crash or misbehave much later (an empty table that
// is drawn from, a divisor of 0, a rarity without its table, a name nobody
// provides).
#include <cmath>
#include <set>

#include "core/config_loader.h"

namespace game {

namespace {

// Collects every violation found in a configuration instead of stopping at the first, so one run
// shows all that is wrong. Validate makes one Checker and hands it to the Check functions in turn;
// these walk the tables, build a JSON path for each field, and call the small rule methods here,
// which all end in Error. Error turns the path into a file name and appends to the shared list.
// The rules only read the configuration, and a failed rule does not end the walk, so later code
// must still cope with the values already reported.
class Checker {
  public:
    Checker(const ConfigReferences& refs, const std::map<std::string, std::string>& fileOfField)
        : refs_(refs), files_(fileOfField) {}

    // Grows in the order the checks run, which is therefore the order of the report. Validate
    // moves it out at the end, so the Checker is of no use afterwards.
    std::vector<ConfigError> errors;

    // path starts with the top-level field name; the file is found from it.
    void Error(const std::string& path, const std::string& message) {
        // Cuts the path at its first dot or bracket: "tanks[3].coinValue" gives "tanks". A path
        // without either, such as "screenWidth", makes find_first_of return npos, and substr then
        // keeps the whole string. Paths must therefore begin with the exact field name used as a
        // key in files_.
        std::string field = path.substr(0, path.find_first_of(".["));
        auto it = files_.find(field);
        errors.push_back({it == files_.end() ? "config" : it->second, path, message});
    }

    // The reason in `why` goes into the message in brackets, so it should say what breaks at 0 or
    // below.
    void Positive(const std::string& p, float value, const char* why) {
        // Written as a negated comparison so that NaN fails too: every comparison with NaN is
        // false, and `value <= 0` would let it through.
        if (!(value > 0)) Error(p, std::string("must be above 0 (") + why + ")");
    }
    void AtLeast(const std::string& p, int value, int min, const char* why) {
        if (value < min) Error(p, "must be at least " + std::to_string(min) + " (" + why + ")");
    }
    // Both ends are allowed, so 0 and 1 pass. The negated form reports NaN as well.
    void Fraction(const std::string& p, float value) {
        if (!(value >= 0 && value <= 1)) Error(p, "must lie in 0 to 1");
    }
    void NotEmpty(const std::string& p, size_t size, const char* why) {
        if (size == 0) Error(p, std::string("must not be empty (") + why + ")");
    }
    // The two tests are independent and can both report. With a lower bound of 1, {0, 5} fails on
    // min only, {3, 2} on max only, and {0, -1} on both. Equal ends are a valid range of one
    // value.
    void Range(const std::string& p, const MinMaxInt& m, int min) {
        if (m.min < min) Error(p + ".min", "must be at least " + std::to_string(min));
        if (m.max < m.min) Error(p + ".max", "must not be below min");
    }
    // Checks only the order of the ends. A caller that needs a lower or upper limit must test it
    // separately, as CheckGeneral does for the daily offers.
    void Range(const std::string& p, const MinMaxFloat& m) {
        if (m.max < m.min) Error(p + ".max", "must not be below min");
    }
    // A curve needs at least one key, and each key a finite time and value; neither the order nor
    // the spacing of the keys is checked.
    void Curve(const std::string& p, const engine::AnimationCurve& c) {
        if (c.length() == 0) Error(p, "curve has no keys");
        for (const auto& k : c.keys())
            if (!std::isfinite(k.time) || !std::isfinite(k.value)) {
                Error(p, "curve key is not a finite number");
                // One message per curve is enough, since the path names the curve and not the key.
                break;
            }
    }
    // Valid indexes run from 0 to size - 1, so an empty table rejects every index. The sign is
    // tested before the cast because a negative int turns into a huge size_t. The message shows
    // the index, so the path needs to name only the referring field.
    void Index(const std::string& p, int index, size_t size, const char* table) {
        if (index < 0 || static_cast<size_t>(index) >= size)
            Error(p, std::string("refers to ") + table + " entry " + std::to_string(index) +
                         ", which does not exist");
    }
    // `required` decides only whether an empty name is an error. A name that is given must be
    // known in either case.
    void Sprite(const std::string& p, const std::string& name, bool required) {
        Name(p, name, required, refs_.sprites, "sprite");
    }
    void Template(const std::string& p, const std::string& name, bool required) {
        Name(p, name, required, refs_.templates, "template");
    }

  private:
    // Shared by Sprite and Template, which differ only in the set searched and the word used in
    // the message. There are three outcomes: an empty name is accepted or reported depending on
    // `required`, a known name passes, and an unknown one is reported even for an optional field.
    void Name(const std::string& p, const std::string& name, bool required,
              const std::set<std::string, std::less<>>& known, const char* kind) {
        if (name.empty()) {
            if (required) Error(p, std::string("needs a ") + kind);
            // Leaves before the lookup, so an empty name never gets a second message saying it is
            // unknown.
            return;
        }
        if (!known.count(name))
            Error(p, std::string("unknown ") + kind + " \"" + name + "\" (not in references.json)");
    }

    // Both members are references to the caller's objects, not copies, so those objects must
    // outlive the Checker.
    const ConfigReferences& refs_;
    const std::map<std::string, std::string>& files_;
};

// Appends an index to a path: At("tanks", 3) gives "tanks[3]". Calls nest for inner tables, so
// At("tanks[3].tankSkins", 1) gives "tanks[3].tankSkins[1]". Indexes count from 0, as in the JSON
// array.
std::string At(const std::string& p, size_t i) {
    return p + "[" + std::to_string(i) + "]";
}

// Decides for CheckBullet whether a weapon must have a projectile template and a launch speed. A
// bullet type added to the enum counts as not firing projectiles until it is listed here, which
// leaves its template optional and its speed unchecked.
bool FiresProjectiles(BulletType t) {
    return t == BulletType::Cannon || t == BulletType::Grenade || t == BulletType::Missile ||
           t == BulletType::Laser || t == BulletType::Battery;
}

// Used for player tanks and enemies alike; p is the path of the bullet object itself, such as
// "tanks[3].bullet". Which fields are demanded depends on the bullet type, so fields a weapon does
// not need may keep any value without an error.
void CheckBullet(Checker& c, const std::string& p, const BulletDefinition& b) {
    c.Template(p + ".projectileTemplate", b.projectileTemplate, FiresProjectiles(b.type));
    // The effects are optional here, while CheckGeneral requires the top-level effects of the same
    // names.
    c.Template(p + ".particleEffectShoot", b.particleEffectShoot, false);
    c.Template(p + ".particleEffectBulletHitGround", b.particleEffectBulletHitGround, false);
    c.Template(p + ".particleEffectBulletHitTank", b.particleEffectBulletHitTank, false);
    // The heat of every held weapon is compared with maxTime and divided by it.
    c.Positive(p + ".maxTime", b.maxTime, "heat limit; the rack slot divides by it");
    if (b.damageRange < 0) c.Error(p + ".damageRange", "must not be negative");
    if (FiresProjectiles(b.type)) c.Positive(p + ".speed", b.speed, "launch speed");
    // Cannon and Grenade are left out on purpose of this rule: their pace comes from reloadTime in
    // the stats, which CheckStats demands. Battery is subject to both rules.
    if (b.type == BulletType::Missile || b.type == BulletType::Laser ||
        b.type == BulletType::Battery)
        c.Positive(p + ".perMissileTime", b.perMissileTime, "heat per projectile");
    // Only a value of exactly 0 is rejected, because the rule exists for the division; a negative
    // frequency passes.
    if (b.type == BulletType::Battery && b.frequency == 0)
        c.Error(p + ".frequency", "must not be 0 (the homing wave's phase divides by it)");
    // Small is the type with a shot interval and a reach instead of a template and a launch speed.
    // Equal variance limits are accepted.
    if (b.type == BulletType::Small) {
        c.Positive(p + ".shootTime", b.shootTime, "interval of shots, and their damage factor");
        c.Positive(p + ".maxDistance", b.maxDistance, "reach of a shot");
        if (b.targetVarianceMax < b.targetVarianceMin)
            c.Error(p + ".targetVarianceMax", "must not be below targetVarianceMin");
    }
    // These factors are checked for order alone, so negative or zero ends are accepted.
    c.Range(p + ".frequencyOverTimeFactor", b.frequencyOverTimeFactor);
    c.Range(p + ".amplitudeOverTimeFactor", b.amplitudeOverTimeFactor);
}

// The weapon type is a parameter because reloadTime lies in the stats while the type lies in the
// owner's bullet. Callers must pass the type of the same tank or enemy, otherwise the reload rule
// is applied to the wrong weapon.
void CheckStats(Checker& c, const std::string& p, const TankProgression::Stats& s,
                BulletType weapon) {
    c.Positive(p + ".health", s.health, "health bars divide by it");
    // Zero is allowed for damage and the movement values, unlike health, which is used as a
    // divisor.
    if (s.damage < 0) c.Error(p + ".damage", "must not be negative");
    if (s.maxSpeed < 0) c.Error(p + ".maxSpeed", "must not be negative");
    if (s.acceleration < 0) c.Error(p + ".acceleration", "must not be negative");
    if (s.brake < 0) c.Error(p + ".brake", "must not be negative");
    if (weapon == BulletType::Cannon || weapon == BulletType::Grenade ||
        weapon == BulletType::Battery)
        c.Positive(p + ".reloadTime", s.reloadTime, "time between shots");
}

// Ties three things together: the top level in tankLevelMinMax, the cost tables per rarity, and
// the rarities the tanks really use. A change to the top level thus needs every cost table to
// change its length as well.
void CheckTablesOfRarity(Checker& c, const Variables& v) {
    const std::string p = "tankRarityProgression";
    c.NotEmpty(p, v.tankRarityProgression.size(), "level-up costs per rarity");
    int levels = v.tankLevelMinMax.max;
    c.AtLeast("tankLevelMinMax.max", levels, 1, "coin offers divide by it");
    if (v.tankLevelMinMax.min != 0)
        c.Error("tankLevelMinMax.min", "must be 0 (levels count from 0)");
    // Serves twice: during the loop it finds a rarity listed twice, and afterwards it holds all
    // rarities with a table, against which the tanks are checked. The tank loop must therefore
    // stay after this one.
    std::set<Rarity> seen;
    for (size_t i = 0; i < v.tankRarityProgression.size(); ++i) {
        const auto& t = v.tankRarityProgression[i];
        std::string q = At(p, i);
        if (!seen.insert(t.rarity).second) c.Error(q + ".rarity", "rarity given twice");
        // One entry per level 0 ... top: the top level's entry is what a full tank holds beyond it.
        size_t want = static_cast<size_t>(std::max(levels, 0)) + 1;
        // With a top level of 10 the table needs 11 entries, for levels 0 to 10. The top level is
        // clamped to 0 before the cast, so a negative value, already reported above, asks for 1
        // entry instead of wrapping to a huge count.
        if (t.levelUpCostCards.size() != want)
            c.Error(q + ".levelUpCostCards", "must have " + std::to_string(want) +
                                                 " entries (levels 0 to tankLevelMinMax.max)");
        // Compared with the card table and not with the wanted count, so if both tables have the
        // same wrong length, only the card table is reported.
        if (t.levelUpCostCoins.size() != t.levelUpCostCards.size())
            c.Error(q + ".levelUpCostCoins", "must have as many entries as levelUpCostCards");
        // The last entry may be 0, since no further level is bought with it; the others need at
        // least 1 card. For a top level of 2, {2, 4, 0} passes and {2, 0, 0} fails at index 1.
        // "Last" means last in the table as given, even when its length is wrong.
        for (size_t k = 0; k < t.levelUpCostCards.size(); ++k) {
            bool last = k + 1 == t.levelUpCostCards.size();
            if (t.levelUpCostCards[k] < (last ? 0 : 1))
                c.Error(At(q + ".levelUpCostCards", k),
                        last ? "must not be negative" : "must be at least 1");
        }
        // Unlike cards, coins may be 0 at any level.
        for (size_t k = 0; k < t.levelUpCostCoins.size(); ++k)
            if (t.levelUpCostCoins[k] < 0)
                c.Error(At(q + ".levelUpCostCoins", k), "must not be negative");
        c.Positive(q + ".cardGemValue", t.cardGemValue, "tank and card prices");
    }
    // Unused rarities may lack a table, but each tank's own rarity must have one. The message is
    // placed on the tank, as that is where the rarity was chosen.
    for (size_t i = 0; i < v.tanks.size(); ++i)
        if (!seen.count(v.tanks[i].rarity))
            c.Error(At("tanks", i) + ".rarity", std::string("no tankRarityProgression for ") +
                                                    std::string(EnumName(v.tanks[i].rarity)));
}

// Checks each tank by itself first, then the rules between tanks, and last the tables by rarity.
void CheckTanks(Checker& c, const Variables& v) {
    c.NotEmpty("tanks", v.tanks.size(), "the player's tanks");
    std::set<std::string> ids, lowerNames;
    for (size_t i = 0; i < v.tanks.size(); ++i) {
        const Tank& t = v.tanks[i];
        // The position in the array must equal the enum value, so the type can serve as an index.
        // Swapping two entries in the JSON reports both.
        std::string p = At("tanks", i);
        // The profile and the arena opponents know tanks by "tank" + type number.
        if (static_cast<size_t>(t.type) != i)
            c.Error(p + ".type", "tanks must be listed in PlayerTankType order");
        // The id follows from the type and not from the position: type 4 needs "tank4". A tank in
        // the wrong place thus gets the order error but no id error if its id and type agree.
        std::string want = "tank" + std::to_string(static_cast<int>(t.type));
        if (t.id != want) c.Error(p + ".id", "must be \"" + want + "\"");
        if (!ids.insert(t.id).second) c.Error(p + ".id", "used twice");
        if (t.name.empty()) c.Error(p + ".name", "needs a name (booster ids are built from it)");
        if (t.cardType != CardType::TankCard) c.Error(p + ".cardType", "must be TankCard");
        // The cast only fits the integer to the float rule; the test is still that the value is at
        // least 1.
        c.Positive(p + ".coinValue", static_cast<float>(t.coinValue),
                   "chest card stacks divide by it");
        c.Positive(p + ".tankMass", t.tankMass, "body mass");
        c.Template(p + ".vehicleTemplate", t.vehicleTemplate, true);
        c.Sprite(p + ".card", t.card, true);
        c.Sprite(p + ".bigCard", t.bigCard, true);
        CheckBullet(c, p + ".bullet", t.bullet);
        // Both ends of the progression must meet the rules on their own, with the same weapon
        // type.
        CheckStats(c, p + ".progression.minStep", t.progression.minStep, t.bullet.type);
        CheckStats(c, p + ".progression.maxStep", t.progression.maxStep, t.bullet.type);
        // Arena opponents' skins are bounded to 0..2.
        if (t.tankSkins.size() < 3) c.Error(p + ".tankSkins", "needs at least 3 skins");
        for (size_t k = 0; k < t.tankSkins.size(); ++k) {
            const auto& s = t.tankSkins[k];
            std::string q = At(p + ".tankSkins", k);
            if (s.price < 0) c.Error(q + ".price", "must not be negative");
            c.Sprite(q + ".uiPreview", s.uiPreview, true);
            // The first pair fixes the element type and the other braces convert to it. The pairs
            // hold pointers into the skin, so no strings are copied. Skin parts may be empty,
            // unlike the preview, but a name that is given must exist. A new part must be added
            // here to be checked.
            for (auto [name, value] : {std::pair{"gun", &s.gun},
                                       {"gunRecoil", &s.gunRecoil},
                                       {"turret", &s.turret},
                                       {"chassisLower", &s.chassisLower},
                                       {"chassisTop", &s.chassisTop},
                                       {"cogwheel", &s.cogwheel},
                                       {"smallWheel", &s.smallWheel},
                                       {"wheel", &s.wheel},
                                       {"suspension", &s.suspension}})
                c.Sprite(q + "." + name, *value, false);
        }
    }
    // Booster ids hold the lower-case tank name; one name inside another would
    // make the profile find the wrong tank.
    for (size_t i = 0; i < v.tanks.size(); ++i)
        for (size_t k = 0; k < v.tanks.size(); ++k) {
            // An empty name has to be skipped because find reports an empty string as contained in
            // every other; it was already reported above as missing.
            if (i == k || v.tanks[i].name.empty()) continue;
            std::string a, b;
            // Both names are lower-cased before comparing, as the ids hold them that way. The cast
            // to unsigned char is needed because tolower is undefined for negative char values.
            for (char ch : v.tanks[i].name)
                a += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            for (char ch : v.tanks[k].name)
                b += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // The error goes to the shorter, contained name: with "Ray" and "X-Ray" it lands on
            // "Ray" and points to the other. Two names that differ only in case contain each
            // other, so both are reported.
            if (b.find(a) != std::string::npos)
                c.Error(At("tanks", i) + ".name",
                        "is contained in the name of tanks[" + std::to_string(k) + "]");
        }
    c.NotEmpty("tankOrder", v.tankOrder.size(), "garage order");
    // Three rules together make tankOrder a permutation of the tank indexes: each index exists,
    // none repeats, and the length matches. With 3 tanks, {2, 0, 1} passes, {0, 1} fails on
    // length, and {0, 1, 1} on the repeat.
    std::set<int> seen;
    for (size_t i = 0; i < v.tankOrder.size(); ++i) {
        c.Index(At("tankOrder", i), v.tankOrder[i], v.tanks.size(), "tanks");
        if (!seen.insert(v.tankOrder[i]).second) c.Error(At("tankOrder", i), "lists a tank twice");
    }
    // An empty list is left out because NotEmpty has already reported it.
    if (!v.tankOrder.empty() && v.tankOrder.size() != v.tanks.size())
        c.Error("tankOrder", "must list every tank once");
    CheckTablesOfRarity(c, v);
}

void CheckBoosters(Checker& c, const Variables& v) {
    c.NotEmpty("boosters", v.boosters.size(), "boosters are drawn from it");
    // Each gameplay type may appear once. Not every type needs a booster; only None and repeats
    // are rejected.
    std::set<BoosterGameplayType> types;
    for (size_t i = 0; i < v.boosters.size(); ++i) {
        const Booster& b = v.boosters[i];
        std::string p = At("boosters", i);
        if (b.type == BoosterGameplayType::None) c.Error(p + ".type", "must not be None");
        if (!types.insert(b.type).second) c.Error(p + ".type", "type given twice");
        if (b.id.empty()) c.Error(p + ".id", "needs an id");
        if (b.cardType != CardType::BoosterCard) c.Error(p + ".cardType", "must be BoosterCard");
        if (b.coinValue < 0) c.Error(p + ".coinValue", "must not be negative");
        c.Sprite(p + ".card", b.card, true);
        c.Sprite(p + ".bigCard", b.bigCard, true);
        c.Sprite(p + ".inGameIcon", b.inGameIcon, true);
        // Ids must not lie inside one another, for the same reason as the tank names, but here the
        // comparison keeps the case. Identical ids contain each other and are reported on both
        // entries, so no separate test for duplicates is needed. Empty ids are skipped because
        // they would match everything.
        for (size_t k = 0; k < v.boosters.size(); ++k)
            if (k != i && !b.id.empty() && v.boosters[k].id.find(b.id) != std::string::npos)
                c.Error(p + ".id", "is contained in the id of boosters[" + std::to_string(k) + "]");
    }
    // Booster levels use two parallel tables, cards and costs, with one entry per level. The
    // length is fixed at 15, so a change in the number of levels means changing this rule together
    // with the data.
    c.NotEmpty("boosterCardsPerLevelUp", v.boosterCardsPerLevelUp.size(), "booster levels");
    if (v.boosterLevelUpCosts.size() != v.boosterCardsPerLevelUp.size())
        c.Error("boosterLevelUpCosts", "must have as many entries as boosterCardsPerLevelUp");
    if (v.boosterCardsPerLevelUp.size() != 15)
        c.Error("boosterCardsPerLevelUp", "must have 15 entries (levels 0 to 14)");
    for (size_t i = 0; i < v.boosterCardsPerLevelUp.size(); ++i) {
        if (v.boosterCardsPerLevelUp[i] < 1)
            c.Error(At("boosterCardsPerLevelUp", i), "must be at least 1");
        // Thresholds must rise strictly: 1, 3, 6 passes, while 1, 3, 3 fails at index 2. The test
        // i > 0 comes first, since i - 1 would wrap around for the first entry.
        if (i > 0 && v.boosterCardsPerLevelUp[i] <= v.boosterCardsPerLevelUp[i - 1])
            c.Error(At("boosterCardsPerLevelUp", i), "card thresholds must rise level by level");
    }
    for (size_t i = 0; i < v.boosterLevelUpCosts.size(); ++i)
        if (v.boosterLevelUpCosts[i] < 0)
            c.Error(At("boosterLevelUpCosts", i), "must not be negative");
    c.AtLeast("maxCardsInReward", v.maxCardsInReward, 1,
              "a reward holds 1 to maxCardsInReward cards");
    c.Template("circleSawTemplate", v.circleSawTemplate, true);
    c.Template("napalmMissileTemplate", v.napalmMissileTemplate, true);
    c.AtLeast("airstrikeMissileCount", v.airstrikeMissileCount, 1, "missiles of an airstrike");
    c.AtLeast("napalmMissileCount", v.napalmMissileCount, 1, "shells of a napalm strike");
}

void CheckChests(Checker& c, const Variables& v) {
    // chests is indexed by rarity value, and every chest rarity can be opened.
    if (v.chests.size() != kRarityCount)
        c.Error("chests", "must hold one chest per rarity (Lite to Epic)");
    // Summed only to prove that at least one chest can drop. The probabilities act as weights here
    // and need not add up to 1.
    float total = 0;
    for (size_t i = 0; i < v.chests.size(); ++i) {
        const auto& ch = v.chests[i];
        std::string p = At("chests", i);
        // Together with the size rule this makes the rarity value a valid index that leads to the
        // chest of that rarity.
        if (static_cast<size_t>(ch.rarity) != i)
            c.Error(p + ".rarity",
                    "chests must be listed in rarity order (Lite, Common, Rare, Epic)");
        if (ch.gemValue < 0) c.Error(p + ".gemValue", "must not be negative");
        if (ch.dropProbability < 0) c.Error(p + ".dropProbability", "must not be negative");
        total += ch.dropProbability;
        c.Sprite(p + ".sprite", ch.sprite, true);
        // Links the two chest tables: a chest without a chestRewards entry for its rarity is
        // reported on the chest, because there is no reward entry to point at.
        if (!v.GetChestSettings(ch.rarity))
            c.Error(p + ".rarity", std::string("no chestRewards settings for ") +
                                       std::string(EnumName(ch.rarity)));
    }
    if (!v.chests.empty() && !(total > 0))
        c.Error("chests", "drop probabilities must not all be 0");

    // Starts empty for the reward tables. These may come in any order, since they are looked up by
    // rarity, but a rarity may appear only once.
    std::set<Rarity> seen;
    for (size_t i = 0; i < v.chestRewards.size(); ++i) {
        const auto& s = v.chestRewards[i];
        std::string p = At("chestRewards", i);
        if (!seen.insert(s.rarity).second) c.Error(p + ".rarity", "rarity given twice");
        c.Fraction(p + ".newTankCardProbability", s.newTankCardProbability);
        c.Fraction(p + ".newBoosterCardProbability", s.newBoosterCardProbability);
        c.Fraction(p + ".gemDropProbability", s.gemDropProbability);
        c.AtLeast(p + ".newTankCardsMax", s.newTankCardsMax, 0, "trials");
        c.NotEmpty(p + ".tankCardPool", s.tankCardPool.size(), "tank-card rarities");
        // The emptiness test must come first, as entry 0 is read right after it.
        if (!s.tankCardPool.empty() && s.tankCardPool[0].rarity != Rarity::Common)
            c.Error(p + ".tankCardPool[0].rarity", "entry 0 must be Common (the fallback rarity)");
        float weights = 0;
        std::set<Rarity> pool;
        for (size_t k = 0; k < s.tankCardPool.size(); ++k) {
            const auto& d = s.tankCardPool[k];
            std::string q = At(p + ".tankCardPool", k);
            if (!pool.insert(d.rarity).second) c.Error(q + ".rarity", "rarity given twice");
            if (d.probability < 0) c.Error(q + ".probability", "must not be negative");
            // Entry 0 is the fallback, so its probability is left out of the sum. Entries 1 and 2
            // with 0.6 and 0.3 give 0.9 and pass, whatever entry 0 says; 0.7 and 0.5 give 1.2 and
            // fail.
            if (k > 0) weights += d.probability;
            c.Range(q + ".stackSize", d.stackSize, 1);
        }
        // The small margin above 1 absorbs float rounding, so weights meant to add up to exactly 1
        // are not rejected.
        if (weights > 1.0001f) c.Error(p + ".tankCardPool", "weights of entries 1 onward exceed 1");
        // Counts may start at 0, meaning a chest can hold none of that kind, while a stack that is
        // given must have at least 1 card.
        c.Range(p + ".tankCardCount", s.tankCardCount, 0);
        c.Range(p + ".boosterCardCount", s.boosterCardCount, 0);
        c.Range(p + ".boosterStackSize", s.boosterStackSize, 1);
        c.Range(p + ".coinCount", s.coinCount, 0);
        c.Range(p + ".gemCount", s.gemCount, 0);
    }
    // The list itself may be empty; only the entries present are checked.
    for (size_t i = 0; i < v.chestNewTankFactors.size(); ++i) {
        const auto& f = v.chestNewTankFactors[i];
        std::string p = At("chestNewTankFactors", i);
        c.AtLeast(p + ".maxValue", f.maxValue, 1, "the unlucky count is divided by it");
        c.Curve(p + ".curve", f.curve);
    }
    c.AtLeast("chestNewTankOfflineDaysFactor", v.chestNewTankOfflineDaysFactor, 1,
              "the unlucky days are divided by it");
    // Asks through the same getter for each progression type, so the rule covers the value the
    // getter returns rather than the table behind it. A new progression type must be added to this
    // list to be checked.
    for (auto type : {ChestProgressionType::Pvp, ChestProgressionType::Adventure}) {
        int need = v.GetChestPointsNeeded(type);
        if (need < 1)
            c.Error("chestProgression", std::string("needs pointsToOpen of at least 1 for ") +
                                            std::string(EnumName(type)));
    }
    for (size_t i = 0; i < v.openAnotherDiscounts.size(); ++i)
        c.NotEmpty(At("openAnotherDiscounts", i) + ".prices",
                   v.openAnotherDiscounts[i].prices.size(), "prices of opening another chest");
}

// Needs v.enemies only for its size, to test the enemy indexes of regions and bosses; the enemies
// themselves are checked in CheckEnemies. If the enemy table is empty, every such index is
// reported too.
void CheckLevels(Checker& c, const Variables& v) {
    c.NotEmpty("levels", v.levels.size(), "levels");
    for (size_t i = 0; i < v.levels.size(); ++i) {
        const auto& l = v.levels[i];
        std::string p = At("levels", i);
        if (l.name.empty()) c.Error(p + ".name", "needs a name");
        // The classic menu finds a level's price through its leaderboard id.
        if (static_cast<size_t>(l.leaderboard) != i)
            c.Error(p + ".leaderboard", "must be the level's own board (" +
                                            std::string(EnumName(static_cast<LeaderboardID>(i))) +
                                            ")");
        // Zero and NaN fail as well as upward gravity.
        if (!(l.gravity < 0)) c.Error(p + ".gravity", "must pull down (below 0)");
        c.Positive(p + ".spawnDistanceCurveCap", l.spawnDistanceCurveCap,
                   "spawn positions divide by it");
        c.Positive(p + ".extraTankProbabilityDistanceCap", l.extraTankProbabilityDistanceCap,
                   "group sizes divide by it");
        c.Positive(p + ".spawnRadius", l.spawnRadius, "when the next group is placed");
        // Tests the sum, because either distance may be 0 but not both: a minimum of 0 with a
        // maximum of 12 passes. The two tests below keep a negative value from hiding behind a
        // larger partner.
        c.Positive(p + ".maxSpawnDistance", l.maxSpawnDistance + l.minSpawnDistance,
                   "spacing of groups");
        if (l.minSpawnDistance < 0) c.Error(p + ".minSpawnDistance", "must not be negative");
        if (l.maxSpawnDistance < 0) c.Error(p + ".maxSpawnDistance", "must not be negative");
        c.AtLeast(p + ".maxGroupSize", l.maxGroupSize, 0, "extra tanks per group");
        c.Curve(p + ".minSpawnDistanceCurve", l.minSpawnDistanceCurve);
        c.Curve(p + ".maxSpawnDistanceCurve", l.maxSpawnDistanceCurve);
        c.Curve(p + ".extraTankProbabilityCurve", l.extraTankProbabilityCurve);
        c.NotEmpty(p + ".spawnRegions", l.spawnRegions.size(), "enemies are drawn from it");
        // The regions form steps by tank count. The first must start at 0 so that a region applies
        // from the beginning, and starts must rise strictly: 0, 10, 25 passes, 0, 10, 10 fails at
        // index 2.
        for (size_t r = 0; r < l.spawnRegions.size(); ++r) {
            const auto& reg = l.spawnRegions[r];
            std::string q = At(p + ".spawnRegions", r);
            if (r == 0 && reg.afterTanks != 0)
                c.Error(q + ".afterTanks", "the first region must start at 0");
            if (r > 0 && reg.afterTanks <= l.spawnRegions[r - 1].afterTanks)
                c.Error(q + ".afterTanks", "must rise region by region");
            c.NotEmpty(q + ".enemyProbabilities", reg.enemyProbabilities.size(),
                       "enemies are drawn from it");
            // Weights are relative, so 3 and 1 are as valid as 0.75 and 0.25. Only a sum of 0 is
            // an error, as nothing could then be drawn; an empty table is left to the NotEmpty
            // message.
            float sum = 0;
            for (size_t k = 0; k < reg.enemyProbabilities.size(); ++k) {
                const auto& e = reg.enemyProbabilities[k];
                std::string s = At(q + ".enemyProbabilities", k);
                c.Index(s + ".enemyIndex", e.enemyIndex, v.enemies.size(), "enemies");
                if (e.probability < 0) c.Error(s + ".probability", "must not be negative");
                sum += e.probability;
            }
            if (!reg.enemyProbabilities.empty() && !(sum > 0))
                c.Error(q + ".enemyProbabilities", "weights must not all be 0");
        }
        c.NotEmpty(p + ".bosses", l.bosses.size(), "the boss is drawn from it");
        for (size_t k = 0; k < l.bosses.size(); ++k)
            c.Index(At(p + ".bosses", k), l.bosses[k], v.enemies.size(), "enemies");
        c.NotEmpty(p + ".dustColors", l.dustColors.size(), "dust of every vehicle");
        c.NotEmpty(p + ".levelOffsets", l.levelOffsets.size(),
                   "arena matches draw a terrain offset from it");
        if (l.price < 0) c.Error(p + ".price", "must not be negative");
        c.AtLeast(p + ".coinsPerScore", l.coinsPerScore, 1, "classic coins per score");
        // Hills are optional, and a disabled one may keep any pow. For an enabled Sin hill 2
        // passes and 1.5 fails, while other modes accept 1.5; 0 and below fail in every mode.
        for (size_t k = 0; k < l.hills.size(); ++k) {
            const auto& h = l.hills[k];
            std::string q = At(p + ".hills", k);
            // sin() goes negative; a negative base to a fractional power has no real value.
            if (h.mode == Variables::Hill::Mode::Sin && !h.disabled && h.pow != std::floor(h.pow))
                c.Error(q + ".pow", "a Sin hill needs a whole-number pow");
            if (!h.disabled && !(h.pow > 0)) c.Error(q + ".pow", "must be above 0");
        }
    }
    // One rule set for both ground settings; the field name is passed along because it becomes the
    // start of the error path.
    auto ground = [&](const std::string& p, const Variables::GroundGenerationSettings& g) {
        c.Positive(p + ".groundWidth", g.groundWidth, "width of the ground mesh");
        c.Positive(p + ".groundHeight", g.groundHeight, "texture coordinates divide by it");
        // A mesh strip needs at least two columns to have any width.
        c.AtLeast(p + ".groundPrecision", g.groundPrecision, 2, "mesh columns");
        c.AtLeast(p + ".groundRefreshInterval", g.groundRefreshInterval, 1,
                  "mesh rebuild interval");
    };
    ground("adventureGenerationSettings", v.adventureGenerationSettings);
    ground("arenaGenerationSettings", v.arenaGenerationSettings);
}

// Applies the same stats and bullet rules as for tanks, then checks the places outside the levels
// that refer to enemies by index.
void CheckEnemies(Checker& c, const Variables& v) {
    c.NotEmpty("enemies", v.enemies.size(), "enemy types");
    for (size_t i = 0; i < v.enemies.size(); ++i) {
        const auto& e = v.enemies[i];
        std::string p = At("enemies", i);
        if (e.name.empty()) c.Error(p + ".name", "needs a name");
        c.Template(p + ".vehicleTemplate", e.vehicleTemplate, true);
        // The name sprite may be left empty, though the name itself is required.
        c.Sprite(p + ".nameSprite", e.nameSprite, false);
        CheckStats(c, p + ".stats", e.stats, e.bullet.type);
        CheckBullet(c, p + ".bullet", e.bullet);
        // The pattern must have an entry for every enemy, whatever its weapon; the entries
        // themselves are not checked.
        c.NotEmpty(p + ".shots", e.shots.size(), "the shot pattern");
        if (e.bullet.type == BulletType::Cannon || e.bullet.type == BulletType::Grenade)
            c.Positive(p + ".maxAimDistance", e.maxAimDistance, "engagement range");
        if (e.scoreReward < 0) c.Error(p + ".scoreReward", "must not be negative");
        if (e.minAngle > e.maxAngle) c.Error(p + ".maxAngle", "must not be below minAngle");
    }
    c.Index("firstLevelBossIndex", v.firstLevelBossIndex, v.enemies.size(), "enemies");
    c.NotEmpty("bossSpawnOrder", v.bossSpawnOrder.size(), "boss rush order");
    for (size_t i = 0; i < v.bossSpawnOrder.size(); ++i)
        c.Index(At("bossSpawnOrder", i), v.bossSpawnOrder[i], v.enemies.size(), "enemies");
    c.AtLeast("enemiesAliveMaxCount", v.enemiesAliveMaxCount, 1, "no enemy could ever spawn");
    c.Fraction("coinsInsteadOfEnemiesChance", v.coinsInsteadOfEnemiesChance);
    if (v.bossRushCost.amount < 0) c.Error("bossRushCost.amount", "must not be negative");
}

void CheckGeneral(Checker& c, const Variables& v) {
    c.Positive("screenWidth", v.screenWidth, "half the world width on screen");
    c.Positive("tankDeathForceHpFactorHpCap", v.tankDeathForceHpFactorHpCap,
               "the overkill is divided by it");
    c.Positive("cameraShakeExplosionRange", v.cameraShakeExplosionRange,
               "the distance to a blast is divided by it");
    // The gap must be strictly positive: 5 and 5 would divide by 0, so it fails, while 5 and 6
    // passes.
    if (!(v.maxDamageDistance > v.damageScaleDownDistance))
        c.Error("maxDamageDistance",
                "must lie beyond damageScaleDownDistance (the fall-off divides by the gap)");
    c.Positive("damageRangeSpriteTime", v.damageRangeSpriteTime, "the blast marker divides by it");
    c.Positive("enemyScrapFadeOutTime", v.enemyScrapFadeOutTime, "wreck fading divides by it");
    c.Fraction("reviveHealthRestore", v.reviveHealthRestore);
    // Each pair joins the field name, used as the error path, with a pointer to the curve, so the
    // name must match the JSON field exactly or the error is filed under "config".
    for (auto [name, curve] : {std::pair{"cameraShakeExplosionCurve", &v.cameraShakeExplosionCurve},
                               {"damageRangeCurve", &v.damageRangeCurve},
                               {"tankDeathForceHpFactorCurve", &v.tankDeathForceHpFactorCurve},
                               {"damageRangeSpriteGrowCurve", &v.damageRangeSpriteGrowCurve},
                               {"damageRangeSpriteAlphaCurve", &v.damageRangeSpriteAlphaCurve}})
        c.Curve(name, *curve);
    c.Template("particleEffectShoot", v.particleEffectShoot, true);
    c.Template("particleEffectBulletHitGround", v.particleEffectBulletHitGround, true);
    c.Template("particleEffectBulletHitTank", v.particleEffectBulletHitTank, true);

    c.NotEmpty("ranks", v.ranks.size(), "experience ranks");
    for (size_t i = 0; i < v.ranks.size(); ++i) {
        std::string p = At("ranks", i);
        // Starting at 0 and rising strictly gives every experience value from 0 exactly one rank.
        // Thresholds of 0, 100, 250 pass; a repeated 100 fails at the second one.
        if (i == 0 && v.ranks[i].xp != 0) c.Error(p + ".xp", "the first rank must start at 0");
        if (i > 0 && v.ranks[i].xp <= v.ranks[i - 1].xp) c.Error(p + ".xp", "thresholds must rise");
        c.Sprite(p + ".sprite", v.ranks[i].sprite, true);
        c.Sprite(p + ".smallSprite", v.ranks[i].smallSprite, true);
    }
    // With at least two bands there is always one gap between neighbours to measure.
    if (v.rankStats.size() < 2) c.Error("rankStats", "needs at least 2 rank bands");
    for (size_t i = 0; i < v.rankStats.size(); ++i) {
        const auto& r = v.rankStats[i];
        std::string p = At("rankStats", i);
        // Only the first band is tested against 1; the rising rule below then keeps all later ones
        // above it.
        if (i == 0 && r.maxTrophies < 1) c.Error(p + ".maxTrophies", "must be at least 1");
        // The rank bar divides by the gap between neighbouring bands.
        if (i > 0 && r.maxTrophies <= v.rankStats[i - 1].maxTrophies)
            c.Error(p + ".maxTrophies", "must rise band by band");
        if (r.winTrophies < 0) c.Error(p + ".winTrophies", "must not be negative");
        if (r.loseTrophies < 0) c.Error(p + ".loseTrophies", "must not be negative");
        for (auto [name, s] : {std::pair{"sprite", &r.sprite},
                               {"sprite2v2", &r.sprite2v2},
                               {"smallSprite", &r.smallSprite},
                               {"inGameSprite", &r.inGameSprite}})
            c.Sprite(p + "." + name, *s, true);
    }
    c.NotEmpty("winStreakBonuses", v.winStreakBonuses.size(), "streak bonuses");
    if (v.dailyBonusAmounts.size() != 7) c.Error("dailyBonusAmounts", "must hold 7 days");
    for (size_t i = 0; i < v.dailyBonusAmounts.size(); ++i)
        if (v.dailyBonusAmounts[i] < 1) c.Error(At("dailyBonusAmounts", i), "must be at least 1");
    c.Positive("dollarGemValue", v.dollarGemValue, "prices");
    c.Positive("gemCoinValue", v.gemCoinValue, "prices");
    c.Positive("premiumOfferMultiplier", v.premiumOfferMultiplier, "prices");
    c.NotEmpty("premiumOfferProbabilities", v.premiumOfferProbabilities.size(),
               "the premium offer's rarity");
    c.NotEmpty("premiumDailyOfferDiscounts", v.premiumDailyOfferDiscounts.size(),
               "a discount is drawn from it");
    // Unlike Fraction, the upper end is excluded: 0.5 passes and 1 fails, since a discount of 1
    // would take away the whole price.
    for (size_t i = 0; i < v.premiumDailyOfferDiscounts.size(); ++i)
        if (!(v.premiumDailyOfferDiscounts[i] >= 0 && v.premiumDailyOfferDiscounts[i] < 1))
            c.Error(At("premiumDailyOfferDiscounts", i), "must lie in 0 to below 1");
    c.Range("dailyOfferDiscount", v.dailyOfferDiscount);
    // Testing the low end of min and the high end of max is enough, because Range has already
    // demanded that max is not below min.
    if (!(v.dailyOfferDiscount.min >= 0 && v.dailyOfferDiscount.max < 1))
        c.Error("dailyOfferDiscount", "must lie in 0 to below 1");
    c.Range("dailyOfferStackSize", v.dailyOfferStackSize);
    if (!(v.dailyOfferStackSize.min > 0)) c.Error("dailyOfferStackSize.min", "must be above 0");
    // Bundles, coin packs and gem packs may be empty lists; only the entries present have to be
    // complete.
    for (size_t i = 0; i < v.bundles.size(); ++i)
        if (v.bundles[i].iapId.empty()) c.Error(At("bundles", i) + ".iapId", "needs a product id");
    for (size_t i = 0; i < v.coinPacks.size(); ++i) {
        if (v.coinPacks[i].coinAmount < 1)
            c.Error(At("coinPacks", i) + ".coinAmount", "must be at least 1");
        if (v.coinPacks[i].gemPrice < 1)
            c.Error(At("coinPacks", i) + ".gemPrice", "must be at least 1");
        if (v.coinPacks[i].dealValue < 0)
            c.Error(At("coinPacks", i) + ".dealValue", "must not be negative");
    }
    for (size_t i = 0; i < v.gemPacks.size(); ++i) {
        if (v.gemPacks[i].iapId.empty())
            c.Error(At("gemPacks", i) + ".iapId", "needs a product id");
        if (v.gemPacks[i].gemAmount < 1)
            c.Error(At("gemPacks", i) + ".gemAmount", "must be at least 1");
    }
    // The outer loop gives the uniform and the inner one the part, so the paths read
    // "allyUniform.hat". All parts are optional, but a given sprite must be known.
    for (auto [name, u] : {std::pair{"allyUniform", &v.allyUniform},
                           {"enemyUniform", &v.enemyUniform},
                           {"vipUniform", &v.vipUniform}})
        for (auto [part, s] : {std::pair{"hat", &u->hat},
                               {"torso", &u->torso},
                               {"arm", &u->arm},
                               {"leg", &u->leg},
                               {"foot", &u->foot}})
            c.Sprite(std::string(name) + "." + part, *s, false);
    // All three button states are required, so a button cannot lose its sprite when its state
    // changes.
    for (auto [name, b] : {std::pair{"defaultButtonSprites", &v.defaultButtonSprites},
                           {"roundedButtonSprites", &v.roundedButtonSprites}}) {
        c.Sprite(std::string(name) + ".defaultState", b->defaultState, true);
        c.Sprite(std::string(name) + ".disabledState", b->disabledState, true);
        c.Sprite(std::string(name) + ".toggledState", b->toggledState, true);
    }
    for (auto [name, s] : {std::pair{"coinSpriteSmall", &v.coinSpriteSmall},
                           {"gemSpriteSmall", &v.gemSpriteSmall},
                           {"chestSpriteCommon", &v.chestSpriteCommon},
                           {"chestSpriteRare", &v.chestSpriteRare},
                           {"chestSpriteEpic", &v.chestSpriteEpic}})
        c.Sprite(name, *s, true);
}

}  // namespace

// The single entry to all checks above. An empty result means no rule was broken; the
// configuration is never changed.
std::vector<ConfigError> ConfigLoader::Validate(
    const Variables& v, const ConfigReferences& refs,
    const std::map<std::string, std::string>& fileOfField) {
    // An empty map, which is also the default argument, selects the shipped layout. Both branches
    // are existing maps of the same type, so the Checker's reference binds to one of them and not
    // to a temporary copy.
    Checker c(refs, fileOfField.empty() ? DefaultFileOfField() : fileOfField);
    // The checks share nothing but the error list, so their order sets only the order of the
    // messages. Each runs in full even when an earlier one has failed.
    CheckGeneral(c, v);
    CheckLevels(c, v);
    CheckEnemies(c, v);
    CheckTanks(c, v);
    CheckBoosters(c, v);
    CheckChests(c, v);
    // The explicit move matters: a member of a local object is not moved on return by itself, and
    // the list would be copied.
    return std::move(c.errors);
}

}  // namespace game
