#include "battle/battle_scenes.h"

#include <algorithm>
#include <string>

#include "battle/level_blueprint.h"
#include "core/variables.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace game {

namespace {

void RegisterLevelScenes() {
    const Variables* variables = Variables::instance();
    int count = variables ? static_cast<int>(variables->levels.size()) : 0;
    count = std::max(count, LevelBlueprint::ShippedCount());
    for (int number = 1; number <= count; ++number)
        engine::SceneManager::Register("Level " + std::to_string(number), [number](engine::Scene&) {
            LevelBlueprint::ForLevel(number).Build();
        });
}

}  // namespace

void RegisterBattleScenes() {
    RegisterLevelScenes();
}

}  // namespace game
