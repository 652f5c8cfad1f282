// The agent dialogue: a timed message box in which an agent speaks to the player, with a 3-D
// portrait of the speaker, a title and a text, fading in and out. The game view puts such
// dialogues into its two dialogue queues; the queue shows them one after another and answers
// whether the dialogue is active and whether another waits. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Creation parameter required ("msg.createParam"): GmAgentDialogueParam.
void GmAgentDialogueProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct GmAgentDialogueParam {
    uint32_t agent;
    const char16_t* title;  // coded text
    const char16_t* text;   // coded text
    uint32_t durationMs;    // 0: the text's reading time once it is decoded
};

// Style: the portrait on the right.
constexpr uint32_t GM_AGENT_DIALOGUE_STYLE_PORTRAIT_RIGHT = 0x1000;

enum : uint32_t {
    GM_AGENT_DIALOGUE_CHILD_TITLE = 0,
    GM_AGENT_DIALOGUE_CHILD_TEXT = 1,
    GM_AGENT_DIALOGUE_CHILD_PORTRAIT = 2,
};

// What the queue tells the dialogue: show now; fade out; another dialogue waits.
enum : uint32_t {
    GM_AGENT_DIALOGUE_MSG_SHOW = 85,
    GM_AGENT_DIALOGUE_MSG_FADE_OUT = 86,
    GM_AGENT_DIALOGUE_MSG_SHORTEN = 87,
};

// Notifications to the parent: finished (its fade-out began); is it active (p2 -> u32
// answer); does another dialogue wait (p2 -> u32 answer).
enum : uint32_t {
    GM_AGENT_DIALOGUE_NOTIFY_FINISHED = 8,
    GM_AGENT_DIALOGUE_NOTIFY_IS_ACTIVE = 11,
    GM_AGENT_DIALOGUE_NOTIFY_WAITING = 12,
};

// The speech the dialogue broadcasts when it shows, so the chat log records it
// (CharCliNoteText80 {11, text, title, agent, 1}).
constexpr uint32_t UI_MSG_AGENT_SPEECH = 0x10000080;

// Seconds a dialogue shows before it fades: 0 while its text is not decoded.
float GmAgentDialogueGetDuration(uint32_t frameId);
// The reading time of a decoded text of `chars` characters.
inline float GmAgentDialogueReadingTime(uint32_t chars) { return 1.0f + 0.075f * (float)chars; }
