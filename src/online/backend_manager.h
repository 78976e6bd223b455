#pragma once
// The client of the game server. It owns the session token, offers one
// operation per server function, and keeps the server-derived state the
// menus read (server clock, maintenance window, the weekly event, the active
// event run, the mailbox, the last leaderboard) in class-wide fields.
//
// With no server configured ("backend.serverAddress" empty, the default) the
// client is dormant: every operation builds its request and answer records
// and drops them (OnRequestBuilt sees them), no callback is invoked, and the
// fetch operations' in-progress flags stay set. With a server, each built
// request is also sent (SendRequest); the answer updates the class-wide state
// and then reaches the callback, with `error` left at UnknownError when no
// answer arrived.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/backend_protocol.h"
#include "core/cloud_save_service.h"
#include "core/game_types.h"
#include "core/manager.h"
#include "engine/datetime.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "online/backend_transport.h"
#include "online/backend_wire.h"
#include "online/day_and_time.h"

namespace game {

class Variables;

template <class Response>
using BackendCallback = std::function<void(const Response&)>;

class BackendManager : public Manager<BackendManager> {
  public:
    // Copies the base address from Globals::ServerAddress and picks the
    // transport for it.
    BackendManager();
    ~BackendManager() override;

    // Runs Initialize: the client initialises itself when it is created.
    void Awake() override;
    // Stops offering itself to the save store.
    void OnDestroy() override;

    // ---- instance state

    // Editor-set reference to the balance configuration; not read here.
    const Variables* variables = nullptr;
    // The server's base address (ends in "/api/krv/"); empty: no server.
    std::string ServerAddress;

    // ---- class-wide state (one set for the whole application)

    static constexpr std::string_view SessionTokenKey = "sessionTokenKey";
    static constexpr float SyncOffsetThresholdSeconds = 1.0f;
    static constexpr DayAndTime MaintenanceStart{engine::DayOfWeek::Tuesday, 23, 59};
    static constexpr DayAndTime MaintenanceEnd{engine::DayOfWeek::Thursday, 0, 0};

    // An arena-opponent request is in progress.
    static inline bool IsRequestingChallenge = false;
    // Set one frame after Initialize; nothing reads it.
    static inline bool HasConnected = false;
    // The player has a bought event run: set by a run answer or a run start,
    // cleared by a "no run" (DataNotFound) answer.
    static inline bool IsEventRunActive = false;
    static inline std::optional<FetchLeaderboardResponse> mostRecentLeaderboard;
    static inline std::optional<FetchActiveRunResponse> activeRun;
    static inline std::optional<ChallengeEvent> eventData;
    static inline std::optional<std::vector<Mail>> mailbox;
    static inline bool activeRunFetched = false;
    static inline bool serverTimeSynced = false;
    // All date-times here are UTC; the minimum date means "not known".
    static inline engine::DateTime eventStartTime;
    static inline engine::DateTime eventEndTime;
    static inline engine::DateTime syncServerTime;
    static inline engine::DateTime syncLocalTime;
    static inline engine::DateTime serverSimulatedTime;
    static inline engine::DateTime eventDataFetchTime;
    static inline engine::DateTime leaderboardFetchTime;
    static inline engine::DateTime mailboxFetchTime;
    static inline int eventMinVersion = 0;
    static inline std::string eventMinVersionString;
    static inline bool blogin = false;  // not read
    static inline engine::Coroutine serverTimeSyncRoutine;
    static inline bool fetchingLeaderboard = false;
    static inline bool fetchingEventStatus = false;
    static inline bool fetchingEventData = false;
    static inline bool fetchingActiveRun = false;
    static inline bool fetchingMailbox = false;

    // Puts every class-wide field back to its start value (a fresh run; tests).
    static void ResetClassState();

    // ---- properties

    // A server is configured: requests go out and answers come back. Waits
    // for an answer end when this is false.
    static bool IsConnected();

    // A session token is present and its expiry, read as "M/d/yyyy h:mm:ss tt"
    // in UTC, lies after the device's current UTC time.
    bool IsAuthenticated() const;
    const std::optional<BackendSessionToken>& SessionToken() const { return _sessionToken; }
    static engine::TimeSpan TimeSinceSync();
    static engine::DateTime ServerTimeApproximate();
    // From Tuesday 23:59 to Thursday 00:00 UTC by either clock, both ends
    // included, and whenever the server clock is not synchronised.
    static bool IsServerUnderMaintenance();
    // Synchronised, all three times known and start <= server time < end.
    static bool IsEventActive();
    static bool IsTimeToFetchMail();
    static bool IsTimeToFetchLeaderboard();
    // A mail other than Silent and ModifySaveData is waiting.
    static bool HasNewMail();
    static bool HaveLeaderboardData();

    // ---- operations

    // Becomes the instance, starts PingServer and the log-in routine, and
    // reads the stored session token.
    void Initialize();
    // Caps the record's rating at 999 (the caller's record) and builds
    // "postChallenge"; versusMode 2 for Arena2v2, else 1.
    void SendChallenge(Challenge& challenge, GameMode mode);
    void SendSaveGame(const std::string& saveData, BackendCallback<PostSaveGameResponse> callback);
    void FetchSaveGame(BackendCallback<FetchSaveGameResponse> callback);
    // Builds nothing.
    void FetchCountryCode(BackendCallback<FetchCountryCodeResponse> callback);
    // Returns at once within 15 s of the last fetch, while one runs, or while
    // the server is under maintenance.
    void FetchLeaderboards(BackendCallback<FetchLeaderboardResponse> callback);
    // Unless forced, returns at once while one runs or within 10 s of the last
    // sync; then sets its flag and clears serverTimeSynced.
    void FetchEventStatus(BackendCallback<EventStatusResponse> callback, bool forced);
    void FetchEventData(EventTimeType eventTime, BackendCallback<FetchEventDataResponse> callback);
    void FetchActiveRun(BackendCallback<FetchActiveRunResponse> callback);
    // Sets its flag; with a server, sends "fetchMailbox" with `all`.
    void FetchMailbox(BackendCallback<FetchMailboxResponse> callback, bool fetchAll);
    void ClaimMailboxItem(const std::string& id, BackendCallback<ClaimMailboxItemResponse> callback,
                          bool silent);
    // With a server, sends "startEventRun". Without, builds nothing and the
    // callback gets UnknownError on the next frame, so a bought run is
    // refunded rather than lost.
    void StartNewRun(BackendCallback<BackendResponse> callback);
    void ClaimProgressRewards(BackendCallback<BackendResponse> callback);
    void PostEventMatchResult(MatchResult result, const ChallengeStripped& challenge,
                              BackendCallback<PostEventResultResponse> callback);
    // ---- arena opponents (arena_opponents.cpp), drawn from the built-in
    // list "EnemyData" while no server answers

    // `count` entries of "EnemyData", distinct while the list lasts, then
    // drawn again from the whole list; none when the list is empty or broken.
    static std::vector<Challenge> GetRandomAiData(int count);
    // The opponent of a 1v1 match into the profile (none when there is none
    // to draw); the request flag is clear afterwards.
    static void GetChallenge(int rating);
    // `count` tanks of a 2v2 match into the profile, likewise.
    static void GetChallenges(int rating, int count);
    // The resource a draw reads (tests point it elsewhere); "EnemyData".
    static inline std::string enemyDataResource = "EnemyData";

    // Drops the token and stores "" under "sessionTokenKey".
    void EraseToken();
    // New-user and returning-user handling of the cloud save.
    void HandleIsNewUser(bool isNewUser);
    // The next event opponent (event_opponent.cpp): clears both match data
    // and asks the server with the run's wins and losses and the power
    // level; the answer's first record becomes the 1v1 opponent. A refusal,
    // an empty answer or no server at all leaves the opponent to the
    // loading screen's draw.
    void GetEventOpponent();

    // The field-wise JSON text of a request.
    template <class Request>
    static std::string ToJson(const Request& request) {
        return wire::Dump(wire::ToJson(request));
    }
    // The UTF-8 bytes of the text.
    static std::string ToPostData(const std::string& json) { return json; }

    // The transport: presets the answer's error to UnknownError, puts the
    // session token into the request and POSTs it to ServerAddress + route
    // with "Content-Type" and "Accept" "application/json". SendRequestRoutine
    // waits for completion, reads the answer into a copy of `response` and
    // hands it to the callback (an undelivered or unreadable answer keeps
    // UnknownError).
    template <class Request, class Response>
    void SendRequest(Request& request, Response& response, BackendCallback<Response> callback) {
        response.error = BackendError::UnknownError;
        [[maybe_unused]] constexpr bool noSession = Request::AuthenticationUnnecessary;
        request.token = _sessionToken;
        Send(request.Route(), wire::ToJson(request),
             [answer = response,
              callback = std::move(callback)](const engine::HttpResponse& http) mutable {
                 if (http.ok && !wire::FromJsonText(http.body, answer))
                     answer.error = BackendError::UnknownError;
                 if (callback) callback(answer);
             });
    }

    // Advances the simulated server clock once synchronised; started by the
    // first event-status answer.
    engine::Routine ServerTimeSyncRoutine();

    // ---- seams

    // Sees every request an operation builds, with the body it would carry
    // (without the session token), just before it is dropped.
    static inline engine::Event<void(const BackendRequest&, const wire::Json&)> OnRequestBuilt;
    // The cloud-save handling of a new or returning player; filled by the
    // cloud-save popups.
    static inline std::function<void(bool isNewUser)> isNewUserHandler;
    // The loading screen's AddProgress routine; filled by the loading screen.
    static inline std::function<engine::Routine(float)> addLoadingProgress;
    // The client's version number; filled by the version manager.
    static inline std::function<int()> currentVersionNumber;

    // Replaces the transport (tests; a connected build).
    void SetTransport(std::unique_ptr<BackendTransport> transport) {
        transport_ = std::move(transport);
    }

  private:
    // What the save store's cloud fetch sees of the client.
    class CloudSave final : public CloudSaveService {
      public:
        explicit CloudSave(BackendManager& owner) : owner_(owner) {}
        engine::Component* RoutineOwner() override { return &owner_; }
        bool IsAuthenticated() override { return owner_.IsAuthenticated(); }
        void FetchSaveGame(std::function<void(const CloudSaveAnswer&)> answer) override;

      private:
        BackendManager& owner_;
    };

    template <class Request, class Response>
    void Build(Request& request, Response& response, BackendCallback<Response> callback) {
        Build(request);
        // Dormant: the records are made and dropped, the callback with them.
        if (!transport_ || !transport_->Connected()) return;
        SendRequest(request, response, std::move(callback));
    }
    template <class Request>
    void Build(Request& request) {
        if (!OnRequestBuilt.Empty()) OnRequestBuilt.Invoke(request, wire::ToJson(request));
    }
    using AnswerHandler = std::function<void(const engine::HttpResponse&)>;
    void Send(std::string_view route, wire::Json body, AnswerHandler onAnswer);
    engine::Routine PingServer();
    engine::Routine LoginAfterInitialization();
    engine::Routine SendRequestRoutine(engine::HttpOperation operation, std::string route,
                                       AnswerHandler onAnswer);
    engine::Routine AnswerNextFrame(std::function<void()> answer);
    void ReadStoredToken();
    void TakeEventStatus(const EventStatusResponse& answer);
    static void TakeActiveRun(const FetchActiveRunResponse& answer);

    std::optional<BackendSessionToken> _sessionToken;
    engine::Coroutine pingServerRoutine;
    std::unique_ptr<BackendTransport> transport_;
    CloudSave cloudSave_{*this};
    bool tokenWarned_ = false;
};

}  // namespace game
