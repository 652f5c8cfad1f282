// The character selector: the strip of cards of the character select screen (its child 21),
// one per character slot. Each card shows the character's preview figure rendered into a
// small picture over a background chosen by the region of the map the character stands in;
// without render targets (a back end that has none) every card keeps the plain picture. The
// strip itself is the card carousel, the selector's child 0 (style 0x80, card parameters
// {0.4, 0.4, 0, 1.0, 1.0, 8}), which this module talks to by its messages only. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Net/Cli/NetGameClientTypes.h"

class UiChModel;

// Frame procedure of the selector (created by the select screen with style 0).
void UiChSelectorProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Control messages from the select screen.
enum : uint32_t {
    UI_CH_SELECTOR_MSG_ADD = 85,     // p1 -> UiChSelectorAdd: append a slot (no record: an empty one)
    UI_CH_SELECTOR_MSG_CLEAR = 86,   // destroy every card
    UI_CH_SELECTOR_MSG_SELECT = 87,  // p1 = name or null (select nothing); an unknown name changes nothing
    UI_CH_SELECTOR_MSG_GET_SELECTED = 88,  // p2 -> i32, the carousel's selection
    UI_CH_SELECTOR_MSG_DELETE = 89,        // p1 = name: its card goes, the slot shows the plain picture
    UI_CH_SELECTOR_MSG_RENAME = 90,        // p1 -> UiChSelectorRename
};
struct UiChSelectorAdd {
    const NetCharacterEntry* record;  // copied
    UiChModel* model;                 // the card holds a reference
};
struct UiChSelectorRename {
    char16_t oldName[NET_CHARACTER_NAME_CHARS];
    char16_t newName[NET_CHARACTER_NAME_CHARS];
};
// Notification 8 to the select screen when a card is picked.
constexpr uint32_t UI_CH_SELECTOR_NOTIFY_PICKED = 8;
struct UiChSelectorPicked {
    const char16_t* name;  // null for an empty slot
    uint32_t activate;
    uint32_t index;
};

// --- Cards ---------------------------------------------------------------------------------

constexpr uint32_t UI_CH_CARD_TARGETS = 8;
constexpr uint32_t UI_CH_CARD_SIDE = 128;       // pixels of a card picture
constexpr uint32_t UI_CH_CARD_FALLBACK = 164404;  // background of an undecodable or unknown place

// The background art of a character's card: by the region of its summary's map; the
// fallback for a summary that does not decode, a map past the table or a region past the
// art table.
uint32_t UiChCardBackground(uint32_t summaryBytes, const uint8_t* summary);

// The 8 render targets cards are drawn into. Usable only where the back end reports render
// targets (capability bit 0x100000) and each target took a first empty pass.
struct UiChCardTargets {
    HGrTexture textures[UI_CH_CARD_TARGETS];
    HGrMaterial materials[UI_CH_CARD_TARGETS];
    uint32_t next;  // the last target used
    bool usable;
};
void UiChCardTargetsCreate(UiChCardTargets* targets);
void UiChCardTargetsDestroy(UiChCardTargets* targets);

struct UiChCard {
    HGrModel quad;  // the background, with its own frustum
    UiChModel* model;
    NetCharacterEntry info;  // the record, its summary count clamped to the buffer
    Array<HGrModel> drawList{64};
    Array<MathVec3> points{21};
};
// A card for a character (the model gets a reference); destroyed with UiChCardDestroy.
UiChCard* UiChCardCreate(const NetCharacterEntry& record, UiChModel* model);
void UiChCardDestroy(UiChCard* card);
// Draws the card's figure over its background into `target` (a 128 x 128 render target)
// on the current device, closing the pass open on the back buffer first and reopening one
// on it after.
void UiChCardRender(UiChCard* card, HGrTexture target);
