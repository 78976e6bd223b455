#pragma once
// The store's product records: what a buy button sells and what it pays out.
// The purchase facade fills them; the profile reads a bundle's payouts.
#include <string>
#include <vector>

namespace game {

enum class SubscriptionType { None = 0, DoubleChestRewards = 1 };
enum class ProductType { Subscription = 0 };

struct PayoutDefinition {
    double quantity = 0;
    std::string subtype;  // "gems", "coins", or a tank id followed by "Cards"
};

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Subscription;
    PayoutDefinition payout;
    std::vector<PayoutDefinition> payouts;
};

struct ProductMetadata {
    std::string localizedPriceString;
    std::string isoCurrencyCode;
    double localizedPrice = 0;
    std::string localizedDescription;
};

struct Product {
    ProductDefinition definition;
    ProductMetadata metadata;
    std::string receipt;
};

}  // namespace game
