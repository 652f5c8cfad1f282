// The browser list frame: the current folder's path line, its entries in a scrolling
// selectable list kept sorted, and the wait frame while the store lists the type. The path
// is relative to the type's folder, "\" at the top and with a backslash after every folder;
// it never grows past what the store's paths can hold.
#include "Game/Ui/Game/Templates/TemplatesList.h"

#include <algorithm>
#include <string>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextNatural.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Account/AcctTemplate.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/Templates/TemplatesReads.h"
#include "Game/Ui/Game/Templates/TemplatesSummary.h"

using namespace ITemplatesReads;

namespace {

// Keeps one Browser per list frame, reached through the frame's param word, and turns the store's
// folders and templates into rows. Choosing a type or refreshing makes the store scan again; the
// rows are rebuilt at once if it is ready, else a wait frame covers the list until the ready
// message arrives. A row's child code carries both its id and its kind: id * 2 for a folder, id *
// 2 + 1 for a template, 0 for "..". Selection, activation and removal all work on these codes, and
// the parent window hears of changes through notifications.
constexpr uint32_t TYPE_NONE = ACCOUNT_TEMPLATE_TYPES;
constexpr uint32_t TEXT_LITERAL = 8;
constexpr uint32_t VIEW_STYLE = 0x20200, WAIT_STYLE = 0x80, PATH_TEXT_STYLE = 3;
constexpr uint32_t WAIT_KINDS = 1;
constexpr float WAIT_FADE_SECONDS = 0.25f;

// The path is never empty and both starts and ends with a backslash; Filter's substr and Enter's
// pop_back rely on it. TYPE_NONE means no type is chosen, and the store must not be asked about
// it.
struct Browser {
    uint32_t frameId = 0;
    std::u16string path = u"\\";
    uint32_t agent = 0;
    uint32_t type = TYPE_NONE;
};

// Null before creation and again after destruction, which is why the frame messages and broadcasts
// in TemplatesListProc test the result.
Browser* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Browser*)*hdr->param : nullptr; }

uint32_t Entries(const Browser& l) { return TemplatesListEntries(l.frameId); }

// The answer starts at 0, so an entry that does not handle the message counts as 0.
uint32_t Ask(uint32_t entry, uint32_t msg) {
    uint32_t answer = 0;
    FrameSendMsg(entry, msg, nullptr, &answer);
    return answer;
}

std::u16string DecodedText(uint32_t entry) {
    std::u16string text;
    FrameSendMsg(entry, TEMPLATES_ENTRY_MSG_GET_DECODED, nullptr, &text);
    return text;
}

// The store's form of the current path: from the top, no leading backslash.
std::u16string Filter(const Browser& l) { return l.path.substr(1); }

void ShowPath(const Browser& l) {
    char16_t root[TEMPLATES_PATH_CHARS] = {};
    StoreRootPath(l.type, root);
    const std::u16string shown = std::u16string(root) + l.path;
    CtlTextSetCodedText(FrameGetChild(l.frameId, TEMPLATES_LIST_CHILD_PATH),
                        TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, shown.c_str(), TEXT_PARAM_END));
}

void AddTemplate(const Browser& l, uint32_t id) {
    // Odd codes are templates: id 21 becomes 43, while folder 21 would be 42. The same id must not
    // be added twice, as the assertion checks.
    const uint32_t code = id * 2 + 1;
    ASSERT_TEXT(!CtlFrameListGetItemFrameId(Entries(l), code),
                "!CtlFrameListGetItemFrameId(templatesListFrameId, childCode)");
    const uint32_t entry = CtlFrameListAddItem(Entries(l), 0, code, TemplatesListTemplateProc, (void*)(uintptr_t)id);
    // The agent reaches the entry only after it was inserted. If the entry then reports a changed
    // error, OnNotify sorts it again.
    FrameSendMsg(entry, TEMPLATES_ENTRY_MSG_SET_AGENT, (void*)(uintptr_t)l.agent, nullptr);
}

// Clears and refills all rows for the current folder. Codes come from store ids, so a selection
// noted before the clearing can be found again afterwards if its row still exists.
void Rebuild(const Browser& l) {
    ASSERT_TEXT(l.type < TYPE_NONE && StoreIsReady(l.type), "AccountCliTemplateIsReady(m_templateType)");
    const uint32_t entries = Entries(l);
    uint32_t selected = 0;
    const bool hadSelection = CtlFrameListGetSelection(entries, &selected);
    FrameSendMsg(entries, CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
    // The ".." row exists only below the top folder; Enter depends on this when it cuts the last
    // folder off the path.
    if (l.path.size() > 1) CtlFrameListAddItem(entries, 0, 0, TemplatesListDirectoryProc, nullptr);
    const std::u16string filter = Filter(l);
    // The id is both cursor and result: the search starts after 0 and each call moves it on to the
    // next match.
    for (uint32_t id = 0; StoreNextFolder(l.type, filter.c_str(), &id);)
        CtlFrameListAddItem(entries, 0, id * 2, TemplatesListDirectoryProc, (void*)(uintptr_t)id);
    for (uint32_t id = 0; StoreNextTemplate(l.type, filter.c_str(), &id);) AddTemplate(l, id);
    if (hadSelection && CtlFrameListGetItemFrameId(entries, selected)) CtlFrameListSelect(entries, selected);
}

void DestroyWait(const Browser& l) {
    if (const uint32_t wait = FrameGetChild(l.frameId, TEMPLATES_LIST_CHILD_WAIT)) FrameDestroy(wait);
}

// The store is made to forget and scan the type before readiness is tested, so the rows come from
// the new scan. When it is not ready, the rows are left alone until UI_MSG_TEMPLATES_READY calls
// Rebuild.
void Refresh(Browser& l) {
    StoreForget(l.type);
    StoreScan(l.type);
    ShowPath(l);
    if (StoreIsReady(l.type)) {
        Rebuild(l);
        return;
    }
    // A wait frame from an earlier refresh has to go first, as the new one takes the same child
    // code.
    DestroyWait(l);
    // A local is enough, because TemplatesWaitProc reads it only while handling its create
    // message.
    const TemplatesWaitCreate wait = {l.type, 0};
    FrameCreate(l.frameId, WAIT_STYLE, TEMPLATES_LIST_CHILD_WAIT, TemplatesWaitProc, (void*)&wait, nullptr);
}

// Opens a folder, or goes up one level when dirId is 0. The entry's text is copied first, since
// Rebuild clears the row it comes from.
void Enter(Browser& l, uint32_t dirId, uint32_t entry) {
    const std::u16string decoded = DecodedText(entry);
    if (dirId) {
        // A folder entry's text is taken as its whole path from the top, not just its last name,
        // so it replaces the current path instead of being appended.
        const std::u16string path = u"\\" + decoded + u"\\";
        if (path.size() >= TEMPLATES_PATH_CHARS) return;  // deeper than the store's paths reach
        l.path = path;
    } else {
        // Going up from "\a\b\": the last backslash is dropped, the one before "b" is found at
        // index 2, and resizing to 3 leaves "\a\". At the top nothing would be found and the
        // assertion fires.
        l.path.pop_back();
        const size_t cut = l.path.rfind(u'\\');
        ASSERT_TEXT(cut != std::u16string::npos, "subDir");
        l.path.resize(cut + 1);
    }
    ShowPath(l);
    Rebuild(l);
}

// Code 43 gives {21, 1}. No selection gives {0, 1}, which differs from the ".." row's {0, 0}.
TemplatesListSelection Selection(const Browser& l) {
    uint32_t code = 0;
    if (!CtlFrameListGetSelection(Entries(l), &code)) return {0, 1};
    return {code >> 1, code & 1};
}

void EnterSelected(Browser& l) {
    uint32_t code = 0;
    // A selected template is left alone; only even codes, folders and "..", can be entered.
    if (!CtlFrameListGetSelection(Entries(l), &code) || (code & 1)) return;
    Enter(l, code >> 1, CtlFrameListGetItemFrameId(Entries(l), code));
    FrameNotifyParent(l.frameId, TEMPLATES_LIST_NOTIFY_DESELECTED, nullptr, nullptr);
}

// Reverse of Selection: {0, 0} picks ".." when below the top, and {0, 1} or an id without a row
// clears the selection.
void Select(const Browser& l, const TemplatesListSelection& s) {
    const uint32_t entries = Entries(l);
    uint32_t code = 0;
    bool wanted = false;
    if (s.id) {
        code = s.id * 2 + (s.isTemplate ? 1 : 0);
        wanted = CtlFrameListGetItemFrameId(entries, code) != 0;
    } else if (!s.isTemplate && l.path.size() > 1) {
        wanted = true;
    }
    if (wanted) CtlFrameListSelect(entries, code);
    else CtlFrameListClearSelection(entries);
}

void OnNotify(Browser& l, const FrameNotifyMsg& n) {
    if (n.childCode != TEMPLATES_LIST_CHILD_VIEW) return;
    switch (n.notifyId) {
        case CTL_FRAME_LIST_NOTIFY_ITEM: {
            // Notifications from a row arrive wrapped: p1 of the list's message points to the
            // row's own message, whose frame gives the child code.
            const FrameNotifyMsg* item = (const FrameNotifyMsg*)n.p1;
            if (!item) return;
            const uint32_t code = FrameGetChildCode(item->frameId);
            if (item->notifyId == TEMPLATES_ENTRY_NOTIFY_ACTIVATE) {
                if (code & 1) {
                    // The parent gets the whole child code here, 43 for template 21, whereas the
                    // deselection below passes the plain id.
                    FrameNotifyParent(l.frameId, TEMPLATES_LIST_NOTIFY_ACTIVATED, (void*)(uintptr_t)code, nullptr);
                } else {
                    Enter(l, code >> 1, item->frameId);
                    FrameNotifyParent(l.frameId, TEMPLATES_LIST_NOTIFY_DESELECTED, nullptr, nullptr);
                }
            } else if (item->notifyId == TEMPLATES_ENTRY_NOTIFY_ERROR_CHANGED) {
                // The error takes part in TemplatesListCompare, so a row whose error changed may
                // now belong elsewhere.
                FrameSendMsg(Entries(l), CTL_FRAME_LIST_MSG_RESORT_ITEM, (void*)(uintptr_t)code, nullptr);
            }
            return;
        }
        case CTL_FRAME_LIST_NOTIFY_SELECTED: {
            const uint32_t code = (uint32_t)(uintptr_t)n.p1;
            TemplatesListSelection s = {code >> 1, code & 1};
            // The selection lives on this stack frame, so the pointer is good only during the
            // notification.
            FrameNotifyParent(l.frameId, TEMPLATES_LIST_NOTIFY_SELECTED, &s, nullptr);
            return;
        }
        case CTL_FRAME_LIST_NOTIFY_DESELECTED: {
            const uint32_t code = (uint32_t)(uintptr_t)n.p1;
            // Deselecting a folder row is not passed on; the parent hears of templates only.
            if (code & 1)
                FrameNotifyParent(l.frameId, TEMPLATES_LIST_NOTIFY_DESELECTED, (void*)(uintptr_t)(code >> 1), nullptr);
            return;
        }
        default: return;
    }
}

// y runs upward, so the path line is cut from the top and the rows get the rest. At height 300
// with an inset of 8 and a path 16 high, the path sits at y 276 and the rows fill 0 to 268.
void Layout(const Browser& l, const FrameSizedMsg& m) {
    const float inset = FrameGetFontHeight(l.frameId) / 2.0f;
    float top = m.clientH;
    if (const uint32_t path = FrameGetChild(l.frameId, TEMPLATES_LIST_CHILD_PATH)) {
        MathVec2 size{};
        const MathVec2 limit = {std::max(m.clientW - 2.0f * inset, 0.0f), 0.0f};
        FrameGetDesiredSize(&size, path, &limit);
        // Only the measured height is used; the line always takes the full width between the
        // insets.
        size.x = limit.x;
        top -= inset + size.y;
        const MathVec2 at = {inset, std::max(top, 0.0f)};
        FrameSetRect(path, &at, &size);
        top -= inset;
    }
    const MathVec2 origin = {0.0f, 0.0f}, rest = {m.clientW, std::max(top, 0.0f)};
    FrameSetRect(FrameGetChild(l.frameId, TEMPLATES_LIST_CHILD_VIEW), &origin, &rest);
    if (const uint32_t wait = FrameGetChild(l.frameId, TEMPLATES_LIST_CHILD_WAIT)) {
        // The wait frame covers the path line as well as the rows.
        const MathVec2 all = {m.clientW, m.clientH};
        FrameSetRect(wait, &origin, &all);
    }
}

void Create(Browser& l) {
    CtlViewFrameDesc page = {0, CtlFrameListSelectProc, nullptr};
    const uint32_t view = FrameCreate(l.frameId, VIEW_STYLE, TEMPLATES_LIST_CHILD_VIEW, UiCtlViewProc, &page, nullptr);
    FramePushClass(view, UiCtlFrameArtProc, 0);
    // The sort handler is set before any row exists, so every later insertion is ordered by it.
    CtlFrameListSetSortHandler(CtlViewGetPage(view), TemplatesListCompare);
    const uint32_t path = FrameCreate(l.frameId, 0, TEMPLATES_LIST_CHILD_PATH, CtlTextProc, nullptr, nullptr);
    FrameSetTextStyle(path, PATH_TEXT_STYLE);
    for (uint32_t msg : {UI_MSG_TEMPLATE_ADDED, UI_MSG_TEMPLATE_REMOVED, UI_MSG_TEMPLATES_READY})
        FrameSubscribeMsg(l.frameId, msg);
}

}  // namespace

// The rows are children of the view's page, not of the list frame, so code that adds, finds or
// walks them must start from this id.
uint32_t TemplatesListEntries(uint32_t listFrameId) {
    return CtlViewGetPage(FrameGetChild(listFrameId, TEMPLATES_LIST_CHILD_VIEW));
}

// Nonzero means a belongs after b. Folders come before templates, and equal rows are ordered by
// natural text comparison.
uint32_t TemplatesListCompare(uint32_t a, uint32_t b) {
    const uint32_t folderA = Ask(a, TEMPLATES_ENTRY_MSG_IS_DIRECTORY),
                   folderB = Ask(b, TEMPLATES_ENTRY_MSG_IS_DIRECTORY);
    if (folderA != folderB) return folderB;
    if (folderA) {
        // For folders the answer to this message serves as the id. The row answering 0 is "..",
        // which therefore stays above the others whatever their names.
        const uint32_t idA = Ask(a, TEMPLATES_ENTRY_MSG_GET_ERROR), idB = Ask(b, TEMPLATES_ENTRY_MSG_GET_ERROR);
        if (!idA || !idB) return idA && !idB;
    } else {
        const uint32_t errorA = Ask(a, TEMPLATES_ENTRY_MSG_GET_ERROR), errorB = Ask(b, TEMPLATES_ENTRY_MSG_GET_ERROR);
        if (errorA != errorB) return errorA;
    }
    return CtlTextNaturalCompare(DecodedText(a).c_str(), DecodedText(b).c_str()) > 0;
}

// Create, destroy, sizing and notifications go on to FrameDefProc at the end; the list's own
// messages and the store's broadcasts return once handled.
void TemplatesListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Browser* l = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!l, "!*hdr.param");
            l = new Browser;
            *hdr->param = (uintptr_t)l;
            // Has to be set before Create, which makes the children and subscribes under this id.
            l->frameId = hdr->frameId;
            Create(*l);
            break;
        case FRAME_MSG_DESTROY:
            delete l;
            // With the word cleared, a message that still arrives finds no Browser instead of a
            // deleted one.
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_SIZED:
            if (l) Layout(*l, *(const FrameSizedMsg*)p1);
            break;
        case FRAME_MSG_NOTIFY:
            if (l) OnNotify(*l, *(const FrameNotifyMsg*)p1);
            break;
        case TEMPLATES_LIST_MSG_GET_PATH: {
            ASSERT_TEXT(l && p2, "ptr");
            char16_t* out = (char16_t*)p2;
            // The caller's buffer must hold TEMPLATES_PATH_CHARS characters; the copy stops one
            // short of that to fit the terminator.
            const size_t n = std::min(l->path.size(), (size_t)TEMPLATES_PATH_CHARS - 1);
            std::copy(l->path.begin(), l->path.begin() + n, out);
            out[n] = 0;
            return;
        }
        case TEMPLATES_LIST_MSG_GET_SELECTION:
            ASSERT_TEXT(l, "ptr");
            ASSERT_TEXT(p2, "selectMsg");
            *(TemplatesListSelection*)p2 = Selection(*l);
            return;
        case TEMPLATES_LIST_MSG_ENTER:
            ASSERT_TEXT(l, "ptr");
            EnterSelected(*l);
            return;
        case TEMPLATES_LIST_MSG_REFRESH:
            ASSERT_TEXT(l, "ptr");
            if (l->type < TYPE_NONE) Refresh(*l);
            return;
        case TEMPLATES_LIST_MSG_SELECT:
            ASSERT_TEXT(l && p1, "selectMsg");
            Select(*l, *(const TemplatesListSelection*)p1);
            return;
        case TEMPLATES_LIST_MSG_SET_AGENT: {
            ASSERT_TEXT(l, "ptr");
            const uint32_t agent = (uint32_t)(uintptr_t)p1;
            if (agent == l->agent) return;
            // Remembered as well as sent to the present rows, so that rows added later get the
            // same agent from AddTemplate.
            l->agent = agent;
            for (uint32_t entry = FrameGetRelated(Entries(*l), FRAME_RELATION_CHILD_FIRST, 0); entry;
                 entry = FrameGetRelated(Entries(*l), FRAME_RELATION_CHILD_NEXT, entry))
                FrameSendMsg(entry, TEMPLATES_ENTRY_MSG_SET_AGENT, p1, nullptr);
            return;
        }
        case TEMPLATES_LIST_MSG_SET_TYPE: {
            ASSERT_TEXT(l, "ptr");
            const uint32_t type = (uint32_t)(uintptr_t)p1;
            ASSERT_TEXT(type <= TYPE_NONE, "templateType <= ACCOUNT_TEMPLATE_TYPES");
            // Choosing the current type again does nothing; a new scan takes
            // TEMPLATES_LIST_MSG_REFRESH.
            if (type == l->type) return;
            // A wait frame still up was made for the old type, so it is removed before the type
            // changes.
            DestroyWait(*l);
            l->type = type;
            l->path.assign(1, u'\\');  // GCC 12 warns wrongly (-Wrestrict) on assigning the literal
            if (type == TYPE_NONE) FrameSendMsg(Entries(*l), CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
            else Refresh(*l);
            return;
        }
        case UI_MSG_TEMPLATE_ADDED: {
            const uint32_t id = (uint32_t)(uintptr_t)p1;
            if (l && l->type < TYPE_NONE && ReadTemplateType(id) == l->type) AddTemplate(*l, id);
            return;
        }
        case UI_MSG_TEMPLATE_REMOVED: {
            const uint32_t code = (uint32_t)(uintptr_t)p1 * 2 + 1;
            // The broadcast is not filtered by type or folder: an id without a row here is simply
            // ignored.
            if (l && CtlFrameListGetItemFrameId(Entries(*l), code))
                FrameSendMsg(Entries(*l), CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)code, nullptr);
            return;
        }
        case UI_MSG_TEMPLATES_READY:
            // Other types finishing their scan do not concern this list. Rebuild asserts that the
            // store is ready, so the broadcast must come after the store has marked the type so.
            if (l && (uint32_t)(uintptr_t)p1 == l->type) {
                if (const uint32_t wait = FrameGetChild(l->frameId, TEMPLATES_LIST_CHILD_WAIT))
                    FrameFadeOpacity(wait, 1.0f, 0.0f, WAIT_FADE_SECONDS, 1);
                Rebuild(*l);
            }
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void TemplatesWaitProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        // On creation p1 points to the create parameter, which is itself a pointer, hence the
        // double indirection.
        const TemplatesWaitCreate* wait = p1 ? *(const TemplatesWaitCreate* const*)p1 : nullptr;
        ASSERT_TEXT(wait, "createParam");
        ASSERT_TEXT(wait->type < TYPE_NONE, "m_templateType < ACCOUNT_TEMPLATE_TYPES");
        // With WAIT_KINDS at 1, only kind 0 passes.
        ASSERT_TEXT(wait->waitKind < WAIT_KINDS, "m_waitType < TEMPLATES_WAIT_TYPES");
        FramePushClass(hdr->frameId, UiCtlTipProc, 0);
    }
    FrameDefProc(hdr, p1, p2);
}
