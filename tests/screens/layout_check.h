#pragma once
// Screen boxes of widgets for the layout checks: on screen, and not covering
// one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui/rect_transform.h"

namespace layoutcheck {

struct Box {
    std::string name;
    float x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

inline Box BoxOf(const std::string& name, const engine::GameObject* obj) {
    engine::Vector2 c[4];
    obj->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
    Box b{name, c[0].x, c[0].y, c[0].x, c[0].y};
    for (auto& p : c) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

inline void ExpectOnScreen(const Box& b, int width, int height) {
    EXPECT_GE(b.x0, -1) << b.name;
    EXPECT_GE(b.y0, -1) << b.name;
    EXPECT_LE(b.x1, width + 1) << b.name;
    EXPECT_LE(b.y1, height + 1) << b.name;
}

// Every box of `a` clear of every other box of `b` (the same list allowed).
inline void ExpectApart(const std::vector<Box>& a, const std::vector<Box>& b) {
    for (const auto& x : a)
        for (const auto& y : b)
            if (&x != &y) {
                EXPECT_FALSE(x.Overlaps(y)) << x.name << " covers " << y.name;
            }
}

}  // namespace layoutcheck
