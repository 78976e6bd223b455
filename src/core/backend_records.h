#pragma once
// The backend's shared content records and enumerations, in their wire form
// (see backend_wire.h): rewards, mails, leaderboard rows, the weekly event,
// and the session token.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/match_result.h"

namespace game {

enum class BackendError {
    Ok = 0,
    UnknownError = 1,
    RequestNeedsAuthentication = 2,
    InvalidToken = 3,
    NoChallengeFound = 4,
    Exception = 5,
    DataNotFound = 6,
    ServerBusy = 7,
    InvalidRequest = 8,
};
// The member name ("DataNotFound"); the number as text for other values.
std::string BackendErrorName(BackendError error);

enum class EventTimeType { Previous = -1, Current = 0, Scheduled = 1 };

enum class MailboxType {
    Silent = -1,
    ProgressReward = 0,
    PlacementReward = 1,
    Gift = 2,
    Compensation = 3,
    ModifySaveData = 4,
};

enum class ChallengeEventType {
    None = 0,
    CoinCraze = 1,
    GemMania = 2,
    ChestFrenzy = 3,
    TankSeize = 4,
    BoosterBonanza = 5,
    BossTurmoil = 6,
};

// Declared with the records; nothing uses it.
enum class SaveDataKeyType { String = 0, Int = 1 };

// The session the server hands out at log-in. `expirationTimeUtc` is the
// expiry in UTC in the form "M/d/yyyy h:mm:ss tt" ("1/5/2020 10:00:00 PM").
// The token is a secret: never log it.
struct BackendSessionToken {
    uint64_t sequence = 0;
    std::string token;
    std::string expirationTimeUtc;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("sequence", s.sequence);
        v("token", s.token);
        v("expirationTimeUtc", s.expirationTimeUtc);
    }
};

struct BackendReward {
    std::string id;
    int type = 0;    // a RewardType
    int rarity = 0;  // a Rarity
    int amount = 0;
    std::string data;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("type", s.type);
        v("rarity", s.rarity);
        v("amount", s.amount);
        v("data", s.data);
    }
};

// One slot of an event's reward track.
struct EventProgressReward : BackendReward {
    int winsRequired = 0;

    BackendReward ToBase() const { return static_cast<const BackendReward&>(*this); }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendReward::Fields(s, v);
        v("winsRequired", s.winsRequired);
    }
};

// A reward for the leaderboard places startPos to endPos.
struct EventEndReward : BackendReward {
    int startPos = 0;
    int endPos = 0;

    BackendReward ToBase() const { return static_cast<const BackendReward&>(*this); }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendReward::Fields(s, v);
        v("startPos", s.startPos);
        v("endPos", s.endPos);
    }
};

struct Mail {
    std::string mailId;
    int mailType = 0;  // a MailboxType
    std::string message;
    BackendReward reward;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("mailId", s.mailId);
        v("mailType", s.mailType);
        v("message", s.message);
        v("reward", s.reward);
    }
};

struct LeaderboardEntry {
    std::string name;
    int position = 0;
    int winCount = 0;
    std::string countryCode;
    std::string facebookId;

    // An entry the server left empty.
    bool IsNull() const {
        return name.empty() && countryCode.empty() && facebookId.empty() && position == 0 &&
               winCount == 0;
    }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("name", s.name);
        v("position", s.position);
        v("winCount", s.winCount);
        v("countryCode", s.countryCode);
        v("facebookId", s.facebookId);
    }
};

struct Translation {
    std::string lang;  // language code ("en")
    std::string trans;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("lang", s.lang);
        v("trans", s.trans);
    }
};

// The weekly event.
struct ChallengeEvent {
    std::vector<Translation> eventName;
    int type = 0;      // a ChallengeEventType
    int iconType = 0;  // the RewardType of the headline reward
    int version = 0;
    std::string versionString;
    int versusMode = 0;  // 1: one against one, 2: two against two
    std::vector<EventEndReward> endRewards;
    std::vector<EventProgressReward> progressRewards;
    std::vector<EventProgressReward> vipProgressRewards;  // slot by slot with progressRewards

    // The text of the last name entry in `languageCode` ("en" when empty),
    // or "" when there is none.
    std::string GetLocalizedName(std::string_view languageCode) const;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("eventName", s.eventName);
        v("type", s.type);
        v("iconType", s.iconType);
        v("version", s.version);
        v("versionString", s.versionString);
        v("versusMode", s.versusMode);
        v("endRewards", s.endRewards);
        v("progressRewards", s.progressRewards);
        v("vipProgressRewards", s.vipProgressRewards);
    }
};

}  // namespace game
