// The compass's flag buttons: four command buttons (the party flag, heroes 1 to 3) and the
// clear-flags button on a ring segment below the disc's centre. They decide what the pointer
// is on; the compass owns them. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Ui/Game/Compass/CompassFlag.h"

struct CompassAIControl;

// Created only in game maps while the player has heroes or leads a party with followers.
CompassAIControl* CompassAIControlCreate(float width, float height);
void CompassAIControlResize(CompassAIControl* control, float width, float height);
void CompassAIControlFree(CompassAIControl* control);

// anyPlaced: some flag 0..7 is placed (the clear button counts only then).
CompassButtonHit CompassAIControlHit(const CompassAIControl* control, float x, float y, bool anyPlaced);
// True when a button or the clear button is hovered, else when (x, y) lies on the ring.
bool CompassAIControlClaims(const CompassAIControl* control, float x, float y);
// Hover tracking; answers whether the frame must be redrawn.
bool CompassAIControlHover(CompassAIControl* control, float x, float y, bool anyPlaced);
// The pointer left: answers whether the frame must be redrawn.
bool CompassAIControlLeave(CompassAIControl* control);
uint32_t CompassAIControlGetHover(const CompassAIControl* control);

// Whether command 0..7 may be given: never off a game map; hero n needs an n-th hero row;
// the party flag needs a hero, or the lead of a party with henchmen or heroes.
bool CompassAIControlIsAvailable(uint32_t command);
