/*
 * Lets the player show, hide and place the game's windows by editing their preference records. The
 * page asks by broadcast which windows take part, keeps a copy of each record, and creates the
 * handles, the buttons and a scrolled list of check boxes. Changes come back by one route: after a
 * write to the store, UI_MSG_PREF_WINDOW_CHANGED updates the page's buttons and the list's boxes
 * separately. The list holds no state of its own, because a box's child code is its window
 * preference.
 */
#include "Game/Ui/Dialog/DlgCustomize.h"

#include <cmath>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/UiCtlPlace.h"

// The records at opening are the undo point for as long as the page lives; every change
// is written to the window preferences at once, by the boxes, the handles and the buttons.

namespace {

constexpr uint32_t CUS_BUTTON_STYLE = 0x40100, CUS_TEXT_STYLE = 0x100, CUS_VIEW_STYLE = 0x20000;
constexpr uint32_t CUS_CHECK_STYLE = 0x10300, CUS_HANDLE_STYLE = 1;
constexpr uint32_t CUS_TEXT_DEFAULTS = 41930, CUS_TEXT_UNDO = 41982, CUS_TEXT_A = 758, CUS_TEXT_B = 760,
                   CUS_TEXT_HEADER = 38704, CUS_TEXT_WINDOW = 8;
constexpr uint32_t CUS_HEADER_TEXT_STYLE = 8;
constexpr float CUS_BUTTON_WIDTH = 140.0f;

// One window that has a handle. Its index in m_entries is also the offset of its handle's child
// code from m_firstHandleCode.
struct CusEntry {
    uint32_t childCode;
    uint32_t windowPref;
    // Undo writes this back whole, flags included, so it restores visibility as well as place.
    PrWindow opened;
};

// Two records are the same when their flags are and each number is after rounding, as the
// store compares them.
bool CusSame(const PrWindow& a, const PrWindow& b) {
    // Rounding hides fractions: 9.6 and 10.4 both become 10 and count as the same, while 10.4 and
    // 10.6 become 10 and 11 and differ.
    return a.flags == b.flags && std::lround(a.a) == std::lround(b.a) && std::lround(a.b) == std::lround(b.b) &&
           std::lround(a.c) == std::lround(b.c) && std::lround(a.d) == std::lround(b.d);
}

class CCustomize : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnDestroy() override;
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void OnWindowChanged(uint32_t pref);

private:
    uint32_t m_firstHandleCode = 0xFFFFFFFF;
    Array<CusEntry> m_entries{9};
    Ui::CLayout m_layout;
};

void CCustomize::OnCreate(void*, uint32_t) {
    const uint32_t frame = m_frameId;
    // Zeroed so that a broadcast nobody answers leaves a count of 0, and the loops below then
    // create no entries and no handles.
    DlgCustomizeQuery query = {};
    // The answer has to be in place when the broadcast returns, because the list and the entries
    // are built from it straight away.
    FrameBroadcastMsg(UI_MSG_CUSTOMIZE_QUERY, nullptr, &query);
    FrameCreate(frame, CUS_BUTTON_STYLE, DLG_CUSTOMIZE_DEFAULTS, UiCtlBtnProc, (void*)TextCode(CUS_TEXT_DEFAULTS),
                u"BtnDefaults");
    const uint32_t undo = FrameCreate(frame, CUS_BUTTON_STYLE, DLG_CUSTOMIZE_UNDO, UiCtlBtnProc,
                                      (void*)TextCode(CUS_TEXT_UNDO), u"BtnUndo");
    // Nothing has changed yet; OnWindowChanged enables the button at the first real difference.
    FrameEnable(undo, false);
    FrameCreate(frame, CUS_TEXT_STYLE, DLG_CUSTOMIZE_TEXT_A, CtlTextProc, (void*)TextCode(CUS_TEXT_A), nullptr);
    FrameCreate(frame, CUS_TEXT_STYLE, DLG_CUSTOMIZE_TEXT_B, CtlTextProc, (void*)TextCode(CUS_TEXT_B), nullptr);
    const uint32_t header =
        FrameCreate(frame, CUS_TEXT_STYLE, DLG_CUSTOMIZE_HEADER, CtlTextProc, (void*)TextCode(CUS_TEXT_HEADER), nullptr);
    FrameSetTextStyle(header, CUS_HEADER_TEXT_STYLE);
    const uint32_t view = FrameCreate(frame, CUS_VIEW_STYLE, DLG_CUSTOMIZE_VIEW, UiCtlViewProc, nullptr, nullptr);
    FramePushClass(view, UiCtlFrameArtProc, 0);
    // The list is the view's page: the view lays out and scrolls only its page.
    CtlViewSetPage(view, 0, DlgCustomizeListProc, &query);

    // The query is a local of this method. The list reads it only while it is being created, and
    // the page copies what it needs from it here.
    m_firstHandleCode = query.firstHandleCode;
    for (uint32_t i = 0; i < query.count; ++i) {
        // Skipping fixed windows makes entry numbers differ from query numbers. If the second of
        // three windows is fixed, the third becomes entry 1 and its handle gets firstHandleCode +
        // 1.
        if (query.entryFlags[i] & DLG_CUSTOMIZE_ENTRY_FIXED) continue;
        CusEntry entry = {query.childCodes[i], query.windowPrefs[i], {}};
        PrGetWindow(entry.windowPref, &entry.opened);
        m_entries.Add(entry);
    }
    for (uint32_t i = 0; i < m_entries.Count(); ++i) {
        UiCtlPlaceParam param = {m_entries[i].childCode, m_entries[i].windowPref};
        // The handles are children of the windows' parent, not of the page, so the page's own
        // child codes do not reach them.
        FrameCreate(query.parent, CUS_HANDLE_STYLE, m_firstHandleCode + i, UiCtlPlaceProc, &param, nullptr);
    }
    // Starts out true, so a page without entries also has its defaults button disabled.
    bool allDefault = true;
    for (uint32_t i = 0; i < m_entries.Count(); ++i) allDefault = allDefault && PrIsWindowDefault(m_entries[i].windowPref);
    if (allDefault) FrameEnable(FrameGetChild(frame, DLG_CUSTOMIZE_DEFAULTS), false);
    FrameSubscribeMsg(frame, UI_MSG_PREF_WINDOW_CHANGED);

    m_layout.SetFrame(frame);
    m_layout.BeginColumn(3, 3, 0);
    m_layout.AddFrame(DLG_CUSTOMIZE_HEADER, 3, 0, 1);
    const MathVec2 button = {CUS_BUTTON_WIDTH, 0.0f};
    m_layout.BeginRow(3, 0, 1);
    m_layout.AddFrame(DLG_CUSTOMIZE_TEXT_A, 0, 1, 1);
    // Both buttons get the same fixed width, so the two rows line up.
    m_layout.AddFrame(DLG_CUSTOMIZE_DEFAULTS, 2, 1, 1)->SetDims(&button, Ui::CLayout::DIMS_FIXED);
    m_layout.End();
    m_layout.BeginRow(3, 0, 1);
    m_layout.AddFrame(DLG_CUSTOMIZE_TEXT_B, 0, 1, 1);
    m_layout.AddFrame(DLG_CUSTOMIZE_UNDO, 2, 1, 1)->SetDims(&button, Ui::CLayout::DIMS_FIXED);
    m_layout.End();
    m_layout.AddFrame(DLG_CUSTOMIZE_VIEW, 3, 3, 1);
    m_layout.End();
}

// The handles live outside the page's frame, so its end has to be announced to them by broadcast.
void CCustomize::OnDestroy() { FrameBroadcastMsg(UI_MSG_PLACE_DESTROY, nullptr, nullptr); }

void CCustomize::OnNotify(void* p1) {
    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
    if (!n || n->notifyId != CTL_BTN_NOTIFY_CLICK) return;
    if (n->childCode == DLG_CUSTOMIZE_DEFAULTS) {
        // The unsigned index is tested before it is lowered: three entries are visited as 2, 1, 0,
        // and an empty array ends the loop at once.
        for (uint32_t i = m_entries.Count(); i-- > 0;) PrResetWindow(m_entries[i].windowPref);
        // Disabled only after the last reset, since a change message handled in between enables
        // the button again while another window is still off its default.
        FrameEnable(FrameGetChild(m_frameId, DLG_CUSTOMIZE_DEFAULTS), false);
    } else if (n->childCode == DLG_CUSTOMIZE_UNDO) {
        for (uint32_t i = 0; i < m_entries.Count(); ++i) PrSetWindow(m_entries[i].windowPref, &m_entries[i].opened);
        // Comes after the writes for the same reason: halfway through, some records still differ
        // from their opening state.
        FrameEnable(FrameGetChild(m_frameId, DLG_CUSTOMIZE_UNDO), false);
    }
}

// Only ever enables buttons; disabling is left to creation and to the clicks. It looks at every
// entry and not just the changed one, as each button speaks for all windows together.
void CCustomize::OnWindowChanged(uint32_t pref) {
    bool ours = false;
    for (uint32_t i = 0; i < m_entries.Count(); ++i) ours = ours || m_entries[i].windowPref == pref;
    // The message comes for any window preference, including those of fixed windows, which have no
    // entry here.
    if (!ours) return;
    bool notDefault = false, changed = false;
    for (uint32_t i = 0; i < m_entries.Count(); ++i) {
        const CusEntry& entry = m_entries[i];
        PrWindow now;
        PrGetWindow(entry.windowPref, &now);
        notDefault = notDefault || !PrIsWindowDefault(entry.windowPref);
        changed = changed || !CusSame(now, entry.opened);
    }
    if (notDefault) FrameEnable(FrameGetChild(m_frameId, DLG_CUSTOMIZE_DEFAULTS), true);
    if (changed) FrameEnable(FrameGetChild(m_frameId, DLG_CUSTOMIZE_UNDO), true);
}

void CCustomize::OnSized(void* p1) {
    m_layout.ArrangeSized((const FrameSizedMsg*)p1);
}

// The list: one box a row, each as wide as the list.
void ListCreate(uint32_t frame, const DlgCustomizeQuery* query) {
    for (uint32_t i = 0; i < query->count; ++i) {
        // Works from the query and not from the page's entries, because a window marked NO_CHECK
        // has an entry and a handle but must get no box.
        if (query->entryFlags[i] & (DLG_CUSTOMIZE_ENTRY_NO_CHECK | DLG_CUSTOMIZE_ENTRY_FIXED)) continue;
        const uint32_t window = FrameGetChild(query->parent, query->childCodes[i]);
        // A window that does not exist under the parent at this moment gets no box.
        if (!window) continue;
        // Using the preference as the child code lets a click name the record to write and a
        // change message find its box, without a table.
        const uint32_t code = query->windowPrefs[i];
        // Two windows sharing a preference would claim the same child code, so that is fatal.
        ASSERT_TEXT(!FrameGetChild(frame, code), "!FrameGetChild(frameId, childCode)");
        const char16_t* hotkey = FrameGetHotkeyText(window);
        const char16_t* text =
            hotkey && *hotkey ? TextCodeFormat(CUS_TEXT_WINDOW, TEXT_PARAM_CODED1, hotkey, TEXT_PARAM_END) : nullptr;
        const uint32_t box = FrameCreate(frame, CUS_CHECK_STYLE, code, UiCtlBtnProc, (void*)text, nullptr);
        FrameSendMsg(box, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)PrIsWindowVisible(code), nullptr);
    }
    FrameSubscribeMsg(frame, UI_MSG_PREF_WINDOW_CHANGED);
}

// Stacks the rows downwards from the top edge, with y counted upwards. In a client height of 100,
// rows of 20 and 30 get the offsets 80 and 50.
void ListArrange(uint32_t frame, const FrameSizedMsg* sized) {
    float top = sized->clientH;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child)) {
        MathVec2 size = {};
        const MathVec2 max = {sized->clientW, 0.0f};
        FrameGetDesiredSize(&size, child, &max);
        top -= size.y;
        const MathVec2 offset = {0.0f, top}, box = {sized->clientW, size.y};
        FrameSetRect(child, &offset, &box);
    }
}

// Takes the widest row and the sum of the heights: rows of 120 x 20 and 150 x 30 give 150 x 50,
// and an empty list gives 0 x 0. The heights are asked for as in ListArrange, so both must change
// together.
void ListMeasure(uint32_t frame, const FrameMeasureMsg* m) {
    if (!m || !m->result) return;
    MathVec2 total = {};
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child)) {
        MathVec2 size = {};
        const MathVec2 max = {m->availW, 0.0f};
        FrameGetDesiredSize(&size, child, &max);
        if (size.x > total.x) total.x = size.x;
        total.y += size.y;
    }
    *m->result = total;
}

}  // namespace

// The preference message is taken out before the instance dispatch because UiCtl offers the page
// no handler for it here. The slot is tested first, as there may be no instance behind the frame.
void DlgCustomizeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_PREF_WINDOW_CHANGED) {
        if (const PrNotify* notify = (const PrNotify*)p1)
            if (hdr->param && *hdr->param) static_cast<CCustomize*>(UiCtlInstanceGet(hdr))->OnWindowChanged(notify->pref);
        FrameDefProc(hdr, p1, p2);
        return;
    }
    UiCtlInstance<CCustomize>(hdr, p1, p2);
}

void DlgCustomizeListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const DlgCustomizeQuery* query = p1 ? *(const DlgCustomizeQuery* const*)p1 : nullptr;
            ASSERT_TEXT(query, "data.createParam");
            ListCreate(frame, query);
            break;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // The child code is the window preference itself, so it goes to the store unchanged.
            if (n && n->notifyId == CTL_BTN_NOTIFY_CHECKED) PrSetWindowVisible(n->childCode, true);
            else if (n && n->notifyId == CTL_BTN_NOTIFY_UNCHECKED) PrSetWindowVisible(n->childCode, false);
            break;
        }
        case FRAME_MSG_SIZED: ListArrange(frame, (const FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE:
            // The default runs first and ListMeasure then overwrites its result. Returning here
            // keeps the default from running a second time and replacing it.
            FrameDefProc(hdr, p1, p2);
            ListMeasure(frame, (const FrameMeasureMsg*)p1);
            return;
        case UI_MSG_PREF_WINDOW_CHANGED: {
            const PrNotify* notify = (const PrNotify*)p1;
            if (!notify) break;
            // Preferences without a box, such as those of fixed windows, end here.
            if (uint32_t box = FrameGetChild(frame, notify->pref)) {
                // The new state is read from the record the message carries, not fetched from the
                // store again.
                const PrWindow* window = (const PrWindow*)notify->value;
                FrameSendMsg(box, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)((window->flags & PREF_WINDOW_VISIBLE) != 0),
                             nullptr);
            }
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
