#pragma once
// The battle's scenes: "Game" (the match controller with its cameras and
// walls) and one level scene per configured level, "Level 1" ... "Level N",
// built from assets/levels/. The application calls this once at start-up.
namespace game {

void RegisterBattleScenes();

}  // namespace game
