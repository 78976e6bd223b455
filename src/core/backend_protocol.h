/*
 * Declares the typed records of the backend exchange and spells out their serialized fields by
 * hand. A record's static Fields calls the visitor with a key and a reference for each member it
 * lists; a record that defines its own Fields calls its base's first, so the shared members lead.
 * Fields and the constants are resolved at compile time from the concrete type, whereas Route is
 * virtual and works through a BackendRequest reference. A new member must also be added to its
 * record's Fields, or the visitor will not see it.
 */
#pragma once
// The backend's requests and answers, one pair per route. Every exchange is
// one POST of a request record as JSON to the base address followed by the
// route, answered by one JSON object of the route's answer type.
//
// A request's body holds `token` (null without a session) and then the
// request's own fields; an answer holds `error` (a number), `message` and
// its own fields. Requests marked AuthenticationUnnecessary may be sent
// without a session.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/backend_records.h"
#include "core/challenge.h"
#include "engine/datetime.h"

namespace game {

// Derived requests replace AuthenticationUnnecessary and Fields by hiding, not overriding. Used
// through BackendRequest itself they give false and the token alone, whatever the object really
// is, so generic code has to keep the concrete request type.
struct BackendRequest {
    std::optional<BackendSessionToken> token;

    // A request that does not redeclare this counts as needing a session.
    static constexpr bool AuthenticationUnnecessary = false;

    // Lets a request be deleted through a BackendRequest pointer. Having virtual functions also
    // means requests are not aggregates, so their members are assigned after construction rather
    // than listed in braces.
    virtual ~BackendRequest() = default;
    // Pure, so a request that leaves out TF_BACKEND_ROUTE cannot be instantiated.
    virtual std::string_view Route() const = 0;

    // Self is deduced: a const record gives the visitor const members to write out, a mutable one
    // gives it members to fill. One list can thus serve both directions.
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("token", s.token);
    }
};

// Unlike BackendRequest this has no virtual destructor, so an answer must be deleted through its
// own type, not through a pointer to this base.
struct BackendResponse {
    BackendError error = BackendError::Ok;
    std::string message;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        // Passed as the enumeration, not as an int, so the visitor has to support enumerations. A
        // number outside the named codes still fits, and BackendErrorName prints it as digits.
        v("error", s.error);
        v("message", s.message);
    }
};

// Gives a request its route in two ways: as a constant readable from the type without an object,
// and through the virtual Route for code that holds only a BackendRequest. It is undefined at the
// end of the header so that it does not reach including files.
#define TF_BACKEND_ROUTE(text)                             \
    static constexpr std::string_view RequestRoute = text; \
    std::string_view Route() const override {              \
        return RequestRoute;                               \
    }

// Log-in -----------------------------------------------------------------

struct AuthenticateWithDeviceIdRequest : BackendRequest {
    TF_BACKEND_ROUTE("authenticateWithDeviceId")
    static constexpr bool AuthenticationUnnecessary = true;
    std::string deviceId;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        // The qualifier is needed: this Fields hides the base's, so an unqualified call would call
        // itself without end.
        BackendRequest::Fields(s, v);
        v("deviceId", s.deviceId);
    }
};

// What every log-in route answers.
struct LoginResponse : BackendResponse {
    // Same type as the token in BackendRequest, so it can be assigned to later requests without
    // conversion.
    BackendSessionToken sessionToken;
    bool newUser = false;
    std::string shortId;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendResponse::Fields(s, v);
        v("sessionToken", s.sessionToken);
        v("newUser", s.newUser);
        v("shortId", s.shortId);
    }
};
// Adds no members. The inherited Fields still works, with Self deduced as this type, and the route
// keeps an answer type of its own.
struct AuthenticateWithDeviceIdResponse : LoginResponse {};

struct ConnectWithGooglePlayGamesRequest : BackendRequest {
    TF_BACKEND_ROUTE("connectWithGooglePlayGames")
    static constexpr bool AuthenticationUnnecessary = true;
    std::string playerId;
    std::string authCode;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendRequest::Fields(s, v);
        v("playerId", s.playerId);
        v("authCode", s.authCode);
    }
};
struct ConnectWithGooglePlayGamesResponse : LoginResponse {};

// Carries the proof of identity that Game Center issues. The signature covers the player id,
// bundle id, timestamp and salt, so these must be sent exactly as received; altering one makes
// verification fail.
struct ConnectWithGameCenterRequest : BackendRequest {
    TF_BACKEND_ROUTE("connectWithGameCenter")
    static constexpr bool AuthenticationUnnecessary = true;
    std::string playerId;
    std::string bundleId;
    std::string publicKeyUrl;
    std::string signature;
    std::string salt;
    // Game Center supplies an unsigned 64-bit value; a narrower type would change it and so break
    // the signature check.
    uint64_t timeStamp = 0;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendRequest::Fields(s, v);
        v("playerId", s.playerId);
        v("bundleId", s.bundleId);
        v("publicKeyUrl", s.publicKeyUrl);
        v("signature", s.signature);
        v("salt", s.salt);
        v("timeStamp", s.timeStamp);
    }
};
struct ConnectWithGameCenterResponse : LoginResponse {};

struct ConnectWithFacebookRequest : BackendRequest {
    TF_BACKEND_ROUTE("connectWithFacebook")
    static constexpr bool AuthenticationUnnecessary = true;
    // A DateTime, while BackendSessionToken keeps its expiry as formatted text, so the visitor has
    // to handle this type as well.
    engine::DateTime expirationTime;
    std::string facebookTokenString;
    std::string userId;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendRequest::Fields(s, v);
        v("expirationTime", s.expirationTime);
        v("facebookTokenString", s.facebookTokenString);
        v("userId", s.userId);
    }
};
struct ConnectWithFacebookResponse : LoginResponse {};

// No answer type of its own.
struct DisconnectFromFacebookRequest : BackendRequest {
    // With no Fields of its own, the request uses the inherited one and its body is the token
    // alone. Unlike the connect requests, it needs a session.
    TF_BACKEND_ROUTE("disconnectFromFacebook")
};

// Arena ------------------------------------------------------------------

struct ChallengeRequest : BackendRequest {
    TF_BACKEND_ROUTE("challenge")
    int rating = 0;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendRequest::Fields(s, v);
        v("rating", s.rating);
    }
};
struct ChallengeResponse : BackendResponse {
    Challenge payload;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendResponse::Fields(s, v);
        // Challenge has its own Fields, through which the visitor can descend. Its tankLevel
        // starts at -1, not 0, and stays there when the record lacks it.
        v("payload", s.payload);
    }
};

struct MultiChallengeRequest : BackendRequest {
    TF_BACKEND_ROUTE("challengeMulti")
    int rating = 0;
    int count = 0;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendRequest::Fields(s, v);
        v("rating", s.rating);
        v("count", s.count);
    }
};
struct MultiChallengeResponse : BackendResponse {
    // Nothing here ties the size to the requested count, so check it before indexing.
    std::vector<Challenge> payload;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendResponse::Fields(s, v);
        v("payload", s.payload);
    }
};

struct PostChallengeRequest : BackendRequest {
    TF_BACKEND_ROUTE("postChallenge")
    Challenge payload;
    // Starts at 1 here but at 0 in PostMultiChallengeRequest, so code switching between the two
    // should set it explicitly.
    int versusMode = 1;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendRequest::Fields(s, v);
        v("payload", s.payload);
        v("versusMode", s.versusMode);
    }
};
// Only error and message come back, so the outcome has to be read from error.
struct PostChallengeResponse : BackendResponse {};

// No answer type of its own.
struct PostMultiChallengeRequest : BackendRequest {
    TF_BACKEND_ROUTE("postMultiChallenge")
    Challenge payload;
    int versusMode = 0;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendRequest::Fields(s, v);
        v("payload", s.payload);
        v("versusMode", s.versusMode);
    }
};

// Cloud save and country ---------------------------------------------------

struct PostSaveGameRequest : BackendRequest {
    TF_BACKEND_ROUTE("postSaveGame")
    std::string saveData;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendRequest::Fields(s, v);
        v("saveData", s.saveData);
    }
};
struct PostSaveGameResponse : BackendResponse {};

struct FetchSaveGameRequest : BackendRequest {
    TF_BACKEND_ROUTE("fetchSaveGame")
};
struct FetchSaveGameResponse : BackendResponse {
    std::string saveData;  // Base64 of the save dictionary's JSON
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendResponse::Fields(s, v);
        v("saveData", s.saveData);
    }
};

struct FetchCountryCodeRequest : BackendRequest {
    TF_BACKEND_ROUTE("fetchCountryCode")
};
struct FetchCountryCodeResponse : BackendResponse {
    std::string countryCode;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendResponse::Fields(s, v);
        v("countryCode", s.countryCode);
    }
};

// Weekly event ---------------------------------------------------------------

struct EventStatusRequest : BackendRequest {
    TF_BACKEND_ROUTE("fetchEventStatus")
    static constexpr bool AuthenticationUnnecessary = true;
};
// IsEventActive compares the server's own time with the window, so the device clock plays no part,
// and the result stays that of the moment of the answer. With a window of 100 to 200, serverTime
// 200 is active and 201 is not. An unfilled record has three zeros and counts as active, so look
// at error first.
struct EventStatusResponse : BackendResponse {
    int64_t startTime = 0;
    int64_t endTime = 0;
    int64_t serverTime = 0;
    int minVersion = 0;
    std::string minVersionString;

    // Both ends included.
    bool IsEventActive() const { return startTime <= serverTime && serverTime <= endTime; }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendResponse::Fields(s, v);
        v("startTime", s.startTime);
        v("endTime", s.endTime);
        v("serverTime", s.serverTime);
        v("minVersion", s.minVersion);
        v("minVersionString", s.minVersionString);
    }
};

struct EventOpponentRequest : BackendRequest {
    TF_BACKEND_ROUTE("fetchEventOpponent")
    int winCount = 0;
    int lossCount = 0;
    int powerLevel = 0;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendRequest::Fields(s, v);
        v("winCount", s.winCount);
        v("lossCount", s.lossCount);
        v("powerLevel", s.powerLevel);
    }
};
// Opponents come stripped. UnStrip makes a Challenge of one but drops powerLevel, which Strip
// computes again: boosterLevel 3 and tankLevel 5 give 3 + 2 x 5 = 13.
struct EventOpponentResponse : BackendResponse {
    std::vector<ChallengeStripped> payload;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendResponse::Fields(s, v);
        v("payload", s.payload);
    }
};

struct FetchActiveRunRequest : BackendRequest {
    TF_BACKEND_ROUTE("fetchActiveRun")
};
struct FetchActiveRunResponse : BackendResponse {
    int winCount = 0;
    int lossCount = 0;
    int winStreak = 0;
    // A win count, not a number of rewards: with winCount 5 and rewardsClaimed 3, slots requiring
    // 4 or 5 wins are still unclaimed.
    int rewardsClaimed = 0;     // highest win count whose normal reward was claimed
    int vipRewardsClaimed = 0;  // the same for the subscriber track
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendResponse::Fields(s, v);
        v("winCount", s.winCount);
        v("lossCount", s.lossCount);
        v("winStreak", s.winStreak);
        v("rewardsClaimed", s.rewardsClaimed);
        v("vipRewardsClaimed", s.vipRewardsClaimed);
    }
};

struct PostEventResultRequest : BackendRequest {
    TF_BACKEND_ROUTE("postEventResult")
    MatchResult result = MatchResult::Tie;
    // Separate from the session token, which the base's Fields sends too.
    std::string postResultToken;
    ChallengeStripped challenge;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendRequest::Fields(s, v);
        v("result", s.result);
        v("postResultToken", s.postResultToken);
        v("challenge", s.challenge);
    }
};
// Has the shape of the active-run answer, so code taking a FetchActiveRunResponse can read the run
// from either.
struct PostEventResultResponse : FetchActiveRunResponse {};

struct FetchLeaderboardRequest : BackendRequest {
    TF_BACKEND_ROUTE("fetchLeaderboard")
};
struct FetchLeaderboardResponse : BackendResponse {
    int selfPosition = 0;
    std::vector<LeaderboardEntry> topPlayers;
    std::vector<LeaderboardEntry> aroundSelf;  // above, at and below the player
    // A plain entry rather than an optional, as is topStreak: test IsNull before showing it.
    LeaderboardEntry topDaily;
    LeaderboardEntry topStreak;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendResponse::Fields(s, v);
        v("selfPosition", s.selfPosition);
        v("topPlayers", s.topPlayers);
        v("aroundSelf", s.aroundSelf);
        v("topDaily", s.topDaily);
        v("topStreak", s.topStreak);
    }
};

struct FetchEventDataRequest : BackendRequest {
    TF_BACKEND_ROUTE("fetchEventData")
    EventTimeType timeType = EventTimeType::Current;
    int clientVersion = 0;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendRequest::Fields(s, v);
        // The enumeration has a negative value, Previous = -1, so it must be written as a signed
        // number.
        v("timeType", s.timeType);
        v("clientVersion", s.clientVersion);
    }
};
struct FetchEventDataResponse : BackendResponse {
    ChallengeEvent eventData;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendResponse::Fields(s, v);
        v("eventData", s.eventData);
    }
};

// Answered by a plain BackendResponse.
struct StartEventRequest : BackendRequest {
    TF_BACKEND_ROUTE("startEventRun")
};

// Mailbox ------------------------------------------------------------------

struct FetchMailboxRequest : BackendRequest {
    TF_BACKEND_ROUTE("fetchMailbox")
    bool all = false;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendRequest::Fields(s, v);
        v("all", s.all);
    }
};

// What every mailbox route answers.
struct MailboxResponse : BackendResponse {
    std::vector<Mail> mailbox;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendResponse::Fields(s, v);
        v("mailbox", s.mailbox);
    }
};
struct FetchMailboxResponse : MailboxResponse {};

struct ClaimMailboxItemRequest : BackendRequest {
    TF_BACKEND_ROUTE("claimMailboxItem")
    std::string id;
    bool silent = false;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendRequest::Fields(s, v);
        v("id", s.id);
        v("silent", s.silent);
    }
};
struct ClaimMailboxItemResponse : MailboxResponse {};

// Names only the track, not a reward or a win count, so the caller cannot choose which rewards are
// claimed.
struct ClaimEventRewardsRequest : BackendRequest {
    TF_BACKEND_ROUTE("claimEventRewards")
    bool isVip = false;
    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        BackendRequest::Fields(s, v);
        v("isVip", s.isVip);
    }
};
struct ClaimEventRewardsResponse : MailboxResponse {};

#undef TF_BACKEND_ROUTE

}  // namespace game
