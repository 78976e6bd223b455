#pragma once
// Answers and labels of the publisher's video requests.
#include <string>

namespace game {

enum class TarvokVideoStatus { SUCCESS = 0, FAIL = 1, CANCEL = 2, SHOW = 3, CLOSE = 4, CLICK = 5 };

// Spelled as the publisher spells it.
enum class TarvokIntersitialStatus { SHOW = 0, FAIL = 1, CLOSE = 2 };

// Where a video was asked for, for reporting; not passed on.
struct TarvokVideoPlace {
    std::string ClickPlace;
    std::string ShowPlace;
    std::string RewardPlace;
    TarvokVideoPlace() = default;
    TarvokVideoPlace(std::string click, std::string show, std::string reward)
        : ClickPlace(std::move(click)),
          ShowPlace(std::move(show)),
          RewardPlace(std::move(reward)) {}
};

}  // namespace game
