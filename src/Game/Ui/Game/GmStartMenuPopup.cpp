// The popup menu of the start menu and its rows: one row per shown item in the menu's order,
// separators between the groups. A row is chosen by a click, by the gamepad's accept, or by
// releasing a drag from the bar over it; dragged further it becomes a shortcut button.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrModel.h"
#include "Game/Const/ConstKey.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Controls/GmCtlSelection.h"
#include "Game/Ui/Game/GmStartMenu.h"

namespace {

// Equal to the item count, so it can't collide with an item's index. The same number stands for
// "no item" elsewhere in this code.
constexpr uint32_t SEPARATOR = GM_START_MENU_ITEMS;
// Items 0 to 16 each stand here once, with three separators between four groups. An item taken out
// of this list would get no row, whatever GmStartMenuItemIsShown says.
constexpr uint32_t MENU_ORDER[] = {3,  12, 6, SEPARATOR, 16, 13, 14, 5, 4, SEPARATOR, 10, 11,
                                   9,  8,  SEPARATOR, 15, 2,  0,  7,  1};
constexpr uint32_t MENU_CLASS_STYLE = FRAME_STYLE_EPHEMERAL | FRAME_STYLE_POPUP;
constexpr uint32_t PART_STYLE = 0x300;
constexpr uint32_t MENU_ART = 143778;
constexpr uint32_t MENU_ART_OP = 7;
constexpr float MENU_MIN_WIDTH = 180.0f;
constexpr MathRect MENU_INSETS = {4.0f, 24.0f, 10.0f, 10.0f};  // left, bottom, right, top

enum : uint32_t { ROW_CHILD_ICON, ROW_CHILD_SELECTION, ROW_CHILD_LABEL, ROW_CHILD_KEY };
constexpr uint32_t ROW_GAMEPAD_FLAGS = FRAME_GAMEPAD_ACTIONS | FRAME_GAMEPAD_GROUP;
constexpr uint32_t ICON_STYLE = GM_START_MENU_ICON_NO_TIP | GM_START_MENU_ICON_SHORTCUT | PART_STYLE;
constexpr uint32_t LABEL_STYLE = 0x22300, KEY_STYLE = 0x24300;
constexpr uint32_t SELECTION_STYLE = FRAME_STYLE_FILL;
constexpr int32_t SELECTION_DEPTH = -1;
constexpr uint32_t TEXT_STYLE = 7, TEXT_FLAGS = 16;
constexpr uint32_t COLOR_AVAILABLE = 0xFFFFEAB8, COLOR_UNAVAILABLE = 0xFFA0A0A0;
constexpr float ROW_HEIGHT = 24.0f, ICON_SIDE = 21.0f, LABEL_X = 28.0f;
constexpr float KEY_NARROW = 26.0f;
// Compared with a squared distance, so a drag starts 4 units away from the press.
constexpr float DRAG_START_SQUARED = 16.0f;
// The grab point is half the size, which puts the pointer at the centre of the dragged image.
constexpr MathVec2 DRAG_SIZE = {24.0f, 24.0f}, DRAG_GRAB = {12.0f, 12.0f};
constexpr uint32_t CURSOR_REFUSE = 8957, CURSOR_REFUSE_ART = 89820, CURSOR_ACCEPT = 9075;
constexpr uint32_t MSG_ROW_HIGHLIGHT = 85;

struct Menu {
    uint32_t frameId;
    // The item whose row is lit, or GM_START_MENU_ITEMS when none is.
    uint32_t highlighted = GM_START_MENU_ITEMS;
    uint32_t separators = 0;
};

struct Row {
    uint32_t frameId;
    uint32_t item;
    // Where the left button last went down in the row; RowMouseMove measures the drag distance
    // from it.
    MathVec2 press = {0.0f, 0.0f};
    // Set from the start of a drag until its end or the next left press, so that the release of a
    // drag doesn't also choose the row.
    bool dragging = false;
};

// --- The menu ----------------------------------------------------------------------------------

void MenuCreate(Menu* menu) {
    FrameSetMouseFlags(menu->frameId, 0, ~0u);
    for (uint32_t item : MENU_ORDER) {
        // As unsigned numbers the codes run 0xFFFFFFF0, 0xFFFFFFF1, 0xFFFFFFF2, far above the
        // items, which is how GmStartMenuRowAt tells separators from rows.
        if (item == SEPARATOR) {
            // Separators take codes below the rows' (wrapping from -16 up).
            FrameCreate(menu->frameId, PART_STYLE, menu->separators++ - 16u, UiCtlSeparatorProc, nullptr, nullptr);
        } else if (GmStartMenuItemIsShown(item)) {
            // The item is both the child code and the create parameter. The menu relies on the
            // code to find a row by its item and to read the item back from a row's notice.
            FrameCreate(menu->frameId, PART_STYLE, item, GmStartMenuRowProc, (void*)(uintptr_t)item, nullptr);
        }
    }
}

// Hidden children are passed over, and since layout and measuring both walk through here, they
// agree on which rows take up space.
template <typename Each>
void ForShownChildren(uint32_t frame, Each each) {
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (FrameIsShown(child)) each(child);
}

MathVec2 ChildWants(uint32_t child, float width) {
    const MathVec2 offer = {width, 0.0f};
    MathVec2 wanted = {0.0f, 0.0f};
    FrameGetDesiredSize(&wanted, child, &offer);
    return wanted;
}

// Rows are stacked from the top edge down, and y grows upwards. With a client height of 100 and
// two rows of 24, the first sits at y 76 and the second at 52.
void MenuLayout(uint32_t frame, const FrameSizedMsg* sized) {
    float top = sized->clientH;
    ForShownChildren(frame, [&](uint32_t child) {
        const float h = ChildWants(child, sized->clientW).y;
        top -= h;
        const MathVec2 at = {0.0f, top}, size = {sized->clientW, h};
        FrameSetRect(child, &at, &size);
    });
}

// The width is that of the widest shown child but at least MENU_MIN_WIDTH: wishes of 150 and 210
// give 210, while 150 alone gives 180. The height is the sum of the heights MenuLayout will hand
// out.
void MenuMeasure(uint32_t frame, const FrameMeasureMsg* m) {
    if (!m->result) return;
    MathVec2 total = {MENU_MIN_WIDTH, 0.0f};
    ForShownChildren(frame, [&](uint32_t child) {
        const MathVec2 wanted = ChildWants(child, m->availW);
        total.x = std::max(total.x, wanted.x);
        total.y += wanted.y;
    });
    *m->result = total;
}

// Turns a row's notice into one for the menu's parent. A row sends no item with it, so the item is
// taken from the child code.
void MenuChildNotify(Menu* menu, const FrameNotifyMsg* n) {
    const uint32_t frame = menu->frameId;
    switch (n->notifyId) {
        case GM_START_MENU_NOTIFY_DROP: {
            const MathVec2* point = (const MathVec2*)n->p1;
            GmStartMenuDrop drop = {n->childCode, {0.0f, 0.0f}};
            // The row has already mapped the point into the menu's space; this takes it one level
            // up, into the space of the menu's parent. Without a point the drop stays at 0, 0.
            if (point) FrameMapPoint(&drop.point, frame, point, FrameGetParent(frame));
            FrameNotifyParent(frame, GM_START_MENU_NOTIFY_DROP, &drop, nullptr);
            return;
        }
        case GM_START_MENU_NOTIFY_CHOOSE:
            FrameNotifyParent(frame, GM_START_MENU_NOTIFY_CHOOSE, (void*)(uintptr_t)n->childCode, nullptr);
            return;
        case GM_START_MENU_NOTIFY_CLOSE: FrameNotifyParent(frame, GM_START_MENU_NOTIFY_CLOSE, nullptr, nullptr); return;
        default: return;
    }
}

// A null point means that no row is hovered. The same goes for a point over a separator or outside
// the rows, since GmStartMenuRowAt then returns GM_START_MENU_ITEMS.
void MenuHover(Menu* menu, const MathVec2* point) {
    const uint32_t item = point ? GmStartMenuRowAt(menu->frameId, point) : GM_START_MENU_ITEMS;
    // Moves within the same row send nothing.
    if (item == menu->highlighted) return;
    // The old row is put out before the new one is lit. The range test comes first because
    // GM_START_MENU_ITEMS is not the code of any row.
    if (uint32_t old = menu->highlighted < GM_START_MENU_ITEMS ? FrameGetChild(menu->frameId, menu->highlighted) : 0)
        FrameSendMsg(old, MSG_ROW_HIGHLIGHT, nullptr, nullptr);
    menu->highlighted = item;
    if (uint32_t row = item < GM_START_MENU_ITEMS ? FrameGetChild(menu->frameId, item) : 0)
        FrameSendMsg(row, MSG_ROW_HIGHLIGHT, (void*)(uintptr_t)1, nullptr);
}

// --- A row -------------------------------------------------------------------------------------

void RowCreate(Row* row) {
    ASSERT_TEXT(row->item < GM_START_MENU_ITEMS, "m_item < START_MENU_ITEMS");
    const uint32_t frame = row->frameId;
    FrameSetGamepadFlags(frame, ROW_GAMEPAD_FLAGS, 0);
    const uint32_t icon =
        FrameCreate(frame, ICON_STYLE, ROW_CHILD_ICON, GmStartMenuIconProc, (void*)(uintptr_t)row->item, nullptr);
    FrameSetMouseFlags(icon, 16, 1);
    const uint32_t selection = FrameCreate(frame, SELECTION_STYLE, ROW_CHILD_SELECTION, GmCtlSelectionProc, nullptr, nullptr);
    FrameSetDepthLayer(selection, SELECTION_DEPTH);
    const bool available = GmStartMenuItemIsAvailable(row->item);
    const uint32_t label = FrameCreate(frame, LABEL_STYLE, ROW_CHILD_LABEL, CtlTextProc, nullptr, nullptr);
    FrameSetTextStyle(label, TEXT_STYLE);
    CtlSendMsg90(label, TEXT_FLAGS);
    const uint32_t labelColor = available ? COLOR_AVAILABLE : COLOR_UNAVAILABLE;
    CtlSendMsg89(label, (uintptr_t)&labelColor);
    CtlTextSetCodedText(label, GmStartMenuItemGetText(row->item));
    uint32_t key = 0, systemKey = 0;
    GmStartMenuItemGetKey(row->item, &key, &systemKey);
    // The key's name is left out while a gamepad is active or when the item has no key in range.
    // RowLayout and RowMeasure detect this by the missing child, so no flag is kept.
    if (!FrameIsGamepadActive() && systemKey < FRAME_KEY_REMAP_COUNT) {
        const uint32_t keyText = FrameCreate(frame, KEY_STYLE, ROW_CHILD_KEY, CtlTextProc, nullptr, nullptr);
        FrameSetTextStyle(keyText, TEXT_STYLE);
        CtlSendMsg90(keyText, TEXT_FLAGS);
        // Only the unavailable colour is set; an available item's key keeps the text control's own
        // colour.
        if (!available) CtlSendMsg89(keyText, (uintptr_t)&COLOR_UNAVAILABLE);
        CtlTextSetText(keyText, ConstKeyGetName(systemKey));
    }
}

// Mouse focus, the menu's highlight message and the icon's notice all come through here, so
// selection and icon change together whichever one caused it.
void RowHighlight(const Row* row, bool on) {
    if (uint32_t selection = FrameGetChild(row->frameId, ROW_CHILD_SELECTION))
        FrameSendMsg(selection, GM_CTL_SELECTION_MSG_SET_HOVER, (void*)(uintptr_t)on, nullptr);
    if (uint32_t icon = FrameGetChild(row->frameId, ROW_CHILD_ICON))
        FrameSendMsg(icon, GM_START_MENU_ICON_MSG_HIGHLIGHT, (void*)(uintptr_t)on, nullptr);
}

// An absent child counts as zero width, so callers needn't test for it first.
float ChildWidth(uint32_t row, uint32_t code) {
    const uint32_t child = FrameGetChild(row, code);
    return child ? ChildWants(child, 0.0f).x : 0.0f;
}

void RowLayout(uint32_t frame, const FrameSizedMsg* sized) {
    const float w = sized->clientW, h = sized->clientH;
    if (uint32_t icon = FrameGetChild(frame, ROW_CHILD_ICON)) {
        // Centred vertically: in a row 24 high the icon starts at 1.5.
        const MathVec2 at = {0.0f, (h - ICON_SIDE) / 2}, size = {ICON_SIDE, ICON_SIDE};
        FrameSetRect(icon, &at, &size);
    }
    if (uint32_t label = FrameGetChild(frame, ROW_CHILD_LABEL)) {
        // The label keeps to the top 24 units of the row, so y is 0 at the usual height and grows
        // only if the row is taller.
        const MathVec2 at = {LABEL_X, h - ROW_HEIGHT}, size = {ChildWidth(frame, ROW_CHILD_LABEL), ROW_HEIGHT};
        FrameSetRect(label, &at, &size);
    }
    if (uint32_t key = FrameGetChild(frame, ROW_CHILD_KEY)) {
        // In a row 180 wide, a key name of width 20 starts at 157 and is centred on 167, while one
        // of width 40 starts at 136 and ends 4 short of the edge.
        const float kw = ChildWidth(frame, ROW_CHILD_KEY);
        // A short key name is centred in a fixed column, a long one kept off the edge.
        const MathVec2 at = {kw <= KEY_NARROW ? w - 13.0f - kw / 2 : w - kw - 4.0f, 0.0f}, size = {kw, h};
        FrameSetRect(key, &at, &size);
    }
}

void RowMeasure(uint32_t frame, const FrameMeasureMsg* m) {
    if (!m->result) return;
    // The 24 and the 4 add up to LABEL_X, where RowLayout starts the label, so a change there must
    // be made here too.
    float width = 24.0f + ChildWidth(frame, ROW_CHILD_LABEL) + 4.0f;
    if (FrameGetChild(frame, ROW_CHILD_KEY)) {
        const float kw = ChildWidth(frame, ROW_CHILD_KEY);
        // A short key name reserves a fixed 30, a long one its width plus 8. With a label of 100,
        // a key of 20 gives a row width of 158 and a key of 40 gives 176.
        width += kw <= KEY_NARROW ? 30.0f : kw + 8.0f;
    }
    *m->result = {width, ROW_HEIGHT};
}

void RowMouseMove(Row* row, const FrameMouseMsg* m) {
    // A drag needs the left button held, no drag already running and a pointer that isn't the
    // gamepad's.
    if (!(m->buttonState & (1u << FRAME_BUTTON_LEFT)) || row->dragging || (m->source & FRAME_POINTER_GAMEPAD)) return;
    if (!PrGetFlag(GM_START_MENU_PREF_SHORTCUTS)) return;
    const float dx = m->x - row->press.x, dy = m->y - row->press.y;
    // A move of 3 by 2 gives 13 and is still a click; a move of 4 by 0 gives 16 and starts the
    // drag.
    if (dx * dx + dy * dy < DRAG_START_SQUARED) return;
    HGrModel model = nullptr;
    if (uint32_t icon = FrameGetChild(row->frameId, ROW_CHILD_ICON))
        model = GmStartMenuIconGetDragModel(icon, &DRAG_SIZE, &DRAG_GRAB);
    FrameCreateDragFrame(0, CtlDragModelProc, &model, &DRAG_SIZE, &DRAG_GRAB);
    // The row's own handle to the model is closed once the drag frame has been created from it;
    // without an icon there is none to close.
    if (model) HandleClose(HandleOf(model));
    // Set before FrameBeginDrag, so that messages arriving from then on already see the drag as
    // running.
    row->dragging = true;
    // GM_START_MENU_DRAG_ITEM tags the data as a menu item. RowDragFeedback looks for the same
    // value in the drag's result to know that the target accepts it.
    FrameBeginDrag(row->frameId, FRAME_BUTTON_LEFT, 0, GM_START_MENU_DRAG_ITEM, &row->item, sizeof(row->item));
}

// The drag frame, the cursor and the flag are cleared before the result is looked at, so a refused
// or missing result leaves nothing behind.
void RowDragEnd(Row* row, const FrameDragMsg* m) {
    FrameDestroyDragFrame();
    FrameClearCursor(row->frameId);
    row->dragging = false;
    // A zero result means no target took the item, and the menu is told nothing.
    if (!m || !m->result) return;
    const uint32_t frame = row->frameId, menu = FrameGetParent(frame);
    // Taking off the grab offset gives the corner of the dragged image instead of the pointer: a
    // release at 50, 30 becomes 38, 18.
    const MathVec2 drop = {m->x - DRAG_GRAB.x, m->y - DRAG_GRAB.y};
    MathVec2 inMenu = {0.0f, 0.0f};
    FrameMapPoint(&inMenu, frame, &drop, menu);
    FrameNotifyParent(frame, GM_START_MENU_NOTIFY_DROP, &inMenu, nullptr);
}

// A result of 0 shows the refusing cursor and the menu item's tag the accepting one; with another
// value the cursor stays as it is.
void RowDragFeedback(uint32_t frame, const FrameDragMsg* m) {
    const FrameCursorHotspot hotspot = {0, 0};
    if (!m) return;
    if (m->result == 0) {
        FrameSetCursorFile(frame, UiArtPath(CURSOR_REFUSE).path, &hotspot);
        FrameSetCursorArt(frame, UiArtPath(CURSOR_REFUSE_ART).path);
    } else if (m->result == (int32_t)GM_START_MENU_DRAG_ITEM) {
        FrameSetCursorFile(frame, UiArtPath(CURSOR_ACCEPT).path, &hotspot);
    }
}

}  // namespace

// Finds the item whose row lies under a point given in the menu's space, or returns
// GM_START_MENU_ITEMS if there is none.
uint32_t GmStartMenuRowAt(uint32_t menu, const MathVec2* point) {
    for (uint32_t child = FrameGetRelated(menu, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(menu, FRAME_RELATION_CHILD_NEXT, child)) {
        const uint32_t code = FrameGetChildCode(child);
        if (code >= GM_START_MENU_ITEMS || !FrameIsShown(child)) continue;
        MathVec2 offset = {0.0f, 0.0f}, size = {0.0f, 0.0f};
        FrameGetPlacement(child, &offset, &size, nullptr, nullptr);
        // The lower edges count and the upper ones don't, so a point on the border of two rows
        // belongs to just one: with rows at 52 to 76 and 76 to 100, y 76 hits the second.
        if (point->x >= offset.x && point->x < offset.x + size.x && point->y >= offset.y && point->y < offset.y + size.y)
            return code;
    }
    return GM_START_MENU_ITEMS;
}

void GmStartMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Menu* menu = hdr->param ? (Menu*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        // The bits are added to the class's style, leaving those already set in place.
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->style |= MENU_CLASS_STYLE; break;
        case FRAME_MSG_CREATE:
            // The state is stored before MenuCreate adds the children, so a message that reaches
            // the menu meanwhile finds it.
            menu = new Menu{hdr->frameId};
            *hdr->param = (uintptr_t)menu;
            MenuCreate(menu);
            break;
        case FRAME_MSG_DESTROY:
            delete menu;
            *hdr->param = 0;
            break;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // A copy, because the flip changes the rectangle in place and the message is read-only
            // here.
            MathRect rect = m->outer;
            GmStartMenuFlipByScreen(FrameGetParent(hdr->frameId), &rect);
            FrameContentAddArtGrid(hdr->frameId, &rect, UiArtPath(MENU_ART).path, {128, 128}, MENU_ART_OP, 0, 0, nullptr);
            return;
        }
        case FRAME_MSG_GET_INSETS:
            if (p2) {
                // The insets go through the same flip, with the same parent, as the artwork, which
                // keeps the rows within the drawn border.
                MathRect insets = MENU_INSETS;
                GmStartMenuFlipByScreen(FrameGetParent(hdr->frameId), &insets);
                *(MathRect*)p2 = insets;
            }
            return;
        case FRAME_MSG_SIZED: MenuLayout(hdr->frameId, (const FrameSizedMsg*)p1); return;
        case FRAME_MSG_MEASURE: MenuMeasure(hdr->frameId, (const FrameMeasureMsg*)p1); return;
        case FRAME_MSG_NOTIFY:
            if (menu && p1) MenuChildNotify(menu, (const FrameNotifyMsg*)p1);
            return;
        case GM_START_MENU_MSG_CHOOSE_AT: {
            // A missing point or one outside the rows gives no item, and then no notice is sent.
            // Otherwise the parent gets the same notice as for a click on the row.
            const uint32_t item = p1 ? GmStartMenuRowAt(hdr->frameId, (const MathVec2*)p1) : GM_START_MENU_ITEMS;
            if (item < GM_START_MENU_ITEMS)
                FrameNotifyParent(hdr->frameId, GM_START_MENU_NOTIFY_CHOOSE, (void*)(uintptr_t)item, nullptr);
            return;
        }
        case GM_START_MENU_MSG_HOVER_AT:
            if (menu) MenuHover(menu, (const MathVec2*)p1);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmStartMenuRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Row* state = hdr->param ? (Row*)*hdr->param : nullptr;
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // The parameter comes as a pointer to the stored value. If it is missing, the row gets
            // GM_START_MENU_ITEMS, which the assertion in RowCreate rejects.
            state = new Row{frame, p1 ? (uint32_t) * (const uintptr_t*)p1 : GM_START_MENU_ITEMS};
            *hdr->param = (uintptr_t)state;
            RowCreate(state);
            break;
        case FRAME_MSG_DESTROY:
            delete state;
            *hdr->param = 0;
            break;
        case FRAME_MSG_GAMEPAD_ACTION: {
            const FrameGamepadActionMsg* m = (const FrameGamepadActionMsg*)p1;
            uint32_t notify = 0;
            if (m && m->action == FRAME_GAMEPAD_ACTION_ACCEPT) notify = GM_START_MENU_NOTIFY_CHOOSE;
            else if (m && m->action == FRAME_GAMEPAD_ACTION_BACK) notify = GM_START_MENU_NOTIFY_CLOSE;
            // Only accept and back are answered here; other actions go on to the default handler.
            if (!notify) break;
            // Reports the action as handled to a sender that asked for an answer.
            if (p2) *(uint32_t*)p2 = 1;
            FrameNotifyParent(frame, notify, nullptr, nullptr);
            return;
        }
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            if (state && m && m->button == FRAME_BUTTON_LEFT) {
                state->press = {m->x, m->y};
                state->dragging = false;
            }
            break;
        }
        case FRAME_MSG_MOUSE_FOCUS:
        case MSG_ROW_HIGHLIGHT:
            // In both messages a non-null p1 means on. The menu's highlight ends here, while mouse
            // focus also goes on to the default handler.
            if (state) RowHighlight(state, p1 != nullptr);
            if (hdr->msgId == MSG_ROW_HIGHLIGHT) return;
            break;
        case FRAME_MSG_DRAG_END:
            if (state) RowDragEnd(state, (const FrameDragMsg*)p1);
            return;
        case FRAME_MSG_DRAG_MOVE: RowDragFeedback(frame, (const FrameDragMsg*)p1); return;
        case FRAME_MSG_MOUSE_MOVE:
            if (state && p1) RowMouseMove(state, (const FrameMouseMsg*)p1);
            break;
        case FRAME_MSG_MOUSE_UP:
            // A release ends either a click or a drag, and only the click chooses the item;
            // RowDragEnd deals with the other.
            if (state && !state->dragging) FrameNotifyParent(frame, GM_START_MENU_NOTIFY_CHOOSE, nullptr, nullptr);
            break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // The icon reports its own on or off state in p1, and the whole row follows it.
            // Notices from the other children stop here.
            if (state && n && n->childCode == ROW_CHILD_ICON && n->notifyId == GM_START_MENU_NOTIFY_RUN)
                RowHighlight(state, n->p1 != nullptr);
            return;
        }
        case FRAME_MSG_SIZED: RowLayout(frame, (const FrameSizedMsg*)p1); return;
        case FRAME_MSG_MEASURE: RowMeasure(frame, (const FrameMeasureMsg*)p1); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
