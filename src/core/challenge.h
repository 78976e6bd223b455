#pragma once
// A player's tank set-up as the arena and the weekly event exchange it:
// full (`Challenge`) and stripped (`ChallengeStripped`). Wire form as in
// backend_wire.h; members missing from a record keep their start values.
#include <string>

namespace game {

struct ChallengeStripped;

struct Challenge {
    std::string name;
    std::string facebookId;
    std::string tankId;  // "tank" followed by its number
    int skin = 0;
    int gunLevel = 0;
    int engineLevel = 0;
    int armorLevel = 0;
    int tankLevel = -1;
    std::string boosterId;
    int boosterCount = 0;
    int boosterLevel = 0;
    int rating = 0;  // capped at 999 when posted
    int actualRating = 0;
    std::string countryCode;
    bool isVip = false;

    // The stripped form; powerLevel = boosterLevel + 2 x tankLevel.
    ChallengeStripped Strip() const;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("name", s.name);
        v("facebookId", s.facebookId);
        v("tankId", s.tankId);
        v("skin", s.skin);
        v("gunLevel", s.gunLevel);
        v("engineLevel", s.engineLevel);
        v("armorLevel", s.armorLevel);
        v("tankLevel", s.tankLevel);
        v("boosterId", s.boosterId);
        v("boosterCount", s.boosterCount);
        v("boosterLevel", s.boosterLevel);
        v("rating", s.rating);
        v("actualRating", s.actualRating);
        v("countryCode", s.countryCode);
        v("isVip", s.isVip);
    }
};

struct ChallengeStripped {
    std::string name;
    std::string facebookId;
    std::string countryCode;
    std::string tankId;
    std::string boosterId;
    int tankLevel = 0;
    int boosterLevel = 0;
    int powerLevel = 0;
    int skin = 0;
    bool isVip = false;

    // The full form of the nine shared fields; levels, count and ratings 0.
    Challenge UnStrip() const {
        Challenge c;
        c.name = name;
        c.facebookId = facebookId;
        c.countryCode = countryCode;
        c.tankId = tankId;
        c.boosterId = boosterId;
        c.tankLevel = tankLevel;
        c.boosterLevel = boosterLevel;
        c.skin = skin;
        c.isVip = isVip;
        return c;
    }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("name", s.name);
        v("facebookId", s.facebookId);
        v("countryCode", s.countryCode);
        v("tankId", s.tankId);
        v("boosterId", s.boosterId);
        v("tankLevel", s.tankLevel);
        v("boosterLevel", s.boosterLevel);
        v("powerLevel", s.powerLevel);
        v("skin", s.skin);
        v("isVip", s.isVip);
    }
};

inline ChallengeStripped Challenge::Strip() const {
    ChallengeStripped s;
    s.name = name;
    s.facebookId = facebookId;
    s.countryCode = countryCode;
    s.tankId = tankId;
    s.boosterId = boosterId;
    s.tankLevel = tankLevel;
    s.boosterLevel = boosterLevel;
    s.powerLevel = boosterLevel + 2 * tankLevel;
    s.skin = skin;
    s.isVip = isVip;
    return s;
}

}  // namespace game
