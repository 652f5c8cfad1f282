// The chat window of the HUD (the game view's child 13, "Chat"): a state button, the message
// and whisper-name entries, six channel filter boxes, the chat log and six channel tabs. Four
// states decide what shows: closed (the log alone, lines fade), expanded (everything, the log
// keeps its lines), entry open, and none before the first. State and tab survive the window
// in preference values 1 and 2, the entries' texts in the chat edit client. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmChatProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The class the window pushes on both entries: it hands keys, colour requests and hints to
// the window.
void GmChatEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The state button, the filter boxes and the tab strip.
void GmChatBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmChatFiltersProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmChatPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmChatTabBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmChatHintProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Whether a physical key the remap table binds to the announce modifier (key action 148) is
// held: clicks and skill uses then tell the party. Always false while observing.
bool GmChatIsAnnounceKeyHeld();

// Frame messages the game view sends the window.
enum : uint32_t {
    GM_CHAT_MSG_CLOSE = 85,
    GM_CHAT_MSG_FOCUS = 86,
    GM_CHAT_MSG_IS_CLOSED = 87,  // p2 -> u32
    GM_CHAT_MSG_OPEN_EXPANDED = 88,
    GM_CHAT_MSG_OPEN_ENTRY = 89,
    GM_CHAT_MSG_WHISPER = 90,  // p1 = name or null
};

enum GmChatState : uint32_t {
    GM_CHAT_STATE_CLOSED = 0,
    GM_CHAT_STATE_EXPANDED = 1,
    GM_CHAT_STATE_ENTRY = 2,
    GM_CHAT_STATE_NONE = 3,
};

// Children of the window.
enum : uint32_t {
    GM_CHAT_CHILD_STATE_BUTTON = 0,
    GM_CHAT_CHILD_MESSAGE = 1,
    GM_CHAT_CHILD_WHISPER_NAME = 2,
    GM_CHAT_CHILD_FILTERS = 3,
    GM_CHAT_CHILD_LOG = 4,
    GM_CHAT_CHILD_TABS = 5,
};

// A template window's text for the chat entry (a template link): p1 -> the text.
constexpr uint32_t UI_MSG_CHAT_INSERT = 0x1000018E;
