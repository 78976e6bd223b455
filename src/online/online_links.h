#pragma once
// Connects the online services to the layers below that report to them or
// ask them (the profile's analytics, notifications, platform scores and
// backend calls; the loading screen's opponent wait; the ad manager's
// interstitial count). The application's start-up calls it once; calling it
// again changes nothing.
namespace game {

void ConnectOnlineLinks();

}  // namespace game
