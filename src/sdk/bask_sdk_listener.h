#pragma once
// Receivers of pay and gift results, handed to the channel adapter when the
// facade builds it. The receivers are made by class name from a closed table.
#include <memory>
#include <string>
#include <string_view>

namespace game {

class IOnPayResult {
  public:
    virtual ~IOnPayResult() = default;
    // Answers whether the product was granted to the player: only then may
    // the order be confirmed as delivered.
    virtual bool OnPayResult(bool success, const std::string& productId, const std::string& orderId,
                             const std::string& failedCode, const std::string& failedMsg) = 0;
};

class IOnGiftResult {
  public:
    virtual ~IOnGiftResult() = default;
    virtual void OnGiftResult(bool success, int count, const std::string& productName) = 0;
};

// Logs "支付成功：" and the product on success. It grants nothing.
class ZeltoSdkPayResult : public IOnPayResult {
  public:
    bool OnPayResult(bool success, const std::string& productId, const std::string& orderId,
                     const std::string& failedCode, const std::string& failedMsg) override;
};

class ZeltoSdkGiftResult : public IOnGiftResult {
  public:
    void OnGiftResult(bool success, int count, const std::string& productName) override {}
};

// Creates "Zelto.ZeltoSdkPayResult" / "Zelto.ZeltoSdkGiftResult"; nothing for other names.
std::unique_ptr<IOnPayResult> CreatePayResultByName(std::string_view className);
std::unique_ptr<IOnGiftResult> CreateGiftResultByName(std::string_view className);

class BaskSdkListener {
  public:
    BaskSdkListener(std::unique_ptr<IOnPayResult> pay, std::unique_ptr<IOnGiftResult> gift)
        : pay_(std::move(pay)), gift_(std::move(gift)) {}

    // Answers whether the receiver granted the product.
    bool InvokeOnPayResult(bool success, const std::string& productId, const std::string& orderId,
                           const std::string& failedCode, const std::string& failedMsg) {
        return pay_ && pay_->OnPayResult(success, productId, orderId, failedCode, failedMsg);
    }
    void InvokeOnGiftResult(bool success, int count, const std::string& productName) {
        if (gift_) gift_->OnGiftResult(success, count, productName);
    }

  private:
    std::unique_ptr<IOnPayResult> pay_;
    std::unique_ptr<IOnGiftResult> gift_;
};

}  // namespace game
