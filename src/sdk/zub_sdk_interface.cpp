/*
 * Checks name by name what a payment must carry and stops at the first empty field, so one call
 * logs at most one reason.
 */
#include "sdk/zub_sdk_interface.h"

#include "engine/log.h"

namespace game {

bool ZubSDKInterface::checkPayParams(const ZUBPayParams& params) const {
    if (params.productId.empty()) {
        engine::Log::Info("支付失败，产品id为空");
        return false;
    }
    if (params.productName.empty()) {
        engine::Log::Info("支付失败，产品名称为空");
        return false;
    }
    if (params.productDesc.empty()) {
        engine::Log::Info("支付失败，产品描述为空");
        return false;
    }
    return true;
}

}  // namespace game
