// The browser of the player's templates of one type, one folder at a time: a line with the
// folder's path, then ".." below the top, the sub-folders, the templates that fit the target
// agent and, greyed, those that do not, each group in natural order. The load, save and
// manage windows embed it; a wait frame covers it until the store has listed the type.
// Template and folder names come from the player's folder and are shown as literal text.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void TemplatesListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The entries of the list's frame list, and the wait frame (create parameter
// TemplatesWaitCreate).
void TemplatesListDirectoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void TemplatesListTemplateProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void TemplatesWaitProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// true when entry a sorts after entry b (frame ids).
uint32_t TemplatesListCompare(uint32_t entryA, uint32_t entryB);

constexpr uint32_t TEMPLATES_PATH_CHARS = 260;

// The selection: a folder {directory id, 0} (".." is {0, 0}), a template {template id, 1},
// none {0, 1}.
struct TemplatesListSelection {
    uint32_t id;
    uint32_t isTemplate;
};

struct TemplatesWaitCreate {
    uint32_t type;
    uint32_t waitKind;  // 0
};

enum : uint32_t {
    TEMPLATES_LIST_MSG_GET_PATH = 85,       // p2 -> TEMPLATES_PATH_CHARS units: "\" or "\a\b\"
    TEMPLATES_LIST_MSG_GET_SELECTION = 86,  // p2 -> TemplatesListSelection
    TEMPLATES_LIST_MSG_ENTER = 87,          // enter the selected folder
    TEMPLATES_LIST_MSG_REFRESH = 88,
    TEMPLATES_LIST_MSG_SELECT = 89,     // p1 -> TemplatesListSelection
    TEMPLATES_LIST_MSG_SET_AGENT = 90,  // p1 agent id
    TEMPLATES_LIST_MSG_SET_TYPE = 91,   // p1 type; ACCOUNT_TEMPLATE_TYPES for none
};

// To the owner.
enum : uint32_t {
    TEMPLATES_LIST_NOTIFY_DESELECTED = 7,  // p1 the template id that lost the selection, or 0 after entering a folder
    TEMPLATES_LIST_NOTIFY_ACTIVATED = 8,   // p1 the template entry's code (id * 2 + 1)
    TEMPLATES_LIST_NOTIFY_SELECTED = 9,    // p1 -> TemplatesListSelection
};

enum : uint32_t {
    TEMPLATES_LIST_CHILD_VIEW = 0,
    TEMPLATES_LIST_CHILD_PATH = 1,
    TEMPLATES_LIST_CHILD_WAIT = 2,
};

// Entry messages (answers through p2).
enum : uint32_t {
    TEMPLATES_ENTRY_MSG_IS_DIRECTORY = 87,  // p2 -> u32
    TEMPLATES_ENTRY_MSG_GET_DECODED = 88,   // p2 -> std::u16string
    TEMPLATES_ENTRY_MSG_GET_ERROR = 89,     // p2 -> u32: a template's error flag, a folder's directory id
    TEMPLATES_ENTRY_MSG_SET_AGENT = 90,     // p1 agent id
};
constexpr uint32_t TEMPLATES_ENTRY_NOTIFY_ACTIVATE = 9;
constexpr uint32_t TEMPLATES_ENTRY_NOTIFY_ERROR_CHANGED = 10;

// The frame list inside the list frame.
uint32_t TemplatesListEntries(uint32_t listFrameId);
