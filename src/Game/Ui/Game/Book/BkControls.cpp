/*
 * Implements the parts a book page is built from: papers, pictures, fold shadows, image buttons
 * and styled text. Papers and page buttons pack their state into the frame's user data, while the
 * shadow flags and image lists are statics shared by the frames of a class. A state message stores
 * the new value and invalidates the frame, and the next content build reads it back and draws from
 * it. Material handles are closed right after they are handed on, so a draw keeps none.
 */
#include "Game/Ui/Game/Book/BkControls.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Text/Text.h"
#include "Game/Composite/Composite.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/Book/BkArt.h"
#include "Game/Ui/Game/Book/BkContext.h"

namespace {

constexpr uint32_t SLOT_BOOK = 1;
constexpr uint32_t BACK_LAYER = 0;
// Page user data: the side in bits 0-1 (stored xor 2, so a page that was never given a side
// reads side 2 and draws nothing), the no-picture flag in bit 2; the bits from 8 up are the
// derived page's own.
constexpr uintptr_t BACK_SIDE_MASK = 0x3, BACK_NO_PICTURE = 0x4;
// Side 0 is stored as 2 and side 1 as 3, while the 0 of a new frame reads as 0 ^ 2 = 2, no side.
constexpr uint32_t BACK_SIDE_XOR = 2;

uint32_t Value(const void* p) { return (uint32_t)(uintptr_t)p; }

// Gives a type past the known ones when there is no context, instead of being fatal, so a page can
// still answer layout and draw messages then.
uint32_t BookType() { return BkContextExists() ? BkContextGet()->bookDef.bookType : BK_BOOK_TYPES; }

// --- Page background ---------------------------------------------------------------------

void BackSet(uint32_t frame, uintptr_t clear, uintptr_t set) {
    const uintptr_t before = FrameGetUserData(frame);
    // Bits outside clear and set survive, which protects the other field and the derived page's
    // bits from 8 up.
    const uintptr_t after = (before & ~clear) | set;
    // Sending the same value again costs no redraw.
    if (after == before) return;
    FrameSetUserData(frame, after);
    FrameInvalidate(frame);
}

void BackInsets(uint32_t frame, float* insets) {
    const uint32_t side = BkPageBackGetSide(frame);
    // {left, bottom, right, top}: the paper's margins toward the spine are narrower.
    static const float SLOT[4] = {8, 12, 16, 24}, RIGHT[4] = {8, 20, 20, 24}, LEFT[4] = {20, 12, 8, 24};
    // In books other than the slot book any side but 0 takes the right-hand margins, so a page
    // whose side was never set still gets insets. The caller's array must hold four floats.
    const float* from = BookType() == SLOT_BOOK ? SLOT : (side ? RIGHT : LEFT);
    for (int i = 0; i < 4; ++i) insets[i] = from[i];
}

// --- Page picture ------------------------------------------------------------------------

constexpr uint32_t IMAGE_STYLE = 896;
constexpr uint32_t PICTURE_TEXTURE_FLAGS = 48, PICTURE_GREY_FLAGS = 112;
constexpr uint32_t PICTURE_OP = 7, PICTURE_LAYER_FLAGS = 402, PICTURE_MATERIAL_FLAGS = 0x20003E0;
// The two picture sizes within their textures: a 64 x 64 thumbnail, or 240 x 330 of 256 x 512.
constexpr float PICTURE_FULL_U = 0.9375f, PICTURE_FULL_V = 0.64453125f;

// Empties the image child but keeps the frame, so the next SetPicture can fill it again.
void ClearPicture(uint32_t image) {
    const MathVec2 none = {0, 0};
    CtlImgSetImage(image, nullptr, &none, FrameUv{0, 0}, FrameUv{0, 0});
}

// Loads the picture anew on each call and replaces what the image child shows. The child is made
// on the first call, which BkPageImageProc makes with a null picture when the frame is created.
void SetPicture(uint32_t frame, const BkPicture* picture) {
    uint32_t image = FrameGetChild(frame, 0);
    if (!image) {
        image = FrameCreate(frame, IMAGE_STYLE, 0, CtlImgProc, nullptr, nullptr);
        BkMouseOff(image);
    }
    // Modes 0 (small) and 1 (full) are the ones drawn. No picture, another mode or a zero id
    // clears the image without a log entry; only a failed load is logged.
    if (!picture || picture->mode > 1 || !picture->id) {
        ClearPicture(image);
        return;
    }
    // A composite picture is the UI texture the composite library keeps with the id.
    HGrTexture texture = nullptr;
    if (picture->archive) {
        UiArtPath path(picture->id);
        texture = GrTextureCreateFromFile(path.path, picture->grey ? PICTURE_GREY_FLAGS : PICTURE_TEXTURE_FLAGS);
    } else {
        texture = CpsLoadUiTextureFile(picture->id);
    }
    if (!texture) {
        LogMsg(LOG_ERROR, u"BkPageImage: picture %u did not load", picture->id);
        ClearPicture(image);
        return;
    }
    // Comes before GrMaterialCreate, so the material is built on the texture already recolored.
    if (picture->grey) GrTextureAdjustColor(texture, 0.0f, 1.0f, 0.0f, 0.3f, 0.8f);
    const uint32_t op = PICTURE_OP, flags = PICTURE_LAYER_FLAGS;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, PICTURE_MATERIAL_FLAGS, 0);
    // The material holds the texture from here on, so this handle can go. The material's own
    // handle is closed the same way after CtlImgSetImage.
    HandleClose(HandleOf(texture));
    const bool full = picture->mode == 1;
    const MathVec2 size = full ? MathVec2{240, 330} : MathVec2{64, 64};
    // Maps only the used part of the texture: 240 / 256 = 0.9375 across and 330 / 512 = 0.64453125
    // down.
    const FrameUv uv = full ? FrameUv{PICTURE_FULL_U, PICTURE_FULL_V} : FrameUv{1, 1};
    CtlImgSetImage(image, material, &size, uv, FrameUv{0, 0});
    HandleClose(HandleOf(material));
}

// --- Shadows -----------------------------------------------------------------------------

uint32_t s_shadowMirror[2];

// The index picks both the mirror flag and the art file, so the two shadow files must stay
// adjacent in BkArtFile.
void ShadowProc(const FrameMsgHdr* hdr, void* p1, void* p2, uint32_t which) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: BkMouseOff(hdr->frameId); break;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // The loaded test has to come before BkArtGetMaterial, which is fatal for a file that
            // is not in the current set.
            if (!(m->layers & (1u << BACK_LAYER)) || !BkArtIsLoaded(BK_ART_SHADOW_A + which)) break;
            HGrMaterial material = BkArtGetMaterial(BK_ART_SHADOW_A + which);
            const bool mirror = s_shadowMirror[which] != 0;
            // The art is 512 pixels tall and v stops after BK_PAGE_H of them. Mirrored, u starts
            // at 1 and runs by -1 to 0.
            FrameContentAddMaterial(hdr->frameId, &m->client, material, FrameUv{mirror ? -1.0f : 1.0f, BK_PAGE_H / 512},
                                    FrameUv{mirror ? 1.0f : 0.0f, 0}, BACK_LAYER, nullptr);
            HandleClose(HandleOf(material));
            break;
        }
        case BK_SHADOW_MSG_MIRROR:
            // Only the strip that changes the flag is redrawn here. The same strip on the other
            // sheet then finds the flag already set and gets no redraw from this message, so
            // SheetFold invalidates its strip itself.
            if (s_shadowMirror[which] != Value(p1)) {
                s_shadowMirror[which] = Value(p1);
                FrameInvalidate(hdr->frameId);
            }
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// --- Buttons -----------------------------------------------------------------------------

constexpr uint32_t CLOSE_ART = 329741, TOC_ART = 329767, PAGE_ART = 332772;
constexpr uint32_t IMAGE_FORMAT = 0, IMAGE_OP = 7;
// Three 64 x 36 images take 108 of the 128 rows of a 64 x 128 texture. A 256 x 64 texture has 8 x
// 2 = 16 cells of 32 x 32, of which 15 are used.
constexpr uint32_t CLOSE_IMAGES = 3, PAGE_IMAGES = 15;
constexpr uint32_t BUTTON_LAYER = 1;
// Shared by the buttons of a class: created when the class is loaded and released when it is
// unloaded.
HFrameImageList s_imgListClose, s_imgListToc, s_imgList;

// The answer starts at 0, so a frame that does not write one counts as no.
bool Ask(uint32_t frame, uint32_t msgId) {
    uint32_t value = 0;
    FrameSendMsg(frame, msgId, nullptr, &value);
    return value != 0;
}

// Hover, push and enable change the image.
bool RedrawOn(uint32_t msgId) {
    return msgId == FRAME_MSG_MOUSE_FOCUS || msgId == FRAME_MSG_ENABLE || msgId == FRAME_MSG_MOUSE_DOWN ||
           msgId == FRAME_MSG_MOUSE_UP;
}

void DrawButtonImage(uint32_t frame, const FrameContentBuildMsg* m, HFrameImageList list, int32_t index, float grow0,
                     float grow1) {
    // A negative index means the button has no image in its present state.
    if (index < 0 || !list || !(m->layers & (1u << BUTTON_LAYER))) return;
    // Client y counts upward, so grow0 widens the left and top and grow1 the right and bottom.
    // With 5 and 6, a button from 0 to 22 is drawn from x -5 to 28 and y -6 to 27, 33 units each
    // way.
    const MathRect rect = {m->client.x0 - grow0, m->client.y0 - grow1, m->client.x1 + grow1, m->client.y1 + grow0};
    FrameContentAddImage(frame, &rect, list, (uint32_t)index, BUTTON_LAYER, nullptr);
}

// Page button state: row in bits 0-7, state in bits 8-15 of the user data.
uint32_t PageRow(uint32_t frame) { return (uint32_t)(FrameGetUserData(frame) & 0xFF); }
uint32_t PageState(uint32_t frame) { return (uint32_t)((FrameGetUserData(frame) >> 8) & 0xFF); }
// Writes both fields, so a caller that changes one passes the other back in. State 2 with row 3 is
// stored as 0x203; the row must fit in 8 bits, since it is not masked here.
void PageSet(uint32_t frame, uint32_t state, uint32_t row) {
    FrameSetUserData(frame, (uintptr_t)(row | (state << 8)));
    FrameInvalidate(frame);
}

// Common body of the three text classes below, which differ only in the style number they pass.
// The class message names CtlTextProc as the base, which then supplies the rest of the behavior.
void TextProc(const FrameMsgHdr* hdr, void* p1, void* p2, uint32_t style) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->baseProc = CtlTextProc;
        return;
    }
    if (hdr->msgId == FRAME_MSG_CREATE) FrameSetTextStyle(hdr->frameId, style);
    FrameDefProc(hdr, p1, p2);
}

// Receives the result of TextDecode. The parameter is a frame id and not a pointer, so it can be
// checked even if the frame is gone by then. A null result shows as empty text.
void ShowDecoded(void* param, const char16_t* text) {
    const uint32_t frame = (uint32_t)(uintptr_t)param;
    if (FrameIsValid(frame) && !FrameIsDestroying(frame)) CtlTextMlSetPlainText(frame, text ? text : u"");
}

}  // namespace

void BkMouseOff(uint32_t frame) { FrameSetMouseFlags(frame, 0, 0xFFFFFFFF); }

uint32_t BkPageBackGetSide(uint32_t frame) {
    return (uint32_t)(FrameGetUserData(frame) & BACK_SIDE_MASK) ^ BACK_SIDE_XOR;
}

// The messages only change bits in the user data; the paper is chosen when the content is built,
// from the book type, the side and the picture flag. The side and the flag can therefore arrive in
// either order.
void BkPageBackProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: BkMouseOff(frame); break;
        case BK_BACK_MSG_NO_PICTURE: BackSet(frame, BACK_NO_PICTURE, Value(p1) ? BACK_NO_PICTURE : 0); return;
        case BK_BACK_MSG_SIDE: BackSet(frame, BACK_SIDE_MASK, (Value(p1) ^ BACK_SIDE_XOR) & BACK_SIDE_MASK); return;
        case FRAME_MSG_GET_INSETS: BackInsets(frame, (float*)p2); return;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            const uintptr_t data = FrameGetUserData(frame);
            const uint32_t art = BkPageBackArt(BookType(), BkPageBackGetSide(frame), data & BACK_NO_PICTURE);
            // BK_ART_FILES, one past the last file, means no paper. It has to be caught here
            // because BkArtGetDims and BkArtGetMaterial are fatal for it.
            if (art == BK_ART_FILES || !(m->layers & (1u << BACK_LAYER))) break;
            MathVec2 dims;
            BkArtGetDims(&dims, art);
            HGrMaterial material = BkArtGetMaterial(art);
            // The paper covers the whole page; the insets only keep the page's children off its edges.
            FrameContentAddMaterial(frame, &m->outer, material, FrameUv{BK_PAGE_W / dims.x, BK_PAGE_H / dims.y},
                                    FrameUv{0, 0}, BACK_LAYER, nullptr);
            HandleClose(HandleOf(material));
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
            *measure->result = {BK_PAGE_W, BK_PAGE_H};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// A relay between a sheet and its page: messages from FRAME_MSG_EX up go down to the child, and
// notifications from FRAME_NOTIFY_EX up go on to the parent. The sheet can thus size and clip the
// holder without touching the page in it.
void BkPageHolderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: BkMouseOff(frame); break;
        case BK_HOLDER_MSG_SET: {
            const BkHolderPage* page = (const BkHolderPage*)p1;
            // The old page has to go first, because the new one takes the same child code 0.
            FrameDestroy(FrameGetChild(frame, 0));
            FrameCreate(frame, page->style, 0, page->proc, page->param, nullptr);
            FrameRequestLayout(frame);
            return;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            // Sent on as the holder's own notification, so the sheet sees the holder's child code
            // and can tell which half it came from.
            if (note->notifyId >= FRAME_NOTIFY_EX) FrameNotifyParent(frame, note->notifyId, note->p1, note->p2);
            return;
        }
        case FRAME_MSG_SIZED:
            if (const uint32_t page = FrameGetChild(frame, 0)) {
                // The page keeps its full size however narrow the fold makes the holder, so
                // turning clips it and does not lay it out again.
                const MathVec2 at = {0, 0}, size = {BK_PAGE_W, BK_PAGE_H};
                FrameSetRect(page, &at, &size);
            }
            break;
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {BK_PAGE_W, BK_PAGE_H}; return;
        default:
            // BK_HOLDER_MSG_SET has its own case above and is not passed down. Without a page the
            // message is dropped.
            if (hdr->msgId >= FRAME_MSG_EX) {
                if (const uint32_t page = FrameGetChild(frame, 0)) FrameSendMsg(page, hdr->msgId, p1, p2);
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

// A frame around one image child, which exists, empty, from creation on. The child is stretched to
// the client area, and the picture is changed through BK_IMAGE_MSG_SET.
void BkPageImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: SetPicture(hdr->frameId, nullptr); break;
        case BK_IMAGE_MSG_SET: SetPicture(hdr->frameId, (const BkPicture*)p1); return;
        case FRAME_MSG_SIZED:
            if (const uint32_t image = FrameGetChild(hdr->frameId, 0)) {
                const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
                const MathVec2 at = {0, 0}, size = {sized->clientW, sized->clientH};
                FrameSetRect(image, &at, &size);
            }
            break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
            const uint32_t image = FrameGetChild(hdr->frameId, 0);
            const MathVec2 limit = {measure->availW, measure->availH};
            // The size is the image child's own wish within the space available, so it follows the
            // child and is not fixed here.
            if (image) FrameGetDesiredSize(measure->result, image, &limit);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void BkShadowAProc(const FrameMsgHdr* hdr, void* p1, void* p2) { ShadowProc(hdr, p1, p2, 0); }
void BkShadowBProc(const FrameMsgHdr* hdr, void* p1, void* p2) { ShadowProc(hdr, p1, p2, 1); }

// Serves the close and the contents button alike; the style chooses between their two image lists,
// which are loaded and released together.
void BkBtnCloseProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlBtnProc; return;
        case FRAME_MSG_CLASS_LOAD:
            // A second load without an unload between would overwrite the handle and lose the
            // first list.
            ASSERT_TEXT(!s_imgListClose, "!s_imgListClose");
            ASSERT_TEXT(!s_imgListToc, "!s_imgListToc");
            s_imgListClose = UiArtCreateImageList(IMAGE_FORMAT, IMAGE_OP, CLOSE_ART, {64, 36}, {64, 128}, CLOSE_IMAGES);
            s_imgListToc = UiArtCreateImageList(IMAGE_FORMAT, IMAGE_OP, TOC_ART, {64, 36}, {64, 128}, CLOSE_IMAGES);
            break;
        case FRAME_MSG_CLASS_UNLOAD:
            UiArtReleaseImageList(&s_imgListClose);
            UiArtReleaseImageList(&s_imgListToc);
            break;
        case FRAME_MSG_CONTENT_BUILD: {
            HFrameImageList list = FrameTestStyles(frame, BK_BTN_STYLE_CLOSE) ? s_imgListClose : s_imgListToc;
            // Enabled, pushed and hover are asked for at each build and not stored, so a change
            // needs nothing more than a redraw.
            const int32_t index =
                BkBtnCloseImage(FrameIsEnabled(frame), Ask(frame, CTL_BTN_MSG_GET_PUSHED), FrameHasMouseFocus(frame));
            DrawButtonImage(frame, (const FrameContentBuildMsg*)p1, list, index, 0, 0);
            break;
        }
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {64, 36}; return;
        default:
            // The message still goes on to FrameDefProc afterwards, so the base button handles it
            // as usual.
            if (RedrawOn(hdr->msgId)) FrameInvalidate(frame);
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Unlike the close button, this one has state of its own, a row and a state set by messages, which
// BkBtnPageImage combines with enabled, pushed and hover to pick the image.
void BkBtnPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlBtnProc; return;
        case FRAME_MSG_CLASS_LOAD:
            ASSERT_TEXT(!s_imgList, "!s_imgList");
            s_imgList = UiArtCreateImageList(IMAGE_FORMAT, IMAGE_OP, PAGE_ART, {32, 32}, {256, 64}, PAGE_IMAGES);
            break;
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_imgList); break;
        case FRAME_MSG_CREATE: PageSet(frame, BK_PAGE_BTN_AUTO, BK_PAGE_BTN_ROW_NONE); break;
        // Changes the state and keeps the row; BK_PAGE_BTN_MSG_ROW does the reverse, so the two
        // can come in either order.
        case BK_PAGE_BTN_MSG_STATE: PageSet(frame, Value(p1), PageRow(frame)); return;
        case BK_PAGE_BTN_MSG_ROW: PageSet(frame, PageState(frame), Value(p1)); return;
        case FRAME_MSG_CONTENT_BUILD: {
            const int32_t index = BkBtnPageImage(PageState(frame), PageRow(frame), FrameIsEnabled(frame),
                                                 Ask(frame, CTL_BTN_MSG_GET_PUSHED), FrameHasMouseFocus(frame));
            // The image is drawn past the 22-unit button: 5 more left and top, 6 right and bottom.
            DrawButtonImage(frame, (const FrameContentBuildMsg*)p1, s_imgList, index, 5, 6);
            break;
        }
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {22, 22}; return;
        default:
            if (RedrawOn(hdr->msgId)) FrameInvalidate(frame);
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

void BkTextStyle12Proc(const FrameMsgHdr* hdr, void* p1, void* p2) { TextProc(hdr, p1, p2, 12); }
void BkTextStyle13Proc(const FrameMsgHdr* hdr, void* p1, void* p2) { TextProc(hdr, p1, p2, 13); }
void BkTextStyle14Proc(const FrameMsgHdr* hdr, void* p1, void* p2) { TextProc(hdr, p1, p2, 14); }

void BkTextMlProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlTextMlProc; return;
        case FRAME_MSG_CREATE:
            FrameSetTextStyle(hdr->frameId, 12);
            BkMouseOff(hdr->frameId);
            break;
        // Ends a decode still under way for this frame. The callback and parameter must be the
        // same pair that BkTextSetPageText gave to TextDecode.
        case FRAME_MSG_DESTROY: TextDecodeCancel(ShowDecoded, (void*)(uintptr_t)hdr->frameId); break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void BkTextSetPageText(uint32_t frame, const char16_t* codedText) {
    // Cancelled first, so that a late result for the previous text cannot replace the new one.
    // This matters for empty text too, which is set directly without a decode.
    TextDecodeCancel(ShowDecoded, (void*)(uintptr_t)frame);
    if (!codedText || !codedText[0]) {
        CtlTextMlSetPlainText(frame, u"");
        return;
    }
    TextDecode(codedText, ShowDecoded, (void*)(uintptr_t)frame);
}
