// Fakes of the gadget client's other neighbours (FakeGadgetNeighbours.h).
#include "support/fakes/FakeGadgetNeighbours.h"

#include <cstdio>
#include <string>

#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapGround.h"
#include "Game/Gadget/Cli/GadgetCli.h"
#include "Game/Gadget/Cli/GadgetCliComposite.h"
#include "Game/Gadget/Cli/GadgetCliMission.h"
#include "support/CallLog.h"

// The fakes below read this at each call and none of them writes it, so a test can change an
// answer between two calls, and a value stays until something assigns it anew.
FakeGadgetKnobs g_fakeGadget;

namespace {

// The "#" flag puts "0x" before every value but zero: 255 gives "0xff", while 0 gives plain "0",
// which expected lines have to match.
std::string Hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof(text), "%#x", value);
    return text;
}

// Joins the arguments with commas and no spaces, so prop 3 and state 1 from MapSightSet become
// "MapSightSet(3,1)".
void Log(const char* name, std::initializer_list<std::string> args) {
    std::string line = std::string(name) + "(";
    bool first = true;
    for (const std::string& arg : args) {
        line += (first ? "" : ",") + arg;
        first = false;
    }
    CallLogAdd(line + ")");
}

std::string Num(uint32_t value) { return std::to_string(value); }

}  // namespace

int MapIsCreated() { return g_fakeGadget.mapCreated ? 1 : 0; }
void MapSetPropState(uint32_t prop, uint32_t value) { Log("MapSetPropState", {Num(prop), Num(value)}); }
// The callback is neither kept nor called. Only its identity is logged: "team" for
// GadgetCliTeamTexture, "other" for any other pointer, null included.
void MapPropSetTextureCallback(uint32_t prop, uint32_t on, MapPropTextureProc callback) {
    Log("MapPropSetTextureCallback", {Num(prop), Num(on), callback == GadgetCliTeamTexture ? "team" : "other"});
}
void MapSetPropAnimation(uint32_t prop, uint32_t value, uint32_t flags) {
    Log("MapSetPropAnimation", {Num(prop), Hex(value), Num(flags)});
}
// Reads five words from the record, so the caller must pass at least that many.
void MapSetPropColor(uint32_t prop, const uint32_t* record) {
    Log("MapSetPropColor", {Num(prop), Hex(record[0]), Hex(record[1]), Hex(record[2]), Hex(record[3]), Hex(record[4])});
}
void MapSetPropValue(uint32_t prop, uint32_t a, uint32_t b) { Log("MapSetPropValue", {Num(prop), Num(a), Num(b)}); }
void MapSetPropPlaneEnabled(uint32_t prop, uint32_t layer, uint32_t enabled) {
    Log("MapSetPropPlaneEnabled", {Num(prop), Num(layer), Num(enabled)});
}
void MapSightSet(uint32_t prop, uint32_t state) { Log("MapSightSet", {Num(prop), Num(state)}); }

// The texture is not part of the line. %g drops trailing zeros, so 1.0 is logged as "1" and 0.5 as
// "0.5".
void GrTextureAdjustColor(HGrTexture, float brightness, float contrast, float hue, float saturation, float value) {
    char text[96];
    snprintf(text, sizeof(text), "GrTextureAdjustColor(%g,%g,%g,%g,%g)", brightness, contrast, hue, saturation, value);
    CallLogAdd(text);
}

uint32_t MissionCliGetMap() { return g_fakeGadget.missionMap; }
bool MissionCliValidateTeam(uint32_t teamToken) { return g_fakeGadget.teams.count(teamToken) != 0; }
// A team has at most one party here: any n above 0 gives 0, as does an unknown token, so a caller
// that counts n up until it gets 0 stops after the first.
uint32_t MissionCliFindTeamParty(uint32_t teamToken, uint32_t n) {
    auto found = g_fakeGadget.teamParty.find(teamToken);
    return n == 0 && found != g_fakeGadget.teamParty.end() ? found->second : 0;
}
uint32_t MissionCliGetPartyTeamColor(uint32_t partyId) {
    auto found = g_fakeGadget.partyColor.find(partyId);
    return found == g_fakeGadget.partyColor.end() ? 0 : found->second;
}
// The pointer leads into the knob's own vector and holds only while that entry is left unchanged.
// Null means the party has no cape.
const uint32_t* MissionCliGetPartyGuildCape(uint32_t partyId) {
    auto found = g_fakeGadget.partyCape.find(partyId);
    return found == g_fakeGadget.partyCape.end() ? nullptr : found->second.data();
}

void CpsDrawCape(HGrTexture, uint32_t resolution, const uint32_t* cape, uint32_t teamColor) {
    std::string line = "CpsDrawCape(" + Num(resolution) + "," + Num(teamColor);
    for (uint32_t i = 0; i < 7; ++i) line += "," + Num(cape[i]);
    CallLogAdd(line + ")");
}

// The payload is read as a GadgetCliTextNote whatever the message, so it must not be null, though
// its text may be.
void FrameBroadcastMsg(uint32_t msgId, void* payload, void*) {
    const GadgetCliTextNote* note = (const GadgetCliTextNote*)payload;
    std::string line = "Note(" + Hex(msgId) + "," + Num(note->value) + "," +
                       (note->text ? CallLogUtf8(note->text) : std::string("null"));
    // This one message carries two more values, read through its own note type: value 5, no text,
    // a 1 and b 2 give "Note(0x100000a3,5,null,1,2)".
    if (msgId == 0x100000a3) {
        const GadgetCliCharNote* full = (const GadgetCliCharNote*)payload;
        line += "," + Num(full->a) + "," + Num(full->b);
    }
    CallLogAdd(line + ")");
}
