// The model module's debug flag, which the game view's developer keys switch. Nothing acts on
// it yet. Game thread.
#pragma once

void ModelToggleDebug();
bool ModelGetDebug();
