#pragma once
// The layouts of the cloud-save, leaderboard and mailbox popups (the menu
// scene calls these with the screen container).
#include "engine/ui/ui_builder.h"

namespace game {

class CloudBackupPopup;
class CloudSavePopup;
class LeaderboardPopup;
class MailboxPopup;

CloudBackupPopup* BuildCloudBackupPopup(engine::UiNode container);
CloudSavePopup* BuildCloudSavePopup(engine::UiNode container);
LeaderboardPopup* BuildLeaderboardPopup(engine::UiNode container);
MailboxPopup* BuildMailboxPopup(engine::UiNode container);

}  // namespace game
