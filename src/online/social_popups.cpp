/*
 * Marks the prompt as asked, and saves it, on start.
 */
#include "online/social_popups.h"

#include "core/tank_prefs.h"

namespace game {

void FacebookPopup::Start() {
    TankPrefs::SetInt("facebookAsked", 1);
    TankPrefs::Save();
}

}  // namespace game
