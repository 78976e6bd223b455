/*
 * Turns loosely typed key and value pairs into text or JSON for event tracking. ObjectsToKvItems
 * pairs up a flat list, and ToTrackDictionaryData then builds the JSON object, using KVText for
 * keys and for values that are not numbers.
 */
#include "sdk/kv_items.h"

#include <fmt/format.h>

#include "engine/log.h"

namespace game {

std::string KVText(const KVValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return "";
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::string>)
                return v;
            else
                return fmt::format("{}", v);
        },
        value);
}

nlohmann::ordered_json KVItems::ToTrackDictionaryData() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // Keys are compared as text, so the int 1 and the string "1" share one entry: the later value
    // wins and keeps the earlier position.
    for (auto& [key, value] : items_) {
        std::string k = KVText(key);
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int64_t> ||
                              std::is_same_v<T, float> || std::is_same_v<T, double>)
                    out[k] = v;
                else
                    out[k] = KVText(value);
            },
            value);
    }
    return out;
}

KVItems ObjectsToKvItems(const std::vector<KVValue>& keyValues) {
    KVItems items;
    // Integer division drops an odd last entry: five entries give two pairs, and entry 4 is only
    // named in the warning.
    size_t pairs = keyValues.size() / 2;
    for (size_t i = 0; i < pairs; ++i) items.Add(keyValues[2 * i], keyValues[2 * i + 1]);
    if (keyValues.size() % 2 != 0)
        engine::Log::Warningf("[ZeltoSdk] event key \"{}\" has no value; left out",
                              KVText(keyValues.back()));
    return items;
}

}  // namespace game
