#pragma once
// Fills in what the layers below ask of the running battle: the vehicles'
// Battlefield and the sound map's parent for one-shot sounds. The battle's
// controller calls it when it wakes; both answer "no battle" whenever no
// controller is up.
namespace game {

void ConnectBattleLinks();

}  // namespace game
