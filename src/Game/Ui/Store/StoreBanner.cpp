// The promotion banner of the start page, its "more" button, and the small art image the
// store's pages show pictures with.
#include <algorithm>

#include "Base/Rtl/Err.h"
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
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

constexpr uint32_t ROOT_FRAME = 1;
constexpr uint32_t ART_TEX_OP = 7;
constexpr uint32_t TEXT_STYLE = 0x4300, TEXT_FLAGS = 0x10, CHILD_STYLE = 0x300;
constexpr uint32_t WHITE = 0xFFFFFFFF, GOLD = 0xFFFFBA00;
// The edge art is square and flanks the picture on both sides; the picture's 1024 x 256 is also
// the unit for the text places below.
constexpr uint32_t EDGE_ART = 296965, EDGE_SIDE = 64, PICTURE_W = 1024, PICTURE_H = 256;
constexpr uint32_t MORE_TEXT = 80950, MORE_ART = 341298, MORE_ART_HOT = 341296, MORE_ART_SIDE = 64;
constexpr float MORE_MIN_W = 120.0f;
// Stored in MathRect's x0, y0, x1, y1, so y0 holds the top growth and y1 the bottom one.
constexpr MathRect MORE_GROW = {9.0f, 22.0f, 25.0f, 12.0f};  // left, top, right, bottom

// A banner's index is its position here, and PlaceOf picks text places by the same index.
// Inserting a row in the middle would shift the places of the rows after it.
constexpr StoreBanner BANNERS[STORE_BANNERS] = {
    {337049, 0, 0, 9, WHITE, true},           {347722, 78769, 78771, 9, WHITE, false},
    {341300, 80948, 80949, 9, WHITE, true},   {0, 78770, 78772, 9, WHITE, true},
    {352364, 0, 88095, 10, WHITE, false},     {353690, 0, 88928, 9, WHITE, false},
    {354847, 0, 89037, 9, WHITE, false},      {357498, 0, 90035, 9, WHITE, false},
    {361133, 0, 92286, 9, WHITE, false},      {368340, 0, 92295, 9, WHITE, false},
    {353690, 93367, 92304, 10, WHITE, false}, {365004, 0, 92032, 9, WHITE, false},
    {369093, 0, 94066, 9, WHITE, false},      {369569, 0, 94706, 9, GOLD, false},
    {369567, 0, 94706, 9, GOLD, false},       {369559, 0, 94706, 9, GOLD, false},
    {369565, 94703, 94699, 9, GOLD, false},   {369563, 94704, 94699, 9, GOLD, false},
    {369561, 94705, 94699, 9, GOLD, false},   {371688, 0, 96305, 9, WHITE, false},
    {373561, 0, 97690, 9, WHITE, false},      {375812, 0, 97841, 9, WHITE, false},
};

// Where a banner's texts stand, in parts of the picture's width W and height H: the texts'
// width, their right edge's distance from the picture's right edge, the body's bottom.
struct TextPlace {
    // Fractions of the picture: w and r of its width, v of its height, measured down from its top.
    // A negative r puts the right edge beyond the picture's.
    float w, r, v;
};
// Banner 10 has r = -0.16, so its texts end 0.16 x 1024, about 164 units, to the right of the
// picture. Index 0 never needs a place, since LayoutBanner returns before asking.
TextPlace PlaceOf(uint32_t index) {
    switch (index) {
        case 1: return {0.375f, 0.575f, 0.85f};
        case 2:
        case 3: return {1.0f / 3.0f - 0.05f, 0.05f, 0.6f};
        case 4: return {0.6f, 0.4f, 0.6f};
        case 5: return {0.35f, 0.025f, 0.37f};
        case 6: return {0.35f, 0.025f, 0.47f};
        case 10: return {0.75f, -0.16f, 0.45f};
        default: return index >= 13 && index <= 18 ? TextPlace{0.4f, 0.025f, 0.47f} : TextPlace{0.35f, 0.025f, 0.5f};
    }
}

// --- Art images -------------------------------------------------------------------------------

void ArtImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The frame's parameter slot owns the heap record. It is null before creation and after
    // destruction, so the cases below test it.
    StoreArtImage* image = hdr->param ? (StoreArtImage*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // A slot that is already filled is left alone, so a second create message cannot leak
            // the first record.
            if (!hdr->param || image) break;
            // p1 points to the create parameter, which is itself the pointer to the record, hence
            // the double indirection. Without one, the frame starts with a zeroed record and shows
            // nothing until STORE_ART_MSG_SET.
            const StoreArtImage* given = p1 ? *(const StoreArtImage* const*)p1 : nullptr;
            *hdr->param = (uintptr_t) new StoreArtImage(given ? *given : StoreArtImage{});
            break;
        }
        case FRAME_MSG_DESTROY:
            delete image;
            // Clearing the slot makes a later message find no record instead of a deleted one.
            if (hdr->param) *hdr->param = 0;
            break;
        case STORE_ART_MSG_SET:
            if (image && p1) {
                *image = *(const StoreArtImage*)p1;
                // The new record may differ in art and in size, so both the content and the layout
                // have to be done again.
                FrameInvalidate(hdr->frameId);
                FrameRequestLayout(hdr->frameId);
            }
            return;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // The art belongs to layer 0 (bit 0 of the mask); a rebuild of other layers alone adds
            // nothing here.
            if (!image || !image->file || !(m->layers & 1)) break;
            char16_t path[3];
            MakeArchiveFilePath(image->file, path);
            FrameContentAddArt(hdr->frameId, &m->outer, path, {image->artW, image->artH}, {0, 0}, {image->w, image->h},
                               ART_TEX_OP, 0, 0, nullptr);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // A record without a file measures 0 x 0, whatever its w and h say.
            if (!image || !m || !m->result) break;
            *m->result = image->file ? MathVec2{(float)image->w, (float)image->h} : MathVec2{0.0f, 0.0f};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// --- The more button --------------------------------------------------------------------------

void MoreProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // The label is child 0, and the sizing and measuring cases below fetch it by that
            // code.
            const uint32_t text = FrameCreate(hdr->frameId, CHILD_STYLE, 0, CtlTextProc, (void*)TextCode(MORE_TEXT), nullptr);
            FrameSetMouseFlags(text, 0, FRAME_MOUSE_DEFAULT);
            break;
        }
        // Focus only forces a redraw; the content build then picks the normal or the hot art from
        // the focus at that moment.
        case FRAME_MSG_MOUSE_FOCUS: FrameInvalidate(hdr->frameId); break;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            if (!(m->layers & 1)) break;
            // The art reaches beyond the button. y grows upwards, so the bottom growth is taken
            // from y0 and the top growth is added to y1: a button of 0, 0, 150, 40 gets the art
            // rectangle -9, -12, 175, 62.
            const MathRect rect = {m->outer.x0 - MORE_GROW.x0, m->outer.y0 - MORE_GROW.y1, m->outer.x1 + MORE_GROW.x1,
                                   m->outer.y1 + MORE_GROW.y0};
            char16_t path[3];
            MakeArchiveFilePath(FrameHasMouseFocus(hdr->frameId) ? MORE_ART_HOT : MORE_ART, path);
            FrameContentAddArtGrid(hdr->frameId, &rect, path, {MORE_ART_SIDE, MORE_ART_SIDE}, ART_TEX_OP, 0, 0, nullptr);
            break;
        }
        // Centres the label in the button's client area whenever its size changes.
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (!m) break;
            MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
            FrameSetMargins(FrameGetChild(hdr->frameId, 0), FRAME_PLACE_CENTER, &rect, nullptr);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (!m || !m->result) break;
            MathVec2 text = {}, offered = {m->availW, m->availH};
            FrameGetDesiredSize(&text, FrameGetChild(hdr->frameId, 0), &offered);
            // One font height of padding is added in each direction, after the minimum width is
            // applied. A label of 90 x 16 with a font height of 14 gives max(90, 120) + 14 = 134
            // by 30.
            const float f = FrameGetFontHeight(hdr->frameId);
            *m->result = {std::max(text.x, MORE_MIN_W) + f, text.y + f};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// --- The banner -------------------------------------------------------------------------------

uint32_t BannerIndex(uint32_t frameId) { return (uint32_t)FrameGetUserData(frameId); }

// Makes the title or the body. A banner without that text still gets the child, only hidden, so
// LayoutBanner can measure and place it without a test.
uint32_t MakeText(uint32_t parent, uint32_t code, uint32_t textId, const StoreBanner& banner) {
    const uint32_t text = FrameCreate(parent, TEXT_STYLE, code, CtlTextProc, (void*)TextCode(textId), nullptr);
    FrameSetMouseFlags(text, 0, FRAME_MOUSE_DEFAULT);
    FrameSetTextStyle(text, banner.textStyle);
    // Layer 1 for the texts and the more button, -1 for the edges, and the picture on neither,
    // keeps the words in front of the picture and the edges behind it.
    FrameSetDepthLayer(text, 1);
    // Passes the address of the colour in the constant table, not the colour itself.
    FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, (void*)&banner.color, nullptr);
    CtlSendMsg90(text, TEXT_FLAGS);
    FrameShow(text, textId != 0);
    return text;
}

void CreateBanner(uint32_t f, uint32_t index) {
    // The index lives in the frame's user data, where the click and layout handlers read it back
    // through BannerIndex.
    FrameSetUserData(f, index);
    const StoreBanner& b = StoreBannerGet(index);
    const uint32_t picture =
        StoreArtImageCreate(f, CHILD_STYLE, STORE_BANNER_CHILD_PICTURE, {b.picture, PICTURE_W, PICTURE_H, PICTURE_W, PICTURE_H});
    FrameSetMouseFlags(picture, 0, FRAME_MOUSE_DEFAULT);
    for (uint32_t code : {STORE_BANNER_CHILD_EDGE_LEFT, STORE_BANNER_CHILD_EDGE_RIGHT}) {
        const uint32_t edge = StoreArtImageCreate(f, CHILD_STYLE, code, {EDGE_ART, EDGE_SIDE, EDGE_SIDE, EDGE_SIDE, EDGE_SIDE});
        FrameSetMouseFlags(edge, 0, FRAME_MOUSE_DEFAULT);
        FrameSetDepthLayer(edge, -1);
    }
    MakeText(f, STORE_BANNER_CHILD_TITLE, b.title, b);
    MakeText(f, STORE_BANNER_CHILD_BODY, b.body, b);
    // Unlike the texts, this child exists only when the banner asks for it, so LayoutBanner has to
    // check for it.
    if (b.more) FrameSetDepthLayer(FrameCreate(f, CHILD_STYLE, STORE_BANNER_CHILD_MORE, MoreProc, nullptr, nullptr), 1);
}

// Asks a frame what size it wants when offered w x h.
MathVec2 Desired(uint32_t frameId, float w, float h) {
    MathVec2 size = {}, offered = {w, h};
    FrameGetDesiredSize(&size, frameId, &offered);
    return size;
}

// Rectangles in the banner's client space, y growing upwards (FrameSetRect's anchoring).
void LayoutBanner(uint32_t f, const FrameSizedMsg& m) {
    const uint32_t index = BannerIndex(f);
    const float W = (float)PICTURE_W, H = (float)PICTURE_H;
    // The picture is centred sideways and held to the top. In a client of 1280 x 300, left is 128
    // and bottom is 44. In a client narrower than 1024, left turns negative and the picture runs
    // over both sides equally.
    const float left = (m.clientW - W) * 0.5f, bottom = m.clientH - H;
    const MathVec2 picturePos = {left, bottom}, pictureSize = {W, H};
    FrameSetRect(FrameGetChild(f, STORE_BANNER_CHILD_PICTURE), &picturePos, &pictureSize);
    // The edges are stretched to the picture's height, although their own art is 64 units high.
    const MathVec2 edgeSize = {(float)EDGE_SIDE, H};
    const MathVec2 edgeLeft = {left - EDGE_SIDE, bottom}, edgeRight = {left + W, bottom};
    FrameSetRect(FrameGetChild(f, STORE_BANNER_CHILD_EDGE_LEFT), &edgeLeft, &edgeSize);
    FrameSetRect(FrameGetChild(f, STORE_BANNER_CHILD_EDGE_RIGHT), &edgeRight, &edgeSize);
    if (index == 0) return;  // its picture carries its words
    const TextPlace place = PlaceOf(index);
    // With the default place and left = 128, w is 358.4 and right is 128 + 1024 - 25.6 = 1126.4,
    // so the texts run from 768 to 1126.4.
    const float fh = FrameGetFontHeight(f), w = place.w * W, right = left + W - place.r * W;
    // The body's bottom sits v x H down from the picture's top.
    const uint32_t body = FrameGetChild(f, STORE_BANNER_CHILD_BODY), title = FrameGetChild(f, STORE_BANNER_CHILD_TITLE);
    // Heights are measured at the column's width w, so lines that wrap there are counted.
    const float bodyH = Desired(body, w, H).y, titleH = Desired(title, w, H).y;
    // In a client 300 high, v = 0.5 gives 300 - 128 = 172.
    const float bodyBottom = m.clientH - place.v * H;
    const MathVec2 bodyPos = {right - w, bodyBottom}, bodySize = {w, bodyH};
    FrameSetRect(body, &bodyPos, &bodySize);
    // The title stands on the body's top, lowered by one font height less 10 units. With
    // bodyBottom 172, bodyH 40 and a font height of 16, it starts at 206.
    const float titleBottom = bodyBottom + bodyH - fh + 10.0f;
    const MathVec2 titlePos = {right - w, titleBottom}, titleSize = {w, titleH};
    FrameSetRect(title, &titlePos, &titleSize);
    if (const uint32_t more = FrameGetChild(f, STORE_BANNER_CHILD_MORE)) {
        const MathVec2 size = Desired(more, W, H);
        // Centred on the text column, with its bottom on the title's top.
        const MathVec2 pos = {right - w * 0.5f - size.x * 0.5f, titleBottom + titleH};
        FrameSetRect(more, &pos, &size);
    }
}

}  // namespace

// The returned entry is static, so its address may be handed on, as MakeText does with the colour.
const StoreBanner& StoreBannerGet(uint32_t index) {
    ASSERT_TEXT(index < STORE_BANNERS, "index < STORE_BANNERS");
    return BANNERS[index];
}

void StoreArtImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) { ArtImageProc(hdr, p1, p2); }

// The record travels by address and is copied when the frame is created, so callers can pass a
// temporary, as CreateBanner does.
uint32_t StoreArtImageCreate(uint32_t parent, uint32_t style, uint32_t code, const StoreArtImage& image,
                             const char16_t* name) {
    return FrameCreate(parent, style, code, StoreArtImageProc, (void*)&image, name);
}

void StorePromoBannerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // A missing parameter becomes STORE_BANNERS, one past the last index, which
            // StoreBannerGet refuses in CreateBanner.
            const uint32_t index = p1 ? StoreMsgValue(*(void* const*)p1) : STORE_BANNERS;
            CreateBanner(hdr->frameId, index);
            break;
        }
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            // A press with a modifier held is not a banner click; it goes on to the default
            // handler.
            if (!m || m->modifiers) break;
            // The banner opens nothing itself. The parent gets the index and decides what to show.
            FrameNotifyParent(hdr->frameId, STORE_BANNER_NOTIFY_CLICK, StoreMsgParam(BannerIndex(hdr->frameId)), nullptr);
            StorePlayClick();
            return;
        }
        case FRAME_MSG_SIZED:
            if (p1) LayoutBanner(hdr->frameId, *(const FrameSizedMsg*)p1);
            break;
        // The banner asks for the root frame's full width, whatever width it is offered, and for
        // the height its picture child wants. LayoutBanner then centres the picture in that width.
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (!m || !m->result) break;
            MathRect root = {};
            FrameGetRect(&root, ROOT_FRAME);
            *m->result = {root.x1 - root.x0, Desired(FrameGetChild(hdr->frameId, STORE_BANNER_CHILD_PICTURE),
                                                      (float)PICTURE_W, (float)PICTURE_H).y};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
