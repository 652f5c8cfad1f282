// The gadget client: the gadget kinds the server describes and the gadget agents, kept in slot
// 14 of the game's event context and fed by the gadget protocol (receive only). It creates the
// per-agent gadget objects for the agent engine (definitions 2 and 3), forwards state changes
// to the gadgets' agent views, and animates, tints and switches placed map props. Game thread.
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Gr/GrTexture.h"

struct GadgetCliContext;
struct GameMsgTable;

constexpr uint32_t TV_AGENTDEF_GADGET = 2;
constexpr uint32_t TV_AGENTDEF_GADGET_PLAIN = 3;  // a definition without behaviour
constexpr uint32_t GADGET_KEYS = 26;              // animation keys of map props
constexpr uint32_t GADGET_KIND_NO_VIEW = 0x1;     // a kind's flag: its gadgets get no agent view
// The pending gadget text grows to this many units, terminator included; later pieces are
// dropped until the text is passed on.
constexpr uint32_t GADGET_TEXT_MAX_UNITS = 4096;

// The context of slot 14: created when the game's event context is created (with it current),
// which registers the agent definitions, and freed when it is destroyed. Never null.
GadgetCliContext* GadgetCliCreate();
void GadgetCliDestroy(GadgetCliContext* context);

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* GadgetCliGetMsgTable();

struct GadgetCliKind {
    uint32_t valueA;
    uint32_t flags;  // GADGET_KIND_NO_VIEW
    uint32_t valueC;
    std::u16string name;  // empty when none came
};

// The kind of that index, or null for a kind the server never described.
const GadgetCliKind* GadgetCliGetKind(uint32_t kindIndex);
// The gadget agent's own name, else its kind's; null for an agent that is no gadget.
const char16_t* GadgetCliGetName(uint32_t agent);

// The operations of the gadget protocol. Those that return bool return false, logged, when
// the message names what cannot be (a team token the game does not know, an animation key
// past the table); nothing has changed then.
void GadgetCliSetKind(uint32_t kindIndex, uint32_t valueA, uint32_t flags, uint32_t valueC, const char16_t* name);
void GadgetCliHideKind(uint32_t kindIndex);
void GadgetCliNotifyText(uint32_t value, const char16_t* text);   // 0x100000a4
void GadgetCliNotifyValue(uint32_t value, const char16_t* text);  // 0x100000a6; text may be null
void GadgetCliStopAgent(uint32_t agent);
void GadgetCliSetAgentValue(uint32_t agent, uint32_t value);
void GadgetCliSetAgentName(uint32_t agent, const char16_t* name);
bool GadgetCliSetAgentTeam(uint32_t agent, uint32_t teamToken);
void GadgetCliSetAgentState(uint32_t agent, uint32_t state);
bool GadgetCliPropAnimate(uint32_t prop, uint32_t keyIndex, uint32_t modeBits);
void GadgetCliPropTint(uint32_t prop, uint32_t teamColor);
void GadgetCliPropTeamTexture(uint32_t prop, uint32_t on);
void GadgetCliPropBits(uint32_t prop, uint32_t set, uint32_t mask);

// The team texture of a prop whose team texture is switched on: with `useCape` and a guild
// cape shown by the token's first team party, the cape painted in the party's team colour;
// otherwise that colour tints the texture.
void GadgetCliTeamTexture(HGrTexture texture, uint32_t teamToken, uint32_t useCape);

// The state a gadget agent was last set to (0 for an agent that is no gadget).
uint32_t GadgetCliGetAgentState(uint32_t agent);

// Notification payloads.
struct GadgetCliTextNote {  // 0x100000a4, 0x100000a6
    uint32_t value;
    const char16_t* text;
};
struct GadgetCliCharNote {  // 0x100000a3
    uint32_t value;
    const char16_t* text;
    uint32_t a;
    uint32_t b;
};
