// Keeps the game library non-empty while subsystem folders are still filling.
namespace game {
int treadfireBuildMarker = 0;
}
