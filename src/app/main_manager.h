#pragma once
// The application root in "Loading": publishes the configuration, starts the
// managers in a fixed order, finishes their start-up once the main menu is up,
// and handles pause, resume and quit.
#include <functional>

#include "core/manager.h"

namespace game {

class MainManager : public Manager<MainManager> {
  public:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Filled by the screen stack: whether the main menu is up, and hiding a
    // screen by name ("LeaderboardPopup", "EventMenu", "GarageMenu").
    static inline std::function<bool()> IsMainMenuActive;
    static inline std::function<void(const char*)> HideMenuByName;

    // Minutes in the background after which the online screens close.
    static constexpr double kResumeCloseMinutes = 10;

  private:
    static engine::Routine StartRoutine(MainManager* self);
    void OnResume();
    bool quitHandled_ = false;
};

}  // namespace game
