#pragma once
// The save store's dictionary: text keys to 32-bit ints or texts, each value
// keeping its kind. Keys are exact (case-sensitive) and enumerate in the order
// they were first added; replacing a value keeps its place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace game {

// An int or a UTF-8 text.
using SaveValue = std::variant<int32_t, std::string>;

class SaveDictionary {
  public:
    using Entry = std::pair<std::string, SaveValue>;

    // The value under `key`, or nullptr. The pointer is valid until the next change.
    const SaveValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // Stores `value` under `key`, replacing any value (same place in the order).
    void Set(std::string_view key, SaveValue value);
    // Answers whether the key was there.
    bool Remove(std::string_view key);
    void Clear();

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    void Reserve(size_t n);

    // Same keys in the same order with the same values and kinds.
    bool operator==(const SaveDictionary& other) const { return entries_ == other.entries_; }

  private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;
};

}  // namespace game
