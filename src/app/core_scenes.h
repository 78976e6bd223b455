#pragma once
// The scenes of start-up: "Boot" (the SDK log-in) and "Loading" (the
// application root, the managers and the loading overlay, kept for the run).
// Registering them also connects the services to the layers below them.
namespace game {

void RegisterCoreScenes();

}  // namespace game
