/*
 * Keeps just enough camera state for a caller to read back what it set: a switch goes into the
 * knobs and into the call log, and GmCamGetSwitch reads the stored value. The other inputs are
 * logged without changing the look vector or the hold flag.
 */
#include "support/fakes/FakeGmCam.h"

#include <new>
#include <string>

#include "Game/Ui/Game/GmCam.h"
#include "support/CallLog.h"
#include "support/fakes/FakeCallArgs.h"

FakeGmCamKnobs g_fakeGmCam;

void FakeGmCamReset() {
    g_fakeGmCam.~FakeGmCamKnobs();
    new (&g_fakeGmCam) FakeGmCamKnobs();
}

void GmCamGetLookVector(MathVec3* vector, bool) { *vector = g_fakeGmCam.look; }
bool GmCamIsHold() { return g_fakeGmCam.hold; }
void GmCamSetSwitch(uint32_t camSwitch, bool on) {
    // A switch number out of range is not stored but is still logged below, and GmCamGetSwitch
    // answers 0 for it, the same as for a switch that is off.
    if (camSwitch < GM_CAM_SWITCHES) g_fakeGmCam.switches[camSwitch] = on ? 1 : 0;
    CallLogAdd("GmCamSetSwitch(" + std::to_string(camSwitch) + "," + (on ? "1" : "0") + ")");
}
uint32_t GmCamGetSwitch(uint32_t camSwitch) {
    return camSwitch < GM_CAM_SWITCHES ? g_fakeGmCam.switches[camSwitch] : 0;
}
void GmCamNoteTurn() { CallLogAdd("GmCamNoteTurn"); }
void GmCamNoteClick() { CallLogAdd("GmCamNoteClick"); }
void GmCamStick(const MathVec2& d) {
    CallLogAdd("GmCamStick(" + IFakeCall::Fixed3(d.x) + "," + IFakeCall::Fixed3(d.y) + ")");
}
void GmCamLook(uint32_t buttons, const MathVec2& d) {
    CallLogAdd("GmCamLook(" + std::to_string(buttons) + "," + IFakeCall::Fixed3(d.x) + "," + IFakeCall::Fixed3(d.y) +
               ")");
}
void GmCamZoom(float amount) { CallLogAdd("GmCamZoom(" + IFakeCall::Fixed3(amount) + ")"); }
void GmCamSetStickRate(float x, float y) {
    CallLogAdd("GmCamSetStickRate(" + IFakeCall::Fixed3(x) + "," + IFakeCall::Fixed3(y) + ")");
}
