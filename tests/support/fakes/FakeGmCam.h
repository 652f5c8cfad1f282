// The camera as walking and the game view's input see it (FakeGmCam.cpp): the look vector and
// the hold flag are knobs; switches, turn and click notes, looks, zooms and stick input are
// logged ("GmCamSetSwitch(4,1)", "GmCamNoteTurn", "GmCamNoteClick", "GmCamStick(x,y)",
// "GmCamLook(buttons,dx,dy)", "GmCamZoom(a)", "GmCamSetStickRate(x,y)"), numbers with three
// decimals. Link it in place of the camera's files.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

struct FakeGmCamKnobs {
    MathVec3 look = {0.0f, 1.0f, 0.0f};  // GmCamGetLookVector
    bool hold = false;                   // GmCamIsHold
    uint32_t switches[11] = {};          // what GmCamSetSwitch stored; GmCamGetSwitch reads it
};
extern FakeGmCamKnobs g_fakeGmCam;
void FakeGmCamReset();
