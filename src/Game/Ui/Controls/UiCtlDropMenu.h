// The drop menu: a toggle button that opens a list of entries below it and reports the
// chosen entry's value. The owner fills the list each time it opens (notification 7), so
// the entries always show the current state. Owners derive their button class from
// UiCtlDropMenuBtnProc and answer its art requests. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The menu frame: child 0 the button, child 1 the open list.
void UiCtlDropMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The toggle button (a game controller); art comes from the frame's most derived class.
void UiCtlDropMenuBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The default entry: an optional image and a coded text.
void UiCtlDropMenuEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The menu's create parameter (required).
struct UiCtlDropMenuCreate {
    FrameProc buttonClass;
    void* buttonParam;  // its first word, when given, is the icon parameter
};
// The entry's create parameter (required).
struct UiCtlDropMenuEntryCreate {
    FrameProc entryClass;  // null: UiCtlDropMenuEntryProc (read by the menu only)
    FrameProc imageClass;  // or null
    void* imageParam;
    const char16_t* codedText;  // or null
};
// p1 of UI_CTL_DROP_MENU_MSG_ADD and _ADD_DISABLED.
struct UiCtlDropMenuEntryRecord {
    uint32_t value;
    UiCtlDropMenuEntryCreate create;
};

enum : uint32_t {
    UI_CTL_DROP_MENU_MSG_ADD = 85,            // p1 -> UiCtlDropMenuEntryRecord; the list must be open
    UI_CTL_DROP_MENU_MSG_ADD_DISABLED = 86,   // the same, the entry disabled
    UI_CTL_DROP_MENU_MSG_ADD_SEPARATOR = 87,  // p2 a class or null (the game separator)
    UI_CTL_DROP_MENU_MSG_GET_BUTTON = 88,     // p2 -> uint32_t (required)
    UI_CTL_DROP_MENU_MSG_REFILL = 89,         // an open list is emptied and the owner asked again
    UI_CTL_DROP_MENU_MSG_SET_ICON = 90,       // p1 the button's icon parameter
};
constexpr uint32_t UI_CTL_DROP_MENU_NOTIFY_FILL = 7;          // the list opened empty: fill it now
constexpr uint32_t UI_CTL_DROP_MENU_NOTIFY_CHOSEN = 8;        // p1 the chosen entry's value
constexpr uint32_t UI_CTL_DROP_MENU_ENTRY_NOTIFY_CHOSEN = 7;  // an entry's to the list
constexpr uint32_t UI_CTL_DROP_MENU_CHILD_BUTTON = 0, UI_CTL_DROP_MENU_CHILD_LIST = 1;

// The button's messages (p1) and its notifications to the menu (p1: the pointer source bits).
enum : uint32_t {
    UI_CTL_DROP_MENU_BTN_MSG_HIGHLIGHT = 85,
    UI_CTL_DROP_MENU_BTN_MSG_ICON = 86,
    UI_CTL_DROP_MENU_BTN_MSG_OPEN = 87,
};
constexpr uint32_t UI_CTL_DROP_MENU_BTN_NOTIFY_CLOSED = 7, UI_CTL_DROP_MENU_BTN_NOTIFY_OPENED = 8;
constexpr uint32_t UI_CTL_DROP_MENU_BTN_STYLE_NO_BACK = 0x1000;  // no back art and no mouse input
// Kinds of the art requests the button sends its own frame (param: the icon parameter for
// the icon kinds).
enum : uint32_t {
    UI_CTL_DROP_MENU_ART_BACK_ACTIVE = 1,
    UI_CTL_DROP_MENU_ART_BACK = 2,
    UI_CTL_DROP_MENU_ART_GLOW = 3,
    UI_CTL_DROP_MENU_ART_ICON_ACTIVE = 4,
    UI_CTL_DROP_MENU_ART_ICON = 5,
};

// The entry's text colour for its state.
uint32_t UiCtlDropMenuEntryGetColor(bool enabled, bool hovered);
