#include "support/fakes/FakeGmCam.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "Game/Ui/Game/GmCam.h"
#include "support/CallLog.h"

FakeGmCamKnobs g_fakeGmCam;

namespace {

std::string Num(float v) {
    if (std::fabs(v) < 0.0005f) v = 0.0f;  // what prints as 0 reads without a sign
    char text[32];
    snprintf(text, sizeof(text), "%.3f", (double)v);
    return text;
}

}  // namespace

void FakeGmCamReset() {
    g_fakeGmCam.~FakeGmCamKnobs();
    new (&g_fakeGmCam) FakeGmCamKnobs();
}

void GmCamGetLookVector(MathVec3* vector, bool) { *vector = g_fakeGmCam.look; }
bool GmCamIsHold() { return g_fakeGmCam.hold; }
void GmCamSetSwitch(uint32_t camSwitch, bool on) {
    if (camSwitch < GM_CAM_SWITCHES) g_fakeGmCam.switches[camSwitch] = on ? 1 : 0;
    CallLogAdd("GmCamSetSwitch(" + std::to_string(camSwitch) + "," + (on ? "1" : "0") + ")");
}
uint32_t GmCamGetSwitch(uint32_t camSwitch) {
    return camSwitch < GM_CAM_SWITCHES ? g_fakeGmCam.switches[camSwitch] : 0;
}
void GmCamNoteTurn() { CallLogAdd("GmCamNoteTurn"); }
void GmCamNoteClick() { CallLogAdd("GmCamNoteClick"); }
void GmCamStick(const MathVec2& d) { CallLogAdd("GmCamStick(" + Num(d.x) + "," + Num(d.y) + ")"); }
void GmCamLook(uint32_t buttons, const MathVec2& d) {
    CallLogAdd("GmCamLook(" + std::to_string(buttons) + "," + Num(d.x) + "," + Num(d.y) + ")");
}
void GmCamZoom(float amount) { CallLogAdd("GmCamZoom(" + Num(amount) + ")"); }
void GmCamSetStickRate(float x, float y) { CallLogAdd("GmCamSetStickRate(" + Num(x) + "," + Num(y) + ")"); }
