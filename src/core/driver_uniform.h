#pragma once
// The crew figure's sprites, by name; any may be empty (the figure keeps its own).
#include <string>

namespace game {

struct DriverUniform {
    std::string hat;
    std::string torso;
    std::string arm;
    std::string leg;
    std::string foot;
};

}  // namespace game
