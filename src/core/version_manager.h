#pragma once
// Records the application's version number in the save store at every start.
#include <functional>
#include <string>

namespace game {

class VersionManager {
  public:
    static constexpr int CurrentVersionNumber = 1;
    static inline const std::string CurrentVersionString = "1.0.1";
    static inline bool showWhatsNew = false;

    // Run by the profile's start-up: reads the stored version, stores the
    // current one and saves.
    static void Process();
    static int GetVersion();
    // Stores without saving.
    static void SetVersion(int version);
    // Shows the what's-new popup when the flag is set, then clears it.
    static void ShowWhatsNew();

    // Filled by the screen stack: shows the what's-new popup.
    static inline std::function<void()> ShowWhatsNewPopup;
};

}  // namespace game
