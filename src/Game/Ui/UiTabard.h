// Guild tabards: a frame class that shows a guild cape on an upright quad of shape 1 : 2,
// and the process-wide tabard cache its frames share. Each distinct tabard description is
// one reference-counted record with a small id; the record composes its material once, on
// its first draw, and keeps it until the last frame lets go. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrModel.h"

// --- The tabard frame ------------------------------------------------------------------------

// Creation parameter (optional): UiTabardCape. With frame style UI_TABARD_STYLE_OWN_GUILD it
// follows the player's own guild instead.
void UiTabardProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The cape argument of message 85 and of the creation parameter. cape: the guild client's
// seven cape words (28 bytes), or null for the team colour alone.
struct UiTabardCape {
    uint32_t teamColor;
    const uint32_t* cape;
};
constexpr uint32_t UI_TABARD_MSG_SET_CAPE = 85;  // p1 -> UiTabardCape
// Frame styles: follow the own guild; the cape texture of resolution 0; the overlay layer.
constexpr uint32_t UI_TABARD_STYLE_OWN_GUILD = 0x1000;
constexpr uint32_t UI_TABARD_STYLE_FULL_RESOLUTION = 0x2000;
constexpr uint32_t UI_TABARD_STYLE_OVERLAY = 0x4000;
// The guild client's change broadcast, after which a frame of its own guild looks again.
constexpr uint32_t UI_MSG_GUILD_CHANGED = 0x100000E0;
constexpr uint32_t UI_TABARD_LAYER = 5;
constexpr uint32_t UI_TABARD_OVERLAY_FILE = 107270;

// Where the tabard sits in a content area of w x h (width : height = 1 : 2, centred), and the
// size the frame wants when offered w x h.
MathRect UiTabardRect(float w, float h);
MathVec2 UiTabardMeasure(float w, float h);

// --- The tabard cache -------------------------------------------------------------------------

// The key: compared and hashed as its 36 raw bytes.
struct UiTabardKey {
    uint32_t teamColor;  // 0 when the cape's own colours are used
    uint32_t flags;      // UI_TABARD_KEY_*
    uint32_t cape[7];    // the guild client's cape record, unchanged; zero without a cape
};
static_assert(sizeof(UiTabardKey) == 36, "the key is hashed as 36 bytes");
constexpr uint32_t UI_TABARD_KEY_NO_CAPE = 0x1;
constexpr uint32_t UI_TABARD_KEY_RESOLUTION_0 = 0x2;
constexpr uint32_t UI_TABARD_KEY_OVERLAY = 0x4;

// The record's id for key, made with a count of 1 or counted once more. Ids start at 1; a
// released id is handed out again, the last freed first.
uint32_t UiTabardAcquire(const UiTabardKey* key);
// One reference less; the last one frees the record and its material. Fatal for an id of
// no record ("m_idMgr.Validate(tabardId)") and for a record without references ("m_refCount").
void UiTabardRelease(uint32_t tabardId);
// The record's material, composed on the first call; the caller closes the handle it gets.
HGrMaterial UiTabardGetMaterial(uint32_t tabardId);
// The hash of a key's 36 bytes (the shared byte hash), and what the tests read of a record.
uint32_t UiTabardHashKey(const UiTabardKey* key);
uint32_t UiTabardGetRefCount(uint32_t tabardId);  // 0 for an id of no record
bool UiTabardHasMaterial(uint32_t tabardId);
uint32_t UiTabardCount();  // live records
