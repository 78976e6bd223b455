#pragma once
// Small helpers for texts, dates, 2D vectors and lists that every subsystem
// uses. Dates are written and read in the one culture-free form the save
// store holds: "MM/dd/yyyy HH:mm:ss".
#include <cassert>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/datetime.h"
#include "engine/log.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/random.h"

namespace game {

class Extensions {
  public:
    // ---- texts

    // Standard Base64 with '=' padding and no line breaks, of the text's UTF-8
    // bytes (ill-formed UTF-8 is first replaced by U+FFFD).
    static std::string ToBase64(std::string_view input);
    // The decoded bytes as UTF-8 text (ill-formed sequences become U+FFFD).
    // Blanks, tabs and line breaks are skipped; anything else that is not
    // Base64 (a bad character, a wrong length, misplaced padding) answers nothing.
    static std::optional<std::string> FromBase64(std::string_view input);
    static void CopyToClipboard(std::string_view str);

    // ---- dates

    // `serialized` in exactly "MM/dd/yyyy HH:mm:ss" (kind Unspecified), else defaultValue.
    static engine::DateTime DateTimeParse(std::string_view serialized,
                                          engine::DateTime defaultValue);
    // dt = DateTimeParse(serialized, MaxValue); answers whether dt is not MaxValue
    // (so the text of the maximum date itself also answers false).
    static bool DateTimeTryParse(std::string_view serialized, engine::DateTime& dt);
    static engine::DateTime ToInvariantDateTime(std::string_view serialized,
                                                engine::DateTime defaultValue);
    // "MM/dd/yyyy HH:mm:ss".
    static std::string DateTimeToString(engine::DateTime dt);
    static std::string ToInvariantString(engine::DateTime dt);
    static std::string ToString(engine::DateTime dt);
    // |dt - other| in seconds, with fractions.
    static double DiffSeconds(engine::DateTime dt, engine::DateTime other);
    // Same as Utc::GetWeekInvariant.
    static int GetWeekInvariant(engine::DateTime dt, engine::DayOfWeek firstDayOfWeek);
    // A short duration text such as "1d 2h", "3h 5m", "1m 30s" or " 45s"
    // (seconds alone keep a leading blank), with the translated unit terms.
    // Zero and negative spans give "".
    static std::string ToShortString(engine::TimeSpan ts);

    // ---- 2D vectors

    static engine::Vector2 ToVector2(engine::Vector3 v) { return {v.x, v.y}; }
    static std::vector<engine::Vector2> ToVector2List(const std::vector<engine::Vector3>& list);
    // True when x or y is +infinity (respectively -infinity).
    static bool IsPositiveInfinity(engine::Vector2 v);
    static bool IsNegativeInfinity(engine::Vector2 v);
    // Clamps x into [min.x, max.x] when `x` is set and y into [min.y, max.y] when `y` is set.
    static engine::Vector2 Clamp(engine::Vector2 input, engine::Vector2 min, engine::Vector2 max,
                                 bool x = true, bool y = true);
    // Turned counter-clockwise by `deg` degrees.
    static engine::Vector2 Rotate(engine::Vector2 input, float deg);
    // A copy with each component replaced where a value is given.
    static engine::Vector2 Replace(engine::Vector2 input, std::optional<float> x = std::nullopt,
                                   std::optional<float> y = std::nullopt);
    static engine::Vector3 Replace(engine::Vector3 input, std::optional<float> x = std::nullopt,
                                   std::optional<float> y = std::nullopt,
                                   std::optional<float> z = std::nullopt);

    // ---- lists (any indexable container: std::vector, std::array, spans, C arrays)

    // An element at a uniform index; the list must not be empty.
    template <class List>
    static auto Random(const List& list) {
        auto count = static_cast<int>(std::size(list));
        assert(count > 0 && "Extensions::Random of an empty list");
        return list[engine::Random::Range(0, count)];
    }

    // Removes and answers the element at a uniform position of the set's
    // iteration order; an empty set answers a default value.
    template <class Set>
    static typename Set::value_type RemoveRandom(Set& hashSet) {
        if (hashSet.empty()) return typename Set::value_type{};
        auto it = hashSet.begin();
        std::advance(it, engine::Random::Range(0, static_cast<int>(hashSet.size())));
        typename Set::value_type value = *it;
        hashSet.erase(it);
        return value;
    }

    // Fisher-Yates, in place, with a freshly seeded generator per call.
    template <class List>
    static void Shuffle(List& list) {
        engine::Rng rng;
        Shuffle(list, rng);
    }
    // The same with a given generator (tests, replays).
    template <class List>
    static void Shuffle(List& list, engine::Rng& rng) {
        using std::swap;
        for (int i = static_cast<int>(std::size(list)) - 1; i >= 1; --i) {
            int j = rng.Range(0, i + 1);
            swap(list[i], list[j]);
        }
    }

    // offset > 0: moves the elements from `offset` on to the front and empties
    // the last `offset` slots (default values). offset <= 0 is refused with an
    // error line. offset must not exceed the length. Answers the same array.
    template <class Array>
    static Array& Shift(Array& array, int offset) {
        if (offset <= 0) {
            engine::Log::Error("Implement Array.UnShift() and use that instead.");
            return array;
        }
        int count = static_cast<int>(std::size(array));
        assert(offset <= count && "Extensions::Shift past the end");
        if (offset > count) offset = count;
        for (int i = 0; i + offset < count; ++i) array[i] = std::move(array[i + offset]);
        using Element = std::remove_cvref_t<decltype(array[0])>;
        for (int i = count - offset; i < count; ++i) array[i] = Element{};
        return array;
    }

    template <class Sequence, class T>
    static bool Contains(const Sequence& haystack, const T& needle) {
        for (const auto& element : haystack)
            if (element == needle) return true;
        return false;
    }

    template <class Array>
    static auto ToList(const Array& arr) {
        using Element = std::remove_cvref_t<decltype(*std::begin(arr))>;
        return std::vector<Element>(std::begin(arr), std::end(arr));
    }

    // Climbs from root's parent through at most depth + 1 ancestors, only
    // through those whose layer is in layerMask, and answers the first T.
    template <class T>
    static T* GetComponentInParents(const engine::GameObject* root, int depth, uint32_t layerMask) {
        while (root) {
            const engine::GameObject* parent = root->parent();
            if (!parent) return nullptr;
            if (T* found = parent->GetComponent<T>()) return found;
            if (depth == 0) return nullptr;
            if (parent->layer() < 0 || parent->layer() > 31 ||
                !(layerMask & (1u << parent->layer())))
                return nullptr;
            root = parent;
            --depth;
        }
        return nullptr;
    }
};

}  // namespace game
