#pragma once
// The menu scene "Menu": the screen stack with every screen under its
// container, the top bar and the flying-currency layer. Loaded once, kept
// for the whole run.
namespace game {

class MenuController;

// Registers the "Menu" scene builder and fills the start-up's and the
// profile's seams to the screens.
void RegisterMenuScene();
// Builds the menu tree into the scene being built (the builder's work).
MenuController* BuildMenu();

}  // namespace game
