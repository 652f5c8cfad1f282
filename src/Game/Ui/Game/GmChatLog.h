// The chat log: the scrolling list of chat lines inside the chat window (its child 4, "Log").
// It shows what the chat and communication clients deliver, keeps at most CHAT_LOG_SIZE
// lines (the oldest is reused), hides filtered channels, lets new lines fade after their life
// unless the window is expanded, stamps lines with the time on the player's preference, and
// turns the speaker's name and template codes into links. Text that came with a line reaches
// the text control only as quoted runs. A new log replays the chat log client's ring.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmChatLogProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmChatLogLineProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmChatLogPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Frame messages of the log (p1 as noted).
enum : uint32_t {
    GM_CHAT_LOG_MSG_ACTIVE = 85,  // p1 = active (the window is expanded)
    GM_CHAT_LOG_MSG_TOUCH = 86,   // p1 = touch scrolling on
};
// Frame messages of a line.
enum : uint32_t {
    GM_CHAT_LOG_LINE_MSG_REFRESH = 85,
    GM_CHAT_LOG_LINE_MSG_GET_EXPIRED = 86,  // p2 -> u32
    GM_CHAT_LOG_LINE_MSG_SET_EXPIRED = 87,  // p1
    GM_CHAT_LOG_LINE_MSG_SET = 88,          // p1 -> GmChatLogLineSet
    GM_CHAT_LOG_LINE_MSG_HAS_TEXT = 89,     // p2 -> u32
};
struct GmChatLogLineSet {
    const char16_t* codedText;
    uint32_t commType;
    uint64_t time;  // file time
};

// Lines, and a template link's request to the template windows: {type, code, name}.
constexpr uint32_t CHAT_LOG_SIZE = 512;
constexpr uint32_t GM_CHAT_LOG_CHILD_VIEW = 0;
constexpr uint32_t UI_MSG_TEMPLATE_LINK = 0x100001BF;
constexpr float GM_CHAT_LOG_LINE_LIFE = 18.5f;
constexpr float GM_CHAT_LOG_FADE = 2.5f;

struct GmChatLogTemplateNote {
    uint32_t templateType;
    const char16_t* code;
    const char16_t* name;
};

// Test window into a log frame: how many line frames it holds.
uint32_t GmChatLogGetLineCount(uint32_t logFrame);
