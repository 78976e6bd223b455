/*
 * Answers SDK operations inside the call itself, with no native layer behind them. Methods that
 * take a success callback run it before they return and never run the fail callback, so a caller
 * must be ready for its callback to run before its own next statement. Pay takes no callback and
 * reports through SdkListener instead.
 */
#include "sdk/zelto_test_sdk.h"

#include <random>

#include "engine/log.h"

namespace game {
namespace {

// A new random identifier in the usual 8-4-4-4-12 form.
std::string NewGuid() {
    std::random_device rd;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // i counts hex digits, not characters: a hyphen goes in before digits 8, 12, 16 and 20, so 32
    // digits and 4 hyphens give 36 characters.
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) out.push_back('-');
        // The mask keeps the low four bits, which is an index from 0 to 15 into kHex.
        out.push_back(kHex[rd() & 15u]);
    }
    return out;
}

}  // namespace

void ZeltoTestSdk::OnCreate() {
    engine::Log::Info("[ZeltoTestSdk] OnCreate...");
    engine::Log::Info("[ZeltoTestSdk] OnCreate Done!");
}

void ZeltoTestSdk::InitSdk(Action success, Action fail) {
    engine::Log::Info("[ZeltoTestSdk] InitSdk 成功！");
    RunAction(success);
}

void ZeltoTestSdk::LoginGoogle(ActionOf<std::string, std::string> success, Action fail) {
    engine::Log::Info("[ZeltoTestSdk] Login 成功！");
    RunAction(success, std::string("test_user_id"), std::string("test_token"));
}

void ZeltoTestSdk::Login(Action success, Action fail) {
    RunAction(success);
}

void ZeltoTestSdk::ShowVideo(std::string sceneName, Action success, Action fail) {
    engine::Log::Info("[ZeltoTestSdk] ShowVideo 成功！");
    RunAction(success);
}

bool ZeltoTestSdk::HasVideo() {
    engine::Log::Info("[ZeltoTestSdk] HasVideo 返回true");
    return true;
}

void ZeltoTestSdk::Pay(int price, std::string productId, std::string productName,
                       std::string productDesc) {
    engine::Log::Infof(
        "[ZeltoTestSdk] Pay price:{} productId:{} productName:{} productDesc:{} 触发支付成功！",
        price, productId, productName, productDesc);
    // A new order id is made per payment, so two payments for one product can be told apart. With
    // no listener set, the payment ends at the log line above.
    if (SdkListener) SdkListener->InvokeOnPayResult(true, productId, NewGuid(), "", "");
}

void ZeltoTestSdk::ShareRecord(std::string title, ActionOf<const ShareAppSuccessResult&> success,
                               ActionOf<std::string> fail) {
    engine::Log::Info("[ZeltoTestSdk] ShareRecord 分享成功!");
    RunAction(success, ShareAppSuccessResult{});
}

void ZeltoTestSdk::ShareApp(std::string title, std::string imageUrl, std::string imageUrlId,
                            ActionOf<const ShareAppSuccessResult&> result) {
    engine::Log::Info("[ZeltoTestSdk] ShareApp 分享成功!");
    RunAction(result, ShareAppSuccessResult{});
}

}  // namespace game
