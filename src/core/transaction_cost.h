#pragma once
// A price in one currency.
#include "core/game_types.h"

namespace game {

struct TransactionCost {
    CurrencyType currency = CurrencyType::Coins;
    int amount = 0;

    TransactionCost() = default;
    TransactionCost(CurrencyType type, int cost) : currency(type), amount(cost) {}
};

}  // namespace game
