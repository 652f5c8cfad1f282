// A material slot of the material storage: the element's icon in one of three looks, the
// stored quantity, the tooltip, and drags of the stored stack.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/UiIcon.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmTipItem.h"
#include "Game/Ui/Game/InvSlot.h"
#include "Game/Ui/Game/Inventory/InvElementBag.h"

namespace {

// Authored art: the slot background (16 x 16) and the element icons (16 x 16 cells, eight a
// row, in a 128 x 128 sheet).
constexpr uint32_t BACKGROUND_ART = 109065, ICON_ART = 109066;
// One image per element: an element past the 38 the looks were first cut for would read past
// the lists.
constexpr uint32_t ICON_CELL = 16, ICONS_PER_ROW = 8, IMAGES = ITEM_ELEMENTS;
// The INV_ELEMENT_LOOK_ values 0 to 2 index arrays of this size, so a further look needs a larger
// count and its own row in LOOK_ADJUST.
constexpr uint32_t LOOKS = 3;
// brightness, contrast, hue, saturation, value of each look (normal is left as it is).
constexpr float LOOK_ADJUST[LOOKS][5] = {{0, 1, 0, 1, 1.25f}, {0, 1, 0, 0, 1}, {0, 1, 0, 0.3f, 0.8f}};
constexpr uint32_t TEXT_QUANTITY = 4;
constexpr uint32_t QUANTITY_STYLE = 0x28000;
constexpr uint32_t ICON_LAYER = 8;
constexpr uint32_t PRESS_DOWN = 0x1, PRESS_DRAGGING = 0x4;
// Width kept free of the text at the right, and the text's vertical offset: a client 60 wide gives
// the quantity 37.
constexpr float QUANTITY_RIGHT = 23.0f, QUANTITY_DOWN = -3.0f;
constexpr uint8_t ITEM_TYPE_BAG = 3;

// One image list per look, shared by the slots: the first slot created builds them and the last
// one destroyed releases them, counted in s_users.
HFrameImageList s_looks[LOOKS];
uint32_t s_users;

// Heap record of one slot frame, kept in the frame's param from create to destroy. An itemId of 0
// means nothing is stored, and press is where the left button last went down.
struct Slot {
    uint32_t frameId;
    uint32_t element;
    uint32_t itemId;
    uint32_t highlight;
    uint32_t pressState;
    MathVec2 press;
};

Slot* GetSlot(const FrameMsgHdr* hdr) { return hdr->param ? (Slot*)*hdr->param : nullptr; }

// Loaded with modification enabled because BuildLooks recolours the texture.
HGrTexture Load(uint32_t art) {
    UiArtPath path(art);
    return GrTextureCreateFromFile(path.path, GR_TEXTURE_ENABLE_MODIFICATION);
}

// Each look's image j: its version of the background with icon cell j drawn over it.
void BuildLooks() {
    for (uint32_t look = 0; look < LOOKS; ++look) {
        // Both sheets are loaded afresh for each look, so that the colour change of one look does
        // not carry into the next.
        HGrTexture background = Load(BACKGROUND_ART), icons = Load(ICON_ART);
        // The normal look skips the adjustment, so editing its row in LOOK_ADJUST changes nothing
        // on screen.
        if (look != INV_ELEMENT_LOOK_NORMAL) {
            const float* a = LOOK_ADJUST[look];
            GrTextureAdjustColor(background, a[0], a[1], a[2], a[3], a[4]);
            GrTextureAdjustColor(icons, a[0], a[1], a[2], a[3], a[4]);
        }
        s_looks[look] = FrameImageListCreateEmpty(0, 0, 0, {ICON_CELL, ICON_CELL});
        // Build draws with the element itself as the image index, so the images have to be
        // allocated in element order. A list that could not be created skips the loop.
        for (uint32_t j = 0; j < IMAGES && s_looks[look]; ++j) {
            const uint32_t index = FrameImageListAllocImage(s_looks[look]);
            FrameImageListSetImage(s_looks[look], index, background, {0, 0}, 0, 0);
            // Element 10 lies in column 10 % 8 = 2 and row 10 / 8 = 1, so its cell starts at x 32,
            // y 16.
            const uint32_t x = (j % ICONS_PER_ROW) * ICON_CELL, y = (j / ICONS_PER_ROW) * ICON_CELL;
            FrameImageListSetImageRect(s_looks[look], index, {0, 0}, icons, {x, y, x + ICON_CELL, y + ICON_CELL}, 0,
                                       GR_BLT_BLEND);
        }
        HandleClose(HandleOf(background));
        HandleClose(HandleOf(icons));
    }
}

// Gives 0 for an empty slot and for an id the item client no longer validates, so such a slot
// draws dim instead of asking for the quantity of a missing item.
uint32_t Quantity(const Slot& slot) { return slot.itemId && ItemCliValidate(slot.itemId) ? ItemCliGetQuantity(slot.itemId) : 0; }

// A stored stack gets the item's tooltip, an empty slot the one for its element. The choice
// depends on itemId, so this runs again whenever the item is set.
void SetTip(const Slot& slot) {
    if (slot.itemId) {
        const GmTipItemParams params = {slot.itemId, GM_TIP_ITEM_DETAIL_FULL, GM_CTL_ITEM_TYPE_ITEM};
        FrameSetTip(slot.frameId, GM_TIP_ITEM_STYLE_SLOT, GmTipItemProc, &params, sizeof(params));
    } else {
        const uint32_t element = slot.element;
        FrameSetTip(slot.frameId, GM_TIP_ITEM_STYLE_SLOT, GmTipItemElementProc, &element, sizeof(element));
    }
    FrameSetTipPlacement(slot.frameId, 12, 3, nullptr);
}

void Build(const Slot& slot, const FrameContentBuildMsg* m) {
    if (!m) return;
    const uint32_t quantity = Quantity(slot);
    uint32_t text = FrameGetChild(slot.frameId, INV_ELEMENT_SLOT_CHILD_QUANTITY);
    // The quantity text is created on the first content build and found again on later ones, which
    // only renew its string and colour.
    if (!text) text = FrameCreate(slot.frameId, QUANTITY_STYLE, INV_ELEMENT_SLOT_CHILD_QUANTITY, CtlTextProc, nullptr, nullptr);
    FrameSendMsg(text, CTL_TEXT_MSG_SET_CODED_TEXT,
                 (void*)TextCodeFormat(TEXT_QUANTITY, TEXT_PARAM_NUM1, quantity, TEXT_PARAM_END), nullptr);
    const uint32_t color = InvElementSlotColor(slot.highlight != 0, quantity);
    FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
    const HFrameImageList list = s_looks[InvElementSlotLook(slot.highlight != 0, quantity)];
    ASSERT_TEXT(s_users, "s_backgroundImageList");
    // Without an image list the slot still shows its quantity, set above, and goes without the
    // icon.
    if (!list) return;
    // The icon is a square as high as the client, set against the right edge: a client of 60 by 20
    // puts it at x 40 to 60.
    const float side = m->client.y1 - m->client.y0;
    const MathRect at = {m->client.x1 - side, m->client.y0, m->client.x1, m->client.y1};
    FrameContentAddImage(slot.frameId, &at, list, slot.element, ICON_LAYER, nullptr);
}

// Turns a held press into a drag once the pointer has gone INV_SLOT_DRAG_DISTANCE from the press
// point. The distances are compared squared, which saves a root.
void MouseMove(Slot& slot, const FrameMouseMsg* m) {
    // Testing both bits lets a drag start once per press: down alone gives 0x1 and passes, down
    // and dragging gives 0x5 and returns.
    if (!m || (slot.pressState & (PRESS_DOWN | PRESS_DRAGGING)) != PRESS_DOWN || !slot.itemId) return;
    const float dx = m->x - slot.press.x, dy = m->y - slot.press.y;
    if (dx * dx + dy * dy < INV_SLOT_DRAG_DISTANCE * INV_SLOT_DRAG_DISTANCE) return;
    GmCtlItemImageParams image = {42, 0, slot.itemId, GM_CTL_ITEM_TYPE_ITEM};
    // The grab point is half the size, 39 / 2 = 19.5 and 48 / 2 = 24, so the two have to change
    // together.
    const MathVec2 size = {39.0f, 48.0f}, grab = {19.5f, 24.0f};
    FrameCreateDragFrame(0, GmCtlItemImageProc, &image, &size, &grab);
    // An item that no longer validates has no data and is dragged as a plain item.
    const ItemCliData* data = ItemCliValidate(slot.itemId) ? ItemCliGetData(slot.itemId) : nullptr;
    const uint32_t type = data && data->type == ITEM_TYPE_BAG ? DRAG_TYPE_BAG : DRAG_TYPE_ITEM;
    // Set before the drag begins, so that a move handled during that call does not start a second
    // one.
    slot.pressState |= PRESS_DRAGGING;
    const uint32_t item = slot.itemId;
    FrameBeginDrag(slot.frameId, FRAME_BUTTON_LEFT, 0, type, &item, sizeof(item));
}

// A release over the slot counts as a click only if no drag has begun. Other buttons return early
// and leave the press state as it is.
void MouseUp(Slot& slot, const FrameMouseMsg* m) {
    if (!m || m->button != FRAME_BUTTON_LEFT) return;
    if (m->over && (slot.pressState & (PRESS_DOWN | PRESS_DRAGGING)) == PRESS_DOWN) {
        // The parent expects the click in its own coordinates, so the point is mapped out of the
        // slot first.
        MathVec2 point = {m->x, m->y}, at = {};
        FrameMapPoint(&at, slot.frameId, &point, FrameGetParent(slot.frameId));
        FrameNotifyParent(slot.frameId, INV_ELEMENT_SLOT_NOTIFY_CLICK, &at, nullptr);
    }
    slot.pressState = 0;
}

}  // namespace

// The highlight outranks the quantity: a highlighted empty slot is bright, otherwise a quantity of
// 1 or more is normal and 0 is dim.
uint32_t InvElementSlotLook(bool highlighted, uint32_t quantity) {
    return highlighted ? INV_ELEMENT_LOOK_BRIGHT : quantity > 0 ? INV_ELEMENT_LOOK_NORMAL : INV_ELEMENT_LOOK_DIM;
}

// Has to follow the same order of cases as InvElementSlotLook, so that the number and the icon
// agree.
uint32_t InvElementSlotColor(bool highlighted, uint32_t quantity) {
    return highlighted ? INV_ELEMENT_COLOR_HIGHLIGHT : quantity > 0 ? INV_ELEMENT_COLOR_STORED : INV_ELEMENT_COLOR_EMPTY;
}

void InvElementSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Slot* slot = GetSlot(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!slot, "!*hdr.param");
        // The create parameter is the element number itself, read from the word p1 points to; a
        // null p1 gives element 0.
        slot = new Slot{hdr->frameId, p1 ? (uint32_t)*(const uintptr_t*)p1 : 0, 0, 0, 0, {}};
        *hdr->param = (uintptr_t)slot;
        // The count goes up with each created slot, and only the step from 0 to 1 builds the
        // lists.
        if (s_users++ == 0) BuildLooks();
        FrameSubscribeMsg(hdr->frameId, UI_MSG_ICON_DROPPED);
        SetTip(*slot);
        return;
    case FRAME_MSG_DESTROY:
        // Only a slot that was created lowers the count, which keeps it matched to the increment
        // in create.
        if (slot && --s_users == 0)
            for (HFrameImageList& list : s_looks) UiArtReleaseImageList(&list);
        delete slot;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_CONTENT_BUILD:
        if (slot) Build(*slot, (const FrameContentBuildMsg*)p1);
        return;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        const uint32_t text = FrameGetChild(hdr->frameId, INV_ELEMENT_SLOT_CHILD_QUANTITY);
        if (m && text) {
            // The width is held at 0 or more for a client narrower than QUANTITY_RIGHT.
            const MathVec2 at = {0.0f, QUANTITY_DOWN}, size = {std::max(0.0f, m->clientW - QUANTITY_RIGHT), m->clientH};
            FrameSetRect(text, &at, &size);
        }
        break;
    }
    case INV_ELEMENT_SLOT_MSG_HIGHLIGHT:
        ASSERT_TEXT(slot, "ptr");
        slot->highlight = p1 ? 1 : 0;
        FrameInvalidate(hdr->frameId);
        return;
    case INV_ELEMENT_SLOT_MSG_SET_ITEM:
        ASSERT_TEXT(slot, "ptr");
        slot->itemId = (uint32_t)(uintptr_t)p1;
        // Follows the assignment because the tooltip is chosen from the new itemId.
        SetTip(*slot);
        FrameInvalidate(hdr->frameId);
        return;
    case FRAME_MSG_MOUSE_DOWN: {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (slot && m && m->button == FRAME_BUTTON_LEFT) {
            slot->press = {m->x, m->y};
            slot->pressState |= PRESS_DOWN;
        }
        return;
    }
    case FRAME_MSG_MOUSE_MOVE:
        if (slot) MouseMove(*slot, (const FrameMouseMsg*)p1);
        break;
    case FRAME_MSG_MOUSE_UP:
        if (slot) MouseUp(*slot, (const FrameMouseMsg*)p1);
        return;
    case FRAME_MSG_DRAG_END:
        if (!slot) break;
        // Clearing both press bits here lets the next press start a drag again, even if no mouse
        // up reached the slot.
        slot->pressState = 0;
        FrameDestroyDragFrame();
        FrameNotifyParent(hdr->frameId, INV_ELEMENT_SLOT_NOTIFY_DRAG_ENDED, nullptr, nullptr);
        return;
    case UI_MSG_ICON_DROPPED:
        // Only the slot holding the dropped item redraws; the others ignore the message.
        if (slot && p1 && *(const uint32_t*)p1 == slot->itemId) FrameInvalidate(hdr->frameId);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
