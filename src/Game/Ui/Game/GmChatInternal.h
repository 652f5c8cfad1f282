// The chat window's record and the operations its files share.
#pragma once

#include <cstdint>
#include <string>

#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Game/GmChat.h"

namespace IGmChat {

// Notifications of the entries to the window, and the hint text that removes the hint.
constexpr uint32_t NOTIFY_ENTRY_COLOR = 13;  // p2 -> u32 colour
constexpr uint32_t NOTIFY_ENTRY_KEY = 14;    // p1 -> FrameKeyMsg
constexpr uint32_t TEXT_NO_HINT = 100298;

struct Window {
    uint32_t frameId = 0;
    uint32_t sentOnce = 0;
    uint32_t state = GM_CHAT_STATE_NONE;
    uint32_t tab = 6;  // CHAT_TABS: none yet
    uint32_t stateClassIndex = 0;
    uint32_t checkFailureFlags = 0;
    uint32_t hasGuild = 1;
};

// The window of a frame procedure's header (the window frame itself).
Window* Get(uint32_t frameId);

uint32_t Child(const Window& w, uint32_t code);
std::u16string EntryText(uint32_t entry);
void SetEntryText(uint32_t entry, const std::u16string& text);

// --- The window (GmChat.cpp) ---
void SetState(Window& w, uint32_t state, uint32_t tab);
void RebuildTabs(Window& w);
uint32_t ChooseTab(const Window& w, uint32_t tab);
bool IsTabEnabled(const Window& w, uint32_t tab);
void SelectTabByKey(Window& w, uint32_t page);
bool StartWhisper(Window& w, const char16_t* name);

// --- The entries (GmChatEntry.cpp) ---
void BuildMessage(const Window& w, uint32_t tab, std::u16string* message, std::u16string* typed,
                  std::u16string* whisperName);
void Send(Window& w);
void CheckEntryText(Window& w, uint32_t tab);
void InsertText(Window& w, const char16_t* text);
void OnNameChanged(Window& w);
void SetEntryLimit(Window& w);
bool RunGmCommand(Window& w, const std::u16string& typed);
bool RunCommand(Window& w, const std::u16string& typed);
// A child notification of an entry: true when handled.
bool OnEntryNotify(Window& w, const FrameNotifyMsg& n);

}  // namespace IGmChat
