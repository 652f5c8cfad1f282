// What the gadget protocol does: gadget texts for the interface, changes of gadget agents
// passed to their views, and map props animated, tinted and switched.
//
// The agent views' gadget operations by what they do here: reset is AvGadgetLaunch, a value
// AvGadgetSetPartyColors, the team AvGadgetSetTeamColor, the state on and off AvGadgetOpen and
// AvGadgetClose, the bit-5 change AvGadgetSetFlag. The map's prop operations go by the map
// front end's names (Map.h lists the others).
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapGround.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Const/ConstColor.h"
#include "Game/Gadget/Cli/GadgetCliComposite.h"
#include "Game/Gadget/Cli/GadgetCliInt.h"
#include "Game/Gadget/Cli/GadgetCliMission.h"

namespace {

constexpr uint32_t GADGET_STATE_ON = 0x1;
constexpr uint32_t GADGET_STATE_FLAG = 0x20;
constexpr uint32_t GADGET_MAP_GAME = 1;  // the mission client's map type of a game map
constexpr uint32_t GADGET_SIGHT_OPEN = 1;
constexpr uint32_t GADGET_SIGHT_BLOCKED = 2;

const uint32_t GADGET_KEY_TABLE[GADGET_KEYS] = {
    0x00000000, 0x35E6AE29, 0x3D1F8A72, 0x31D3EDC8, 0x30502BC2, 0x30B261B9, 0x311497B0, 0x3176CDA7, 0x31D9039E,
    0x36F05E31, 0xF76334BD, 0xCC893A74, 0x30141DF7, 0x6EBF21C4, 0x3036B0EC, 0x3036B0EC, 0x303419C9, 0x4AB1F342,
    0xB303D4B2, 0x8B83B5DE, 0x33DCAD77, 0x3CAF86A8, 0x45825FD9, 0x316D40A5, 0x3A4019D6, 0x4312F307,
};

// A gadget agent whose kind gives it a view.
GadgetCliAgent* GadgetCliFindViewed(uint32_t agent) {
    GadgetCliAgent* gadget = GadgetCliFindAgent(agent);
    return gadget && !(gadget->flags & GADGET_KIND_NO_VIEW) ? gadget : nullptr;
}

// Props live in the loaded map: with none there is nothing to change.
bool GadgetCliHasMap(const char* operation, uint32_t prop) {
    if (MapIsCreated()) return true;
    LogMsgA(LOG_DEBUG, "%s: prop %u without a map; ignored", operation, prop);
    return false;
}

// A team token the loaded game knows; the teams exist only on a game map.
bool GadgetCliTeamKnown(uint32_t teamToken) {
    return MissionCliGetMap() == GADGET_MAP_GAME && MissionCliValidateTeam(teamToken);
}

void GadgetCliPostText(uint32_t code, uint32_t value, const char16_t* text) {
    GadgetCliTextNote payload = {value, text};
    FrameBroadcastMsg(code, &payload, nullptr);
}

}  // namespace

void GadgetCliNotifyText(uint32_t value, const char16_t* text) { GadgetCliPostText(0x100000a4, value, text); }
void GadgetCliNotifyValue(uint32_t value, const char16_t* text) { GadgetCliPostText(0x100000a6, value, text); }

void GadgetCliStopAgent(uint32_t agent) {
    if (GadgetCliAgent* gadget = GadgetCliFindViewed(agent)) {
        AvGadgetLaunch(agent);
        gadget->state &= ~GADGET_STATE_ON;
    }
}

void GadgetCliSetAgentValue(uint32_t agent, uint32_t value) {
    if (GadgetCliFindViewed(agent)) AvGadgetSetPartyColors(agent, value);
}

void GadgetCliSetAgentName(uint32_t agent, const char16_t* name) {
    GadgetCliAgent* gadget = GadgetCliFindAgent(agent);
    if (gadget && name && name[0]) gadget->name = name;
}

bool GadgetCliSetAgentTeam(uint32_t agent, uint32_t teamToken) {
    if (!GadgetCliTeamKnown(teamToken)) {
        LogMsgA(LOG_ERROR, "GadgetCliSetAgentTeam: agent %u names team %#x, which the game does not know", agent,
                teamToken);
        return false;
    }
    if (GadgetCliFindViewed(agent)) AvGadgetSetTeamColor(agent, teamToken);
    return true;
}

void GadgetCliSetAgentState(uint32_t agent, uint32_t state) {
    GadgetCliAgent* gadget = GadgetCliFindAgent(agent);
    if (!gadget) return;
    uint32_t old = gadget->state;
    gadget->state = state;
    if (gadget->flags & GADGET_KIND_NO_VIEW) return;
    if (state & GADGET_STATE_ON) AvGadgetOpen(agent, state);
    else AvGadgetClose(agent, state);
    if ((old ^ state) & GADGET_STATE_FLAG) AvGadgetSetFlag(agent, (state & GADGET_STATE_FLAG) ? 1 : 0);
}

bool GadgetCliPropAnimate(uint32_t prop, uint32_t keyIndex, uint32_t modeBits) {
    if (keyIndex >= GADGET_KEYS) {
        LogMsgA(LOG_ERROR, "GadgetCliPropAnimate: prop %u, key %u past the %u keys", prop, keyIndex, GADGET_KEYS);
        return false;
    }
    if (!GadgetCliHasMap("GadgetCliPropAnimate", prop)) return true;
    uint32_t mode = (modeBits & 1 ? 3 : 0) + (modeBits & 2 ? 4 : 0);
    MapSetPropAnimation(prop, GADGET_KEY_TABLE[keyIndex], mode);
    return true;
}

void GadgetCliPropTint(uint32_t prop, uint32_t teamColor) {
    if (!GadgetCliHasMap("GadgetCliPropTint", prop)) return;
    if (!teamColor) {
        // Both tint layers go.
        MapSetPropValue(prop, 1, 0);
        MapSetPropValue(prop, 2, 0);
        return;
    }
    const ConstColorTransform* tint = ConstColorGetTeamTint(teamColor);
    uint32_t record[5];
    static_assert(sizeof(record) == sizeof(tint->c));
    memcpy(record, tint->c, sizeof(record));
    MapSetPropColor(prop, record);
}

void GadgetCliPropTeamTexture(uint32_t prop, uint32_t on) {
    if (GadgetCliHasMap("GadgetCliPropTeamTexture", prop)) MapPropSetTextureCallback(prop, on, GadgetCliTeamTexture);
}

void GadgetCliPropBits(uint32_t prop, uint32_t set, uint32_t mask) {
    if (!GadgetCliHasMap("GadgetCliPropBits", prop)) return;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        uint32_t value = 1u << bit;
        if (!(mask & value)) continue;
        MapSetPropPlaneEnabled(prop, bit, (set & value) ? 0 : 1);
        MapSightSet(prop, (set & value) ? GADGET_SIGHT_BLOCKED : GADGET_SIGHT_OPEN);
    }
}

void GadgetCliTeamTexture(HGrTexture texture, uint32_t teamToken, uint32_t useCape) {
    if (!GadgetCliTeamKnown(teamToken)) {
        LogMsgA(LOG_ERROR, "GadgetCliTeamTexture: team %#x is not known", teamToken);
        return;
    }
    const uint32_t party = MissionCliFindTeamParty(teamToken, 0);
    uint32_t color = MissionCliGetPartyTeamColor(party);
    if (const uint32_t* cape = useCape ? MissionCliGetPartyGuildCape(party) : nullptr) {
        CpsDrawCape(texture, 0, cape, color);
        return;
    }
    if (!color) return;  // a party without a colour leaves the texture as it is
    const ConstColorTransform* tint = ConstColorGetTeamTint(color);
    GrTextureAdjustColor(texture, tint->c[0], tint->c[1], tint->c[2], tint->c[3], tint->c[4]);
}
