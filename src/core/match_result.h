#pragma once
// The result of an arena or event match, as the backend and the event
// screens count it.
#include <string_view>

namespace game {

enum class MatchResult { Loss = -1, Tie = 0, Win = 1 };

// "Loss", "Tie", "Win"; "" for any other value.
constexpr std::string_view MatchResultName(MatchResult r) {
    switch (r) {
        case MatchResult::Loss:
            return "Loss";
        case MatchResult::Tie:
            return "Tie";
        case MatchResult::Win:
            return "Win";
    }
    return {};
}

}  // namespace game
