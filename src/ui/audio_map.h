#pragma once
// The sound map: every sound effect of the game is played by name. Each of
// the 72 sound names has a list of clip variants (one is picked at random on
// every play) and the map names the three mixer groups effects go out on.
//
// The game's map is assets/audio/audio_map.json:
//   { "effectsMixerGroup": "Effects", "engineMixerGroup": "Engine",
//     "uiMixerGroup": "UI",
//     "sounds": [ { "name": "logoHit",
//                   "clips": [ { "clip": "logoHit", "volume": 0.8, "loop": false }, ... ] },
//                 ... ] }
// where "clip" names a recipe in assets/audio/clips/. Names are matched
// exactly (letter case counts). A name without a list, or whose list is
// empty, is absent: playing it logs "CLIP NULL" and plays nothing.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/math_types.h"

namespace engine {
class AudioSource;
class Component;
class GameObject;
struct AudioMixerGroup;
}  // namespace engine

namespace game {

class AudioMap {
  public:
    struct AudioClipWithVolume {
        engine::AudioClipPtr audioClip;
        float volume = 1;  // source volume, 0..1
        bool loopingSound = false;
    };
    using ClipList = std::vector<AudioClipWithVolume>;

    // Every sound name the game plays, in the map's order.
    static constexpr std::array<std::string_view, 72> kSoundNames = {
        "tankShellHitsGround",
        "tankPartHitsAnything",
        "tankHit",
        "tankGunReloaded",
        "tankBurning",
        "tankDestroyed",
        "tankExplodes",
        "tankIgnition",
        "playerTankFiring",
        "playerTankMissileFiring",
        "playerTankMissileBatteryFiring",
        "playerEngineIdle",
        "smallTankFiring",
        "tigerTankFiring",
        "stuartTankFiring",
        "mortarTankFiring",
        "missileTankFiring",
        "machineGunTankFiring",
        "machineGunMiss",
        "copterAiming",
        "copterFiring",
        "copterFiringEnd",
        "minigunFiringStart",
        "minigunFiring",
        "minigunFiringEnd",
        "flamerFiring",
        "lightningFiring",
        "projectileSwoosh",
        "promotion",
        "scoreroll",
        "coinroll",
        "buttonPress",
        "purchase",
        "upgradeTank",
        "ownTankDestroyed",
        "death",
        "onFire",
        "flyingDeath",
        "bodyThud",
        "logoHit",
        "revive",
        "allUpgraded",
        "countdown",
        "levelUnlock",
        "levelStart",
        "laserAim",
        "laserShoot",
        "upgradeBooster",
        "mineSpawn",
        "mineExplode",
        "mineBeep",
        "bisonFiring",
        "forceFieldAppear",
        "forceFieldAbsorbBig",
        "gemCollect",
        "chestShake",
        "chestWindup",
        "chestOpen",
        "chestOpenChime",
        "cardReveal",
        "starCollect",
        "starCollected",
        "coinDeparture",
        "tankLevelUp",
        "progressBarTick",
        "gemroll",
        "newTankReveal",
        "spiderShoot",
        "spiderWalk",
        "vipDoubleRoll",
        "vipDoubleSplash",
        "napalmExplosion",
    };
    static bool IsSoundName(std::string_view name);

    // A map with every list empty, sending to the groups "Effects", "Engine"
    // and "UI".
    AudioMap() = default;

    // ---- the map in use

    // The loaded map. When none was set, the game's own map is loaded on the
    // first call (a map that cannot be read leaves every list empty).
    static AudioMap* instance();
    // Makes `map` the one in use (null: the game's own map on next use).
    static void SetInstance(std::shared_ptr<AudioMap> map);

    // The game's map from assets/audio/audio_map.json.
    static std::shared_ptr<AudioMap> LoadDefault();
    // A map from its JSON form. Unusable parts (an unknown sound name, a name
    // listed twice, an entry whose clip is missing or bad) are left out with
    // one line each in `problems` (and the log); the rest is kept.
    static std::shared_ptr<AudioMap> FromJson(const nlohmann::json& doc,
                                              std::vector<std::string>* problems = nullptr);

    // ---- lookup

    // One entry of the list named exactly `name`, chosen with equal chance
    // (engine::Random); nothing when the list is missing or empty. Reading
    // never changes the map.
    std::optional<AudioClipWithVolume> operator[](std::string_view name) const;
    // The list itself (for sounds played by index, such as "logoHit");
    // null when the map has none of that name.
    const ClipList* GetList(std::string_view name) const;
    // Fills a list, as the map's editor does. False (nothing changed) for a
    // name that is not one of kSoundNames.
    bool SetList(std::string_view name, ClipList list);

    // The groups of the current engine's mixer; null when the mixer has no
    // group of the configured name.
    engine::AudioMixerGroup* effectsMixerGroup() const;
    engine::AudioMixerGroup* engineMixerGroup() const;
    engine::AudioMixerGroup* uiMixerGroup() const;

    // ---- playing

    // Plays an entry on a new object named after its clip, at `pos`, on
    // `mixerGroup`, starting after `delay` seconds of game time. While a
    // battle runs the object is a child of the battle's, so it goes with the
    // battle scene. A one-shot object removes itself `delay` + the clip's
    // length after the call; a looping one lives until its caller removes it
    // (the returned source is the handle). An absent entry logs "CLIP NULL"
    // and answers null. The source is valid for this frame; keep it as an
    // engine::Ref across frames.
    static engine::AudioSource* PlayClipAt(const std::optional<AudioClipWithVolume>& clip,
                                           engine::Vector3 pos, engine::AudioMixerGroup* mixerGroup,
                                           float delay);
    // The same with an entry of `name` from instance().
    static engine::AudioSource* PlayClipAt(std::string_view name, engine::Vector3 pos,
                                           engine::AudioMixerGroup* mixerGroup, float delay);
    // The same on a given map (null: absent).
    static engine::AudioSource* PlayClipAt(const AudioMap* audioMap, std::string_view name,
                                           engine::Vector3 pos, engine::AudioMixerGroup* mixerGroup,
                                           float delay);
    // Puts the entry's clip, volume and looping flag on `audioSource` and
    // plays it from the start. An absent entry logs "CLIP NULL"; a null
    // source does nothing.
    static void PlayClip(const std::optional<AudioClipWithVolume>& clip,
                         engine::AudioSource* audioSource);
    // PlayClip, then after `fadeStart` seconds (game time) fades the source
    // linearly from the entry's volume to 0 by the end of the clip. The fade
    // runs on RoutineHost and stops early when the source is removed.
    static void PlayAndFadeOut(const std::optional<AudioClipWithVolume>& clip,
                               engine::AudioSource* audioSource, float fadeStart);

    // The component that runs PlayAndFadeOut's fades: the screen stack's
    // controller, set by the screen stack. Unset or answering null: the
    // source runs its own fade.
    static inline std::function<engine::Component*()> RoutineHost;
    // The object a one-shot sound is parented to, so that it goes with its
    // scene: the running battle's controller, set by the battle. Unset or
    // answering null: the sound has no parent.
    static inline std::function<engine::GameObject*()> SoundParent;

  private:
    std::map<std::string, ClipList, std::less<>> lists_;
    std::string effectsGroup_ = "Effects";
    std::string engineGroup_ = "Engine";
    std::string uiGroup_ = "UI";
};

}  // namespace game
