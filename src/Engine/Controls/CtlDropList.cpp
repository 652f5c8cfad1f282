// The drop-down list control and its popup's classes.

#include "Engine/Controls/CtlDropList.h"

#include <algorithm>
#include <utility>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlList.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"

namespace {

// Shows one chosen item of a text list in a box with a square button and, while open, keeps a list
// child frame from which another item can be chosen. Messages reach the item object through
// CtlDropListProc and CtlDropListMsg, and whatever is not stopped there goes on to CtlDefProc. The
// popup is never stored: the child with code CTL_LIST is looked up each time, so its existence is
// the open state. Its rows are inserted in item order, so a row number is used directly as an item
// index. Display text arrives later by message, matched by a request id. Many calls can run the
// parent's handlers, so the frame's validity is tested after them.
constexpr uint32_t CTL_DROP_LIST_POPUP_STYLE = FRAME_STYLE_EPHEMERAL | FRAME_STYLE_POPUP | 0x100;
constexpr uint32_t CTL_DROP_LIST_TYPE_AHEAD = 32;  // characters kept of what was typed
constexpr uint32_t CTL_DROP_LIST_TIMER_TYPE_AHEAD = 0;
// The timer is restarted at each typed key, so the typed text is forgotten one second after the
// last key, not after the first.
constexpr float CTL_DROP_LIST_TYPE_AHEAD_SECONDS = 1.0f;
constexpr float CTL_DROP_LIST_DEFAULT_HEIGHT = 2000.0f;
constexpr float CTL_DROP_LIST_BUTTON_INSET = 16.0f;
constexpr uint32_t CTL_DROP_LIST_SORT_STACK = 32;
// The frame whose coordinates Place uses to see whether the popup would reach below zero.
constexpr uint32_t CTL_DROP_LIST_ROOT = 1;
constexpr uint32_t CTL_DROP_LIST_KEY_CLOSE_A = 20;   // closes the popup like Escape
constexpr uint32_t CTL_DROP_LIST_KEY_CLOSE_B = 105;  // closes the popup like Escape
constexpr uint32_t CTL_DROP_LIST_BOX_COLOR = 0xFF202020;
constexpr uint32_t CTL_DROP_LIST_BUTTON_OPEN = 0xFF8080FF;
constexpr uint32_t CTL_DROP_LIST_BUTTON_CLOSED = 0xFF404040;
constexpr uint32_t CTL_DROP_LIST_POPUP_BACK = 0xFF000000;
constexpr uint32_t CTL_DROP_LIST_NONE = 0xFFFFFFFFu;

// The last text request id given out, shared by all drop lists. It is incremented before use, so
// the first request gets 1 and an item's initial 0 matches none of the first requests.
uint32_t s_textId;

struct CtlDropListItem {
    uint32_t textId = 0;
    uint32_t resolved = CTL_DROP_LIST_NONE;  // where the display text starts in text
    uint32_t value = 0;
    // With the given text "Ok" the array holds O, k, 0 and its count is 3. The display text is
    // then appended at 3, and resolved becomes 3.
    Array<char16_t> text{128};  // the given text, terminated, then the display text, terminated
    uint32_t enabled = 1;

    bool IsResolved() const { return resolved != CTL_DROP_LIST_NONE; }
    // Returns an empty string until the display text has arrived, so callers may measure, compare
    // or copy it without a null check. The pointer leads into text and must not be kept across a
    // change to that array.
    const char16_t* Display() const { return IsResolved() ? text.Ptr() + resolved : u""; }
};

// The length excludes the terminator, so callers add 1 to copy the terminator too or to step to
// the next string.
uint32_t CtlDropListLength(const char16_t* text) {
    uint32_t n = 0;
    while (text[n]) ++n;
    return n;
}

class CtlDropList {
public:
    CtlDropList(uint32_t frameId, const CtlDropListCreate* create) : m_frame(frameId) {
        if (create && create->strings) {
            // The strings stand one after another, each with its terminator, and an empty string
            // ends them: "A", 0, "B", 0, 0 gives two items. They start enabled with value 0, and
            // the first is selected without a notification.
            for (const char16_t* s = create->strings; *s; s += CtlDropListLength(s) + 1) Add(s, 0, true);
            if (m_items.Count()) m_selection = 0;
        }
    }
    ~CtlDropList() { FreeItems(); }

    uint32_t Count() const { return m_items.Count(); }
    uint32_t Popup() const { return FrameGetChild(m_frame, CTL_LIST); }
    bool TabStop() const { return FrameTestStyles(m_frame, CTL_STYLE_TAB_STOP) != 0; }
    // Accepts any index, including -1 for no selection and rows past the end, so callers can pass
    // a row straight from the list.
    bool Enabled(int32_t index) const { return index >= 0 && (uint32_t)index < Count() && m_items[index]->enabled; }

    // Copies the text with its terminator, so the caller keeps its own buffer. The selection is
    // not touched: an item added to an empty list leaves it at -1.
    void Add(const char16_t* text, uint32_t value, bool enabled) {
        ASSERT_TEXT(text, "text");
        CtlDropListItem* item = new CtlDropListItem;
        item->value = value;
        item->enabled = enabled;
        item->text.Copy(text, CtlDropListLength(text) + 1);
        // The item must be in m_items before its text is requested, because OnResolved searches
        // there for the id.
        m_items.Add(item);
        Request(item);
    }

    // Takes a new id for each request, so an answer to an earlier request for the same item no
    // longer matches and is ignored.
    void Request(CtlDropListItem* item) {
        item->textId = ++s_textId;
        FrameTextSetString(m_frame, item->text.Ptr(), item->textId);
    }

    // The array holds plain pointers, so the items are deleted before the count is set to 0. The
    // selection is left as it was, and a caller that goes on using the object must reset it.
    void FreeItems() {
        for (uint32_t i = 0; i < Count(); ++i) delete m_items[i];
        m_items.SetCount(0);
    }

    // Asks the control's own class stack. The record is zeroed first, so without an answer there
    // is no list procedure and every offset is 0.
    CtlDropListPopupConfig Config() {
        CtlDropListPopupConfig config = {};
        FrameSendMsg(m_frame, CTL_DROP_LIST_MSG_POPUP_CONFIG, nullptr, &config);
        return config;
    }

    // Builds a new popup from the current items each time. Calling it while one exists is fatal,
    // so callers test Popup() first. The parent is not told here; OpenByUser does that.
    void Open() {
        ASSERT_TEXT(!Popup(), "!FrameGetChild(frameId, CTL_LIST)");
        CtlDropListPopupConfig config = Config();
        if (!FrameIsValid(m_frame)) return;
        uint32_t list = FrameCreate(m_frame, CTL_DROP_LIST_POPUP_STYLE, CTL_LIST,
                                    config.listProc ? config.listProc : CtlDropListPopupProc, nullptr, nullptr);
        // The tracking class goes on top of whichever list procedure was chosen, so hovering works
        // for a procedure from the configuration too.
        FramePushClass(list, CtlDropListPopupTrackProc, 0);
        uint32_t flag = FrameTestStyles(m_frame, CTL_DROP_LIST_STYLE_TEXT_FLAG) ? CTL_LIST_ITEM_STYLE_TEXT_FLAG : 0;
        for (uint32_t i = 0; i < Count(); ++i) {
            CtlListItem row = {};
            row.fieldMask = CtlListItem::FIELD_STYLE | CtlListItem::FIELD_TEXT;
            // The row receives the given text, not the display text, so it can be added before the
            // item is resolved.
            row.text = m_items[i]->text.Ptr();
            // An item that cannot be chosen is shown as a header row but still takes up a row,
            // which keeps row numbers equal to item indices.
            row.style = flag | (m_items[i]->enabled ? 0 : CTL_LIST_ITEM_STYLE_HEADER);
            CtlListInsertRow(list, &row);
        }
        if (m_selection >= 0) CtlListSetSelection(list, (uint32_t)m_selection);
        // The keys are handled by the drop list, not by the popup, so the drop list takes the
        // focus and the catch-all. OnKey then moves the list's selection. A control without the
        // tab stop style opens without touching the focus.
        if (TabStop()) {
            FrameRegisterKeyCatchAll(m_frame, 1);
            FrameSetKeyFocus(m_frame);
        }
    }

    // May be called when nothing is open. The parent's CLOSED notification is not sent here but in
    // the handler for the popup's destruction, so it does not depend on who destroyed the popup.
    void Close() {
        if (uint32_t list = Popup()) FrameDestroy(list);
        if (TabStop() && FrameIsValid(m_frame)) FrameUnregisterKeyCatchAll(m_frame);
    }

    // The user chose index: it becomes the selection and the parent hears of it.
    void Choose(int32_t index) {
        // Choosing the current item again gives no notification. OnKey relies on this when it
        // finds no other target.
        if (index == m_selection) return;
        // The selection is stored before the parent is notified, so a handler that asks for it
        // gets the new index.
        m_selection = index;
        FrameInvalidate(m_frame);
        FrameNotifyParent(m_frame, CTL_DROP_LIST_NOTIFY_SELECTION, (void*)(intptr_t)index, nullptr);
        if (!FrameIsValid(m_frame)) return;
        if (uint32_t list = Popup()) CtlListSetSelection(list, (uint32_t)index);
    }

    // For opening by key or pointer. CTL_DROP_LIST_MSG_OPEN calls Open directly, so a program that
    // opens the list gets no OPENED notification.
    void OpenByUser() {
        Open();
        if (FrameIsValid(m_frame)) FrameNotifyParent(m_frame, CTL_DROP_LIST_NOTIFY_OPENED, nullptr, nullptr);
    }

    // The popup row under a point of the drop list's client space, or none.
    uint32_t RowAt(float x, float y) {
        uint32_t list = Popup();
        if (!list) return CTL_LIST_INDEX_NULL;
        // The list's hit test expects the list's own coordinates, while the pointer messages
        // handled by the drop list use those of the drop list.
        MathVec2 point = {x, y}, mapped;
        FrameMapPoint(&mapped, m_frame, &point, list);
        uint32_t row = CTL_LIST_INDEX_NULL;
        CtlListHitTest(list, mapped.x, mapped.y, &row, nullptr);
        return row;
    }

    // The first item from `from` in steps of `step` that can be chosen; -1 for none.
    int32_t NextEnabled(int32_t from, int32_t step) const {
        // A start outside the items ends the loop at once, so callers may pass selection plus or
        // minus 1 unchecked. With item 1 disabled out of three, a start at 1 with step 1 returns
        // 2.
        for (int32_t i = from; i >= 0 && (uint32_t)i < Count(); i += step)
            if (m_items[i]->enabled) return i;
        return -1;
    }

    // Returns true when the key is used up. While the popup is closed, Escape, Left and Up are
    // passed on, whereas Down and Right open it without moving the selection.
    bool OnKey(uint32_t key) {
        bool open = Popup() != 0;
        int32_t target = m_selection;
        if (key == OS_INPUT_KEY_ESCAPE || key == CTL_DROP_LIST_KEY_CLOSE_A || key == CTL_DROP_LIST_KEY_CLOSE_B) {
            if (!open) return false;
            Close();
            return true;
        }
        if (key == OS_INPUT_KEY_DOWN || key == OS_INPUT_KEY_RIGHT) {
            if (!open) {
                OpenByUser();
                return true;
            }
            // Items that cannot be chosen are stepped over; with none further on, the
            // selection stays.
            int32_t next = NextEnabled(m_selection + 1, 1);
            if (next >= 0) target = next;
        } else if (key == OS_INPUT_KEY_LEFT || key == OS_INPUT_KEY_UP) {
            if (!open) return false;
            // With nothing selected the search begins at the last item. In an empty list that
            // start is -1, so NextEnabled returns -1 and nothing changes.
            int32_t prev = NextEnabled(m_selection < 0 ? (int32_t)Count() - 1 : m_selection - 1, -1);
            // For a tab stop with an open popup, every remaining key counts as typed text and is
            // used up, even when no item matches.
            if (prev >= 0) target = prev;
        } else if (TabStop() && open) {
            // Once 32 characters are held, further keys are not added, but the search still runs
            // and the timer still restarts.
            if (m_typeCount < CTL_DROP_LIST_TYPE_AHEAD)
                m_typeAhead[m_typeCount++] = key == OS_INPUT_KEY_SPACE ? u' ' : (char16_t)key;
            for (uint32_t i = 0; i < Count(); ++i) {
                if (!m_items[i]->enabled) continue;
                char16_t text[CTL_DROP_LIST_TYPE_AHEAD];
                CopyText(i, CTL_DROP_LIST_TYPE_AHEAD, text);
                // Compares only as many characters as were typed, ignoring case, and the first
                // enabled match from the top wins. With "Red", "Green" and "Grey", typing G, R, E,
                // Y selects Green until the Y selects Grey.
                if (!StrCmpI(text, m_typeAhead, m_typeCount)) {
                    target = (int32_t)i;
                    break;
                }
            }
            FrameKillTimer(m_frame, CTL_DROP_LIST_TIMER_TYPE_AHEAD);
            FrameSetTimer(m_frame, CTL_DROP_LIST_TIMER_TYPE_AHEAD, CTL_DROP_LIST_TYPE_AHEAD_SECONDS);
        } else {
            return false;
        }
        Choose(target);
        return true;
    }

    // Copies the display text, cut to fit, and always terminates it when capacity is not 0.
    // "Hello" with capacity 4 gives "Hel" and the terminator; an unresolved item gives an empty
    // string.
    void CopyText(uint32_t index, uint32_t capacity, char16_t* buffer) const {
        if (!capacity) return;
        const char16_t* display = m_items[index]->Display();
        uint32_t n = std::min(CtlDropListLength(display), capacity - 1);
        for (uint32_t i = 0; i < n; ++i) buffer[i] = display[i];
        buffer[n] = 0;
    }

    // Positions the popup against the control's outer rectangle, with y growing upwards. For a box
    // from y 100 to 120, a list 60 high and no offsets, the bottom edge is at 40. If that point
    // maps below 0 on the root, the bottom edge goes to 120 instead.
    void Place(const FrameSizedMsg* msg) {
        uint32_t list = Popup();
        if (!list) return;
        const MathRect& outer = msg->outer;
        ASSERT_TEXT(outer.x0 <= outer.x1 && outer.y0 <= outer.y1, "MathRectIsValid(rect)");
        CtlDropListPopupConfig config = Config();
        // Asking for the configuration runs other class procedures, which may have destroyed
        // either frame.
        if (!FrameIsValid(m_frame) || !FrameIsValid(list)) return;
        float width = outer.x1 - outer.x0;
        // The desired height is measured with the box's full width and the height limit. The inset
        // and width adjustment are applied only to the final size.
        MathVec2 maxDims = {width, m_maxHeight}, desired;
        FrameGetDesiredSize(&desired, list, &maxDims);
        MathVec2 pos = {outer.x0 + config.xInset, outer.y0 - desired.y + config.offsetBelow};
        MathVec2 size = {width - config.xInset + config.widthAdjust, desired.y};
        MathVec2 onRoot;
        FrameMapPoint(&onRoot, m_frame, &pos, CTL_DROP_LIST_ROOT);
        if (onRoot.y < 0.0f) pos.y = outer.y1 + config.offsetAbove;  // no room below: above the box
        FrameSetRect(list, &pos, &size);
    }

    // Asks for one line of text, as wide as the widest resolved item and at least as wide as the
    // font is high. Unresolved items are left out; OnResolved requests a new layout when their
    // text comes. An available size of 0 or less counts as no limit.
    void Measure(const FrameMeasureMsg* msg) {
        float font = FrameGetFontHeight(m_frame), width = font;
        MathRect rect = {0.0f, 0.0f, msg->availW > 0.0f ? msg->availW : 1.0e6f, msg->availH > 0.0f ? msg->availH : 1.0e6f};
        for (uint32_t i = 0; i < Count(); ++i) {
            if (!m_items[i]->IsResolved()) continue;
            MathVec2 size;
            FrameMeasureText(&size, m_frame, m_items[i]->Display(), -1, &rect, FRAME_TEXT_SINGLE_LINE,
                             FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
            width = std::max(width, size.x);
        }
        *msg->result = {width, font};
    }

    // An id that belongs to no item is ignored, which covers items cleared meanwhile and requests
    // replaced by OnUiScale. A second answer to the same request is fatal.
    void OnResolved(const FrameTextResolvedMsg* msg) {
        for (uint32_t i = 0; i < Count(); ++i) {
            CtlDropListItem* item = m_items[i];
            if (item->textId != msg->tag) continue;
            ASSERT_TEXT(!item->IsResolved(), "ptr->offset == (unsigned)-1");
            // The offset must be taken before the append: the current count is where the display
            // text will start.
            item->resolved = item->text.Count();
            item->text.AddN(msg->text, CtlDropListLength(msg->text) + 1);
            if (m_sortFunc) Sort();
            FrameInvalidate(m_frame);
            FrameRequestLayout(m_frame);
            return;
        }
    }

    // The sort function answers non-zero when the first item belongs after the second. Equal items
    // should give 0 both ways, and then neither scan in Sort stops at them.
    bool After(const CtlDropListItem* a, const CtlDropListItem* b) const {
        return m_sortFunc(a->Display(), a->value, b->Display(), b->value) != 0;
    }

    // An in-place quicksort; items whose display text has not arrived never stop a scan, so
    // they stay roughly where they are until their text comes and sorts them again. The
    // selected item stays selected wherever it moves.
    void Sort() {
        ASSERT_TEXT(m_sortFunc, "prop->sortFunc");
        if (Count() < 2) return;
        // Remembers the item itself because its index changes. The items are swapped as pointers,
        // so this one stays valid, and its new index is looked up at the end without notifying the
        // parent.
        CtlDropListItem* selected = m_selection >= 0 ? m_items[m_selection] : nullptr;
        struct Range {
            int32_t lo, hi;
        } stack[CTL_DROP_LIST_SORT_STACK];
        uint32_t depth = 0;
        int32_t lo = 0, hi = (int32_t)Count() - 1;
        CtlDropListItem** items = m_items.Ptr();
        for (;;) {
            while (lo < hi) {
                // The middle item becomes the pivot and waits at lo. For C, A, B the swap gives A,
                // C, B; A is then in place, and the range 1 to 2 is sorted next, giving A, B, C.
                std::swap(items[lo], items[lo + (hi - lo) / 2]);
                const CtlDropListItem* pivot = items[lo];
                int32_t i = lo, j = hi + 1;
                for (;;) {
                    do ++i;
                    while (i <= hi && !(items[i]->IsResolved() && After(items[i], pivot)));
                    do --j;
                    while (j > lo && !(items[j]->IsResolved() && After(pivot, items[j])));
                    if (i >= j) break;
                    std::swap(items[i], items[j]);
                }
                // Scanning has ended with j at the pivot's final place, so the pivot is swapped
                // there and both remaining ranges leave it out.
                std::swap(items[lo], items[j]);
                ASSERT_TEXT(depth < CTL_DROP_LIST_SORT_STACK, "depth < arrsize(stack)");
                // The larger part is stacked and the smaller one is sorted at once. Each stacked
                // level thus at least halves the range in hand, so 32 entries are enough for any
                // 32-bit count.
                if (j - lo < hi - j) {
                    stack[depth++] = {j + 1, hi};
                    hi = j - 1;
                } else {
                    stack[depth++] = {lo, j - 1};
                    lo = j + 1;
                }
            }
            if (!depth) break;
            --depth;
            lo = stack[depth].lo;
            hi = stack[depth].hi;
        }
        if (selected)
            for (uint32_t i = 0; i < Count(); ++i)
                if (m_items[i] == selected) m_selection = (int32_t)i;
    }

    // Drops each display text and asks for it again, cutting the array back to the given text
    // first. Until the answers come, the items display as empty and take no part in sorting.
    void OnUiScale() {
        for (uint32_t i = 0; i < Count(); ++i) {
            CtlDropListItem* item = m_items[i];
            if (!item->text.Count()) continue;
            if (item->IsResolved()) item->text.SetCount(item->resolved);
            item->resolved = CTL_DROP_LIST_NONE;
            Request(item);
        }
    }

    void DrawBack(const FrameContentRequestMsg* request) {
        const MathRect& r = request->rect;
        float h = r.y1 - r.y0;
        // The button is a square as wide as the control is high, at the right end. A rectangle 200
        // wide and 20 high gives a box from 0 to 180 and a button from 180 to 200.
        MathRect box = {r.x0, r.y0, r.x1 - h, r.y1}, button = {r.x1 - h, r.y0, r.x1, r.y1};
        uint32_t colors[2] = {CTL_DROP_LIST_BOX_COLOR, Popup() ? CTL_DROP_LIST_BUTTON_OPEN : CTL_DROP_LIST_BUTTON_CLOSED};
        const MathRect* rects[2] = {&box, &button};
        for (int i = 0; i < 2; ++i) {
            HGrMaterial material = GrMaterialCreateColorSimple(&colors[i]);
            FrameContentAddMaterial(m_frame, rects[i], material, {1.0f, 1.0f}, {0.0f, 0.0f}, request->layer, nullptr);
            HandleClose(HandleOf(material));
        }
    }

    uint32_t m_frame;
    Array<CtlDropListItem*> m_items{8};
    char16_t m_typeAhead[CTL_DROP_LIST_TYPE_AHEAD + 1] = {};
    uint32_t m_typeCount = 0;
    float m_maxHeight = CTL_DROP_LIST_DEFAULT_HEIGHT;
    // An index into m_items, or -1 for none. Sort and the clear message must keep it in step with
    // the array.
    int32_t m_selection = -1;
    CtlDropListSortFunc m_sortFunc = nullptr;
    // Set when a touch press lands on the closed control, and cleared by the next primary release,
    // whether or not that release opens the popup.
    uint32_t m_openOnRelease = 0;
};

// Fatal when the frame has no object, so it may be called only between the create and destroy
// messages.
CtlDropList* CtlDropListGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "prop");
    return (CtlDropList*)*hdr->param;
}

// Returns true when the message stops here.
bool CtlDropListMsg(CtlDropList* obj, const FrameMsgHdr* hdr, void* p1, void* p2) {
    uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            if (request->kind != 0) return false;
            obj->DrawBack(request);
            // Stopped here because this control has already supplied its own background.
            return true;
        }
        case FRAME_MSG_GET_INSETS: {
            float* insets = (float*)p2;
            insets[0] = insets[1] = insets[3] = 0.0f;
            insets[2] = CTL_DROP_LIST_BUTTON_INSET;
            return true;
        }
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
            int32_t sel = obj->m_selection;
            if (sel >= 0 && obj->m_items[sel]->IsResolved() && (msg->layers & (1u << FRAME_LAYER_TEXT))) {
                MathRect rect = {0.0f, 0.0f, msg->clientW, msg->clientH};
                // The label goes through the control's own class stack, so a class above can draw
                // it differently. If none stops the message, the last message case below adds it
                // as plain text.
                FrameSendTextMsg(frame, CTL_DROP_LIST_MSG_DRAW_TEXT, obj->m_items[sel]->Display(), -1, &rect,
                                 FRAME_TEXT_VCENTER | FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0, 0, nullptr,
                                 nullptr);
            }
            return false;
        }
        case FRAME_MSG_KEY_DOWN: return obj->OnKey(((const FrameKeyMsg*)p1)->key);
        case FRAME_MSG_KEY_FOCUS:
            // Losing the focus closes the popup, since the keys that work it no longer arrive.
            if (!p1) {
                obj->Close();
                FrameInvalidate(frame);
            }
            return false;
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* msg = (const FrameMouseMsg*)p1;
            if (msg->button != FRAME_BUTTON_LEFT) return false;
            // A press on the control while the popup is open closes it. Otherwise a mouse opens it
            // at once, while touch waits for the release.
            if (obj->Popup()) obj->Close();
            else if (msg->source & FRAME_POINTER_TOUCH) obj->m_openOnRelease = 1;
            else obj->OpenByUser();
            return false;
        }
        case FRAME_MSG_MOUSE_MOVE: {
            const FrameMouseMsg* msg = (const FrameMouseMsg*)p1;
            // Dragging with the primary button held only moves the list's own selection as a
            // highlight. m_selection and the parent are left alone until the release.
            if (!(msg->buttonState & 1) || !obj->Popup()) return false;
            uint32_t row = obj->RowAt(msg->x, msg->y);
            if (row != CTL_LIST_INDEX_NULL) CtlListSetSelection(obj->Popup(), row);
            return false;
        }
        case FRAME_MSG_MOUSE_UP: {
            const FrameMouseMsg* msg = (const FrameMouseMsg*)p1;
            if (msg->button != FRAME_BUTTON_LEFT) return false;
            uint32_t openOnRelease = obj->m_openOnRelease;
            obj->m_openOnRelease = 0;
            if (obj->Popup()) {
                // A release over a row that cannot be chosen counts as one outside any row.
                uint32_t row = obj->RowAt(msg->x, msg->y);
                // The popup stays open here, so the release of the click that opened it does not
                // close it again.
                if (row == CTL_LIST_INDEX_NULL || !obj->Enabled((int32_t)row)) return false;
                obj->Choose((int32_t)row);
                if (FrameIsValid(frame)) obj->Close();
            } else if (openOnRelease && msg->over) {
                obj->OpenByUser();
            }
            return false;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // Accepts notifications from the current popup only; other children's pass on to the
            // base.
            if (n->childCode != CTL_LIST || n->frameId != obj->Popup()) return false;
            switch (n->notifyId) {
                case FRAME_NOTIFY_CREATED:
                    // The button changes colour with the open state, and the new layout lets Place
                    // position the popup.
                    FrameInvalidate(frame);
                    FrameInvalidateLayout(frame);
                    break;
                case FRAME_NOTIFY_DESTROYING:
                    FrameNotifyParent(frame, CTL_DROP_LIST_NOTIFY_CLOSED, nullptr, nullptr);
                    // The parent's handler may have destroyed this control, and then the message
                    // must not travel further.
                    if (!FrameIsValid(frame)) return true;
                    FrameInvalidate(frame);
                    FrameInvalidateLayout(frame);
                    break;
                case CTL_LIST_NOTIFY_CLICK:
                case CTL_LIST_NOTIFY_CONTEXT: {
                    int32_t row = (int32_t)((const CtlListPointNotify*)n->p1)->row;
                    if (!obj->Enabled(row)) break;
                    obj->Choose(row);
                    // Choosing the item that is already selected notifies nobody but still closes
                    // the popup.
                    if (FrameIsValid(frame)) obj->Close();
                    break;
                }
                default: break;
            }
            return false;
        }
        case FRAME_MSG_SHOW:
            if (!p1) obj->Close();
            return false;
        case FRAME_MSG_SIZED: obj->Place((const FrameSizedMsg*)p1); return false;
        case FRAME_MSG_MEASURE: obj->Measure((const FrameMeasureMsg*)p1); return false;
        case FRAME_MSG_TEXT_STYLE:
            FrameInvalidate(frame);
            FrameRequestLayout(frame);
            return false;
        case FRAME_MSG_TEXT_RESOLVED: obj->OnResolved((const FrameTextResolvedMsg*)p1); return false;
        case FRAME_MSG_TIMER:
            // The type-ahead timer is the only one this control sets, so the timer id is not
            // checked.
            obj->m_typeCount = 0;
            obj->m_typeAhead[0] = 0;
            return false;
        case FRAME_MSG_UI_SCALE: obj->OnUiScale(); return false;

        case CTL_DROP_LIST_MSG_ADD:
        case CTL_DROP_LIST_MSG_ADD_DISABLED: {
            const CtlDropListAddMsg* msg = (const CtlDropListAddMsg*)p1;
            obj->Add(msg->text, msg->value, hdr->msgId == CTL_DROP_LIST_MSG_ADD);
            return false;
        }
        case CTL_DROP_LIST_MSG_CLEAR:
            // The popup goes before the items, so no row is left referring to a deleted item. The
            // parent may destroy the control on hearing of the close, hence the test that follows.
            obj->Close();
            if (!FrameIsValid(frame)) return true;
            obj->FreeItems();
            obj->m_selection = -1;
            FrameInvalidate(frame);
            FrameRequestLayout(frame);
            return false;
        case CTL_DROP_LIST_MSG_CLOSE: obj->Close(); return false;
        case CTL_DROP_LIST_MSG_GET_COUNT: *(uint32_t*)p1 = obj->Count(); return false;
        case CTL_DROP_LIST_MSG_GET_SELECTION: *(int32_t*)p1 = obj->m_selection; return false;
        case CTL_DROP_LIST_MSG_GET_TEXT: {
            const CtlDropListTextMsg* msg = (const CtlDropListTextMsg*)p1;
            ASSERT_TEXT(msg->index < obj->Count(), "msg->index < prop->items.Count()");
            obj->CopyText(msg->index, msg->capacity, msg->buffer);
            return false;
        }
        case CTL_DROP_LIST_MSG_GET_VALUE: {
            CtlDropListValueMsg* msg = (CtlDropListValueMsg*)p1;
            ASSERT_TEXT(msg->index < obj->Count(), "msg->index < prop->items.Count()");
            msg->value = obj->m_items[msg->index]->value;
            return false;
        }
        case CTL_DROP_LIST_MSG_OPEN:
            if (!obj->Popup()) obj->Open();
            return false;
        case CTL_DROP_LIST_MSG_SET_HEIGHT:
            obj->m_maxHeight = *(const float*)p1;
            if (obj->Popup()) FrameInvalidateLayout(frame);
            return false;
        case CTL_DROP_LIST_MSG_SELECT: {
            uint32_t selection = (uint32_t)(uintptr_t)p1;
            ASSERT_TEXT(selection == (uint32_t)-1 || selection < obj->Count(),
                        "selection == (unsigned)-1 || selection < prop->items.Count()");
            // Here -1 means the last item, not none: with five items it selects index 4. In an
            // empty list it gives -1, no selection. The parent is not notified, and disabled items
            // are accepted.
            obj->m_selection = selection == (uint32_t)-1 ? (int32_t)obj->Count() - 1 : (int32_t)selection;
            FrameInvalidate(frame);
            if (uint32_t list = obj->Popup()) CtlListSetSelection(list, (uint32_t)obj->m_selection);
            return false;
        }
        case CTL_DROP_LIST_MSG_SET_SORT: {
            CtlDropListSortFunc func = (CtlDropListSortFunc)p1;
            // Setting the same function again does not sort again. Null stops later sorting and
            // leaves the items in their present order.
            if (func == obj->m_sortFunc) return false;
            obj->m_sortFunc = func;
            if (func) {
                obj->Sort();
                FrameInvalidate(frame);
            }
            return false;
        }
        case CTL_DROP_LIST_MSG_SET_VALUE: {
            const CtlDropListValueMsg* msg = (const CtlDropListValueMsg*)p1;
            ASSERT_TEXT(msg->index == (uint32_t)-1 || msg->index < obj->Count(),
                        "msg.index == (unsigned)-1 || msg.index < prop->items.Count()");
            // As in selecting, -1 stands for the last item. In an empty list the subtraction wraps
            // to the largest value, which the next test rejects.
            uint32_t index = msg->index == (uint32_t)-1 ? obj->Count() - 1 : msg->index;
            if (index < obj->Count()) obj->m_items[index]->value = msg->value;
            return false;
        }
        case CTL_DROP_LIST_MSG_DRAW_TEXT: FrameContentAddText(frame, (const FrameTextLayoutRecord*)p1); return false;
        default: return false;
    }
}

}  // namespace

void CtlDropListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        // Class messages are answered before the object is fetched, because the fetch is fatal
        // without a created control.
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc; return;
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: return;
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!*hdr->param, "!prop");
            *hdr->param = (uintptr_t) new CtlDropList(hdr->frameId, *(const CtlDropListCreate**)p1);
            // The subscription brings the UI scale message that makes OnUiScale request the texts
            // again.
            FrameSubscribeMsg(hdr->frameId, FRAME_MSG_UI_SCALE);
            FrameSetGamepadFlags(hdr->frameId, 0x30, 0);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete CtlDropListGet(hdr);
            *hdr->param = 0;
            break;
        default:
            if (CtlDropListMsg(CtlDropListGet(hdr), hdr, p1, p2)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

// The default popup class: a list with a plain black background. Requests of other kinds go on to
// CtlListProc.
void CtlDropListPopupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlListProc; return;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            if (request->kind != 0) break;
            uint32_t color = CTL_DROP_LIST_POPUP_BACK;
            HGrMaterial material = GrMaterialCreateColorSimple(&color);
            FrameContentAddMaterial(hdr->frameId, &request->rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, request->layer,
                                    request->outModel);
            HandleClose(HandleOf(material));
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Moves the list's highlight under the pointer while no button is held; with the primary button
// held, the drop list's own move handler does it. Neither changes the chosen item.
void CtlDropListPopupTrackProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MOUSE_MOVE) {
        const FrameMouseMsg* msg = (const FrameMouseMsg*)p1;
        if (!msg->buttonState) {
            uint32_t row = CTL_LIST_INDEX_NULL;
            CtlListHitTest(hdr->frameId, msg->x, msg->y, &row, nullptr);
            if (row != CTL_LIST_INDEX_NULL) CtlListSetSelection(hdr->frameId, row);
        }
    }
    FrameDefProc(hdr, p1, p2);
}

// --- Senders ---------------------------------------------------------------------------------

void CtlDropListAddItem(uint32_t frameId, const char16_t* text, uint32_t value) {
    ASSERT_TEXT(text, "text");
    CtlDropListAddMsg msg = {text, value};
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_ADD, &msg, nullptr);
}
void CtlDropListAddDisabledItem(uint32_t frameId, const char16_t* text, uint32_t value) {
    ASSERT_TEXT(text, "text");
    CtlDropListAddMsg msg = {text, value};
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_ADD_DISABLED, &msg, nullptr);
}
uint32_t CtlDropListGetCount(uint32_t frameId) {
    uint32_t count = 0;
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_GET_COUNT, &count, nullptr);
    return count;
}
int32_t CtlDropListGetSelection(uint32_t frameId) {
    // Also the result when the message goes unanswered.
    int32_t selection = -1;
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_GET_SELECTION, &selection, nullptr);
    return selection;
}
void CtlDropListGetItemText(uint32_t frameId, uint32_t index, uint32_t capacity, char16_t* buffer) {
    CtlDropListTextMsg msg = {index, capacity, buffer};
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_GET_TEXT, &msg, nullptr);
}
uint32_t CtlDropListGetItemValue(uint32_t frameId, uint32_t index) {
    CtlDropListValueMsg msg = {index, 0};
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_GET_VALUE, &msg, nullptr);
    return msg.value;
}
void CtlDropListSetItemValue(uint32_t frameId, uint32_t index, uint32_t value) {
    CtlDropListValueMsg msg = {index, value};
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_SET_VALUE, &msg, nullptr);
}
// Does nothing when the popup is already open.
void CtlDropListOpen(uint32_t frameId) { FrameSendMsg(frameId, CTL_DROP_LIST_MSG_OPEN, nullptr, nullptr); }
bool CtlDropListIsOpen(uint32_t frameId) {
    ASSERT_TEXT(frameId, "frameId");
    // Looks at the frame tree directly instead of sending a message.
    return FrameGetChild(frameId, CTL_LIST) != 0;
}
void CtlDropListSetListHeight(uint32_t frameId, float height) {
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_SET_HEIGHT, &height, nullptr);
}
