#pragma once
// The receiver of the native side's answers: the component of the scene
// object "ZubReceive". Each answer is a JSON text {"type": code, "msg": text}
// ("type" a number or a text of digits), sent to its method
// "recieveMessageFromAndroid" and run against the current interface's
// receivers. A malformed answer is dropped with one log line.
#include <string>
#include <string_view>

#include "engine/native_bridge.h"
#include "engine/object.h"

namespace game {

// The answer codes.
enum class FromAndroid {
    InitSDKSuccessful = 0,
    InitSDKFail = 1,
    LoginSuccess = 2,
    LoginFail = 3,
    Exit = 4,
    PayResult = 5,
    onRedeemResult = 6,
    onResult = 7,
    onResourceResult = 8,
    LogOut = 9,
    onSwitchAccount = 10,
    getGameArchive = 12,
    OnSelectResult = 13,
    onAdResult = 14,
    ThirdResult = 15,
};

class ZubSDKCallback : public engine::Component, public engine::MessageReceiver {
  public:
    // Makes the receiver object, kept across scene loads, when there is none.
    static void InitCallback();

    void recieveMessageFromAndroid(const std::string& data);
    void Dowork(int type, const std::string& msg);

    void OnMessage(std::string_view method, const std::string& text) override;
};

}  // namespace game
