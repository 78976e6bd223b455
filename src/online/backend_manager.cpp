/*
 * Talks to the game server and keeps what it answers. Each operation fills a typed request and
 * hands it to Build with a handler; the handler stores a good answer in class-wide state, which
 * the queries read, and then calls the caller's callback. Send posts the JSON body, and a
 * coroutine checks the transport once a frame until the answer is there. Event times depend on a
 * server clock: TakeEventStatus sets it, ServerTimeSyncRoutine carries it forward and asks for a
 * new status when it drifts. Initialize must run first, as it registers the instance and the cloud
 * save service.
 */
#include "online/backend_manager.h"

#include <algorithm>

#include "core/game_mode_traits.h"
#include "core/globals.h"
#include "core/tank_prefs.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/time.h"

namespace game {
namespace {

using engine::DateTime;
using engine::TimeSpan;

// Counted in bytes of the dumped text; the "..." comes on top.
constexpr size_t kLoggedBodyLimit = 2048;
constexpr int kRequestTimeoutSeconds = 30;

// The body as it may appear in the log: never with the session token.
std::string LoggableBody(wire::Json body) {
    // The body was passed by value, so the one being sent keeps its token.
    body.erase("token");
    std::string text = wire::Dump(body);
    if (text.size() > kLoggedBodyLimit) {
        text.resize(kLoggedBodyLimit);
        text += "...";
    }
    return text;
}

}  // namespace

// transport_ is built from ServerAddress, so ServerAddress has to stay declared before it in the
// class.
BackendManager::BackendManager()
    : ServerAddress(Globals::ServerAddress()), transport_(MakeBackendTransport(ServerAddress)) {}

BackendManager::~BackendManager() = default;

void BackendManager::Awake() {
    Initialize();
}

void BackendManager::OnDestroy() {
    // TankPrefs was given the address of cloudSave_, a member of this object, so it must be
    // withdrawn before the object goes. The test keeps a manager that is not the registered one
    // from cutting off the one that is.
    if (instance() == this) TankPrefs::SetCloudSaveService(nullptr);
}

// Adapts the typed response to the plain answer that TankPrefs works with: error number, message
// and save data.
void BackendManager::CloudSave::FetchSaveGame(std::function<void(const CloudSaveAnswer&)> answer) {
    owner_.FetchSaveGame([answer = std::move(answer)](const FetchSaveGameResponse& response) {
        if (answer) answer({static_cast<int>(response.error), response.message, response.saveData});
    });
}

// Puts the class-wide state back to its starting values, since it outlives any one manager. The
// session token is not touched here; EraseToken drops that.
void BackendManager::ResetClassState() {
    mostRecentLeaderboard.reset();
    activeRun.reset();
    eventData.reset();
    mailbox.reset();
    activeRunFetched = false;
    serverTimeSynced = false;
    eventStartTime = eventEndTime = DateTime::MinValue();
    // MinValue reads as "long ago", so the waiting times in FetchEventStatus and FetchLeaderboards
    // let the first request through.
    syncServerTime = syncLocalTime = serverSimulatedTime = DateTime::MinValue();
    eventDataFetchTime = leaderboardFetchTime = mailboxFetchTime = DateTime::MinValue();
    eventMinVersion = 0;
    eventMinVersionString.clear();
    blogin = false;
    serverTimeSyncRoutine = {};
    fetchingLeaderboard = fetchingEventStatus = fetchingEventData = false;
    fetchingActiveRun = fetchingMailbox = false;
    IsRequestingChallenge = false;
    HasConnected = false;
    IsEventRunActive = false;
}

// ---------------------------------------------------------------- properties

bool BackendManager::IsConnected() {
    auto* client = instance();
    return client && client->transport_ && client->transport_->Connected();
}

// A session counts only while its expiry can be parsed and lies in the future; an unreadable
// expiry is treated like no session.
bool BackendManager::IsAuthenticated() const {
    if (!_sessionToken) return false;
    auto expiry =
        DateTime::ParseExact(_sessionToken->expirationTimeUtc, engine::DateTimeFormat::AmPm);
    if (!expiry) return false;
    // The parsed time is marked as UTC so that it can be compared with UtcNow.
    return DateTime::SpecifyKind(*expiry, engine::DateTimeKind::Utc) > DateTime::UtcNow();
}

TimeSpan BackendManager::TimeSinceSync() {
    return DateTime::UtcNow() - syncLocalTime;
}

DateTime BackendManager::ServerTimeApproximate() {
    // The last server time plus the device time passed since: synced at server 12:00:00 and device
    // 12:00:07, it answers 12:01:00 when the device shows 12:01:07.
    return syncServerTime + TimeSinceSync();
}

bool BackendManager::IsServerUnderMaintenance() {
    // Without a synced clock the server counts as under maintenance, which also holds back
    // FetchLeaderboards.
    if (!serverTimeSynced || serverSimulatedTime == DateTime::MinValue()) return true;
    DayAndTime device(DateTime::UtcNow());
    // Either clock inside the window is enough; the server's is looked at only when the device's
    // is outside.
    if (device.IsAfter(MaintenanceStart) && device.IsBefore(MaintenanceEnd)) return true;
    DayAndTime server(serverSimulatedTime);
    return server.IsAfter(MaintenanceStart) && server.IsBefore(MaintenanceEnd);
}

bool BackendManager::IsEventActive() {
    const DateTime min = DateTime::MinValue();
    if (!serverTimeSynced || serverSimulatedTime == min || eventStartTime == min ||
        eventEndTime == min)
        return false;
    // The start belongs to the event, the end does not.
    return eventStartTime <= serverSimulatedTime && serverSimulatedTime < eventEndTime;
}

bool BackendManager::IsTimeToFetchMail() {
    // Duration drops the sign, so a device clock set back by more than a minute also allows a
    // fetch.
    return (mailboxFetchTime - DateTime::UtcNow()).Duration() > TimeSpan::FromSeconds(60);
}

bool BackendManager::IsTimeToFetchLeaderboard() {
    // Separate from the 15 second limit inside FetchLeaderboards, which does not consult this.
    return (leaderboardFetchTime - DateTime::UtcNow()).Duration() > TimeSpan::FromSeconds(60);
}

bool BackendManager::HasNewMail() {
    if (!mailbox) return false;
    // Silent and save-changing mail is not counted, so a mailbox holding nothing else answers
    // false, like an empty one.
    return std::any_of(mailbox->begin(), mailbox->end(), [](const Mail& m) {
        return m.mailType != static_cast<int>(MailboxType::Silent) &&
               m.mailType != static_cast<int>(MailboxType::ModifySaveData);
    });
}

bool BackendManager::HaveLeaderboardData() {
    // A leaderboard that was fetched but lists nobody counts as no data.
    return mostRecentLeaderboard && !mostRecentLeaderboard->topPlayers.empty();
}

// ---------------------------------------------------------------- lifecycle

void BackendManager::Initialize() {
    SetInstance(this);
    TankPrefs::SetCloudSaveService(&cloudSave_);
    TankPrefs::SetCloudSaveService(&cloudSave_);
    pingServerRoutine = StartCoroutine(PingServer());
    ReadStoredToken();
    // Drops an expired session, or one whose expiry cannot be read, from memory only; the stored
    // text stays. With explicitSignOut set, the token is kept even then.
    if (!IsAuthenticated() && engine::Prefs::GetInt("explicitSignOut", 0) == 0)
        _sessionToken.reset();
    StartCoroutine(LoginAfterInitialization());
}

void BackendManager::ReadStoredToken() {
    std::string stored = engine::Prefs::GetString(SessionTokenKey, "");
    if (stored.empty()) return;
    // Parsed into a local first, so a half-filled token never reaches _sessionToken.
    BackendSessionToken token;
    if (wire::FromJsonText(stored, token)) {
        _sessionToken = std::move(token);
        return;
    }
    // Keep the stored text as it is: only the session is lost, and a new
    // log-in replaces it.
    _sessionToken.reset();
    // One warning is enough, however often the token is read again.
    if (!tokenWarned_)
        engine::Log::Warning("backend: the stored session is unreadable; continuing without one");
    tokenWarned_ = true;
}

engine::Routine BackendManager::PingServer() {
    co_await engine::NextFrame();
    // No request is made: the flag only tells that a frame has passed. IsConnected is what asks
    // the transport.
    HasConnected = true;
}

// Holds back the new-user news until TankPrefs is initialized, looking once a frame with no time
// limit, then starts the loading progress step if one is set. It sends no request itself.
engine::Routine BackendManager::LoginAfterInitialization() {
    while (!TankPrefs::IsInitialized()) co_await engine::NextFrame();
    HandleIsNewUser(engine::Prefs::GetInt("isNewUser", 0) == 1);
    if (addLoadingProgress) StartCoroutine(addLoadingProgress(0.1f));
}

void BackendManager::HandleIsNewUser(bool isNewUser) {
    if (isNewUserHandler) isNewUserHandler(isNewUser);
}

// Runs the simulated server clock in steps of about a second, from the first sync until it strays
// too far from the approximate time. It then asks for a new status and ends; TakeEventStatus
// starts the next run.
engine::Routine BackendManager::ServerTimeSyncRoutine() {
    while (!serverTimeSynced) co_await engine::NextFrame();
    double timer = 0;
    serverSimulatedTime = syncServerTime;
    while (true) {
        timer += engine::Time::unscaledDeltaTime();
        if (timer >= 1.0) {
            // Adds the whole time gathered, not a flat second, so the overshoot is not lost:
            // frames of 0.3 s pass the limit at 1.2, and 1.2 is added.
            serverSimulatedTime = serverSimulatedTime.AddSeconds(timer);
            timer = 0;
            // The simulated clock counts frame time, the approximate one follows the device clock.
            // Changing the device clock moves only the latter and shows up here as drift.
            TimeSpan drift = (serverSimulatedTime - ServerTimeApproximate()).Duration();
            if (drift.TotalSeconds() > SyncOffsetThresholdSeconds) {
                serverTimeSynced = false;
                // Cleared before the request because this routine is still running:
                // TakeEventStatus starts a new one only when the handle is not running.
                serverTimeSyncRoutine = {};
                FetchEventStatus(nullptr, false);
                co_return;
            }
        }
        co_await engine::NextFrame();
    }
}

// ---------------------------------------------------------------- operations

void BackendManager::SendChallenge(Challenge& challenge, GameMode mode) {
    // The cap is written into the caller's own challenge, not into a copy.
    challenge.rating = std::min(challenge.rating, 999);
    PostChallengeRequest request;
    request.payload = challenge;
    request.versusMode = TraitsOf(mode).teamSize;
    PostChallengeResponse response;
    // No callback is passed, so the caller does not learn how it went.
    Build<PostChallengeRequest, PostChallengeResponse>(request, response, nullptr);
}

void BackendManager::SendSaveGame(const std::string& saveData,
                                  BackendCallback<PostSaveGameResponse> callback) {
    PostSaveGameRequest request;
    request.saveData = saveData;
    PostSaveGameResponse response;
    Build<PostSaveGameRequest, PostSaveGameResponse>(request, response, std::move(callback));
}

void BackendManager::FetchSaveGame(BackendCallback<FetchSaveGameResponse> callback) {
    FetchSaveGameRequest request;
    FetchSaveGameResponse response;
    Build<FetchSaveGameRequest, FetchSaveGameResponse>(request, response, std::move(callback));
}

void BackendManager::FetchCountryCode(BackendCallback<FetchCountryCodeResponse>) {}

void BackendManager::FetchLeaderboards(BackendCallback<FetchLeaderboardResponse> callback) {
    // This and the next two refusals return without calling the callback. The 15 seconds run from
    // the last good answer, so a failed fetch may be repeated at once.
    if (DateTime::UtcNow() - leaderboardFetchTime < TimeSpan::FromSeconds(15)) return;
    if (fetchingLeaderboard) return;
    if (IsServerUnderMaintenance()) return;
    fetchingLeaderboard = true;
    FetchLeaderboardRequest request;
    FetchLeaderboardResponse response;
    Build<FetchLeaderboardRequest, FetchLeaderboardResponse>(
        request, response, [callback](const FetchLeaderboardResponse& answer) {
            // Cleared on failure too; otherwise one lost request would block all later ones.
            fetchingLeaderboard = false;
            if (answer.error == BackendError::Ok) {
                mostRecentLeaderboard = answer;
                leaderboardFetchTime = DateTime::UtcNow();
            }
            if (callback) callback(answer);
        });
}

void BackendManager::FetchEventStatus(BackendCallback<EventStatusResponse> callback, bool forced) {
    // A forced call skips both guards, so it can overlap a request already under way.
    if (!forced) {
        if (fetchingEventStatus) return;
        // Counts from the last good status answer, because failures leave syncLocalTime alone.
        if (DateTime::UtcNow() - syncLocalTime < TimeSpan::FromSeconds(10)) return;
    }
    fetchingEventStatus = true;
    EventStatusRequest request;
    EventStatusResponse response;
    // The clock counts as unsynced while the request is out, so IsEventActive answers false and
    // IsServerUnderMaintenance true. A failed answer leaves it that way.
    serverTimeSynced = false;
    Build<EventStatusRequest, EventStatusResponse>(
        request, response, [this, callback](const EventStatusResponse& answer) {
            fetchingEventStatus = false;
            if (answer.error == BackendError::Ok) TakeEventStatus(answer);
            if (callback) callback(answer);
        });
}

void BackendManager::FetchEventData(EventTimeType eventTime,
                                    BackendCallback<FetchEventDataResponse> callback) {
    // Once event data is held, further calls return without a request and without the callback.
    if (eventData) return;
    fetchingEventData = true;
    FetchEventDataRequest request;
    request.timeType = eventTime;
    // Without a version hook, 0 is sent.
    request.clientVersion = currentVersionNumber ? currentVersionNumber() : 0;
    FetchEventDataResponse response;
    Build<FetchEventDataRequest, FetchEventDataResponse>(
        request, response, [callback](const FetchEventDataResponse& answer) {
            fetchingEventData = false;
            if (answer.error == BackendError::Ok) {
                eventData = answer.eventData;
                eventDataFetchTime = DateTime::UtcNow();
            }
            if (callback) callback(answer);
        });
}

void BackendManager::FetchActiveRun(BackendCallback<FetchActiveRunResponse> callback) {
    if (fetchingActiveRun) return;
    // Stays false until the server has given a clear answer, a run or none; TakeActiveRun sets it
    // again.
    activeRunFetched = false;
    fetchingActiveRun = true;
    FetchActiveRunRequest request;
    FetchActiveRunResponse response;
    Build<FetchActiveRunRequest, FetchActiveRunResponse>(
        request, response, [callback](const FetchActiveRunResponse& answer) {
            fetchingActiveRun = false;
            TakeActiveRun(answer);
            if (callback) callback(answer);
        });
}

void BackendManager::FetchMailbox(BackendCallback<FetchMailboxResponse> callback, bool fetchAll) {
    fetchingMailbox = true;
    // Dormant, the mailbox is not even asked for.
    if (!IsConnected()) return;
    FetchMailboxRequest request;
    request.all = fetchAll;
    FetchMailboxResponse response;
    Build<FetchMailboxRequest, FetchMailboxResponse>(
        request, response, [callback](const FetchMailboxResponse& answer) {
            fetchingMailbox = false;
            if (answer.error == BackendError::Ok) {
                mailbox = answer.mailbox;
                mailboxFetchTime = DateTime::UtcNow();
            }
            if (callback) callback(answer);
        });
}

void BackendManager::ClaimMailboxItem(const std::string& id,
                                      BackendCallback<ClaimMailboxItemResponse> callback,
                                      bool silent) {
    ClaimMailboxItemRequest request;
    request.id = id;
    request.silent = silent;
    ClaimMailboxItemResponse response;
    Build<ClaimMailboxItemRequest, ClaimMailboxItemResponse>(
        request, response, [callback](const ClaimMailboxItemResponse& answer) {
            // The answer brings the whole mailbox, which replaces the one held. mailboxFetchTime
            // is not moved, so IsTimeToFetchMail is unaffected by a claim.
            if (answer.error == BackendError::Ok) mailbox = answer.mailbox;
            if (callback) callback(answer);
        });
}

void BackendManager::StartNewRun(BackendCallback<BackendResponse> callback) {
    StartEventRequest request;
    BackendResponse response;
    // Shared by both ways out below, so an offline refusal reaches the caller just like an answer
    // from the server.
    auto started = [callback](const BackendResponse& answer) {
        if (answer.error == BackendError::Ok) {
            IsEventRunActive = true;
            // An empty run replaces any earlier one, so no old progress shows; its details have to
            // come from a later answer.
            activeRun = FetchActiveRunResponse{};
        }
        if (callback) callback(answer);
    };
    if (!IsConnected()) {
        // Nobody can start the run: answer as an undelivered request would,
        // so the caller gives the price back.
        response.error = BackendError::UnknownError;
        // Put off by a frame so that the callback does not run inside this call. The response is
        // captured by value because the local is gone by then.
        StartCoroutine(AnswerNextFrame([started, response] { started(response); }));
        return;
    }
    Build<StartEventRequest, BackendResponse>(request, response, started);
}

void BackendManager::ClaimProgressRewards(BackendCallback<BackendResponse> callback) {
    ClaimEventRewardsRequest request;
    request.isVip = true;
    ClaimEventRewardsResponse response;
    Build<ClaimEventRewardsRequest, ClaimEventRewardsResponse>(
        request, response, [callback](const ClaimEventRewardsResponse& answer) {
            if (answer.error == BackendError::Ok) mailbox = answer.mailbox;
            if (callback) callback(answer);
        });
}

void BackendManager::PostEventMatchResult(MatchResult result, const ChallengeStripped& challenge,
                                          BackendCallback<PostEventResultResponse> callback) {
    PostEventResultRequest request;
    request.result = result;
    request.challenge = challenge;
    PostEventResultResponse response;
    Build<PostEventResultRequest, PostEventResultResponse>(
        request, response, [callback](const PostEventResultResponse& answer) {
            // A good answer carries the run as it now stands and takes the same path as a fetched
            // one. Errors, DataNotFound included, leave the held run alone here.
            if (answer.error == BackendError::Ok) TakeActiveRun(answer);
            if (callback) callback(answer);
        });
}

// Clears both copies; with the stored one left, ReadStoredToken would bring the session back at
// the next start.
void BackendManager::EraseToken() {
    _sessionToken.reset();
    engine::Prefs::SetString(SessionTokenKey, "");
}

// ---------------------------------------------------------------- transport

void BackendManager::Send(std::string_view route, wire::Json body, AnswerHandler onAnswer) {
    engine::Log::Infof("backend: POST {} {}", route, LoggableBody(body));
    engine::HttpRequest http;
    http.method = "POST";
    http.url = ServerAddress + std::string(route);
    http.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    http.body = ToPostData(wire::Dump(body));
    // Not in the protocol, but a request must not hang for ever.
    http.timeoutSeconds = kRequestTimeoutSeconds;
    // The route is copied into a string because the coroutine outlives this call and the view may
    // not.
    StartCoroutine(SendRequestRoutine(transport_->Send(std::move(http)), std::string(route),
                                      std::move(onAnswer)));
}

// The parameters are taken by value so that they live in the coroutine itself across frames.
engine::Routine BackendManager::SendRequestRoutine(engine::HttpOperation operation,
                                                   std::string route, AnswerHandler onAnswer) {
    while (!operation.isDone()) co_await engine::NextFrame();
    const auto& response = operation.response();
    if (!response.ok) engine::Log::Infof("backend: {} not delivered: {}", route, response.error);
    // Called for undelivered requests as well, so the handler has to check response.ok.
    if (onAnswer) onAnswer(response);
}

engine::Routine BackendManager::AnswerNextFrame(std::function<void()> answer) {
    co_await engine::NextFrame();
    answer();
}

// ---------------------------------------------------------------- answers

void BackendManager::TakeEventStatus(const EventStatusResponse& answer) {
    // The server's times are seconds since 1970-01-01 UTC.
    auto fromUnix = [](int64_t seconds) {
        // For example, 86400 becomes 1970-01-02 00:00 UTC.
        return DateTime(DateTime::UnixEpochTicks, engine::DateTimeKind::Utc)
            .AddSeconds(static_cast<double>(seconds));
    };
    // This and syncLocalTime belong together: ServerTimeApproximate adds the time passed since one
    // to the other, so setting only one would shift the clock.
    syncServerTime = fromUnix(answer.serverTime);
    syncLocalTime = DateTime::UtcNow();
    serverSimulatedTime = syncServerTime;
    eventStartTime = fromUnix(answer.startTime);
    eventEndTime = fromUnix(answer.endTime);
    eventMinVersion = answer.minVersion;
    eventMinVersionString = answer.minVersionString;
    serverTimeSynced = true;
    // A second routine would advance the simulated clock twice as fast. One already running simply
    // goes on from the time set above.
    if (!serverTimeSyncRoutine.IsRunning())
        serverTimeSyncRoutine = StartCoroutine(ServerTimeSyncRoutine());
}

// Sorts an answer three ways: a run, no run, or no knowledge. Any error other than DataNotFound
// changes nothing, so a lost connection does not end a run that is under way.
void BackendManager::TakeActiveRun(const FetchActiveRunResponse& answer) {
    if (answer.error == BackendError::Ok) {
        activeRun = answer;
        activeRunFetched = true;
        IsEventRunActive = true;
    } else if (answer.error == BackendError::DataNotFound) {
        // The player has no run this week.
        activeRun.reset();
        activeRunFetched = true;
        IsEventRunActive = false;
    }
}

}  // namespace game
