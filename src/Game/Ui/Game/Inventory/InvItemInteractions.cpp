// The mobile HUD's item interaction strip: it follows the item last clicked in a slot (the
// item tooltip's notice) and shows its three buttons while an item is selected.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmTipItem.h"
#include "Game/Ui/Game/Inventory/Inv.h"

namespace {

// Keeps the item named by the latest tooltip notice and lays out a column of buttons that is
// visible only while there is one. The notice stores the item and asks for a new layout; the size
// message that follows shows or hides the buttons and places them. Strip holds the selection,
// which starts as none.
constexpr uint32_t BUTTON_STYLE = 0x40000;
constexpr uint32_t TEXT_BUTTON = 3;
constexpr float WIDE = 100.0f, SIDE_SHARE = 0.02f;
// The gaps differ by position, 15 in total over the three buttons.
constexpr float GAPS[INV_INTERACTION_BUTTONS] = {0.0f, 5.0f, 10.0f};  // before each button
constexpr uint32_t PLACE_STACKED = FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT;

struct Strip {
    uint32_t frameId;
    uint32_t item;  // INV_INTERACTION_NONE: none selected
};

Strip* GetStrip(const FrameMsgHdr* hdr) { return hdr->param ? (Strip*)*hdr->param : nullptr; }

// Visibility is decided in Layout, so a changed selection needs a fresh layout even at the same
// size.
void Relayout(const Strip& s) {
    FrameInvalidateLayout(s.frameId);
    FrameRequestLayout(s.frameId);
}

// Shows and places the buttons from the top down; each placement takes its height off r, so the
// next button starts below.
void Layout(const Strip& s, float width, float height) {
    MathRect r = {0.0f, 0.0f, width, height};
    // A strip 200 wide is inset by 4 at each side; at 100 or less the buttons use the full width.
    if (width > WIDE) FrameInsetMargins(width * SIDE_SHARE, FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT, &r);
    const bool selected = s.item != INV_INTERACTION_NONE;
    for (uint32_t i = 0; i < INV_INTERACTION_BUTTONS; ++i) {
        const uint32_t button = FrameGetChild(s.frameId, i);
        if (!button) continue;
        FrameShow(button, selected);
        if (!selected) continue;
        if (GAPS[i] > 0.0f) FrameInsetMargins(GAPS[i], FRAME_PLACE_TOP, &r);
        FrameSetMargins(button, PLACE_STACKED, &r, nullptr);
    }
}

}  // namespace

void InvItemInteractionsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Strip* s = GetStrip(hdr);
    switch (hdr->msgId) {
    // The tip control becomes the base class, so FrameDefProc passes messages on to it.
    case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlTipProc; return;
    case FRAME_MSG_CREATE:
        // The base class sets itself up before the strip adds its own state and children.
        FrameDefProc(hdr, p1, p2);
        ASSERT_TEXT(!s, "!*hdr.param");
        s = new Strip{hdr->frameId, INV_INTERACTION_NONE};
        *hdr->param = (uintptr_t)s;
        for (uint32_t i = 0; i < INV_INTERACTION_BUTTONS; ++i)
            FrameCreate(hdr->frameId, BUTTON_STYLE, i, UiCtlBtnProc, (void*)TextCode(TEXT_BUTTON), nullptr);
        for (uint32_t msg : {UI_MSG_ITEM_TIP_SHOWN, UI_MSG_ITEM_CHANGED}) FrameSubscribeMsg(hdr->frameId, msg);
        Relayout(*s);
        return;
    case FRAME_MSG_DESTROY:
        delete s;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (s && m) Layout(*s, m->clientW, m->clientH);
        break;
    }
    case UI_MSG_ITEM_TIP_SHOWN:
        if (s && p1) {
            // The item is the second word of the notice.
            s->item = ((const uint32_t*)p1)[1];
            Relayout(*s);
        }
        return;
    case UI_MSG_ITEM_CHANGED: return;  // the buttons do not depend on the item's state
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
