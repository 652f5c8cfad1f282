// The NPC interaction window: the speaker's name, the dialogue text and one button per
// choice the server sends, and the one answer the player picks. The game view opens it as a
// floating dialog with the character client's dialogue record and closes it when another
// interaction starts. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The window (create parameter -> GmNpcInteractParam, copied), its dialogue body inside the
// scrolling view, and one choice button (create parameter -> GmNpcChoice).
void GmNpcInteractProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmNpcBodyProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmNpcButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The speaker: kind 0 a gadget, 1 an agent; the coded text must be given and non-empty.
struct GmNpcInteractParam {
    uint32_t speakerKind;
    uint32_t agent;
    const char16_t* codedText;
};

// One choice as the character client posts it: its kind (icon), coded label, id and, for
// kind 27, the skill it shows; for kind 28 (a web link), the URL id.
struct GmNpcChoice {
    uint32_t kind;
    const char16_t* text;
    uint32_t choiceId;
    uint32_t skillId;
};

// Children of the window, of the body and of a choice button.
enum : uint32_t {
    GM_NPC_CHILD_NAME = 0,
    GM_NPC_CHILD_BOTTOM_BUTTON = 1,
    GM_NPC_CHILD_VIEW = 2,
    GM_NPC_BODY_CHILD_TEXT = 0,
    GM_NPC_BODY_CHILD_CHOICE = 1,
    GM_NPC_BODY_CHILD_LINK = 2,
    GM_NPC_BUTTON_CHILD_LABEL = 0,
    GM_NPC_BUTTON_CHILD_ICON = 1,
    GM_NPC_BUTTON_CHILD_SKILL = 2,
};

// Body control messages: 85 sends the answer p1 (once in the body's life); 86 counts its
// choice and link buttons into p2 (uint32_t*).
enum : uint32_t {
    GM_NPC_BODY_MSG_ANSWER = 85,
    GM_NPC_BODY_MSG_COUNT_CHOICES = 86,
};

// Notifications: the body asks its parent to close (7) or to take a kind-12 choice as the
// window's bottom button (8, p1 -> GmNpcChoice); a button tells its parent it was clicked
// (7, p1 -> GmNpcClick).
enum : uint32_t {
    GM_NPC_NOTIFY_CLOSE = 7,
    GM_NPC_NOTIFY_BOTTOM_BUTTON = 8,
    GM_NPC_BUTTON_NOTIFY_CLICK = 7,
};
struct GmNpcClick {
    uint32_t kind;
    uint32_t choiceId;
    uint32_t skillId;
};

// The UI notifications the body takes: a choice, and the root's word on an opened link
// (p1 -> the 8-bit address).
constexpr uint32_t GM_NPC_UI_MSG_CHOICE = 0x100000a3;
constexpr uint32_t GM_NPC_UI_MSG_URL_CONFIRMED = 0x10000181;
constexpr uint32_t GM_NPC_UI_MSG_URL_OPENED = 0x10000182;

// The window's dialogue body (inside its view), or 0.
uint32_t GmNpcInteractGetBody(uint32_t window);
