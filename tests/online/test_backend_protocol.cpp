/*
 * Pins the JSON form of the backend messages by comparing exact text. Most checks take a golden
 * string through wire::FromJsonText into a record and back through wire::ToJson and wire::Dump, so
 * a renamed, reordered, dropped or retyped member changes the output. The golden pieces are
 * open-ended strings that each case completes with its own members and closing brace. The
 * remaining tests cover what a round trip can't show: routes and session markers, start values,
 * how unfit input is read, and the small helper methods on the records. Nothing here needs a
 * server or a frame loop.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/backend_protocol.h"
#include "online/backend_wire.h"

namespace {

using namespace game;

// The sequence is 2^64 - 1, the largest unsigned 64-bit value. Reading it through a double or a
// signed type would change its digits, so the round trip fails unless the field stays unsigned and
// 64 bits wide.
constexpr const char* kToken =
    R"({"sequence":18446744073709551615,"token":"t0k","expirationTimeUtc":"1/5/2030 10:00:00 PM"})";
// Rating and actualRating hold different numbers, as do the gun, engine and armor levels, so two
// members swapped by mistake show up in the output.
constexpr const char* kChallenge =
    R"({"name":"Ann","facebookId":"77","tankId":"tank3","skin":2,"gunLevel":1,"engineLevel":2,)"
    R"("armorLevel":3,"tankLevel":7,"boosterId":"mine","boosterCount":4,"boosterLevel":5,)"
    R"("rating":999,"actualRating":1200,"countryCode":"FI","isVip":true})";
// The members stand in another order than in kChallenge, and the order is part of the check. The
// empty facebookId and the false isVip must still be written, because leaving out such values
// would shorten the text.
constexpr const char* kStripped =
    R"({"name":"Bo","facebookId":"","countryCode":"SE","tankId":"tank1","boosterId":"napalm",)"
    R"("tankLevel":7,"boosterLevel":3,"powerLevel":17,"skin":1,"isVip":false})";
constexpr const char* kReward = R"({"id":"r1","type":2,"rarity":3,"amount":4,"data":"tank5"})";
constexpr const char* kEntry =
    R"({"name":"Cy","position":3,"winCount":12,"countryCode":"DE","facebookId":"9"})";
constexpr const char* kMail =
    R"({"mailId":"m1","mailType":2,"message":"hi","reward":{"id":"r1","type":2,"rarity":3,"amount":4,"data":"tank5"}})";

// Replaces the first occurrence of key and works on its own copy of the text. The key must be
// present: otherwise find returns npos and replace throws std::out_of_range.
std::string Sub(std::string text, const std::string& key, const std::string& value) {
    auto at = text.find(key);
    text.replace(at, key.size(), value);
    return text;
}

// Parses `golden` into T and writes it again: the same text proves every
// member's name, order and type.
template <class T>
void ExpectRoundTrip(const std::string& golden) {
    // Starts from the type's own start values, so a member the reader doesn't know keeps its start
    // value and then differs from the golden text, or is missing from it.
    T record;
    std::string mismatched;
    // An ASSERT in a helper leaves only the helper, so the calling test goes on with its next
    // type. The failure is reported at this line for all types alike; the printed golden text
    // tells which case it was.
    ASSERT_TRUE(wire::FromJsonText(golden, record, &mismatched)) << golden;
    EXPECT_EQ(mismatched, "");
    EXPECT_EQ(wire::Dump(wire::ToJson(record)), golden);
}

TEST(BackendProtocol, RequestsRoundTripWithTheirMemberNames) {
    // The outer object is left open on purpose. Each case adds its further members and the closing
    // brace, so t + "}" is a request that carries nothing but the token.
    const std::string t = std::string(R"({"token":)") + kToken;
    ExpectRoundTrip<AuthenticateWithDeviceIdRequest>(t + R"(,"deviceId":"dev"})");
    ExpectRoundTrip<ConnectWithGooglePlayGamesRequest>(t + R"(,"playerId":"p","authCode":"a"})");
    // The time stamp 1700000000000 doesn't fit in 32 bits, so this case also holds the field to a
    // wider type.
    ExpectRoundTrip<ConnectWithGameCenterRequest>(
        t + R"(,"playerId":"p","bundleId":"b","publicKeyUrl":"u","signature":"s","salt":"x",)"
            R"("timeStamp":1700000000000})");
    ExpectRoundTrip<ConnectWithFacebookRequest>(
        t + R"(,"expirationTime":"2030-01-05T22:00:00Z","facebookTokenString":"f","userId":"u"})");
    ExpectRoundTrip<DisconnectFromFacebookRequest>(t + "}");
    ExpectRoundTrip<ChallengeRequest>(t + R"(,"rating":999})");
    ExpectRoundTrip<MultiChallengeRequest>(t + R"(,"rating":800,"count":3})");
    ExpectRoundTrip<PostChallengeRequest>(t + R"(,"payload":)" + kChallenge +
                                          R"(,"versusMode":2})");
    ExpectRoundTrip<PostMultiChallengeRequest>(t + R"(,"payload":)" + kChallenge +
                                               R"(,"versusMode":2})");
    ExpectRoundTrip<PostSaveGameRequest>(t + R"(,"saveData":"e30="})");
    ExpectRoundTrip<FetchSaveGameRequest>(t + "}");
    ExpectRoundTrip<FetchCountryCodeRequest>(t + "}");
    ExpectRoundTrip<EventStatusRequest>(t + "}");
    ExpectRoundTrip<EventOpponentRequest>(t + R"(,"winCount":4,"lossCount":2,"powerLevel":17})");
    // The result is written as a bare number, and -1 is MatchResult::Loss. The empty
    // postResultToken has to appear in the output as an empty string, not vanish or turn into
    // null.
    ExpectRoundTrip<PostEventResultRequest>(
        t + R"(,"result":-1,"postResultToken":"","challenge":)" + kStripped + "}");
    ExpectRoundTrip<FetchLeaderboardRequest>(t + "}");
    ExpectRoundTrip<FetchEventDataRequest>(t + R"(,"timeType":-1,"clientVersion":1})");
    ExpectRoundTrip<FetchActiveRunRequest>(t + "}");
    ExpectRoundTrip<StartEventRequest>(t + "}");
    ExpectRoundTrip<FetchMailboxRequest>(t + R"(,"all":true})");
    ExpectRoundTrip<ClaimMailboxItemRequest>(t + R"(,"id":"m1","silent":true})");
    ExpectRoundTrip<ClaimEventRewardsRequest>(t + R"(,"isVip":true})");
}

TEST(BackendProtocol, AnswersRoundTripWithTheirMemberNames) {
    // Left open like the request prefix; every answer below begins with these two members, error
    // first.
    const std::string e = R"({"error":6,"message":"none")";
    // One text serves all four sign-in answers, so they must keep the same members in the same
    // order. Adding a member to just one of them means giving it a golden text of its own.
    const std::string login =
        e + R"(,"sessionToken":)" + kToken + R"(,"newUser":true,"shortId":"AB12"})";
    ExpectRoundTrip<AuthenticateWithDeviceIdResponse>(login);
    ExpectRoundTrip<ConnectWithGooglePlayGamesResponse>(login);
    ExpectRoundTrip<ConnectWithGameCenterResponse>(login);
    ExpectRoundTrip<ConnectWithFacebookResponse>(login);
    ExpectRoundTrip<BackendResponse>(e + "}");
    ExpectRoundTrip<ChallengeResponse>(e + R"(,"payload":)" + kChallenge + "}");
    // Two elements show that the array keeps its length and puts a comma between records.
    ExpectRoundTrip<MultiChallengeResponse>(e + R"(,"payload":[)" + kChallenge + "," + kChallenge +
                                            "]}");
    ExpectRoundTrip<PostChallengeResponse>(e + "}");
    ExpectRoundTrip<PostSaveGameResponse>(e + "}");
    ExpectRoundTrip<FetchSaveGameResponse>(e + R"(,"saveData":"e30="})");
    ExpectRoundTrip<FetchCountryCodeResponse>(e + R"(,"countryCode":"FI"})");
    // A negative start and an end of 9000000000000 need time fields that are signed and wider than
    // 32 bits.
    ExpectRoundTrip<EventStatusResponse>(
        e + R"(,"startTime":-5,"endTime":9000000000000,"serverTime":42,"minVersion":2,)"
            R"("minVersionString":"1.0.2"})");
    ExpectRoundTrip<EventOpponentResponse>(e + R"(,"payload":[)" + kStripped + "]}");
    // Begins with a comma and brings the closing brace, so it is appended directly to the open
    // prefix. Both answers that use it must list the run's members identically.
    const std::string run =
        R"(,"winCount":5,"lossCount":1,"winStreak":3,"rewardsClaimed":4,"vipRewardsClaimed":2})";
    ExpectRoundTrip<FetchActiveRunResponse>(e + run);
    ExpectRoundTrip<PostEventResultResponse>(e + run);
    ExpectRoundTrip<FetchLeaderboardResponse>(
        e + R"(,"selfPosition":9,"topPlayers":[)" + kEntry + R"(],"aroundSelf":[)" + kEntry + "," +
        kEntry + R"(],"topDaily":)" + kEntry + R"(,"topStreak":)" + kEntry + "}");
    // The reward text has a single closing brace, so replacing it inserts members at the end:
    // ..."data":"tank5"} becomes ..."data":"tank5","winsRequired":15}. The derived rewards
    // therefore have to write the shared members first and their own after them.
    const std::string progress = Sub(kReward, "}", R"(,"winsRequired":15})");
    const std::string end = Sub(kReward, "}", R"(,"startPos":1,"endPos":10})");
    ExpectRoundTrip<FetchEventDataResponse>(
        e +
        R"(,"eventData":{"eventName":[{"lang":"en","trans":"Coin Craze"}],"type":1,)"
        R"("iconType":0,"version":3,"versionString":"1.0.3","versusMode":2,"endRewards":[)" +
        end + R"(],"progressRewards":[)" + progress + R"(],"vipProgressRewards":[)" + progress +
        "]}}");
    ExpectRoundTrip<FetchMailboxResponse>(e + R"(,"mailbox":[)" + kMail + "]}");
    ExpectRoundTrip<ClaimMailboxItemResponse>(e + R"(,"mailbox":[)" + kMail + "]}");
    // An empty mailbox must come out as [], neither null nor left out.
    ExpectRoundTrip<ClaimEventRewardsResponse>(e + R"(,"mailbox":[]})");
}

TEST(BackendProtocol, RoutesAndSessionMarkers) {
    // Holds a reference, not a copy, so the requests must be named objects that outlive the table.
    // Route() is then called through the base type, while the marker is read from the concrete
    // class.
    struct Row {
        const BackendRequest& request;
        const char* route;
        bool noSession;
    };
    AuthenticateWithDeviceIdRequest a;
    ConnectWithGooglePlayGamesRequest b;
    ConnectWithGameCenterRequest c;
    ConnectWithFacebookRequest d;
    DisconnectFromFacebookRequest e;
    ChallengeRequest f;
    MultiChallengeRequest g;
    PostChallengeRequest h;
    PostMultiChallengeRequest i;
    PostSaveGameRequest j;
    FetchSaveGameRequest k;
    FetchCountryCodeRequest l;
    EventStatusRequest m;
    EventOpponentRequest n;
    PostEventResultRequest o;
    FetchLeaderboardRequest p;
    FetchEventDataRequest q;
    FetchActiveRunRequest r;
    StartEventRequest s;
    FetchMailboxRequest t;
    ClaimMailboxItemRequest u;
    ClaimEventRewardsRequest v;
    // The table is filled by hand. A new request type isn't covered until it gets an object above
    // and a row here, and the expected count below changes if it needs no session.
    const Row rows[] = {
        {a, "authenticateWithDeviceId", AuthenticateWithDeviceIdRequest::AuthenticationUnnecessary},
        {b, "connectWithGooglePlayGames",
         ConnectWithGooglePlayGamesRequest::AuthenticationUnnecessary},
        {c, "connectWithGameCenter", ConnectWithGameCenterRequest::AuthenticationUnnecessary},
        {d, "connectWithFacebook", ConnectWithFacebookRequest::AuthenticationUnnecessary},
        {e, "disconnectFromFacebook", DisconnectFromFacebookRequest::AuthenticationUnnecessary},
        {f, "challenge", ChallengeRequest::AuthenticationUnnecessary},
        {g, "challengeMulti", MultiChallengeRequest::AuthenticationUnnecessary},
        {h, "postChallenge", PostChallengeRequest::AuthenticationUnnecessary},
        {i, "postMultiChallenge", PostMultiChallengeRequest::AuthenticationUnnecessary},
        {j, "postSaveGame", PostSaveGameRequest::AuthenticationUnnecessary},
        {k, "fetchSaveGame", FetchSaveGameRequest::AuthenticationUnnecessary},
        {l, "fetchCountryCode", FetchCountryCodeRequest::AuthenticationUnnecessary},
        {m, "fetchEventStatus", EventStatusRequest::AuthenticationUnnecessary},
        {n, "fetchEventOpponent", EventOpponentRequest::AuthenticationUnnecessary},
        {o, "postEventResult", PostEventResultRequest::AuthenticationUnnecessary},
        {p, "fetchLeaderboard", FetchLeaderboardRequest::AuthenticationUnnecessary},
        {q, "fetchEventData", FetchEventDataRequest::AuthenticationUnnecessary},
        {r, "fetchActiveRun", FetchActiveRunRequest::AuthenticationUnnecessary},
        {s, "startEventRun", StartEventRequest::AuthenticationUnnecessary},
        {t, "fetchMailbox", FetchMailboxRequest::AuthenticationUnnecessary},
        {u, "claimMailboxItem", ClaimMailboxItemRequest::AuthenticationUnnecessary},
        {v, "claimEventRewards", ClaimEventRewardsRequest::AuthenticationUnnecessary},
    };
    int noSession = 0;
    for (const auto& row : rows) {
        EXPECT_EQ(row.request.Route(), row.route);
        // A bool adds as 0 or 1, so this counts the rows that go out without a session.
        noSession += row.noSession;
    }
    // The sum fixes how many requests need no session but not which ones; the next check names one
    // of the five.
    EXPECT_EQ(noSession, 5);
    EXPECT_TRUE(EventStatusRequest::AuthenticationUnnecessary);
    EXPECT_EQ(ChallengeRequest::RequestRoute, "challenge");
}

TEST(BackendProtocol, StartValuesAndAbsentSession) {
    // Without a session the token is null; enumerations are numbers.
    PostEventResultRequest result;
    // Loss is used because its number is negative, which shows that the signed value itself is
    // written, not an index or a name.
    result.result = MatchResult::Loss;
    auto json = wire::ToJson(result);
    EXPECT_TRUE(json["token"].is_null());
    EXPECT_EQ(json["result"], -1);
    // The first member written is the first one declared. A JSON type that sorts its keys would
    // put "challenge" ahead of "token" here and break every golden text in this file.
    EXPECT_EQ(json.begin().key(), "token");

    PostChallengeRequest post;
    // These start values aren't zero: an untouched request says versusMode 1, and an untouched
    // challenge has tankLevel -1, which stays distinct from a real level 0.
    EXPECT_EQ(wire::ToJson(post)["versusMode"], 1);
    EXPECT_EQ(post.payload.tankLevel, -1);
}

TEST(BackendProtocol, ForgivingReads) {
    Challenge c;
    std::string mismatched;
    // One text mixes four cases. The string in a number field is skipped and reported by name, the
    // null keeps the start value without a report, the unknown member is ignored, and the fitting
    // name is taken. None of them makes the call fail.
    ASSERT_TRUE(wire::FromJsonText(R"({"name":"Dee","rating":"high","tankLevel":null,"extra":1})",
                                   c, &mismatched));
    EXPECT_EQ(c.name, "Dee");
    EXPECT_EQ(c.rating, 0);
    EXPECT_EQ(c.tankLevel, -1);
    EXPECT_EQ(mismatched, "rating");

    // Out of range for the field's type: start value kept.
    ChallengeRequest r;
    ASSERT_TRUE(wire::FromJsonText(R"({"rating":4294967296})", r));
    EXPECT_EQ(r.rating, 0);
    BackendSessionToken token;
    // Wrapping -1 into the unsigned field would give 18446744073709551615; the reader must leave
    // the start value instead.
    ASSERT_TRUE(wire::FromJsonText(R"({"sequence":-1})", token));
    EXPECT_EQ(token.sequence, 0u);

    // Not an object: nothing changes.
    c.name = "kept";
    // The list mixes text that isn't complete JSON, such as "{", with valid JSON of other kinds.
    // Both must return false, and the name set beforehand would reveal a record that was reset or
    // partly filled.
    for (const char* bad : {"", "[]", "42", "{", "null", "\"text\""}) {
        EXPECT_FALSE(wire::FromJsonText(bad, c)) << bad;
        EXPECT_EQ(c.name, "kept");
    }

    // A bad element of an array becomes a record with start values.
    MultiChallengeResponse multi;
    // Unfit elements aren't dropped, so the later ones keep their positions: three elements in the
    // text give three records.
    ASSERT_TRUE(wire::FromJsonText(R"({"payload":[{"name":"A"},7,null]})", multi));
    ASSERT_EQ(multi.payload.size(), 3u);
    EXPECT_EQ(multi.payload[0].name, "A");
    EXPECT_EQ(multi.payload[1].tankLevel, -1);
}

TEST(BackendProtocol, EventStatusIsActiveIncludesBothEnds) {
    EventStatusResponse status;
    // The check compares against the server time stored in the answer, not the local clock, so the
    // window 100 to 200 can be tested with fixed numbers.
    status.startTime = 100;
    status.endTime = 200;
    // Only the first pair is spelled out; it fixes the element type for the braces that follow.
    // The values sit on each end and one step outside it.
    for (auto [server, active] :
         {std::pair{99, false}, {100, true}, {150, true}, {200, true}, {201, false}}) {
        status.serverTime = server;
        EXPECT_EQ(status.IsEventActive(), active) << server;
    }
}

TEST(BackendProtocol, LocalizedEventName) {
    ChallengeEvent event;
    // "en" appears twice to show that the later entry wins, giving "C" rather than "A". A language
    // that isn't listed, such as "fr", yields an empty name.
    event.eventName = {{"en", "A"}, {"de", "B"}, {"en", "C"}};
    EXPECT_EQ(event.GetLocalizedName(""), "C");
    EXPECT_EQ(event.GetLocalizedName("en"), "C");
    EXPECT_EQ(event.GetLocalizedName("de"), "B");
    EXPECT_EQ(event.GetLocalizedName("fr"), "");
}

TEST(BackendProtocol, RewardsAndEntries) {
    EventProgressReward slot;
    slot.id = "r";
    slot.type = 1;
    slot.rarity = 2;
    slot.amount = 50;
    slot.data = "d";
    slot.winsRequired = 15;
    // ToBase keeps the five shared members and leaves winsRequired behind. Comparing the whole
    // text also catches an extra member.
    auto base = slot.ToBase();
    EXPECT_EQ(wire::Dump(wire::ToJson(base)),
              R"({"id":"r","type":1,"rarity":2,"amount":50,"data":"d"})");

    LeaderboardEntry entry;
    EXPECT_TRUE(entry.IsNull());
    // A win count alone is enough to make an entry count as filled, even with no name or position
    // set.
    entry.winCount = 1;
    EXPECT_FALSE(entry.IsNull());

    EXPECT_EQ(BackendErrorName(BackendError::DataNotFound), "DataNotFound");
    // A number without a name falls back to its digits, so an unknown error code still gives
    // readable text.
    EXPECT_EQ(BackendErrorName(static_cast<BackendError>(42)), "42");
}

TEST(BackendProtocol, DateTimeForm) {
    for (const char* text : {"2030-01-05T22:00:00Z", "2030-01-05T22:00:00"}) {
        auto dt = wire::ParseDateTime(text);
        ASSERT_TRUE(dt) << text;
        // Formatting must give back exactly what was read, so the parsed value has to remember
        // whether the text ended in Z.
        EXPECT_EQ(wire::FormatDateTime(*dt), text);
    }
    // The digits after the point are a fraction of a second: .5 means 500 milliseconds, not 5.
    EXPECT_EQ(wire::ParseDateTime("2030-01-05T22:00:00.5Z")->Millisecond(), 500);
    // Besides empty text, the refused forms are a day that doesn't exist, a blank in place of the
    // T, and an hour offset in place of Z.
    for (const char* bad :
         {"", "2030-02-30T00:00:00", "2030-01-05 22:00:00", "2030-01-05T22:00:00+01"})
        EXPECT_FALSE(wire::ParseDateTime(bad)) << bad;
}

}  // namespace
