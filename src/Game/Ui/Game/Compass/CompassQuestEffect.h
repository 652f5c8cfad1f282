// The glow the compass, the score boxes and the score summary lay over something that just
// changed: two soft rings of the quest-glow art, centred in the frame and as wide as the size
// given at creation (a pointer-sized whole number), turning in opposite senses, swelling and
// shrinking away and fading over one second, after which the frame destroys itself. It takes
// no mouse input. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void CompassQuestEffectProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The effect's look at a moment, for tests.
struct CompassQuestEffectState {
    float elapsed;   // seconds
    float scale;     // of the size, following the spring
    uint32_t color;  // ARGB of both rings
};
constexpr uint32_t COMPASS_QUEST_EFFECT_MSG_GET_STATE = 85;  // -, CompassQuestEffectState*
constexpr float COMPASS_QUEST_EFFECT_SECONDS = 1.0f;

// The compass's goal glow: child code 0 of the compass, 65 x 65 units above its content
// (depth layer 1). Start replaces a glow still running; Move centres it on a point of the
// compass (frame units); Stop removes it. Move and Stop do nothing without one.
constexpr uint32_t COMPASS_QUEST_EFFECT_CHILD = 0;
constexpr float COMPASS_QUEST_EFFECT_SIZE = 65.0f;
uint32_t CompassQuestEffectStart(uint32_t compassFrameId);
void CompassQuestEffectMove(uint32_t compassFrameId, float x, float y);
void CompassQuestEffectStop(uint32_t compassFrameId);
