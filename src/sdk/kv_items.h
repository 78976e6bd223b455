#pragma once
// Event and property parameters: an ordered list of key and value pairs,
// each an int, a long, a float, a double, a bool or a text.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace game {

using KVValue = std::variant<std::monostate, bool, int, int64_t, float, double, std::string>;

// The value's text ("" for none; bools "true"/"false").
std::string KVText(const KVValue& value);

class KVItems {
  public:
    KVItems() = default;
    KVItems(std::initializer_list<std::pair<KVValue, KVValue>> items) : items_(items) {}

    void Add(KVValue key, KVValue value) { items_.emplace_back(std::move(key), std::move(value)); }
    const std::vector<std::pair<KVValue, KVValue>>& items() const { return items_; }
    size_t Count() const { return items_.size(); }

    // The track form: each key's text to the value, numbers kept as numbers,
    // bools as "true" or "false", everything else as its text.
    nlohmann::ordered_json ToTrackDictionaryData() const;
    std::string ToJson() const { return ToTrackDictionaryData().dump(); }

  private:
    std::vector<std::pair<KVValue, KVValue>> items_;
};

// Items 0, 2, 4, ... are keys and the item after each its value. A trailing
// key without a value is left out (with one log line).
KVItems ObjectsToKvItems(const std::vector<KVValue>& keyValues);

}  // namespace game
