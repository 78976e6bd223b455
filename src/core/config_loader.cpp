/*
 * Turns the JSON configuration tables into one Variables object and a set of reference names,
 * collecting problems with their file and path instead of stopping at the first. Load parses the
 * files and hands them to LoadFromDocuments, which looks up each top-level key in the field table
 * and calls the Read overload for that member's type. Readers of structures go through Obj, which
 * calls Read again for each member, so nesting follows the types. All of them add to one error
 * list through Ctx, and Validate runs only when that list is still empty.
 */
#include "core/config_loader.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/files.h"
#include "engine/json_input.h"
#include "engine/log.h"

namespace game {

using nlohmann::json;

// The path is left out when the whole file is at fault: "tanks.json: file missing", but
// "tanks.json: tanks[0].tankMass: expected a number".
std::string ConfigError::ToString() const {
    std::string s = file;
    if (!path.empty()) s += ": " + path;
    return s + ": " + message;
}

namespace {

// The tables nest a handful of levels (levels, their hills and curves).
constexpr int kConfigDepth = 16;

// Passed down through the readers so that each can report a problem without returning a status.
// The error list is borrowed and has to outlive the Ctx; because it is held by pointer, Error can
// append to it even through a const Ctx.
struct Ctx {
    std::string file;
    std::vector<ConfigError>* errors;
    void Error(const std::string& path, const std::string& message) const {
        errors->push_back({file, path, message});
    }
};

// An empty path stands for the top of the file, so no leading dot appears: "" and "sprites" give
// "sprites", while "tanks[0]" and "name" give "tanks[0].name".
std::string Join(const std::string& path, const char* key) {
    return path.empty() ? std::string(key) : path + "." + key;
}
// Positions count from 0, so "tanks[2]" is the third entry of the list.
std::string Index(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// Reads the fields of one JSON object and reports the keys nobody asked for
// (a misspelt key would otherwise be silently ignored).
class Obj {
  public:
    // A value that isn't an object is reported once, here. After that ok_ keeps the field calls
    // and the destructor from touching it, so one wrong value doesn't set off a string of further
    // errors.
    Obj(const Ctx& ctx, const json& j, std::string path)
        : ctx_(ctx), j_(j), path_(std::move(path)), ok_(j.is_object()) {
        if (!ok_) ctx_.Error(path_, "expected an object");
    }
    // The check for unknown keys sits in the destructor because only then have all fields been
    // asked for. Readers use a temporary Obj with chained calls, and it is destroyed at the end of
    // that full expression, after the last field.
    ~Obj() {
        if (!ok_) return;
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            bool known = false;
            // Compares the text, not the pointers, because one side is a std::string.
            for (const char* k : seen_) known = known || it.key() == k;
            if (!known) ctx_.Error(Join(path_, it.key().c_str()), "unknown field");
        }
    }
    // A copy would run the destructor too and report the same unknown keys a second time, or
    // report keys that only the other copy had seen.
    Obj(const Obj&) = delete;
    Obj& operator=(const Obj&) = delete;

    // Reads one member if its key is present and returns the object for chaining. Only declared
    // here: the body follows once the basic Read overloads are known.
    template <class T>
    Obj& operator()(const char* key, T& out);

  private:
    // Both references are borrowed, so an Obj must not outlive the call that created it.
    const Ctx& ctx_;
    const json& j_;
    std::string path_;
    bool ok_;
    // Keys asked for so far, whether or not the JSON holds them. Only the pointers are kept, so
    // callers must pass string literals or other text that lives as long as the Obj.
    std::vector<const char*> seen_;
};

// On any error the target keeps its earlier value, which is the default from Variables or from a
// fresh list element. A number written as 3.0 is refused, since the JSON library stores it as
// floating point.
void Read(const Ctx& c, const json& j, const std::string& p, int& out) {
    if (!j.is_number_integer()) return c.Error(p, "expected a whole number");
    auto v = j.get<long long>();
    // The value is held in a wider type first, so that 3000000000 is reported as out of range
    // instead of being cut down to some other int.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return c.Error(p, "number out of range");
    out = static_cast<int>(v);
}

// Whole numbers are accepted as well, so 2 and 2.0 mean the same here.
void Read(const Ctx& c, const json& j, const std::string& p, float& out) {
    if (!j.is_number()) return c.Error(p, "expected a number");
    double v = j.get<double>();
    // The range is checked while the value is still a double, because converting one beyond the
    // float range is undefined. 1e39 fits a double but exceeds FLT_MAX, about 3.4e38, and is
    // refused.
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return c.Error(p, "number out of range");
    out = static_cast<float>(v);
}

void Read(const Ctx& c, const json& j, const std::string& p, bool& out) {
    if (!j.is_boolean()) return c.Error(p, "expected true or false");
    out = j.get<bool>();
}

void Read(const Ctx& c, const json& j, const std::string& p, std::string& out) {
    if (!j.is_string()) return c.Error(p, "expected a text");
    out = j.get<std::string>();
}

// Enums are written by name, never by number. The constraint keeps this template from competing
// for other types. A value that isn't a string and a name that ParseEnum rejects end in the same
// error, which lists the accepted names.
template <class E>
requires std::is_enum_v<E>
void Read(const Ctx& c, const json& j, const std::string& p, E& out) {
    if (j.is_string()) {
        if (auto e = ParseEnum<E>(j.get<std::string>())) {
            out = *e;
            return;
        }
    }
    std::string names;
    for (auto n : EnumNames<E>::names) names += (names.empty() ? "" : ", ") + std::string(n);
    c.Error(p, "expected one of: " + names);
}

// As a non-template function this is preferred over the enum template above for the same type. The
// comparison is case sensitive, and a value that isn't a string simply equals neither name and
// ends in the error.
void Read(const Ctx& c, const json& j, const std::string& p, Variables::Hill::Mode& out) {
    if (j == "PerlinNoise")
        out = Variables::Hill::Mode::PerlinNoise;
    else if (j == "Sin")
        out = Variables::Hill::Mode::Sin;
    else
        c.Error(p, "expected one of: PerlinNoise, Sin");
}

// A list replaces the default list as a whole; the two are never merged. An entry that fails to
// read stays in place with its defaults, so the positions of the entries after it, and the paths
// in their errors, remain right.
template <class T>
void Read(const Ctx& c, const json& j, const std::string& p, std::vector<T>& out) {
    if (!j.is_array()) return c.Error(p, "expected a list");
    // Without clearing first, resize would keep the old entries, and a field left out of the JSON
    // would then take its value from an old default entry at the same position.
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) Read(c, j[i], Index(p, i), out[i]);
}

void Read(const Ctx& c, const json& j, const std::string& p, engine::Color& out) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        return c.Error(p, "expected a colour [r, g, b] or [r, g, b, a]");
    // Alpha starts at 1, so [0.5, 0, 0] becomes an opaque colour with the channels 0.5, 0, 0 and
    // 1.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) Read(c, j[i], Index(p, i), v[i]);
    out = {v[0], v[1], v[2], v[3]};
}

// Each coordinate is read on its own: if only y is wrong, x is already stored and y keeps its
// earlier value.
void Read(const Ctx& c, const json& j, const std::string& p, engine::Vector2& out) {
    if (!j.is_array() || j.size() != 2) return c.Error(p, "expected [x, y]");
    Read(c, j[0], Index(p, 0), out.x);
    Read(c, j[1], Index(p, 1), out.y);
}

// The curve is assigned only when it could be built, so a malformed one leaves the default in
// place, and the reason given by the curve parser goes into the message.
void Read(const Ctx& c, const json& j, const std::string& p, engine::AnimationCurve& out) {
    std::string why;
    if (auto curve = engine::AnimationCurve::FromJson(j, &why))
        out = std::move(*curve);
    else
        c.Error(p, "bad curve: " + why);
}

// Both keys are optional; giving only "max" leaves min at its default.
void Read(const Ctx& c, const json& j, const std::string& p, MinMaxInt& out) {
    Obj(c, j, p)("min", out.min)("max", out.max);
}
void Read(const Ctx& c, const json& j, const std::string& p, MinMaxFloat& out) {
    Obj(c, j, p)("min", out.min)("max", out.max);
}

// The inner Read call depends on the template type, so the overload is picked where the template
// is used. Readers defined further down are still found, because their Ctx argument belongs to the
// same unnamed namespace. A new structure therefore only needs its own Read overload in this
// namespace.
template <class T>
Obj& Obj::operator()(const char* key, T& out) {
    // Noted before the value is read, so a key whose value is wrong gives one error about the
    // value and not a second one as unknown.
    seen_.push_back(key);
    if (!ok_) return *this;
    // A missing key is no error: the member keeps its default. A key that is present with null
    // does reach Read, which judges it like any other value.
    if (auto it = j_.find(key); it != j_.end()) Read(ctx_, *it, Join(path_, key), out);
    return *this;
}

// dps is taken from the JSON as written; it is not worked out from damage and reloadTime, so a
// change to those does not carry over to it here.
void Read(const Ctx& c, const json& j, const std::string& p, TankProgression::Stats& s) {
    Obj(c, j, p)("damage", s.damage)("reloadTime", s.reloadTime)("health", s.health)(
        "acceleration", s.acceleration)("maxSpeed", s.maxSpeed)("brake", s.brake)("dps", s.dps);
}

// All fields have to stay in one chain on one Obj. Split over two objects, each would report the
// other's keys as unknown when it is destroyed.
void Read(const Ctx& c, const json& j, const std::string& p, BulletDefinition& b) {
    Obj(c, j, p)("type", b.type)("shootAudioName", b.shootAudioName)(
        "shootStartAudioName", b.shootStartAudioName)("shootEndAudioName", b.shootEndAudioName)(
        "particleEffectShoot", b.particleEffectShoot)("particleEffectBulletHitGround",
                                                      b.particleEffectBulletHitGround)(
        "particleEffectBulletHitTank", b.particleEffectBulletHitTank)(
        "projectileTemplate", b.projectileTemplate)("speed", b.speed)(
        "bulletGravityScale", b.bulletGravityScale)("recoil", b.recoil)("hitForce", b.hitForce)(
        "damageRange", b.damageRange)("perMissileTime", b.perMissileTime)(
        "angleRandomization", b.angleRandomization)("explosionDelay", b.explosionDelay)(
        "warmupTime", b.warmupTime)("shootTime", b.shootTime)(
        "targetVarianceMin", b.targetVarianceMin)("targetVarianceMax", b.targetVarianceMax)(
        "maxDistance", b.maxDistance)("maxTime", b.maxTime)(
        "preventSpriteRotation", b.preventSpriteRotation)("frequency", b.frequency)(
        "frequencyOverTimeFactor", b.frequencyOverTimeFactor)("amplitude", b.amplitude)(
        "amplitudeOverTimeFactor", b.amplitudeOverTimeFactor)("maxSpeed", b.maxSpeed)(
        "maxSeekAngle", b.maxSeekAngle)("seekRadius", b.seekRadius);
}

void Read(const Ctx& c, const json& j, const std::string& p, DriverUniform& u) {
    Obj(c, j, p)("hat", u.hat)("torso", u.torso)("arm", u.arm)("leg", u.leg)("foot", u.foot);
}

void Read(const Ctx& c, const json& j, const std::string& p, TankSkin& s) {
    Obj(c, j, p)("name", s.name)("price", s.price)("uiPreview", s.uiPreview)("gun", s.gun)(
        "gunRecoil", s.gunRecoil)("turret", s.turret)("chassisLower", s.chassisLower)(
        "chassisTop", s.chassisTop)("cogwheel", s.cogwheel)("smallWheel", s.smallWheel)(
        "wheel", s.wheel)("suspension", s.suspension);
}

// Members that are structures or lists go to their own overloads, and each extends the path it was
// handed, so a problem deep inside a tank still names the exact place.
void Read(const Ctx& c, const json& j, const std::string& p, Tank& t) {
    Obj(c, j, p)("name", t.name)("id", t.id)("cardType", t.cardType)("rarity", t.rarity)(
        "bigCard", t.bigCard)("card", t.card)("coinValue", t.coinValue)("type", t.type)(
        "progression", t.progression)("vehicleTemplate", t.vehicleTemplate)("bullet", t.bullet)(
        "tankMass", t.tankMass)("tankSkins", t.tankSkins);
}

void Read(const Ctx& c, const json& j, const std::string& p, TankProgression& t) {
    Obj(c, j, p)("minStep", t.minStep)("maxStep", t.maxStep);
}

void Read(const Ctx& c, const json& j, const std::string& p, TankRarityProgression& t) {
    Obj(c, j, p)("rarity", t.rarity)("levelUpCostCards", t.levelUpCostCards)(
        "levelUpCostCoins", t.levelUpCostCoins)("cardGemValue", t.cardGemValue);
}

// Player-dependent members such as Level, Count and MaxCount are not read, so those keys count as
// unknown in a table. The tankName and id given here are overwritten when CollectionSnapshot fills
// in a booster for a tank.
void Read(const Ctx& c, const json& j, const std::string& p, Booster& b) {
    Obj(c, j, p)("name", b.name)("id", b.id)("cardType", b.cardType)("rarity", b.rarity)(
        "bigCard", b.bigCard)("card", b.card)("coinValue", b.coinValue)("type", b.type)(
        "activationType", b.activationType)("tankName", b.tankName)("inGameIcon", b.inGameIcon)(
        "minValue", b.minValue)("maxValue", b.maxValue);
}

// The "mode" key takes the special overload for Hill::Mode, so its names are those listed there.
void Read(const Ctx& c, const json& j, const std::string& p, Variables::Hill& h) {
    Obj(c, j, p)("mode", h.mode)("disabled", h.disabled)("frequency", h.frequency)(
        "amplitude", h.amplitude)("pow", h.pow)("subtractive", h.subtractive)("offset", h.offset);
}

void Read(const Ctx& c, const json& j, const std::string& p,
          Variables::SpawnRegion::EnemyProbabilityPair& e) {
    Obj(c, j, p)("enemyIndex", e.enemyIndex)("probability", e.probability);
}

void Read(const Ctx& c, const json& j, const std::string& p, Variables::SpawnRegion& r) {
    Obj(c, j, p)("afterTanks", r.afterTanks)("enemyProbabilities", r.enemyProbabilities);
}

// A level has many optional keys, and leaving one out is silent; only a misspelt key shows up, as
// an unknown field. When a member is added to the structure, it must be added to this chain as
// well before a file may use it.
void Read(const Ctx& c, const json& j, const std::string& p, Variables::Level& l) {
    Obj(c, j, p)("name", l.name)("hills", l.hills)("gravity", l.gravity)(
        "minSpawnDistance", l.minSpawnDistance)("minSpawnDistanceCurve", l.minSpawnDistanceCurve)(
        "maxSpawnDistance", l.maxSpawnDistance)("maxSpawnDistanceCurve", l.maxSpawnDistanceCurve)(
        "spawnDistanceCurveCap", l.spawnDistanceCurveCap)("spawnRadius", l.spawnRadius)(
        "maxGroupSize", l.maxGroupSize)("extraTankProbabilityCurve", l.extraTankProbabilityCurve)(
        "extraTankProbabilityDistanceCap", l.extraTankProbabilityDistanceCap)(
        "extraTankSpacing", l.extraTankSpacing)("spawnRegions", l.spawnRegions)("bosses", l.bosses)(
        "hat", l.hat)("dustColors", l.dustColors)("price", l.price)(
        "coinsPerScore", l.coinsPerScore)("levelOffsets", l.levelOffsets)("leaderboard",
                                                                          l.leaderboard);
}

void Read(const Ctx& c, const json& j, const std::string& p,
          Variables::GroundGenerationSettings& g) {
    Obj(c, j, p)("groundWidth", g.groundWidth)("groundHeight", g.groundHeight)(
        "groundRefreshInterval", g.groundRefreshInterval)("groundPrecision", g.groundPrecision);
}

void Read(const Ctx& c, const json& j, const std::string& p, Variables::EnemyTank::Shot& s) {
    Obj(c, j, p)("aimDuration", s.aimDuration)("shootDuration", s.shootDuration)("moveDuration",
                                                                                 s.moveDuration);
}

// The enemy's bullet and shots are read by the same kind of nested call, so their keys are checked
// for misspelling too.
void Read(const Ctx& c, const json& j, const std::string& p, Variables::EnemyTank& e) {
    Obj(c, j, p)("name", e.name)("nameSprite", e.nameSprite)("vehicleTemplate", e.vehicleTemplate)(
        "spawnLimit", e.spawnLimit)("stats", e.stats)("speedWhileAttacking", e.speedWhileAttacking)(
        "distanceTarget", e.distanceTarget)("hasToBeSeenBeforeAttacks", e.hasToBeSeenBeforeAttacks)(
        "getBackToPlayerAfterPassing", e.getBackToPlayerAfterPassing)("bullet", e.bullet)(
        "minAngle", e.minAngle)("maxAngle", e.maxAngle)("shots", e.shots)(
        "maxAimDistance", e.maxAimDistance)("selfDamageScale", e.selfDamageScale)(
        "scoreReward", e.scoreReward)("achievement", e.achievement);
}

void Read(const Ctx& c, const json& j, const std::string& p, Variables::Bundle& b) {
    Obj(c, j, p)("iapId", b.iapId)("showAfterTimesTried", b.showAfterTimesTried);
}
// The two pack types accept different keys: a coin pack has a gemPrice and no iapId, a gem pack
// the reverse. A row pasted into the wrong table is therefore reported through its unknown keys.
void Read(const Ctx& c, const json& j, const std::string& p, Variables::CoinPack& b) {
    Obj(c, j, p)("name", b.name)("coinAmount", b.coinAmount)("gemPrice", b.gemPrice)("dealValue",
                                                                                     b.dealValue);
}
void Read(const Ctx& c, const json& j, const std::string& p, Variables::GemPack& b) {
    Obj(c, j, p)("iapId", b.iapId)("name", b.name)("gemAmount", b.gemAmount)("dealValue",
                                                                             b.dealValue);
}
void Read(const Ctx& c, const json& j, const std::string& p, Variables::ButtonSprites& b) {
    Obj(c, j, p)("defaultState", b.defaultState)("disabledState", b.disabledState)("toggledState",
                                                                                   b.toggledState);
}
void Read(const Ctx& c, const json& j, const std::string& p, Rank& r) {
    Obj(c, j, p)("xp", r.xp)("name", r.name)("sprite", r.sprite)("smallSprite", r.smallSprite)(
        "achievement", r.achievement);
}
// Despite the similar names this differs from Rank: trophies and coin rewards are known only here,
// xp only there.
void Read(const Ctx& c, const json& j, const std::string& p, RankStats& r) {
    Obj(c, j, p)("name", r.name)("maxTrophies", r.maxTrophies)("loseTrophies", r.loseTrophies)(
        "winTrophies", r.winTrophies)("coinRewards", r.coinRewards)("sprite", r.sprite)(
        "sprite2v2", r.sprite2v2)("smallSprite", r.smallSprite)("inGameSprite", r.inGameSprite);
}
void Read(const Ctx& c, const json& j, const std::string& p, ScoreAchievement& a) {
    Obj(c, j, p)("score", a.score)("achievement", a.achievement);
}
void Read(const Ctx& c, const json& j, const std::string& p, WinStreakAchievement& a) {
    Obj(c, j, p)("streak", a.streak)("mode", a.mode)("achievement", a.achievement);
}
void Read(const Ctx& c, const json& j, const std::string& p, TransactionCost& t) {
    Obj(c, j, p)("currency", t.currency)("amount", t.amount);
}
void Read(const Ctx& c, const json& j, const std::string& p,
          ChestGenerationSettings::TankCardDrop& d) {
    Obj(c, j, p)("rarity", d.rarity)("probability", d.probability)("stackSize", d.stackSize);
}
// Values are stored as given. Nothing here checks that a probability lies within a range or that
// counts agree with each other.
void Read(const Ctx& c, const json& j, const std::string& p, ChestGenerationSettings& s) {
    Obj(c, j, p)("rarity", s.rarity)("newTankCardProbability", s.newTankCardProbability)(
        "newTankCardsMax", s.newTankCardsMax)("newBoosterCardProbability",
                                              s.newBoosterCardProbability)(
        "newBoosterCardsMax", s.newBoosterCardsMax)("gemDropProbability", s.gemDropProbability)(
        "tankCardPool", s.tankCardPool)("tankCardCount", s.tankCardCount)(
        "boosterCardCount", s.boosterCardCount)("boosterStackSize", s.boosterStackSize)(
        "coinCount", s.coinCount)("gemCount", s.gemCount);
}
void Read(const Ctx& c, const json& j, const std::string& p, ChestStruct& s) {
    Obj(c, j, p)("rarity", s.rarity)("gemValue", s.gemValue)("dropProbability", s.dropProbability)(
        "sprite", s.sprite);
}
// The curve goes through the AnimationCurve overload, so a malformed one is reported under this
// entry's "curve" path while rarity and maxValue are still read.
void Read(const Ctx& c, const json& j, const std::string& p, LimitCurve& s) {
    Obj(c, j, p)("rarity", s.rarity)("maxValue", s.maxValue)("curve", s.curve);
}
void Read(const Ctx& c, const json& j, const std::string& p, ChestDiscount& s) {
    Obj(c, j, p)("rarity", s.rarity)("prices", s.prices);
}
void Read(const Ctx& c, const json& j, const std::string& p, ChestProgression& s) {
    Obj(c, j, p)("type", s.type)("pointsToOpen", s.pointsToOpen);
}

using FieldReader = std::function<void(const Ctx&, const json&, const std::string&, Variables&)>;
// Ties a top-level JSON key to the reader of one member of Variables. The file is only the
// member's usual home, not a restriction.
struct FieldEntry {
    const char* name;
    const char* file;
    FieldReader read;
};

// The member's name is also turned into the JSON key, so renaming a member of Variables changes
// the key the files must use. The lambda captures nothing, and its call to Read picks the overload
// from the member's type.
#define TF_FIELD(field, file)                                     \
    {                                                             \
#field, file,                                             \
            [](const Ctx& c, const json& j, const std::string& p, \
               Variables& v) { Read(c, j, p, v.field); }          \
    }

// Built once, on the first call. A member of Variables without an entry here cannot be set from
// the files: its key would be reported as an unknown field. Each name must appear only once, since
// names identify the entries.
const std::vector<FieldEntry>& Fields() {
    static const std::vector<FieldEntry> fields = {
        TF_FIELD(levels, "levels.json"),
        TF_FIELD(adventureGenerationSettings, "levels.json"),
        TF_FIELD(arenaGenerationSettings, "levels.json"),
        TF_FIELD(wheelSuspensionFrequency, "variables.json"),
        TF_FIELD(wheelSuspensionDampening, "variables.json"),
        TF_FIELD(defaultFumes, "variables.json"),
        TF_FIELD(engineSoundAlteringSpeed, "variables.json"),
        TF_FIELD(engineMaxPitch, "variables.json"),
        TF_FIELD(engineMinVolume, "variables.json"),
        TF_FIELD(engineMaxVolume, "variables.json"),
        TF_FIELD(speedFumes, "variables.json"),
        TF_FIELD(nearDeathFumesColor, "variables.json"),
        TF_FIELD(maxDustPartices, "variables.json"),
        TF_FIELD(maxDustParticleSpeed, "variables.json"),
        TF_FIELD(flippedOverDamageTime, "variables.json"),
        TF_FIELD(flippedOverDamagePerSecond, "variables.json"),
        TF_FIELD(screenWidth, "variables.json"),
        TF_FIELD(cameraSpring, "variables.json"),
        TF_FIELD(cameraOffset, "variables.json"),
        TF_FIELD(cameraRecoil, "variables.json"),
        TF_FIELD(cameraShootShake, "variables.json"),
        TF_FIELD(cameraShakeFrequency, "variables.json"),
        TF_FIELD(cameraShakeDampening, "variables.json"),
        TF_FIELD(cameraShakeExplosion, "variables.json"),
        TF_FIELD(cameraShakeExplosionRange, "variables.json"),
        TF_FIELD(cameraShakeExplosionCurve, "variables.json"),
        TF_FIELD(selfDamageScale, "variables.json"),
        TF_FIELD(damageRangeCurve, "variables.json"),
        TF_FIELD(tankDeathForce, "variables.json"),
        TF_FIELD(tankDeathForceOffset, "variables.json"),
        TF_FIELD(tankDeathForceHpFactorCurve, "variables.json"),
        TF_FIELD(tankDeathForceHpFactorHpCap, "variables.json"),
        TF_FIELD(damageRangeSpriteGrowCurve, "variables.json"),
        TF_FIELD(damageRangeSpriteAlphaCurve, "variables.json"),
        TF_FIELD(damageRangeSpriteTime, "variables.json"),
        TF_FIELD(damageScaleDownDistance, "variables.json"),
        TF_FIELD(maxDamageDistance, "variables.json"),
        TF_FIELD(damageScaleDownStart, "variables.json"),
        TF_FIELD(damageScaleDownEnd, "variables.json"),
        TF_FIELD(firstLevelBossIndex, "enemies.json"),
        TF_FIELD(enemies, "enemies.json"),
        TF_FIELD(enemyScrapDuration, "enemies.json"),
        TF_FIELD(enemyScrapFadeOutTime, "enemies.json"),
        TF_FIELD(enemiesAliveMaxCount, "enemies.json"),
        TF_FIELD(tanks, "tanks.json"),
        TF_FIELD(tankOrder, "tanks.json"),
        TF_FIELD(particleEffectShoot, "variables.json"),
        TF_FIELD(particleEffectBulletHitGround, "variables.json"),
        TF_FIELD(particleEffectBulletHitTank, "variables.json"),
        TF_FIELD(coinsInsteadOfEnemiesChance, "enemies.json"),
        TF_FIELD(coinGroupSize, "enemies.json"),
        TF_FIELD(coinExtraSpacing, "enemies.json"),
        TF_FIELD(ranks, "variables.json"),
        TF_FIELD(dollarGemValue, "variables.json"),
        TF_FIELD(gemCoinValue, "variables.json"),
        TF_FIELD(premiumOfferMultiplier, "variables.json"),
        TF_FIELD(premiumOfferProbabilities, "variables.json"),
        TF_FIELD(premiumDailyOfferDiscounts, "variables.json"),
        TF_FIELD(dailyOfferDiscount, "variables.json"),
        TF_FIELD(dailyOfferStackSize, "variables.json"),
        TF_FIELD(reviveCost, "variables.json"),
        TF_FIELD(reviveTime, "variables.json"),
        TF_FIELD(reviveHealthRestore, "variables.json"),
        TF_FIELD(tankLevelMinMax, "tanks.json"),
        TF_FIELD(tankRarityProgression, "tanks.json"),
        TF_FIELD(chests, "chests.json"),
        TF_FIELD(chestRewards, "chests.json"),
        TF_FIELD(chestProgression, "chests.json"),
        TF_FIELD(chestNewTankFactors, "chests.json"),
        TF_FIELD(chestNewTankOfflineDaysFactor, "chests.json"),
        TF_FIELD(openAnotherDiscounts, "chests.json"),
        TF_FIELD(bundles, "variables.json"),
        TF_FIELD(iapCoinCounts, "variables.json"),
        TF_FIELD(dailyBonusAmounts, "variables.json"),
        TF_FIELD(scoreAchievements, "variables.json"),
        TF_FIELD(showAdsBeforeOffer, "variables.json"),
        TF_FIELD(boosters, "boosters.json"),
        TF_FIELD(boosterLevelUpCosts, "boosters.json"),
        TF_FIELD(boosterCardsPerLevelUp, "boosters.json"),
        TF_FIELD(maxCardsInReward, "boosters.json"),
        TF_FIELD(circleSawTemplate, "boosters.json"),
        TF_FIELD(airstrikeMissileCount, "boosters.json"),
        TF_FIELD(napalmMissileCount, "boosters.json"),
        TF_FIELD(napalmExplosionForce, "boosters.json"),
        TF_FIELD(napalmFireMaxDuration, "boosters.json"),
        TF_FIELD(napalmBurnTankDuration, "boosters.json"),
        TF_FIELD(napalmMissileTemplate, "boosters.json"),
        TF_FIELD(coinPacks, "variables.json"),
        TF_FIELD(gemPacks, "variables.json"),
        TF_FIELD(shopChests, "variables.json"),
        TF_FIELD(rankStats, "variables.json"),
        TF_FIELD(winStreakBonuses, "variables.json"),
        TF_FIELD(winStreakAchievements, "variables.json"),
        TF_FIELD(allyUniform, "variables.json"),
        TF_FIELD(enemyUniform, "variables.json"),
        TF_FIELD(vipUniform, "variables.json"),
        TF_FIELD(stageDifficultyAddition, "enemies.json"),
        TF_FIELD(classicPerKillDifficultyAddition, "enemies.json"),
        TF_FIELD(bossRushCost, "enemies.json"),
        TF_FIELD(bossRushStageReward, "enemies.json"),
        TF_FIELD(bossSpawnOrder, "enemies.json"),
        TF_FIELD(bossRushDifficultyIncrease, "enemies.json"),
        TF_FIELD(eventRerunCost, "variables.json"),
        TF_FIELD(defaultButtonSprites, "variables.json"),
        TF_FIELD(roundedButtonSprites, "variables.json"),
        TF_FIELD(coinSpriteSmall, "variables.json"),
        TF_FIELD(gemSpriteSmall, "variables.json"),
        TF_FIELD(chestSpriteCommon, "variables.json"),
        TF_FIELD(chestSpriteRare, "variables.json"),
        TF_FIELD(chestSpriteEpic, "variables.json"),
        TF_FIELD(easterEggCoins, "variables.json"),
    };
    return fields;
}
#undef TF_FIELD

constexpr const char* kReferencesFile = "references.json";

// The lists are read as plain vectors first, because the position is needed for the duplicate
// message. The first mention is kept, and each repeat is reported at its own place: for ["a", "b",
// "a"] the error names sprites[2].
void ReadReferences(const Ctx& c, const json& j, ConfigReferences& refs) {
    std::vector<std::string> sprites, templates;
    Obj(c, j, "")("sprites", sprites)("templates", templates);
    for (size_t i = 0; i < sprites.size(); ++i)
        if (!refs.sprites.insert(sprites[i]).second)
            c.Error(Index("sprites", i), "listed twice: \"" + sprites[i] + "\"");
    for (size_t i = 0; i < templates.size(); ++i)
        if (!refs.templates.insert(templates[i]).second)
            c.Error(Index("templates", i), "listed twice: \"" + templates[i] + "\"");
}

}  // namespace

// The order matters when a field is given in two files: the earlier file in this list wins and the
// later one gets the error.
const std::vector<std::string>& ConfigLoader::FileNames() {
    static const std::vector<std::string> names = {
        "variables.json", "levels.json", "enemies.json", "tanks.json",
        "boosters.json",  "chests.json", kReferencesFile};
    return names;
}

// Gives the usual file for each field as listed in the field table, which need not be the file
// that supplied it in a particular load.
const std::map<std::string, std::string>& ConfigLoader::DefaultFileOfField() {
    static const std::map<std::string, std::string> map = [] {
        std::map<std::string, std::string> m;
        for (const auto& f : Fields()) m[f.name] = f.file;
        return m;
    }();
    return map;
}

// Works on documents already parsed, in any order. Documents whose names are not in FileNames are
// ignored, and if a name occurs twice the later one is used. The variables object exists even when
// reading failed, partly filled, so callers must look at the errors before using it.
ConfigLoadResult ConfigLoader::LoadFromDocuments(
    const std::vector<std::pair<std::string, nlohmann::json>>& documents) {
    ConfigLoadResult result;
    result.variables = std::make_unique<Variables>();
    std::map<std::string, std::string> fileOfField;

    for (const auto& name : FileNames()) {
        const json* doc = nullptr;
        for (const auto& [n, d] : documents)
            if (n == name) doc = &d;
        Ctx ctx{name, &result.errors};
        if (!doc) {
            ctx.Error("", "file missing");
            continue;
        }
        // This file holds names to check against and no configuration fields, so it must skip the
        // field lookup below, where its keys would be reported as unknown.
        if (name == kReferencesFile) {
            ReadReferences(ctx, *doc, result.references);
            continue;
        }
        if (!doc->is_object()) {
            ctx.Error("", "expected an object of configuration fields");
            continue;
        }
        for (auto it = doc->begin(); it != doc->end(); ++it) {
            const FieldEntry* entry = nullptr;
            // Matches by key alone and doesn't compare the file, so a field may be moved to
            // another configuration file without changing the table.
            for (const auto& f : Fields())
                if (it.key() == f.name) entry = &f;
            if (!entry) {
                ctx.Error(it.key(), "unknown field");
                continue;
            }
            // With "tanks" in both levels.json and tanks.json, the value from levels.json stays
            // and tanks.json gets "already given in levels.json".
            if (auto prev = fileOfField.find(entry->name); prev != fileOfField.end()) {
                ctx.Error(it.key(), "already given in " + prev->second);
                continue;
            }
            // Recorded before reading, so a field with a bad value still counts as given, and a
            // second file that gives it is still reported.
            fileOfField[entry->name] = name;
            entry->read(ctx, it.value(), it.key(), *result.variables);
        }
    }
    // Fields no file gives keep their defaults; the validator says which of those matter.
    for (const auto& f : Fields())
        if (!fileOfField.count(f.name)) fileOfField[f.name] = f.file;

    // After a failed read some members still hold defaults, and checking those would add
    // misleading errors on top of the real ones. By this point fileOfField has an entry for every
    // field in the table, so each has a file to be reported under.
    if (result.errors.empty()) {
        auto more = Validate(*result.variables, result.references, fileOfField);
        result.errors.insert(result.errors.end(), more.begin(), more.end());
    }
    return result;
}

// A file that can't be read or parsed doesn't end the load: the others are still processed, so one
// run shows their problems as well.
ConfigLoadResult ConfigLoader::Load(const std::filesystem::path& configDir) {
    std::vector<std::pair<std::string, json>> docs;
    std::vector<ConfigError> readErrors;
    for (const auto& name : FileNames()) {
        auto text = engine::Files::Read(configDir / name);
        if (!text) {
            readErrors.push_back({name, "", "cannot read " + (configDir / name).string()});
            continue;
        }
        // Comments are allowed: designers annotate their tables.
        std::string why;
        // A failed parse comes back as a discarded value with the reason in why. The depth limit
        // bounds the nesting, so a new table that nests deeper needs a larger kConfigDepth.
        json doc = engine::ParseBoundedJson(*text, kConfigDepth, &why, true);
        if (doc.is_discarded()) {
            readErrors.push_back({name, "", why});
            continue;
        }
        docs.emplace_back(name, std::move(doc));
    }
    ConfigLoadResult result = LoadFromDocuments(docs);
    // LoadFromDocuments never saw the failed files and has called each of them missing. Those
    // entries are dropped and the real causes put at the front of the list.
    if (!readErrors.empty()) {
        // A missing or unreadable file was reported by the reader with the real cause.
        std::erase_if(result.errors, [&](const ConfigError& e) {
            // Matched by the exact text, so this string and the one in LoadFromDocuments have to
            // be changed together.
            if (e.message != "file missing") return false;
            for (const auto& r : readErrors)
                if (r.file == e.file) return true;
            return false;
        });
        result.errors.insert(result.errors.begin(), readErrors.begin(), readErrors.end());
    }
    return result;
}

// Reports failures the same way as Load, through the errors in the result.
ConfigLoadResult ConfigLoader::LoadDefault() {
    return Load(engine::Paths::AssetsDir() / "config");
}

}  // namespace game
