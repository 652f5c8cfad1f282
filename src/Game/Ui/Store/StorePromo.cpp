// The promotion page: a picture, four small marks and twelve lines of text whose ids follow
// the catalogue's currency; a click on its heading leaves it.
#include <algorithm>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Store/StoreBrowse.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StorePages.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

// Builds a fixed set of art and text children once and arranges them with one routine that serves
// both measuring and layout. Creation asks for the cart and uses its currency as the column of the
// text table, so the wording is settled when the page is made. The measure message runs the
// routine without placing, the size message runs it again with placing. Background art goes
// straight into the frame's content, and a mouse release over the first text is reported to the
// parent.
constexpr uint32_t ART_TEX_OP = 7, LAYER = 5, WHITE = 0xFFFFFFFF, TEXT_FLAGS = 16;
constexpr uint32_t PICTURE_ART = 327193, MARK_ART = 327191, MARK_SIDE = 32, PICTURE_SIDE = 256;
constexpr uint32_t STRIP_ART = 341300, CORNER_ART = 296979, BACK_ART = 327189, RULE_ART = 200548;

// One row per text child; ids is indexed by the cart's currency.
struct PromoText {
    uint32_t style, textStyle;
    uint32_t ids[NET_SHOP_CURRENCIES];
};
// The row's position gives the child code, STORE_PROMO_CHILD_TEXT + row, and Stack lays the texts
// out by code, so the order here is the order on the page. Only the third and ninth rows vary:
// currencies 0 and 1 share 75240, 2 takes 75241 and 3 takes 75242.
constexpr PromoText TEXTS[STORE_PROMO_TEXTS] = {
    {0x24300, 8, {63737, 63737, 63737, 63737}}, {0x4300, 9, {75236, 75236, 75236, 75236}},
    {0x4300, 7, {75240, 75240, 75241, 75242}},  {0x300, 0, {63494, 63494, 63494, 63494}},
    {0x300, 0, {63611, 63611, 63611, 63611}},   {0x300, 0, {63728, 63728, 63728, 63728}},
    {0x300, 0, {63729, 63729, 63729, 63729}},   {0x300, 7, {63438, 63438, 63438, 63438}},
    {0x300, 0, {63731, 63731, 63732, 63733}},   {0x300, 7, {63730, 63730, 63730, 63730}},
    {0x300, 0, {63736, 63736, 63736, 63736}},   {0x300, 7, {63735, 63735, 63735, 63735}},
};

// Draws the part of the art that starts at {0, 0} and measures pix; dims is the size of the whole
// art.
void AddArt(uint32_t frameId, const MathRect& rect, uint32_t art, Coord2u dims, Coord2u pix) {
    char16_t path[3];
    MakeArchiveFilePath(art, path);
    FrameContentAddArt(frameId, &rect, path, dims, {0, 0}, pix, ART_TEX_OP, 0, LAYER, nullptr);
}

// Pushed on two of the texts: a rule under the text, cut from the tabs' art and mirrored.
void UnderlineClassProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The rule is added in the layer 0 pass only, then the message goes on like all others.
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD) {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (m->layers & 1) {
            // At a font height of 16 the rule is 4 high and covers y0 - 4 to y0, just under the
            // text's own rectangle, as y grows upwards.
            const float h = FrameGetFontHeight(hdr->frameId) * 0.25f;
            const MathRect rule = {m->outer.x1, m->outer.y0 - h, m->outer.x0, m->outer.y0};  // x swapped: mirrored
            char16_t path[3];
            MakeArchiveFilePath(RULE_ART, path);
            FrameContentAddArt(hdr->frameId, &rule, path, {256, 64}, {0, 0}, {256, 64}, ART_TEX_OP, 0, 0, nullptr);
        }
    }
    // Every message is passed on, the build included; otherwise the text under this class would
    // not draw itself.
    FrameDefProc(hdr, p1, p2);
}

// Makes the picture, the marks and the texts without positions; Stack gives them those when the
// size is known.
void Create(uint32_t f) {
    CShopCart* cart = nullptr;
    FrameBroadcastMsg(STORE_MSG_GET_CART, nullptr, &cart);
    // Without a cart the first column is used. The clamp keeps the index inside a row of ids,
    // whatever currency the cart carries.
    const uint32_t currency = cart ? std::min(cart->m_currency, NET_SHOP_CURRENCIES - 1) : 0;
    StoreArtImageCreate(f, 0x300, STORE_PROMO_CHILD_PICTURE,
                        {PICTURE_ART, PICTURE_SIDE, PICTURE_SIDE, PICTURE_SIDE, PICTURE_SIDE});
    // Codes 1 to 4 are the marks, and Stack pairs mark n with the text of code 7 + n.
    for (uint32_t code = 1; code <= 4; ++code)
        StoreArtImageCreate(f, 0x300, code, {MARK_ART, MARK_SIDE, MARK_SIDE, MARK_SIDE, MARK_SIDE});
    for (uint32_t i = 0; i < STORE_PROMO_TEXTS; ++i) {
        const PromoText& t = TEXTS[i];
        const uint32_t code = STORE_PROMO_CHILD_TEXT + i;
        const uint32_t text = FrameCreate(f, t.style, code, CtlTextProc, (void*)TextCode(t.ids[currency]), nullptr);
        FrameSetTextStyle(text, t.textStyle);
        FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, (void*)&WHITE, nullptr);
        CtlSendMsg90(text, TEXT_FLAGS);
        // The first text is the page's clickable heading, so it alone gets the hover class and
        // mouse flag. The release itself is tested in StorePromoProc.
        if (code == STORE_PROMO_CHILD_TEXT) {
            FramePushClass(text, StoreHoverClassProc, 0);
            FrameSetMouseFlags(text, FRAME_MOUSE_HOVER, 0);
        } else if (code == 14 || code == 16) {
            // Stack treats codes 5 to 16 as the twelve texts, which makes 14 and 16 the tenth and
            // twelfth rows of TEXTS.
            FramePushClass(text, UnderlineClassProc, 0);
        }
    }
    FramePushClass(f, StorePanelClassProc, 0);
}

// Asks how large the child would be at width w; Stack uses just the height of the answer.
MathVec2 Desired(uint32_t child, float w) {
    MathVec2 size = {}, offered = {w, 0.0f};
    FrameGetDesiredSize(&size, child, &offered);
    return size;
}

// The heading lines over the picture's right, the marks down its side with a line each,
// the rest below; returns the height used.
float Stack(uint32_t f, float w, float h, bool place) {
    // All spacing is in multiples of the font height, so the page grows with the text. When place
    // is false h isn't used, and the caller passes 0.
    const float unit = FrameGetFontHeight(f);
    float y = unit;  // from the top
    // At unit 16 the text column starts at 256 + 32 = 288, and a page 600 wide leaves it 600 - 288
    // - 16 = 296. It is never narrower than one unit.
    const float textX = PICTURE_SIDE + 2.0f * unit, textW = std::max(w - textX - unit, unit);
    // Stacks one text at y and moves y past it by its height and half a unit. It has to move y
    // when measuring too, or the returned height would be wrong.
    auto put = [&](uint32_t code, float x, float width) {
        const uint32_t child = FrameGetChild(f, code);
        const MathVec2 size = Desired(child, width);
        if (place) {
            // y counts down from the top while the rectangle wants its bottom edge from below,
            // hence h - y - size.y.
            const MathVec2 pos = {x, h - y - size.y}, sized = {width, size.y};
            FrameSetRect(child, &pos, &sized);
        }
        y += size.y + unit * 0.5f;
    };
    for (uint32_t code = 5; code <= 7; ++code) put(code, textX, textW);
    for (uint32_t mark = 1; mark <= 4; ++mark) {
        if (place) {
            const MathVec2 pos = {textX, h - y - MARK_SIDE}, size = {(float)MARK_SIDE, (float)MARK_SIDE};
            FrameSetRect(FrameGetChild(f, mark), &pos, &size);
        }
        // The line's top is kept because put moves y, and the mark's own height is measured from
        // it.
        const float line = y;
        put(7 + mark, textX + MARK_SIDE + unit, textW - MARK_SIDE - unit);
        y = std::max(y, line + MARK_SIDE + unit * 0.5f);
    }
    if (place) {
        const MathVec2 pos = {unit, h - unit - PICTURE_SIDE}, size = {(float)PICTURE_SIDE, (float)PICTURE_SIDE};
        FrameSetRect(FrameGetChild(f, STORE_PROMO_CHILD_PICTURE), &pos, &size);
    }
    // The remaining texts use the full width, so they start below the picture even when the column
    // beside it is shorter: at unit 16, no higher than 288.
    y = std::max(y, PICTURE_SIDE + 2.0f * unit);
    for (uint32_t code = 12; code <= 16; ++code) put(code, unit, std::max(w - 2.0f * unit, unit));
    return y;
}

}  // namespace

void StorePromoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t f = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: Create(f); break;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            if (!(m->layers & 1)) break;
            const MathRect o = m->outer;
            // Here y1 is the top edge, so the strip hangs 5 below the top and 5 in from the left.
            AddArt(f, {o.x0 + 5.0f, o.y1 - 5.0f - 256.0f, o.x0 + 5.0f + 1024.0f, o.y1 - 5.0f}, STRIP_ART, {1024, 256}, {1024, 256});
            // Uses 24 of the art's 32 rows, and the rectangle is 24 high to match, so it isn't
            // stretched.
            AddArt(f, {o.x0, o.y0 + 10.0f, o.x0 + 32.0f, o.y0 + 34.0f}, CORNER_ART, {32, 32}, {32, 24});
            AddArt(f, {o.x1 - 256.0f, o.y0, o.x1, o.y0 + 256.0f}, BACK_ART, {256, 256}, {256, 256});
            break;
        }
        case FRAME_MSG_MOUSE_UP: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            if (!m || m->buttonState) break;
            MathVec2 pos = {}, size = {};
            // The heading's current rectangle is looked up on each release, since Stack moves it
            // when the page is resized.
            FrameGetPlacement(FrameGetChild(f, STORE_PROMO_CHILD_TEXT), &pos, &size, nullptr, nullptr);
            // The far edges are excluded: a heading at x = 16 and 100 wide takes 16 up to, but not
            // including, 116.
            if (m->x >= pos.x && m->x < pos.x + size.x && m->y >= pos.y && m->y < pos.y + size.y)
                FrameNotifyParent(f, STORE_PROMO_NOTIFY_CLICK, nullptr, nullptr);
            StorePlayClick();
            return;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (m) Stack(f, m->clientW, m->clientH, true);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // The answer is the full width offered and the height of a trial run of Stack at that
            // width. Without a place for the result, the message gets default handling.
            if (!m || !m->result) break;
            *m->result = {m->availW, Stack(f, m->availW, 0.0f, false)};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
