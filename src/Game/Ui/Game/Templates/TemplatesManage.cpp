// The manager: its two pages, deleting, and the rename dialog.
#include "Game/Ui/Game/Templates/TemplatesManage.h"

#include <algorithm>
#include <string>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Game/Templates/TemplatesHelpers.h"
#include "Game/Ui/Game/Templates/TemplatesKit.h"
#include "Game/Ui/Game/Templates/TemplatesReads.h"

using namespace ITemplatesReads;

namespace {

// Manages stored templates through three nested frames: a manager with one page per template type,
// pages holding a list and its buttons, and a rename dialog made as a child of its page. Requests
// travel upward as notifications: the dialog asks its page for the folder path and the type, and a
// page passes its Close click up until the manager destroys itself. Pages and dialogs keep a small
// record in their frame's parameter slot, made at create and freed at destroy. Deleting and
// renaming act on the store by template id and report the outcome in the chat.
constexpr uint32_t TYPE_NONE = ACCOUNT_TEMPLATE_TYPES;
constexpr uint32_t PAGES_STYLE = 0x80, DIALOG_STYLE = 0x30, EDIT_STYLE = 0x20300, DIALOG_CLASS = 65;
constexpr uint32_t TEXT_PAGE_CLOSE = 40, TEXT_DELETE = 54202, TEXT_RENAME = 63266, TEXT_RENAME_LABEL = 63267;
constexpr uint32_t TEXT_RENAME_TITLE = 63268, TEXT_RENAMED = 63269, TEXT_NOT_RENAMED = 63270;
constexpr uint32_t TEXT_DELETED = 54102, TEXT_NOT_REMOVED = 54100, TEXT_NOT_DELETED = 54101;
// Indexed by template type, so the order must follow the type numbers.
constexpr uint32_t PAGE_TABS[ACCOUNT_TEMPLATE_TYPES] = {54206, 54205};
constexpr uint32_t DEFAULT_W = 370, DEFAULT_H = 200;
// Delete and Open are shown one at a time by UpdatePage; Close and Rename stay in the row.
constexpr uint32_t LEFT_BUTTONS[] = {TEMPLATES_PAGE_CHILD_CLOSE, TEMPLATES_PAGE_CHILD_DELETE, TEMPLATES_PAGE_CHILD_OPEN,
                                     TEMPLATES_PAGE_CHILD_RENAME};

// For parameters that are a number stored in the pointer itself: p1 points to the slot, the star
// reads it and the casts narrow it to 32 bits. No slot gives 0.
uint32_t CreateValue(void* p1) { return p1 ? (uint32_t)(uintptr_t) * (void* const*)p1 : 0; }

// --- A page ------------------------------------------------------------------------------

struct Page {
    uint32_t frameId = 0;
    // Also answered to the rename dialog, which does not know its type itself.
    uint32_t type = TYPE_NONE;
};

uint32_t PageList(const Page& p) { return FrameGetChild(p.frameId, TEMPLATES_PAGE_CHILD_LIST); }

// Brings the buttons in line with the list's selection; run after each change of selection and
// after entering a folder.
void UpdatePage(const Page& p) {
    const TemplatesListSelection s = TemplatesKitSelection(PageList(p));
    const uint32_t del = FrameGetChild(p.frameId, TEMPLATES_PAGE_CHILD_DELETE);
    const uint32_t open = FrameGetChild(p.frameId, TEMPLATES_PAGE_CHILD_OPEN);
    const uint32_t rename = FrameGetChild(p.frameId, TEMPLATES_PAGE_CHILD_RENAME);
    const bool folder = !s.isTemplate;
    // The label depends on which folder entry is selected, so it is set again each time Open is
    // about to be shown.
    if (folder) TemplatesKitLabel(open, TemplatesKitOpenText(s));
    FrameShow(del, !folder);
    FrameShow(open, folder);
    // An empty selection is {0, 1}: not a folder, so Delete is visible, but id 0 keeps it
    // disabled.
    FrameEnable(del, s.isTemplate && s.id);
    FrameEnable(rename, !folder);
    FrameInvalidateLayout(p.frameId);
}

void Delete(const Page& p) {
    const TemplatesListSelection s = TemplatesKitSelection(PageList(p));
    // UpdatePage enables Delete only for a real template, so a click without one breaks that rule
    // and asserts.
    ASSERT_TEXT(s.isTemplate && s.id, "selectMsg.isTemplate && selectMsg.id");
    // Name, store and type are read before the deletion, since the id may lead to nothing
    // afterwards.
    const std::u16string name = ReadTemplateName(s.id);
    const std::u16string typeName = TemplatesGetTypeName(ReadTemplateStore(s.id), ReadTemplateType(s.id));
    uint32_t error = 3;
    StoreDelete(s.id, &error);
    // error keeps its starting value 3 when the deletion reports nothing wrong; 2 gives
    // TEXT_NOT_REMOVED and any other value TEXT_NOT_DELETED.
    const uint32_t text = error == 3 ? TEXT_DELETED : error == 2 ? TEXT_NOT_REMOVED : TEXT_NOT_DELETED;
    ShowChat(TextCodeFormat(text, TEXT_PARAM_CODED1, typeName.c_str(), TEXT_PARAM_STR2, name.c_str(), TEXT_PARAM_END));
}

// Starts in the state of an empty selection: Delete and Rename disabled, Open hidden. The list's
// first selection notice leads to UpdatePage.
void CreatePage(Page& p) {
    ASSERT_TEXT(p.type < TYPE_NONE, "m_templateType < ACCOUNT_TEMPLATE_TYPES");
    TemplatesKitButton(p.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_PAGE_CHILD_CLOSE, TEXT_PAGE_CLOSE);
    FrameEnable(TemplatesKitButton(p.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_PAGE_CHILD_DELETE, TEXT_DELETE), false);
    FrameShow(TemplatesKitButton(p.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_PAGE_CHILD_OPEN, TEMPLATES_TEXT_OPEN),
              false);
    TemplatesKitButton(p.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_PAGE_CHILD_REFRESH, TEMPLATES_TEXT_REFRESH);
    FrameEnable(TemplatesKitButton(p.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_PAGE_CHILD_RENAME, TEXT_RENAME), false);
    const uint32_t list = FrameCreate(p.frameId, 0, TEMPLATES_PAGE_CHILD_LIST, TemplatesListProc, nullptr, nullptr);
    // The manager has no target agent, so unlike the load window it sends the list a type and no
    // agent.
    FrameSendMsg(list, TEMPLATES_LIST_MSG_SET_TYPE, (void*)(uintptr_t)p.type, nullptr);
}

void OnPageNotify(Page& p, const FrameNotifyMsg& n) {
    const bool click = n.notifyId == CTL_BTN_NOTIFY_CLICK;
    switch (n.childCode) {
        case TEMPLATES_PAGE_CHILD_CLOSE:
            // The page cannot close the window itself; it repeats the click to its parent, and the
            // manager recognises it there.
            if (click) FrameNotifyParent(p.frameId, CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
            return;
        case TEMPLATES_PAGE_CHILD_DELETE:
            if (click) Delete(p);
            return;
        case TEMPLATES_PAGE_CHILD_OPEN:
            if (!click) return;
            FrameSendMsg(PageList(p), TEMPLATES_LIST_MSG_ENTER, nullptr, nullptr);
            // Entering a folder changes what is selected, so the buttons are set after the list
            // has handled the message.
            UpdatePage(p);
            return;
        case TEMPLATES_PAGE_CHILD_REFRESH:
            if (click) FrameSendMsg(PageList(p), TEMPLATES_LIST_MSG_REFRESH, nullptr, nullptr);
            return;
        case TEMPLATES_PAGE_CHILD_RENAME: {
            if (!click) return;
            const TemplatesListSelection s = TemplatesKitSelection(PageList(p));
            // Id 0 means that nothing is selected; a click then opens no dialog.
            if (!s.isTemplate || !s.id) return;
            // A page has one dialog at most: an older one is destroyed first, so the child code
            // stays unique and the new dialog gets the template selected now.
            if (const uint32_t old = FrameGetChild(p.frameId, TEMPLATES_PAGE_CHILD_DIALOG)) FrameDestroy(old);
            // The template id itself is the create parameter, which CreateValue reads back in the
            // dialog.
            FrameCreate(p.frameId, DIALOG_STYLE, TEMPLATES_PAGE_CHILD_DIALOG, TemplatesRenameProc,
                        (void*)(uintptr_t)s.id, nullptr);
            return;
        }
        case TEMPLATES_PAGE_CHILD_LIST:
            if (n.notifyId == TEMPLATES_LIST_NOTIFY_DESELECTED || n.notifyId == TEMPLATES_LIST_NOTIFY_SELECTED)
                UpdatePage(p);
            return;
        case TEMPLATES_PAGE_CHILD_DIALOG:
            if (n.notifyId == TEMPLATES_RENAME_NOTIFY_GET_PATH && n.p2) {
                const std::u16string path = TemplatesKitPath(PageList(p));
                // The copy adds no terminator, so the zero is written after it. The sender's
                // buffer must hold the path plus that zero; DoRename passes TEMPLATES_PATH_CHARS
                // units.
                std::copy(path.begin(), path.end(), (char16_t*)n.p2);
                ((char16_t*)n.p2)[path.size()] = 0;
            } else if (n.notifyId == TEMPLATES_RENAME_NOTIFY_GET_TYPE && n.p2) {
                *(uint32_t*)n.p2 = p.type;
            }
            return;
        default: return;
    }
}

// --- The rename dialog --------------------------------------------------------------------

struct Rename {
    uint32_t frameId = 0;
    // Fixed when the dialog opens, so a later selection in the list does not change which template
    // is renamed.
    uint32_t templateId = 0;
};

// Needs a typed name, which the button's enabled state ensures. It destroys the dialog at the end,
// after which r must not be used.
void DoRename(const Rename& r) {
    const std::u16string typed = TemplatesKitEditText(FrameGetChild(r.frameId, TEMPLATES_RENAME_CHILD_NAME));
    ASSERT_TEXT(!typed.empty(), "templateName[0]");
    // Zeroed, so it reads as an empty path if the parent gives no answer. The answer is used on
    // the next lines, so the parent must fill it during the call.
    char16_t path[TEMPLATES_PATH_CHARS] = {};
    FrameNotifyParent(r.frameId, TEMPLATES_RENAME_NOTIFY_GET_PATH, nullptr, path);
    const std::u16string oldName = ReadTemplateName(r.templateId);
    std::u16string name;
    uint32_t error = 1;  // a name the store's paths cannot hold is a bad name
    // Joins the page's current folder with the typed name. If that fails, error stays 1, the store
    // is not called and the chat reports a failure; if it succeeds, error becomes 3 and
    // StoreRename may still change it.
    if (TemplatesKitJoin(path, typed, &name)) {
        error = 3;
        StoreRename(r.templateId, name.c_str(), &error);
    }
    uint32_t type = TYPE_NONE;
    FrameNotifyParent(r.frameId, TEMPLATES_RENAME_NOTIFY_GET_TYPE, nullptr, &type);
    const std::u16string typeName = TemplatesGetTypeName(0, type);
    // Success names both the old and the new name, failure the old one alone. The template names
    // go in as plain strings, the type name as coded text.
    ShowChat(error == 3 ? TextCodeFormat(TEXT_RENAMED, TEXT_PARAM_CODED1, typeName.c_str(), TEXT_PARAM_STR2,
                                         oldName.c_str(), TEXT_PARAM_STR3, name.c_str(), TEXT_PARAM_END)
                        : TextCodeFormat(TEXT_NOT_RENAMED, TEXT_PARAM_CODED1, typeName.c_str(), TEXT_PARAM_STR2,
                                         oldName.c_str(), TEXT_PARAM_END));
    // Comes last because the destroy message deletes r.
    FrameDestroy(r.frameId);
}

void CreateRename(Rename& r) {
    // Pushed before the children are made, so the dialog class is in place on the frame when they
    // are created.
    FramePushClass(r.frameId, UiCtlDlgProc, DIALOG_CLASS);
    TemplatesKitButton(r.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_RENAME_CHILD_CANCEL, TEMPLATES_TEXT_CLOSE);
    // Disabled until the edit field reports text, which keeps DoRename from meeting an empty name.
    FrameEnable(TemplatesKitButton(r.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_RENAME_CHILD_RENAME, TEXT_RENAME),
                false);
    const uint32_t edit =
        FrameCreate(r.frameId, EDIT_STYLE, TEMPLATES_RENAME_CHILD_NAME, UiCtlEditProc, nullptr, nullptr);
    // Limits the typed part alone. Folder and name together can still be too long, which
    // TemplatesKitJoin decides later.
    FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)TEMPLATES_PATH_CHARS, nullptr);
    FrameCreate(r.frameId, 0, TEMPLATES_RENAME_CHILD_LABEL, CtlTextProc, (void*)TextCode(TEXT_RENAME_LABEL), nullptr);
    FrameSetKeyFocus(edit);
    const char16_t* name = ReadTemplateName(r.templateId);
    // A template without a name in the store gives an empty name in the title instead of a null
    // string.
    FrameSetTitle(r.frameId, TextCodeFormat(TEXT_RENAME_TITLE, TEXT_PARAM_STR1, name ? name : u"", TEXT_PARAM_END));
}

void LayoutRename(const Rename& r, float w, float h) {
    const uint32_t left[] = {TEMPLATES_RENAME_CHILD_CANCEL, TEMPLATES_RENAME_CHILD_RENAME};
    // The ~0u entries are the parts a dialog lacks: the refresh button, summary, list and notice.
    const TemplatesKitParts parts = {left, 2,   ~0u, TEMPLATES_RENAME_CHILD_LABEL, TEMPLATES_RENAME_CHILD_NAME,
                                     ~0u,  ~0u, ~0u};
    TemplatesKitLayout(r.frameId, parts, w, h);
}

template <typename T>
T* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (T*)*hdr->param : nullptr;
}

// T must have a frameId. The record is stored in the slot before the caller creates children, so
// messages that reach the frame meanwhile can find it. Creating twice on one frame asserts.
template <typename T>
T* Make(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(!Get<T>(hdr), "!*hdr.param");
    T* made = new T;
    *hdr->param = (uintptr_t)made;
    made->frameId = hdr->frameId;
    return made;
}

// Works on an empty slot too, as deleting null does nothing. Clearing the slot makes later calls
// to Get return null instead of a dangling pointer.
template <typename T>
void Free(const FrameMsgHdr* hdr) {
    delete Get<T>(hdr);
    if (hdr->param) *hdr->param = 0;
}

void LayoutPage(const Page& p, float w, float h) {
    const TemplatesKitParts parts = {LEFT_BUTTONS, 4,   TEMPLATES_PAGE_CHILD_REFRESH, ~0u,
                                     ~0u,          ~0u, TEMPLATES_PAGE_CHILD_LIST,    ~0u};
    TemplatesKitLayout(p.frameId, parts, w, h);
    // The dialog is not one of the laid out parts; when open, it is centred over the page here.
    if (const uint32_t dialog = FrameGetChild(p.frameId, TEMPLATES_PAGE_CHILD_DIALOG)) {
        MathVec2 size{};
        const MathVec2 limit = {w, 0.0f};
        FrameGetDesiredSize(&size, dialog, &limit);
        // At least 80 percent of the page's width and never more than all of it. On a page 500
        // wide, a wish of 300 becomes 400 at x 50, and one of 600 becomes 500 at x 0.
        size.x = std::min(std::max(size.x, w * 0.8f), w);
        // A dialog taller than the page starts at 0: with h 200 and a height of 240 the centre
        // formula gives -20, which is raised to 0.
        const MathVec2 at = {(w - size.x) / 2.0f, std::max((h - size.y) / 2.0f, 0.0f)};
        FrameSetRect(dialog, &at, &size);
    }
}

}  // namespace

// Keeps no record of its own; what it needs is found through the page control child.
void TemplatesManageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // The slot may hold a pointer to the first type to show. No slot, a null pointer and
            // TYPE_NONE all lead to the skill page.
            uint32_t initial = p1 && *(void* const*)p1 ? **(const uint32_t* const*)p1 : TYPE_NONE;
            if (initial == TYPE_NONE) initial = ACCOUNT_TEMPLATE_TYPE_SKILL;
            ASSERT_TEXT(initial < TYPE_NONE, "initialTemplateType < ACCOUNT_TEMPLATE_TYPES");
            const uint32_t pages =
                FrameCreate(hdr->frameId, PAGES_STYLE, TEMPLATES_MANAGE_CHILD_PAGES, CtlPageProc, nullptr, nullptr);
            FramePushClass(pages, UiCtlPagesProc, 0);
            // The type serves as the page's code, its tab text index and its create parameter, so
            // the three stay in step.
            for (uint32_t type = 0; type < TYPE_NONE; ++type) {
                CtlPageItem item = {TextCode(PAGE_TABS[type]), 0, (int32_t)type, TemplatesManagePageProc,
                                    (void*)(uintptr_t)type};
                CtlPageAddPage(pages, &item);
            }
            // Sent once the pages exist; the page code is the type, so the initial type can be
            // passed as it is.
            FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)initial, nullptr);
            FrameSetDefSize(hdr->frameId, DEFAULT_W, DEFAULT_H);
            break;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            const MathVec2 at = {0.0f, 0.0f}, size = {m->clientW, m->clientH};
            FrameSetRect(FrameGetChild(hdr->frameId, TEMPLATES_MANAGE_CHILD_PAGES), &at, &size);
            break;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            const CtlPageNotifyMsg* page = (const CtlPageNotifyMsg*)n->p1;
            // The page control wraps a page's notification in its own, so the inner id is what
            // tells a Close click from other page traffic.
            if (n->childCode == TEMPLATES_MANAGE_CHILD_PAGES && n->notifyId == CTL_PAGE_NOTIFY_PAGE && page &&
                page->notifyId == CTL_BTN_NOTIFY_CLICK) {
                FrameDestroy(hdr->frameId);
                // Returns without the default handling, because the frame has just been destroyed.
                return;
            }
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void TemplatesManagePageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Page* p = Get<Page>(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            p = Make<Page>(hdr);
            // Must be set before CreatePage, which asserts on it and sends it to the list.
            p->type = CreateValue(p1);
            CreatePage(*p);
            break;
        case FRAME_MSG_DESTROY: Free<Page>(hdr); break;
        case FRAME_MSG_NOTIFY:
            // A notification comes from a child, and children are made after the record, so a
            // missing record is an error here; a resize without one is just passed on.
            ASSERT_TEXT(p, "ptr");
            OnPageNotify(*p, *(const FrameNotifyMsg*)p1);
            return;
        case FRAME_MSG_SIZED:
            if (p) LayoutPage(*p, ((const FrameSizedMsg*)p1)->clientW, ((const FrameSizedMsg*)p1)->clientH);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Links the dialog's record to its messages: the edit field steers the Rename button, and the two
// buttons close the dialog or carry out the rename.
void TemplatesRenameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Rename* r = Get<Rename>(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            r = Make<Rename>(hdr);
            // Set before CreateRename, which looks up the template's name for the title.
            r->templateId = CreateValue(p1);
            CreateRename(*r);
            break;
        case FRAME_MSG_DESTROY: Free<Rename>(hdr); break;
        case FRAME_MSG_NOTIFY: {
            ASSERT_TEXT(r, "ptr");
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->childCode == TEMPLATES_RENAME_CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
                FrameDestroy(r->frameId);
            } else if (n->childCode == TEMPLATES_RENAME_CHILD_NAME && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
                // Checked at each edit, so clearing the field disables the button again.
                FrameEnable(FrameGetChild(r->frameId, TEMPLATES_RENAME_CHILD_RENAME),
                            !TemplatesKitEditText(n->frameId).empty());
            } else if (n->childCode == TEMPLATES_RENAME_CHILD_RENAME && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
                // The record is freed inside this call, so nothing after it may use r.
                DoRename(*r);
            }
            return;
        }
        case FRAME_MSG_SIZED:
            if (r) LayoutRename(*r, ((const FrameSizedMsg*)p1)->clientW, ((const FrameSizedMsg*)p1)->clientH);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
