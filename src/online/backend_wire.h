#pragma once
// The wire form of the backend's records: field-wise JSON, one member per
// field under the field's own name, in the record's field order.
//
// A record lists its fields once, for writing and reading alike:
//   template <class Self, class V> static void Fields(Self& s, V& v) {
//       v("id", s.id);  v("amount", s.amount);
//   }
// Numbers and enumerations are JSON numbers, flags booleans, texts strings,
// records nested objects, arrays arrays; an empty optional is null.
// Reading is forgiving: a member that is missing, null or of the wrong type
// keeps the field's start value, so an answer from an older or newer server
// never fails as a whole.
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/datetime.h"
#include "engine/json_input.h"

namespace game::wire {

// The deepest answer record nests a few levels; nothing deeper is read.
inline constexpr int kAnswerDepth = 16;

using Json = nlohmann::ordered_json;

template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(T::Fields(std::declval<T&>(), std::declval<int&>()))>>
    : std::true_type {};

// Date-times travel as "yyyy-MM-ddTHH:mm:ss", with "Z" for UTC values.
std::string FormatDateTime(engine::DateTime dt);
std::optional<engine::DateTime> ParseDateTime(std::string_view text);

template <class T>
Json ToWire(const T& value);
template <class T>
Json ToWireContainer(const std::vector<T>& values);
template <class T>
Json ToWireContainer(const std::optional<T>& value);

class Writer {
  public:
    explicit Writer(Json& out) : out_(out) {}
    template <class T>
    void operator()(const char* key, const T& value) {
        out_[key] = ToWire(value);
    }

  private:
    Json& out_;
};

template <class T>
Json ToWire(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_integral_v<T>) {
        return value;
    } else if constexpr (std::is_same_v<T, engine::DateTime>) {
        return FormatDateTime(value);
    } else if constexpr (IsRecord<T>::value) {
        Json out = Json::object();
        Writer w(out);
        T::Fields(value, w);
        return out;
    } else {
        return ToWireContainer(value);
    }
}

template <class T>
Json ToWireContainer(const std::vector<T>& values) {
    Json out = Json::array();
    for (const auto& v : values) out.push_back(ToWire(v));
    return out;
}

template <class T>
Json ToWireContainer(const std::optional<T>& value) {
    return value ? ToWire(*value) : Json(nullptr);
}

// Reads `in` into `value`; answers false (value untouched) on a type mismatch.
template <class T>
bool FromWire(const Json& in, T& value);

class Reader {
  public:
    explicit Reader(const Json& in) : in_(in) {}
    template <class T>
    void operator()(const char* key, T& value) {
        auto it = in_.find(key);
        if (it == in_.end() || it->is_null()) return;
        if (!FromWire(*it, value) && mismatched_.empty()) mismatched_ = key;
    }
    // The first member whose type did not fit, or empty.
    const std::string& mismatched() const { return mismatched_; }

  private:
    const Json& in_;
    std::string mismatched_;
};

template <class T>
bool ReadInteger(const Json& in, T& value) {
    if (in.is_number_unsigned()) {
        auto u = in.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
        value = static_cast<T>(u);
        return true;
    }
    if (in.is_number_integer()) {
        auto i = in.get<int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            if (i < 0) return false;
            if (static_cast<uint64_t>(i) > std::numeric_limits<T>::max()) return false;
        } else {
            if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max())
                return false;
        }
        value = static_cast<T>(i);
        return true;
    }
    return false;
}

template <class T>
bool FromWireContainer(const Json& in, std::vector<T>& values) {
    if (!in.is_array()) return false;
    std::vector<T> out;
    out.reserve(in.size());
    for (const auto& item : in) {
        T v{};
        if (!item.is_null()) FromWire(item, v);
        out.push_back(std::move(v));
    }
    values = std::move(out);
    return true;
}

template <class T>
bool FromWireContainer(const Json& in, std::optional<T>& value) {
    T v{};
    if (!FromWire(in, v)) return false;
    value = std::move(v);
    return true;
}

template <class T>
bool FromWire(const Json& in, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!in.is_boolean()) return false;
        value = in.get<bool>();
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!in.is_string()) return false;
        value = in.get<std::string>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> n{};
        if (!ReadInteger(in, n)) return false;
        value = static_cast<T>(n);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return ReadInteger(in, value);
    } else if constexpr (std::is_same_v<T, engine::DateTime>) {
        if (!in.is_string()) return false;
        auto dt = ParseDateTime(in.get<std::string>());
        if (!dt) return false;
        value = *dt;
        return true;
    } else if constexpr (IsRecord<T>::value) {
        if (!in.is_object()) return false;
        Reader r(in);
        T::Fields(value, r);
        return true;
    } else {
        return FromWireContainer(in, value);
    }
}

// The record as one JSON object.
template <class T>
Json ToJson(const T& record) {
    return ToWire(record);
}
std::string Dump(const Json& json);

// Parses JSON text into `record`. Answers false, leaving the record as it
// was, when the text is not one JSON object; members that do not fit keep
// their start values (the first such member is reported in `mismatched`).
template <class T>
bool FromJsonText(std::string_view text, T& record, std::string* mismatched = nullptr) {
    Json json = engine::ParseBoundedJson<Json>(text, kAnswerDepth);
    if (!json.is_object()) return false;
    Reader r(json);
    T::Fields(record, r);
    if (mismatched) *mismatched = r.mismatched();
    return true;
}

}  // namespace game::wire
