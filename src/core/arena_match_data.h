#pragma once
// The opponents of the next arena match, as the backend client hands them to
// the profile: one recorded player for a duel, several for 2v2 and the event.
#include <vector>

#include "core/challenge.h"

namespace game {

struct ArenaMatchData {
    Challenge arenaPayload;
};

struct ArenaMultiMatchData {
    std::vector<Challenge> arenaPayload;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("arenaPayload", s.arenaPayload);
    }
};

}  // namespace game
