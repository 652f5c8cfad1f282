// The template manager (the game view's floating dialog "TempltManage"), made with
// {initial type}: a page per type with its browser list, deleting the selected template and
// renaming it in a small dialog over the page. A new name is taken inside the folder the
// list shows; the store never renames over an existing template. Results go to the chat.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void TemplatesManageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A page (create parameter: its type) and the rename dialog (create parameter: the
// template id).
void TemplatesManagePageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void TemplatesRenameProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t TEMPLATES_MANAGE_CHILD_PAGES = 0;

enum : uint32_t {
    TEMPLATES_PAGE_CHILD_CLOSE = 0,
    TEMPLATES_PAGE_CHILD_DELETE = 1,
    TEMPLATES_PAGE_CHILD_OPEN = 2,
    TEMPLATES_PAGE_CHILD_REFRESH = 3,
    TEMPLATES_PAGE_CHILD_RENAME = 4,
    TEMPLATES_PAGE_CHILD_LIST = 5,
    TEMPLATES_PAGE_CHILD_DIALOG = 6,
};

enum : uint32_t {
    TEMPLATES_RENAME_CHILD_CANCEL = 0,
    TEMPLATES_RENAME_CHILD_RENAME = 1,
    TEMPLATES_RENAME_CHILD_NAME = 2,
    TEMPLATES_RENAME_CHILD_LABEL = 3,
};

// The rename dialog's questions to its page.
enum : uint32_t {
    TEMPLATES_RENAME_NOTIFY_GET_PATH = 7,  // p2 -> TEMPLATES_PATH_CHARS units
    TEMPLATES_RENAME_NOTIFY_GET_TYPE = 8,  // p2 -> u32
};
