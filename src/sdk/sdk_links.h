#pragma once
// Connects the publisher SDK's services to the layers below that ask for them
// (the profile's video and purchase questions, the loading screen's start of
// the ad managers). The application's start-up calls it once; calling it
// again changes nothing.
namespace game {

void ConnectSdkLinks();

}  // namespace game
