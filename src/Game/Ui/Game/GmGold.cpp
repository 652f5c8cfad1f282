// The gold display and its icons; the limits of a deposit and a withdrawal.
#include "Game/Ui/Game/GmGold.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/GmGoldArt.h"

namespace {

constexpr uint32_t TEXT_GOLD = 765, TEXT_PLATINUM = 766, TEXT_FIGURE = 4, TEXT_LABEL = 31685;
constexpr uint32_t FIGURE_TEXT_FLAGS = 16;
constexpr float ICON_SIDE_MAX = 32.0f, PLATINUM_GAP = 4.0f;
// Serves both as the bit number tested in a content build's layer mask (1 << 5 = 0x20) and as the
// layer the image is added to, so the two uses must stay equal.
constexpr uint32_t ICON_LAYER = 5;
constexpr uint32_t ART_CURSOR_DRAG = 134684, ART_CURSOR_ACCEPT = 9075, ART_CURSOR_REFUSE = 8957;
constexpr uint32_t ART_CURSOR_REFUSE_ART = 89820;

// State of one gold display, owned by its frame through the param slot. The amount is kept so that
// a later purse message can recolour the figures without being told the price again.
struct Display {
    uint32_t amount = 0;
    uint32_t frameId = 0;
};

// Handed to GmGoldIconProc at creation from the creator's stack; the icon copies the index and
// duplicates the list handle, so nothing here has to outlive the create call.
struct IconParam {
    uint32_t imageIndex;
    HFrameImageList list;
};

struct Icon {
    // Kept apart from dragModel because the model may be null when the picture has no texture, and
    // the drag still runs then.
    bool dragging = false;
    HGrModel dragModel = nullptr;  // the picture under the pointer while dragging
    uint32_t frameId = 0;
    uint32_t imageIndex = 0;
    // The icon's own duplicated handle, closed when the frame is destroyed.
    HFrameImageList list = nullptr;
};

// The all-ones mask asks for the whole style word, so callers can test several bits from one read.
uint32_t Style(uint32_t frameId) { return FrameTestStyles(frameId, 0xFFFFFFFF); }

void SetFigure(uint32_t figure, uint32_t value) {
    CtlTextSetCodedText(figure, TextCodeFormat(TEXT_FIGURE, TEXT_PARAM_NUM1, value, TEXT_PARAM_END));
}

// The single figure wins over the always-platinum style. Otherwise 999 hides the platinum pair,
// 1000 shows it, and 0 shows it only with GOLD_STYLE_ALWAYS_PLATINUM.
bool PlatinumShown(uint32_t style, uint32_t amount) {
    return !(style & GOLD_STYLE_SINGLE_FIGURE) && (amount / GOLD_PLATINUM || (style & GOLD_STYLE_ALWAYS_PLATINUM));
}

// Turns the figures to the warning colour when the purse cannot cover the amount. With 90 carried
// and 50 stored, a price of 120 is a warning for the carried style, but not for the account style,
// which counts 140. An exact match still counts as affordable.
void Recolor(uint32_t frameId, uint32_t style, uint32_t amount) {
    const bool carried = style & GOLD_STYLE_SHOW_AFFORDABILITY;
    const bool withAccount = style & GOLD_STYLE_SHOW_AFFORDABILITY_WITH_ACCOUNT;
    ASSERT_TEXT(carried || withAccount, "showAffordability || showAffordabilityWithAccount");
    // Held in 64 bits so that adding the two 32-bit purses cannot wrap.
    uint64_t available = ItemCliGetGold();
    if (withAccount) available += ItemCliGetStorageGold();
    const uint32_t color = available < amount ? GOLD_COLOR_WARNING : GOLD_COLOR_DEFAULT;
    // The label exists only in the single-figure style, so a missing child is skipped.
    for (uint32_t code : {GOLD_CHILD_FIGURE_PLATINUM, GOLD_CHILD_FIGURE_GOLD, GOLD_CHILD_LABEL})
        if (uint32_t child = FrameGetChild(frameId, code)) CtlSendMsg89(child, (uintptr_t)&color);
}

// The one way an amount reaches the screen; creation, the set-amount message and purse changes all
// end here. The children must already exist. 12345 becomes 12 platinum and 345 gold, or one figure
// of 12345 in the single-figure style.
void Show(Display* display, uint32_t amount) {
    const uint32_t frameId = display->frameId;
    const uint32_t style = Style(frameId);
    display->amount = amount;
    const uint32_t goldFigure = FrameGetChild(frameId, GOLD_CHILD_FIGURE_GOLD);
    const uint32_t platFigure = FrameGetChild(frameId, GOLD_CHILD_FIGURE_PLATINUM);
    const uint32_t platIcon = FrameGetChild(frameId, GOLD_CHILD_ICON_PLATINUM);
    FrameShow(goldFigure, true);
    FrameShow(FrameGetChild(frameId, GOLD_CHILD_ICON_GOLD), true);
    if (style & GOLD_STYLE_SINGLE_FIGURE) {
        SetFigure(goldFigure, amount);
    } else {
        SetFigure(goldFigure, amount % GOLD_PLATINUM);
        SetFigure(platFigure, amount / GOLD_PLATINUM);
    }
    // MeasureDisplay and Layout read this shown state to decide whether the platinum pair takes up
    // room, so it is set before the layout is requested.
    const bool platinum = PlatinumShown(style, amount);
    FrameShow(platFigure, platinum);
    FrameShow(platIcon, platinum);
    // Recolor asserts that one of these two styles is present, hence the test before the call.
    if (style & (GOLD_STYLE_SHOW_AFFORDABILITY | GOLD_STYLE_SHOW_AFFORDABILITY_WITH_ACCOUNT))
        Recolor(frameId, style, amount);
    FrameRequestLayout(frameId);
}

// Asks a child for its size within the given limits. A missing child counts as zero, and a
// negative width is raised to zero so it cannot shrink the total.
MathVec2 Desired(uint32_t child, float maxW, float maxH) {
    MathVec2 size = {0.0f, 0.0f};
    if (!child) return size;
    const MathVec2 max = {maxW, maxH};
    FrameGetDesiredSize(&size, child, &max);
    size.x = std::max(0.0f, size.x);
    return size;
}

// The wanted size, and the pieces' widths for the layout.
struct Measure {
    // One icon's side, then the text widths, which stay zero for pieces that are absent or hidden;
    // Layout reuses them so that placing and measuring agree.
    float side, goldW, platW, labelW;
    MathVec2 size;
};

// Adds up the shown pieces: each figure brings its icon, and platinum also brings the gap. Widths
// of 30 for gold and 20 for platinum at full icon size give (32 + 30) + (32 + 4 + 20) = 118.
Measure MeasureDisplay(uint32_t frameId, float maxW, float maxH) {
    Measure m = {};
    // Icons shrink with a low frame but never grow past 32: a height of 20 gives side 20, a height
    // of 50 gives 32. A height of zero or less sets no limit and also gives 32.
    m.side = maxH > 0.0f ? std::min(ICON_SIDE_MAX, maxH) : ICON_SIDE_MAX;
    m.size = {0.0f, m.side};
    const uint32_t gold = FrameGetChild(frameId, GOLD_CHILD_FIGURE_GOLD);
    const uint32_t plat = FrameGetChild(frameId, GOLD_CHILD_FIGURE_PLATINUM);
    const uint32_t label = FrameGetChild(frameId, GOLD_CHILD_LABEL);
    // The label is counted inside this branch because it belongs to the gold figure and has no
    // icon of its own.
    if (gold && FrameIsShown(gold)) {
        const MathVec2 g = Desired(gold, maxW, maxH);
        m.goldW = g.x;
        m.size.x += m.side + g.x;
        m.size.y = std::max(m.side, g.y);
        if (label) {
            const MathVec2 l = Desired(label, maxW, maxH);
            m.labelW = l.x;
            m.size.x += l.x;
            m.size.y = std::max(m.size.y, l.y);
        }
    }
    if (plat && FrameIsShown(plat)) {
        const MathVec2 p = Desired(plat, maxW, maxH);
        m.platW = p.x;
        m.size.x += m.side + PLATINUM_GAP + p.x;
        m.size.y = std::max(m.side, p.y);
    }
    return m;
}

void Place(uint32_t child, float x, float y, float w, float h) {
    if (!child) return;
    const MathVec2 offset = {x, y}, size = {w, h};
    FrameSetRect(child, &offset, &size);
}

// Measures again at the final size, then walks the pieces from one edge. With width 200, side 32,
// gold 30 and platinum 20, the right-aligned left edges are gold icon 168, gold figure 138,
// platinum icon 102 and platinum figure 82.
void Layout(uint32_t frameId, float width, float height) {
    const Measure m = MeasureDisplay(frameId, width, height);
    const float side = m.side;
    const float iconY = height - side;   // against the top edge
    const float figureY = iconY + 1.0f;  // one unit above it
    const bool left = Style(frameId) & GOLD_STYLE_ALIGN_LEFT;
    const uint32_t platFigure = FrameGetChild(frameId, GOLD_CHILD_FIGURE_PLATINUM);
    const bool platinum = platFigure && FrameIsShown(platFigure);
    struct Piece {
        uint32_t code;
        float w;
        bool icon;
    };
    // Right to left from the right edge; the left-aligned order is the mirror.
    Piece pieces[7];
    // At most five entries are used: the label comes only with the single-figure style, which
    // hides platinum, so the choice is label plus two or two plus three.
    uint32_t count = 0;
    if (FrameGetChild(frameId, GOLD_CHILD_LABEL)) pieces[count++] = {GOLD_CHILD_LABEL, m.labelW, false};
    pieces[count++] = {GOLD_CHILD_ICON_GOLD, side, true};
    pieces[count++] = {GOLD_CHILD_FIGURE_GOLD, m.goldW, false};
    if (platinum) {
        // The all-ones code marks a spacer: it moves x along but has no child to place.
        pieces[count++] = {0xFFFFFFFF, PLATINUM_GAP, false};
        pieces[count++] = {GOLD_CHILD_ICON_PLATINUM, side, true};
        pieces[count++] = {GOLD_CHILD_FIGURE_PLATINUM, m.platW, false};
    }
    float x = left ? 0.0f : width;
    for (uint32_t n = 0; n < count; ++n) {
        // Left alignment reads the array backwards and moves x rightward, so both alignments show
        // the same order on screen. With the sizes above, the platinum figure starts at 0, its
        // icon at 20, the gold figure at 56 and the gold icon at 86.
        const Piece& piece = pieces[left ? count - 1 - n : n];
        const float x0 = left ? x : x - piece.w;
        if (piece.code != 0xFFFFFFFF)
            Place(FrameGetChild(frameId, piece.code), x0, piece.icon ? iconY : figureY, piece.w, side);
        x = left ? x + piece.w : x - piece.w;
    }
}

// Builds the children first, then shows the starting amount, because Show writes into those
// children. A display bound to neither purse starts at 0 and waits for GOLD_MSG_SET_AMOUNT.
void CreateDisplay(Display* display) {
    const uint32_t frameId = display->frameId;
    const uint32_t style = Style(frameId);
    const bool carried = style & GOLD_STYLE_SHOW_AFFORDABILITY;
    const bool withAccount = style & GOLD_STYLE_SHOW_AFFORDABILITY_WITH_ACCOUNT;
    // The two styles compare against different sums, so a display may carry only one of them.
    ASSERT_TEXT(!(carried && withAccount), "!(showAffordability && showAffordabilityWithAccount)");
    FrameSetMouseFlags(frameId, 0, 0xFFFFFFFF);
    for (uint32_t code : {GOLD_CHILD_FIGURE_GOLD, GOLD_CHILD_FIGURE_PLATINUM}) {
        const uint32_t figure = FrameCreate(frameId, 0, code, CtlTextProc, nullptr, nullptr);
        CtlSendMsg90(figure, FIGURE_TEXT_FLAGS);
        CtlSendMsg89(figure, (uintptr_t)&GOLD_COLOR_DEFAULT);
        FrameSetMouseFlags(figure, 0, 0xFFFFFFFF);
    }
    if (style & GOLD_STYLE_SINGLE_FIGURE) {
        const uint32_t label = FrameCreate(frameId, 0, GOLD_CHILD_LABEL, CtlTextProc, (void*)TextCode(TEXT_LABEL), nullptr);
        CtlSendMsg90(label, FIGURE_TEXT_FLAGS);
        CtlSendMsg89(label, (uintptr_t)&GOLD_COLOR_DEFAULT);
        FrameSetMouseFlags(label, 0, 0xFFFFFFFF);
    }
    // Translates the display's style bits into the icon's own set. The two sets overlap in value:
    // 0x1000 means left alignment on the display but dragging the carried purse on the icon, so
    // the display's style must not be passed on directly.
    const uint32_t iconStyle = (style & GOLD_STYLE_NO_DRAG)    ? 0
                               : (style & GOLD_STYLE_CARRIED) ? GOLD_ICON_DRAG_CARRIED
                               : (style & GOLD_STYLE_STORAGE) ? GOLD_ICON_DRAG_STORAGE
                                                              : 0;
    HFrameImageList list = GmGoldArtCreateList();
    for (uint32_t code : {GOLD_CHILD_ICON_PLATINUM, GOLD_CHILD_ICON_GOLD}) {
        IconParam param = {code == GOLD_CHILD_ICON_GOLD ? GOLD_ART_IMAGE_GOLD : GOLD_ART_IMAGE_PLATINUM, list};
        const uint32_t icon = FrameCreate(frameId, iconStyle, code, GmGoldIconProc, &param, nullptr);
        const char16_t* tip = TextCode(code == GOLD_CHILD_ICON_GOLD ? TEXT_GOLD : TEXT_PLATINUM);
        FrameSetTip(icon, 0, UiTipProc, tip, StrBytes(tip));
    }
    // Each icon duplicated the list while it was being created, so this releases only the
    // display's own handle.
    HandleClose(HandleOf(list));
    if (style & GOLD_STYLE_CARRIED) {
        FrameSubscribeMsg(frameId, UI_MSG_GOLD_CARRIED);
        Show(display, ItemCliGetGold());
    } else if (style & GOLD_STYLE_STORAGE) {
        FrameSubscribeMsg(frameId, UI_MSG_GOLD_STORAGE);
        Show(display, ItemCliGetStorageGold());
    } else {
        Show(display, 0);
    }
    // A price display needs purse changes only to recolour; the account style listens to both
    // purses because it sums them.
    if (carried) FrameSubscribeMsg(frameId, UI_MSG_GOLD_CARRIED);
    if (withAccount) {
        FrameSubscribeMsg(frameId, UI_MSG_GOLD_CARRIED);
        FrameSubscribeMsg(frameId, UI_MSG_GOLD_STORAGE);
    }
}

// A display bound to the purse that changed takes the new amount from the second payload word.
// Other displays keep their amount, and those with an affordability style compare it again with
// the current purses.
void OnPurse(Display* display, uint32_t msgId, const uint32_t* payload) {
    const uint32_t style = Style(display->frameId);
    if ((msgId == UI_MSG_GOLD_CARRIED && (style & GOLD_STYLE_CARRIED)) ||
        (msgId == UI_MSG_GOLD_STORAGE && (style & GOLD_STYLE_STORAGE))) {
        Show(display, payload[1]);
    } else if (style & (GOLD_STYLE_SHOW_AFFORDABILITY | GOLD_STYLE_SHOW_AFFORDABILITY_WITH_ACCOUNT)) {
        Recolor(display->frameId, style, display->amount);
    }
}

// --- Icon ---------------------------------------------------------------------------------

uint32_t Purse(uint32_t style) {
    if (style & GOLD_ICON_DRAG_CARRIED) return ItemCliGetGold();
    if (style & GOLD_ICON_DRAG_STORAGE) return ItemCliGetStorageGold();
    return 0;
}

bool Draggable(uint32_t style) { return style & (GOLD_ICON_DRAG_CARRIED | GOLD_ICON_DRAG_STORAGE); }

// Offers the drag cursor only while there is gold to drag; an empty purse goes back to cursor 0.
// It runs at creation, on purse changes and after a drag.
void SetCursorByPurse(const Icon* icon) {
    if (Purse(Style(icon->frameId))) {
        const FrameCursorHotspot hotspot = {7, 14};
        FrameSetCursorFile(icon->frameId, UiArtPath(ART_CURSOR_DRAG).path, &hotspot);
    } else {
        FrameSetCursor(icon->frameId, 0);
    }
}

// Starts a drag for the left button on a draggable icon with a non-empty purse; other presses are
// ignored. The drag carries only its type, without an amount, so a receiver learns which purse it
// came from and nothing more.
void IconBeginDrag(Icon* icon, const FrameMouseMsg* m) {
    const uint32_t style = Style(icon->frameId);
    if (!m || m->button != FRAME_BUTTON_LEFT || !Draggable(style) || !Purse(style)) return;
    ASSERT_TEXT(!icon->dragging, "!m_dragModel");
    icon->dragging = true;
    // The grab point is where the press landed in the icon; the model is shifted by it so the
    // picture does not jump under the pointer.
    const MathVec2 size = {GOLD_ART_DRAG_SIDE, GOLD_ART_DRAG_SIDE}, grab = {m->x, m->y};
    icon->dragModel = GmGoldArtBuildDragModel(icon->list, icon->imageIndex, grab);
    FrameCreateDragFrame(0, CtlDragModelProc, &icon->dragModel, &size, &grab);
    FrameBeginDrag(icon->frameId, FRAME_BUTTON_LEFT, 0,
                   (style & GOLD_ICON_DRAG_CARRIED) ? DRAG_TYPE_GOLD_CARRIED : DRAG_TYPE_GOLD_STORAGE, nullptr, 0);
}

void IconDragMove(Icon* icon, const FrameDragMsg* m) {
    if (!m) return;
    const FrameCursorHotspot hotspot = {0, 0};
    // A non-zero result picks the accept cursor; zero picks the refuse cursor with its extra art.
    if (m->result) {
        FrameSetCursorFile(icon->frameId, UiArtPath(ART_CURSOR_ACCEPT).path, &hotspot);
    } else {
        FrameSetCursorFile(icon->frameId, UiArtPath(ART_CURSOR_REFUSE).path, &hotspot);
        FrameSetCursorArt(icon->frameId, UiArtPath(ART_CURSOR_REFUSE_ART).path);
    }
}

// Undoes IconBeginDrag. The drag frame was created on the model, so it is destroyed before the
// model's handle is closed. The parent is told last, when the icon is already fit for another
// drag.
void IconDragEnd(Icon* icon, void* p1) {
    SetCursorByPurse(icon);
    FrameDestroyDragFrame();
    ASSERT_TEXT(icon->dragging, "m_dragModel");
    icon->dragging = false;
    if (icon->dragModel) HandleClose(HandleOf(icon->dragModel));
    icon->dragModel = nullptr;
    FrameNotifyParent(icon->frameId, GOLD_NOTIFY_DRAG_END, p1, nullptr);
}

}  // namespace

// Limited by both the gold carried and the room left in the storage: with 50000 carried and 980000
// stored, only 20000 may move.
uint32_t GmGoldGetMaxDeposit() {
    const uint32_t stored = ItemCliGetStorageGold();
    // A full or overfull storage leaves here, since the unsigned subtraction below would wrap once
    // stored passed the limit.
    if (stored > GOLD_STORAGE_MAX - 1) return 0;
    return std::min(ItemCliGetGold(), GOLD_STORAGE_MAX - stored);
}

// The mirror of the deposit: with 50000 stored and 95000 carried, the carrying limit leaves room
// for 5000.
uint32_t GmGoldGetMaxWithdraw() {
    const uint32_t carried = ItemCliGetGold();
    if (carried > GOLD_CARRIED_MAX - 1) return 0;
    return std::min(ItemCliGetStorageGold(), GOLD_CARRIED_MAX - carried);
}

void GmGoldProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Display* display = hdr->param ? (Display*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!display, "!*hdr.param");
        display = new Display();
        display->frameId = hdr->frameId;
        *hdr->param = (uintptr_t)display;
        CreateDisplay(display);
        return;
    case FRAME_MSG_DESTROY:
        delete display;
        // The slot is cleared so that a message arriving after the delete finds null instead of a
        // stale pointer.
        if (hdr->param) *hdr->param = 0;
        break;
    case GOLD_MSG_SET_AMOUNT:
        ASSERT_TEXT(display, "ptr");
        Show(display, (uint32_t)(uintptr_t)p1);
        return;
    case UI_MSG_GOLD_CARRIED:
    case UI_MSG_GOLD_STORAGE:
        if (display && p1) OnPurse(display, hdr->msgId, (const uint32_t*)p1);
        return;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (m) Layout(hdr->frameId, m->clientW, m->clientH);
        return;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = MeasureDisplay(hdr->frameId, m->availW, m->availH).size;
        return;
    }
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // Passes an icon's drag end up one level with the same record, so the owning window hears
        // it from the display without knowing the icons.
        if (n && n->notifyId == GOLD_NOTIFY_DRAG_END &&
            (n->childCode == GOLD_CHILD_ICON_GOLD || n->childCode == GOLD_CHILD_ICON_PLATINUM)) {
            FrameNotifyParent(hdr->frameId, GOLD_NOTIFY_DRAG_END, n->p1, nullptr);
            return;
        }
        break;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmGoldIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Icon* icon = hdr->param ? (Icon*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!icon, "!*hdr.param");
        const IconParam* param = p1 ? *(const IconParam* const*)p1 : nullptr;
        ASSERT_TEXT(param, "msg.createParam");
        icon = new Icon();
        icon->frameId = hdr->frameId;
        icon->imageIndex = param->imageIndex;
        // A handle of its own, because CreateDisplay closes the original right after making the
        // icons.
        icon->list = param->list ? (HFrameImageList)HandleDup(HandleOf(param->list)) : nullptr;
        *hdr->param = (uintptr_t)icon;
        // Only a draggable icon follows the purses; one that cannot be dragged is disabled and
        // stays a plain picture.
        if (Draggable(Style(hdr->frameId))) {
            FrameSubscribeMsg(hdr->frameId, UI_MSG_GOLD_CARRIED);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_GOLD_STORAGE);
            SetCursorByPurse(icon);
        } else {
            FrameEnable(hdr->frameId, false);
        }
        return;
    }
    case FRAME_MSG_DESTROY:
        if (icon) {
            if (icon->list) HandleClose(HandleOf(icon->list));
            // Covers an icon destroyed in the middle of a drag, when IconDragEnd has not released
            // the model.
            if (icon->dragModel) HandleClose(HandleOf(icon->dragModel));
            delete icon;
        }
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (icon && icon->list && m && (m->layers & (1u << ICON_LAYER)))
            FrameContentAddImage(hdr->frameId, &m->client, icon->list, icon->imageIndex, ICON_LAYER, nullptr);
        break;
    }
    case UI_MSG_GOLD_CARRIED:
    case UI_MSG_GOLD_STORAGE:
        if (icon) SetCursorByPurse(icon);
        return;
    case FRAME_MSG_MOUSE_DOWN:
        if (icon) IconBeginDrag(icon, (const FrameMouseMsg*)p1);
        break;
    case FRAME_MSG_DRAG_MOVE:
        // Moves are handled only for a drag this icon began itself.
        if (icon && icon->dragging) IconDragMove(icon, (const FrameDragMsg*)p1);
        break;
    case FRAME_MSG_DRAG_END:
        if (icon) IconDragEnd(icon, p1);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// The picture order in the file fixes the indexes: 0 is platinum and 1 is gold, as
// GOLD_ART_IMAGE_PLATINUM and GOLD_ART_IMAGE_GOLD expect.
HFrameImageList GmGoldArtCreateList() {
    return UiArtCreateImageList(0, 7, GOLD_ART_FILE, {32, 32}, {64, 32}, 2);
}
