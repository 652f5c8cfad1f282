// The start page's strip: a header that opens its category and one row of featured tiles.
#include <algorithm>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Store/StoreBrowse.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StorePages.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

// Shows the featured products as a header above one row of tiles. Creation stores the strip type
// in the frame's user data, builds the header and a list, gives the list its own row callbacks and
// fills it with the entries StoreStripEntries picks for the cart. A press on the header or a click
// on its link broadcasts the strip type as the category to open. Measuring and sizing both reserve
// two lines of text for the header, so the two must change together.
constexpr uint32_t HEADER_STYLE = 0x300, HEADING_STYLE = 0x300, LINK_STYLE = 0x40300;
constexpr uint32_t HEADING_TEXT_STYLE = 8, LINK_TEXT_STYLE = 1, TEXT_FLAGS = 64, TEXT_COLOR = 0xFFFFFFFF;
constexpr uint32_t LINK_NOTIFY_CLICK = 8;
constexpr float LINK_GAP = 50.0f;
constexpr uint32_t HEADER_ART_W = 512, HEADER_ART_H = 64, ART_TEX_OP = 7;
constexpr uint32_t PLACE_LEFT = FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM | FRAME_PLACE_FILL_HEIGHT;

// The strip type rides in the header's user data and the strip's.
uint32_t StripType(uint32_t frameId) { return (uint32_t)FrameGetUserData(frameId); }

// Expects the strip's frame, where creation stored the type, which is why HeaderProc passes its
// parent.
void OpenCategory(uint32_t strip) {
    FrameBroadcastMsg(STORE_MSG_SET_CATEGORY, StoreMsgParam(StripType(strip)), nullptr);
    StorePlayClick();
}

uint32_t MakeText(uint32_t parent, uint32_t style, uint32_t code, uint32_t textId, uint32_t textStyle) {
    const uint32_t text = FrameCreate(parent, style, code, CtlTextMlProc, nullptr, nullptr);
    CtlTextMlSetCodedText(text, TextCode(textId));
    FrameSetTextStyle(text, textStyle);
    CtlTextMlSetColor(text, &TEXT_COLOR);
    CtlTextMlSetFlags(text, TEXT_FLAGS);
    return text;
}

// The header: the heading, then the link 50 units after it, inset by half the font height.
void HeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const uint32_t heading = MakeText(hdr->frameId, HEADING_STYLE, STORE_STRIP_HEADER_HEADING,
                                              STORE_STRIP_TEXT_HEADING, HEADING_TEXT_STYLE);
            FrameSetMouseFlags(heading, 0, FRAME_MOUSE_DEFAULT);
            MakeText(hdr->frameId, LINK_STYLE, STORE_STRIP_HEADER_LINK, STORE_STRIP_TEXT_LINK, LINK_TEXT_STYLE);
            break;
        }
        case FRAME_MSG_MOUSE_DOWN:
            // Only a press without modifier keys opens the category; others take the default path.
            if (p1 && !((const FrameMouseMsg*)p1)->modifiers) {
                OpenCategory(FrameGetParent(hdr->frameId));
                return;
            }
            break;
        case FRAME_MSG_NOTIFY:
            // The link reports its click as a notification rather than a mouse message to the
            // header, so it needs this second way to OpenCategory.
            if (p1 && ((const FrameNotifyMsg*)p1)->childCode == STORE_STRIP_HEADER_LINK &&
                ((const FrameNotifyMsg*)p1)->notifyId == LINK_NOTIFY_CLICK) {
                OpenCategory(FrameGetParent(hdr->frameId));
                return;
            }
            break;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // The art belongs to layer bit 0 alone; builds of other layers add nothing here.
            if (!(m->layers & 1)) break;
            char16_t path[3];
            MakeArchiveFilePath(STORE_STRIP_HEADER_ART, path);
            FrameContentAddArt(hdr->frameId, &m->outer, path, {HEADER_ART_W, HEADER_ART_H}, {0, 0},
                               {HEADER_ART_W, HEADER_ART_H}, ART_TEX_OP, 0, 0, nullptr);
            break;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (!m) break;
            const float inset = FrameGetFontHeight(hdr->frameId) * 0.5f;
            // Clamped so that the far edge never falls below the near one: with inset 8 and a
            // client width of 12, x runs from 8 to 8 and the offered width is 0.
            MathRect rect = {inset, inset, std::max(m->clientW - inset, inset), std::max(m->clientH - inset, inset)};
            const uint32_t heading = FrameGetChild(hdr->frameId, STORE_STRIP_HEADER_HEADING);
            const uint32_t link = FrameGetChild(hdr->frameId, STORE_STRIP_HEADER_LINK);
            const MathVec2 offered = {rect.x1 - rect.x0, rect.y1 - rect.y0};
            MathVec2 size = {};
            // The heading's width is needed before the link can be placed, as the link starts
            // where the heading ends.
            FrameGetDesiredSize(&size, heading, &offered);
            FrameSetMargins(heading, PLACE_LEFT, &rect, nullptr);
            // The heading has had its margins by now, so rect can be reused for the link. With x0
            // at 8 and a heading 120 wide the link starts at 178; if x1 is only 150, it starts
            // there and has no width left.
            rect.x0 = std::min(rect.x0 + size.x + LINK_GAP, rect.x1);
            FrameSetMargins(link, PLACE_LEFT, &rect, nullptr);
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// The tiles stand in one row, each at the previous one's right edge.
void PlaceRow(const Array<uint32_t>* items, void* args) {
    // The list calls this with its sized message as args, which is used without a null check.
    const FrameSizedMsg* m = (const FrameSizedMsg*)args;
    float x = 0.0f;
    for (uint32_t i = 0; i < items->Count(); ++i) {
        // Tiles are offered no width and choose their own, under the same terms as in MeasureRow,
        // so the row fills the width that was asked for.
        MathVec2 size = {}, offered = {0.0f, m->clientH};
        FrameGetDesiredSize(&size, (*items)[i], &offered);
        // The tile's own height is ignored and each one is stretched to the full row.
        const MathVec2 pos = {x, 0.0f}, place = {size.x, m->clientH};
        FrameSetRect((*items)[i], &pos, &place);
        x += size.x;
    }
}

void MeasureRow(const Array<uint32_t>* items, void* args) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)args;
    MathVec2 total = {0.0f, 0.0f};
    for (uint32_t i = 0; i < items->Count(); ++i) {
        MathVec2 size = {}, offered = {0.0f, m->availH};
        FrameGetDesiredSize(&size, (*items)[i], &offered);
        // Widths add up while the tallest tile sets the height: 100 x 150 and 120 x 140 make 220 x
        // 150.
        total.x += size.x;
        total.y = std::max(total.y, size.y);
    }
    if (m->result) *m->result = total;
}

void Fill(uint32_t strip) {
    const uint32_t list = FrameGetChild(strip, STORE_STRIP_CHILD_LIST);
    // Cleared before anything else, so filling again cannot double the tiles, and a missing cart
    // leaves the row empty.
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
    CShopCart* cart = nullptr;
    FrameBroadcastMsg(STORE_MSG_GET_CART, nullptr, &cart);
    if (!cart) return;
    // StoreStripEntries may write up to STORE_STRIP_SLOTS entries, so the array must be that long;
    // only the first count are set.
    uint32_t entries[STORE_STRIP_SLOTS];
    const uint32_t count = StoreStripEntries(cart, entries);
    for (uint32_t i = 0; i < count; ++i) {
        // The entry number goes in twice, the second time as the create parameter that tells the
        // tile its product.
        const CtlFrameListAddMsg add = {STORE_STRIP_TILE_STYLE, entries[i], StoreProductTileProc,
                                        StoreMsgParam(entries[i])};
        uint32_t tile = 0;
        FrameSendMsg(list, CTL_FRAME_LIST_MSG_ADD_ITEM, (void*)&add, &tile);
    }
}

}  // namespace

void StoreStripProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The class messages come without a frame.
    const uint32_t header = hdr->frameId ? FrameGetChild(hdr->frameId, STORE_STRIP_CHILD_HEADER) : 0;
    const uint32_t list = hdr->frameId ? FrameGetChild(hdr->frameId, STORE_STRIP_CHILD_LIST) : 0;
    switch (hdr->msgId) {
        case FRAME_MSG_SIZED: {
            // The header along the top at the height of two lines, the tiles below it.
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            // Sizing can do nothing useful until both children exist.
            if (!m || !header || !list) break;
            // The header takes no more than the client height, which keeps the list's height from
            // going negative. With a font height of 16 and a client height of 200, the header is
            // 32 high at y 168 and the list fills the 168 below; at a height of 20 the list gets
            // 0.
            const float headerH = std::min(FrameGetFontHeight(hdr->frameId) * 2.0f, m->clientH);
            const MathVec2 headerPos = {0.0f, m->clientH - headerH}, headerSize = {m->clientW, headerH};
            const MathVec2 listPos = {0.0f, 0.0f}, listSize = {m->clientW, m->clientH - headerH};
            FrameSetRect(header, &headerPos, &headerSize);
            FrameSetRect(list, &listPos, &listSize);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (!m || !m->result || !list) break;
            MathVec2 tiles = {}, offered = {m->availW, m->availH};
            // The width asked for is that of the tiles alone; the header adds only its two lines
            // of height.
            FrameGetDesiredSize(&tiles, list, &offered);
            *m->result = {tiles.x, tiles.y + FrameGetFontHeight(hdr->frameId) * 2.0f};
            return;
        }
        default: break;
    }
    if (hdr->msgId == FRAME_MSG_CREATE) {
        // p1 points to the create parameter, hence the extra dereference; without it the strip is
        // the featured one. It is stored before the header exists, since header clicks read it.
        FrameSetUserData(hdr->frameId, p1 ? (uintptr_t) * (void* const*)p1 : STORE_STRIP_TYPE_FEATURED);
        FrameCreate(hdr->frameId, HEADER_STYLE, STORE_STRIP_CHILD_HEADER, HeaderProc, nullptr, nullptr);
        const uint32_t row =
            FrameCreate(hdr->frameId, HEADER_STYLE, STORE_STRIP_CHILD_LIST, CtlFrameListProc, nullptr, nullptr);
        // Both callbacks are set before Fill adds tiles, so the list has its row layout from the
        // first one.
        FrameSendMsg(row, CTL_FRAME_LIST_MSG_SET_PLACE_PROC, (void*)PlaceRow, nullptr);
        FrameSendMsg(row, CTL_FRAME_LIST_MSG_SET_MEASURE_PROC, (void*)MeasureRow, nullptr);
        Fill(hdr->frameId);
    }
    FrameDefProc(hdr, p1, p2);
}
