/*
 * Keeps the entries in a vector that holds their order and a hash index from key to vector
 * position, and changes both together so that lookup stays quick and enumeration ordered.
 */
#include "core/save_dictionary.h"

namespace game {

const SaveValue* SaveDictionary::Find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void SaveDictionary::Set(std::string_view key, SaveValue value) {
    if (auto it = index_.find(key); it != index_.end()) {
        entries_[it->second].second = std::move(value);
        return;
    }
    index_.emplace(std::string(key), entries_.size());
    entries_.emplace_back(std::string(key), std::move(value));
}

bool SaveDictionary::Remove(std::string_view key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    // Later entries have moved down one place: removing position 1 of 4 turns positions 2 and 3
    // into 1 and 2.
    for (auto& [k, i] : index_)
        if (i > at) --i;
    return true;
}

void SaveDictionary::Clear() {
    entries_.clear();
    index_.clear();
}

void SaveDictionary::Reserve(size_t n) {
    entries_.reserve(n);
    index_.reserve(n);
}

}  // namespace game
