#include "core/version_manager.h"

#include "core/tank_prefs.h"

namespace game {

void VersionManager::Process() {
    GetVersion();  // read before it is overwritten; nothing uses it yet
    SetVersion(CurrentVersionNumber);
    TankPrefs::Save();
}

int VersionManager::GetVersion() {
    return TankPrefs::GetInt("version", 0);
}

void VersionManager::SetVersion(int version) {
    TankPrefs::SetInt("version", version);
}

void VersionManager::ShowWhatsNew() {
    if (!showWhatsNew) return;
    if (ShowWhatsNewPopup) ShowWhatsNewPopup();
    showWhatsNew = false;
}

}  // namespace game
