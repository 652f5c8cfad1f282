// The user-agreement dialog of the login frame: the agreement of the account's territory in
// the player's language as a scrolling list of lines, answered by accept or decline. The
// login frame asks ActEulaCheckAccount first and opens the dialog only on ACT_EULA_ASK.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The dialog (a game controller); create parameter: the territory ((void*)(uintptr_t)),
// one ActEulaCheckAccount answered ACT_EULA_ASK for ("m_territory < TERRITORIES").
void ActDlgEulaProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// One laid-out line of the agreement (create parameter: const FrameTextLine*).
void ActDlgEulaLineProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// What the dialog does when its width changes: empties the frame list page and fills it with
// one line item per line of text (chars characters, no byte-order mark) laid out for a
// client width; returns the lines. The items point into text, which must outlive them.
uint32_t ActDlgEulaLayOutLines(uint32_t page, const char16_t* text, uint32_t chars, float width);

// Whether an account of this territory (ACT_EULA_TERRITORY_UNKNOWN: not known) that accepted
// acceptedVersion must see the agreement. The territory comes from the server: one without
// an agreement row is logged at Error and answered ACT_EULA_BAD_TERRITORY, and the caller
// ends the login instead of opening the dialog.
enum ActEulaCheck : uint32_t {
    ACT_EULA_ACCEPTED = 0,  // nothing to ask: unknown territory, version 0, or accepted already
    ACT_EULA_ASK = 1,
    ACT_EULA_BAD_TERRITORY = 2,
};
constexpr uint32_t ACT_EULA_TERRITORY_UNKNOWN = 0xFFFFFFFF;
uint32_t ActEulaCheckAccount(uint32_t territory, uint32_t acceptedVersion);

// Notifications to the parent: accepted (p1 the row's version as (void*)(uintptr_t)) and
// declined. Both buttons are disabled once either is pressed.
enum : uint32_t {
    ACT_DLG_EULA_NOTIFY_ACCEPTED = 7,
    ACT_DLG_EULA_NOTIFY_DECLINED = 8,
};

// Child codes.
enum : uint32_t {
    ACT_DLG_EULA_TITLE = 0,
    ACT_DLG_EULA_TEXT = 1,
    ACT_DLG_EULA_ACCEPT = 2,
    ACT_DLG_EULA_DECLINE = 3,
};
