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
bool CompassAIControlClearHovered(const CompassAIControl* control);

// The flag button images (27 of 64 x 64): per button b the normal image b, hovered b + 4,
// its flag placed b + 8, hovered while placed or pending b + 12, pending b + 16 and not
// available b + 20; the clear-flags button 24, hovered 25, and 26 with no flag placed.
constexpr uint32_t COMPASS_BUTTON_IMAGES = 27;
uint32_t CompassAIControlButtonImage(const CompassAIControl* control, uint32_t button, uint32_t pendingMode,
                                     bool placed, bool available);
uint32_t CompassAIControlClearImage(const CompassAIControl* control, bool anyPlaced);

// Which tooltip the hover asks for: 0 the clear-flags button, 1 the hovered button's flag is
// placed, 2 the party flag for a member and 3 for the leader, 4..6 heroes 1..3, 7 none.
enum CompassTipState : uint32_t {
    COMPASS_TIP_CLEAR = 0,
    COMPASS_TIP_PLACED = 1,
    COMPASS_TIP_PARTY_MEMBER = 2,
    COMPASS_TIP_PARTY_LEADER = 3,
    COMPASS_TIP_HERO_1 = 4,
    COMPASS_TIP_NONE = 7,
};
CompassTipState CompassAIControlTipState(const CompassAIControl* control, bool hoveredPlaced, bool leader);
// The tooltip last shown, so an unchanged one showing is not redone.
uint32_t CompassAIControlGetTipShown(const CompassAIControl* control);
void CompassAIControlSetTipShown(CompassAIControl* control, uint32_t state);

// Whether command 0..7 may be given: never off a game map; hero n needs an n-th hero row;
// the party flag needs a hero, or the lead of a party with henchmen or heroes.
bool CompassAIControlIsAvailable(uint32_t command);
