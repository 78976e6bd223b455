#pragma once
// The loading overlay and the scene flow: every move between the menus and a
// battle is a reload through its routine, which saves, waits for arena
// opponents in the PvP modes (with a cancel button), unloads and loads the
// battle scene "Game", stays up at least one second and fades out. It also
// loads "Menu" once.
#include <functional>

#include "engine/object.h"

namespace game {

class LoadingScreen : public engine::Component {
  public:
    // What the overlay shows; its view draws these.
    struct Overlay {
        bool shown = false;
        float alpha = 0;
        bool loadingText = false;
        bool waitingForOpponentText = false;
        bool waitingForPlayersText = false;
        bool logos = false;
        bool cancelButton = false;
        float fillAmount = 0;  // the progress bar
    };

    static LoadingScreen* instance() { return instance_.get(); }
    static bool IsLoading() { return isLoading_; }
    static bool MenuLoaded() { return menuLoaded_; }
    // Run when the next reload has loaded its scenes; set by every ReloadGame.
    static inline std::function<void()> OnFinish;

    // Ignored while a reload runs; otherwise starts one behind the overlay.
    static void ReloadGame(std::function<void()> onFinish);
    // A routine for the caller to start: waits until a loading screen exists,
    // then raises its progress by `value` (clamped to [0, 1]).
    static engine::Routine AddProgress(float value);
    static engine::Routine FadeIn();
    static engine::Routine FadeOut();
    // Starts the additive load of "Menu" once.
    static void LoadMenu();
    static void LoadIfNotLoaded();
    // Shows the shop at `section` now, or after the next reload.
    static void OpenShopOnLoad(int section);

    // Filled by the screens: the shop shown at a section; a menu hidden by name
    // ("MainMenu", "GarageMenu").
    static inline std::function<void(int)> ShowShopSection;
    static inline std::function<void(const char*)> HideMenuByName;
    // Filled by the arena opponents' source: asks for one opponent at a
    // rating, or for the opponents of a two-against-two match.
    static inline std::function<void(int rating)> RequestChallenge;
    static inline std::function<void(int rating, int aiCount)> RequestChallenges;
    // Filled by the backend client: a request for opponents is under way, so
    // the wait asks for none. Unset, none is.
    static inline std::function<bool()> IsRequestingChallenge;
    // Filled by the publisher SDK: its analytics and ad managers start when the
    // first load begins.
    static inline std::function<void()> StartAdServices;

    // A battle is to run: the reload loads "Game" while it is set. The battle
    // reads and clears it as TankGame::Running.
    static inline bool BattleRunning = false;

    float loadingProgress = 0;
    Overlay overlay;
    engine::Coroutine loadingRoutine;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The cancel button's action during a PvP reload.
    void CancelWaitingForOpponent();

    // Clears the class-wide state (tests start afresh).
    static void ResetForTests();

  private:
    static engine::Routine StartRoutine(LoadingScreen* self);
    static engine::Routine FirstStart(LoadingScreen* self);
    static void HideMenu(const char* name);

    static inline engine::Ref<LoadingScreen> instance_;
    static inline bool isLoading_ = false;
    static inline bool menuLoaded_ = false;
};

}  // namespace game
