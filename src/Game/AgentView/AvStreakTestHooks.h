// What tests read and steer of the weapon streaks: the edges a streak samples can come from
// a test's function instead of the model, so that a scene places a streak exactly; the newest
// streak's quads can be read back.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"
#include "Game/AgentView/AvStreak.h"

// The two edge points of the model now: false when it offers none. fallback: whether its
// origin may stand in for the missing edge points.
typedef bool (*AvStreakEdgeSource)(HModel model, bool fallback, MathVec3 out[2]);
// Null restores the model's own action points.
void AvStreakTestSetEdgeSource(AvStreakEdgeSource source);

// One vertex as the streak writes it (format 0x109): the colour's alpha byte is the quad's.
struct AvStreakTestVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
struct AvStreakTestInfo {
    uint32_t created;  // quads made so far
    int32_t lastQuad;  // slot of the newest quad, -1 none
    uint32_t slots;
    float createRate;  // quads a second
    float fadeRate;    // alpha units a second
    MathVec3 boundsMin, boundsMax;
    HGrModel model;
    std::vector<AvStreakTestVertex> vertices;  // 6 a slot
};

uint32_t AvStreakTestCount();  // streaks in the list
// The streak added last to the list; false when the list is empty.
bool AvStreakTestNewest(AvStreakTestInfo* out);
