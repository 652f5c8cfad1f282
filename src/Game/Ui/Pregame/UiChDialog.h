// The select screen's small modal dialogs: delete (the player types the character's name
// before "delete" can be pressed; the screen deletes), the forced rename (a character that
// must get a new name before play; the dialog asks the server) and the paid rename (the old
// name typed to confirm, a new one chosen and confirmed once more). Each is created under the
// screen with UI_CH_DIALOG_STYLE and a pointer to the character's name, with UiCtlDlgProc
// pushed on it, and tells the screen its outcome. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Game/Net/Cli/NetGameClientTypes.h"

void UiChDeleteProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void UiChRenameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void UiChPaidRenameProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t UI_CH_DIALOG_STYLE = 0x30;
// Notifications to the screen: done (delete: p1 = the name; renames: p1 -> UiChRenamed) or
// cancelled.
constexpr uint32_t UI_CH_DIALOG_NOTIFY_DONE = 7;
constexpr uint32_t UI_CH_DIALOG_NOTIFY_CANCEL = 8;
struct UiChRenamed {
    char16_t oldName[NET_CHARACTER_NAME_CHARS];
    char16_t newName[NET_CHARACTER_NAME_CHARS];
};

// Children.
enum : uint32_t {
    UI_CH_DELETE_TEXT = 0,
    UI_CH_DELETE_EDIT = 1,
    UI_CH_DELETE_OK = 2,
    UI_CH_DELETE_CANCEL = 3,
    UI_CH_RENAME_CANCEL = 0,
    UI_CH_RENAME_OK = 1,
    UI_CH_RENAME_WAIT = 2,
    UI_CH_RENAME_ERROR = 3,
    UI_CH_RENAME_CREATOR = 4,  // forced rename
    UI_CH_RENAME_TEXT = 5,     // forced rename
    UI_CH_PAID_OLD_EDIT = 4,
    UI_CH_PAID_CREATOR = 5,
    UI_CH_PAID_SUMMARY = 6,
    UI_CH_PAID_OLD_CAPTION = 7,
    UI_CH_PAID_NEW_CAPTION = 8,
    UI_CH_PAID_LEFT_IMAGE = 9,
    UI_CH_PAID_LEFT_TEXT = 10,
    UI_CH_PAID_CONFIRM_IMAGE = 11,
    UI_CH_PAID_CONFIRM_TEXT = 12,
    UI_CH_PAID_CONFIRM_BOX = 13,
};
// Images of the paid rename's marks.
constexpr uint32_t UI_CH_MARK_KEPT = 1, UI_CH_MARK_BROKEN = 3;

// Whether the typed text names the stored name: the text is normalised, the stored name is
// compared as it stands.
bool UiChDialogTypedMatches(const char16_t* typed, const char16_t* stored);
