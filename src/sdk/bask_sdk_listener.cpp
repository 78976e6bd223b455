/*
 * Supplies the pay receiver's body and two factories that turn an exact class name into an owned
 * receiver, or into null for other names.
 */
#include "sdk/bask_sdk_listener.h"

#include "engine/log.h"

namespace game {

bool ZeltoSdkPayResult::OnPayResult(bool success, const std::string& productId,
                                    const std::string& orderId, const std::string& failedCode,
                                    const std::string& failedMsg) {
    if (success) engine::Log::Info("支付成功：" + productId);
    // False even on success: nothing was granted here, so the caller must not confirm the order.
    return false;
}

std::unique_ptr<IOnPayResult> CreatePayResultByName(std::string_view className) {
    if (className == "Zelto.ZeltoSdkPayResult") return std::make_unique<ZeltoSdkPayResult>();
    return nullptr;
}

std::unique_ptr<IOnGiftResult> CreateGiftResultByName(std::string_view className) {
    if (className == "Zelto.ZeltoSdkGiftResult") return std::make_unique<ZeltoSdkGiftResult>();
    return nullptr;
}

}  // namespace game
