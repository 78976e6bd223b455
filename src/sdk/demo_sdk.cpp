/*
 * Logs each request and passes its success action straight to RunAction, leaving fail unused.
 */
#include "sdk/demo_sdk.h"

#include "sdk/zelto_sdk.h"

namespace game {

void DemoSdk::InitSdk(Action success, Action fail) {
    ZeltoSdk::Log("[DEMO_SDK]InitSdk 直接成功");
    RunAction(success);
}

void DemoSdk::Login(Action success, Action fail) {
    ZeltoSdk::Log("[DEMO_SDK]Login 直接成功");
    RunAction(success);
}

void DemoSdk::LoginGoogle(ActionOf<std::string, std::string> success, Action fail) {
    ZeltoSdk::Log("[DEMO_SDK]Login 直接成功");
    // The same made-up id and token for each log-in, so accounts cannot differ.
    RunAction(success, std::string("demo_user_id"), std::string("demo_token"));
}

}  // namespace game
