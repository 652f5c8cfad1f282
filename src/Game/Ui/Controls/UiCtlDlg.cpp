/*
 * Draws a dialog's frame and handles its hit areas, close keys and pinning, all steered by the
 * class flags. UiCtlDlgProc receives the messages: Insets and HitCode answer geometry questions,
 * Build draws, and UiCtlDlgUpdateKeys brings the close keys in line with the pin state and the
 * preference. The dialogs share one button image list, which lives from class load to unload, so
 * loading must come before any drawing of buttons. The pin state is not stored here but read from
 * the frame's anchors each time.
 */
#include "Game/Ui/Controls/UiCtlDlg.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/MathRect4.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlCaption.h"
#include "Game/Ui/Controls/UiInput.h"

// The dialog class keeps one word per dialog (its tint) in its class word; everything else
// it reads from the class flags and the frame.

namespace {

// Flag preference 69: the close key no longer closes dialogs, the gamepad's still does.
constexpr uint32_t UI_PREF_FLAG_NO_CLOSE_KEY = 69;
constexpr uint32_t UI_CTL_DLG_GRIPS = UI_CTL_DLG_GRIP_A | UI_CTL_DLG_GRIP_B;

// Archive file ids of the shared art (sizes are the art's).
constexpr uint32_t UI_ART_UNTITLED = 134710;     // 128 x 128
constexpr uint32_t UI_ART_BODY_GRIPS = 134711;   // both grip bits
constexpr uint32_t UI_ART_BODY_GRIP_B = 293021;  // grip bit 0x10 only
constexpr uint32_t UI_ART_BODY_GRIP_A = 293020;  // grip bit 0x8 only
constexpr uint32_t UI_ART_BODY_TINTED = 158484;  // any grip bit with a tint
constexpr uint32_t UI_ART_BODY = 134712;         // title band without grip bits
constexpr uint32_t UI_ART_TITLE_BAND = 134731;   // 128 x 32
constexpr uint32_t UI_ART_BUTTONS = 134733;      // seven 16 x 16 images from 128 x 16

// Images of the button list.
enum : uint32_t {
    // The values are image positions in the list, so their order must follow the art; the last one
    // is the image count given to FrameImageListCreate.
    UI_IMG_CLOSE = 0,
    UI_IMG_CLOSE_HOVER = 1,
    UI_IMG_CLOSE_PRESSED = 2,
    UI_IMG_PIN = 3,
    UI_IMG_PIN_HOVER = 4,
    UI_IMG_PINNED = 5,
    UI_IMG_PINNED_HOVER = 6,
    UI_IMG_BUTTONS
};

constexpr uint32_t UI_DLG_UNTITLED_TRANSLUCENT = 0x50ffffff;

// The title: text style 1 in the band along the y1 edge, clear of the band's ends and of the
// close button.
constexpr uint32_t UI_DLG_LAYER_BUTTONS = 2;
constexpr uint32_t UI_DLG_LAYER_TITLE = 3;
constexpr uint32_t UI_DLG_TITLE_STYLE = 1;
constexpr float UI_DLG_TITLE_BAND = 20.0f;
constexpr float UI_DLG_TITLE_MARGIN = 16.0f;
// Clears both buttons of a titled dialog: the close square begins 24 from the right edge and the
// pin square 42.
constexpr float UI_DLG_TITLE_CLOSE_MARGIN = 46.0f;

// Shared by every dialog while the class is loaded.
HFrameImageList s_imgList;

// Either grip bit makes a dialog titled even without UI_CTL_DLG_TITLED. Insets, hit areas and
// drawing all ask here, so they agree on it.
bool Titled(uint32_t flags) { return flags & (UI_CTL_DLG_TITLED | UI_CTL_DLG_GRIPS); }

// Holds the path text itself, so the object must outlive the call that reads path.
struct ArtPath {
    char16_t path[3];
    explicit ArtPath(uint32_t fileId) { MakeArchiveFilePath(fileId, path); }
};

// Writes {left, bottom, right, top}. A titled dialog adds 20 at the top: with NO_MARGIN the result
// is {9, 10, 9, 23}. An untitled one with a close or pin button gets a top of exactly 16, whether
// or not the margin was added.
void Insets(uint32_t flags, float* out) {
    MathRect insets = {9, 10, 9, 3};
    if (!(flags & UI_CTL_DLG_NO_MARGIN)) {
        const MathRect margin = {5, 6, 5, 7};
        MathRect4Add(&insets, &margin);
    }
    if (Titled(flags)) insets.y1 += 20;
    else if (flags & (UI_CTL_DLG_CLOSE | UI_CTL_DLG_PIN)) insets.y1 = 16;
    out[0] = insets.x0;
    out[1] = insets.y0;
    out[2] = insets.x1;
    out[3] = insets.y1;
}

// The order decides overlaps: grip first, then the buttons, and the drag band last, since the
// buttons of a titled dialog lie inside it. For a titled dialog of 200 x 100, dx is -8 and dy -2:
// close takes x 176 to 192, pin 158 to 174, both y 82 to 98, and the band y 80 to 100. Zero means
// no area of this class, and the caller goes on to the default handling.
int32_t HitCode(uint32_t flags, const FrameHitTestMsg& m) {
    const float dx = Titled(flags) ? -8.0f : -10.0f;
    const float dy = Titled(flags) ? -2.0f : 2.0f;
    // The upper bound is excluded, so areas that touch never share a point.
    auto in = [](float v, float lo, float hi) { return lo <= v && v < hi; };
    if ((flags & UI_CTL_DLG_GRIPS) && in(m.x, m.w - 28, m.w) && in(m.y, 0, 24)) {
        if ((flags & UI_CTL_DLG_GRIPS) == UI_CTL_DLG_GRIPS) return UI_CTL_DLG_HIT_GRIP;
        return (flags & UI_CTL_DLG_GRIP_A) ? UI_CTL_DLG_HIT_GRIP_A : UI_CTL_DLG_HIT_GRIP_B;
    }
    const bool buttonRow = in(m.y, m.h + dy - 16, m.h + dy);
    if ((flags & UI_CTL_DLG_CLOSE) && buttonRow && in(m.x, m.w + dx - 16, m.w + dx)) return UI_CTL_DLG_HIT_CLOSE;
    if ((flags & UI_CTL_DLG_PIN) && buttonRow && in(m.x, m.w + dx - 34, m.w + dx - 18)) return UI_CTL_DLG_HIT_PIN;
    if (Titled(flags) && in(m.x, 0, m.w) && in(m.y, m.h - 20, m.h)) return UI_CTL_DLG_HIT_DRAG;
    return 0;
}

void AddArtGrid(uint32_t frameId, const MathRect& rect, uint32_t fileId, Coord2u dims, uint32_t flags) {
    // A frame too small for its art gives an empty or inverted rect; nothing is added for it.
    if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) return;
    ArtPath art(fileId);
    FrameContentAddArtGrid(frameId, &rect, art.path, dims, 0, flags, 1, nullptr);
}

// A tint counts only when its alpha byte is not zero, and only with a grip bit; it then takes
// precedence over which grip is set.
uint32_t BodyArt(uint32_t flags, uint32_t tint) {
    uint32_t grips = flags & UI_CTL_DLG_GRIPS;
    if (!grips) return UI_ART_BODY;
    if (tint >> 24) return UI_ART_BODY_TINTED;
    if (grips == UI_CTL_DLG_GRIPS) return UI_ART_BODY_GRIPS;
    return grips == UI_CTL_DLG_GRIP_B ? UI_ART_BODY_GRIP_B : UI_ART_BODY_GRIP_A;
}

void Build(const FrameMsgHdr* hdr, const FrameContentBuildMsg* m) {
    const uint32_t flags = hdr->classFlags;
    const uint32_t tint = hdr->param ? (uint32_t)*hdr->param : 0;
    const MathRect& r = m->outer;
    const int32_t pressed = (int32_t)m->nonclientPart, hover = (int32_t)m->nonclientState;
    // The art reaches past the frame: 3 at the sides, 5 below and 12 above.
    const MathRect outer = {r.x0 - 3, r.y0 - 5, r.x1 + 3, r.y1 + 12};
    if (m->layers & 1u << 1) {
        if (!Titled(flags)) {
            AddArtGrid(hdr->frameId, outer, UI_ART_UNTITLED, {128, 128}, 0);
        } else {
            // The 32 unit band starts 12 above the frame, so its lower edge lies 20 below the
            // frame's top, the height of the title text and of the drag area. The body fills the
            // rest: for a frame with y 0 to 100, the band covers 80 to 112 and the body -5 to 80.
            AddArtGrid(hdr->frameId, {outer.x0, outer.y1 - 32, outer.x1, outer.y1}, UI_ART_TITLE_BAND, {128, 32}, 0);
            AddArtGrid(hdr->frameId, {outer.x0, outer.y0, outer.x1, outer.y1 - 32}, BodyArt(flags, tint), {128, 128},
                       0);
        }
    }
    if (Titled(flags) && (m->layers & 1u << UI_DLG_LAYER_TITLE)) {
        const float right = (flags & UI_CTL_DLG_CLOSE) ? UI_DLG_TITLE_CLOSE_MARGIN : UI_DLG_TITLE_MARGIN;
        UiCtlCaptionAddText(hdr->frameId, {r.x0 + UI_DLG_TITLE_MARGIN, r.y1 - UI_DLG_TITLE_BAND, r.x1 - right, r.y1},
                            UI_DLG_TITLE_STYLE, UI_DLG_LAYER_TITLE);
    }
    // The same offsets as in HitCode; the pin's square is drawn from them, so change both places
    // together.
    const float dx = Titled(flags) ? -8.0f : -10.0f;
    const float dy = Titled(flags) ? -2.0f : 2.0f;
    if ((m->layers & 1u << UI_DLG_LAYER_BUTTONS) && s_imgList) {
        if (flags & UI_CTL_DLG_CLOSE) {
            // The pressed image needs the pointer still over the button; once it leaves, the plain
            // image returns even while the press lasts.
            uint32_t img = hover != UI_CTL_DLG_HIT_CLOSE     ? UI_IMG_CLOSE
                           : pressed == UI_CTL_DLG_HIT_CLOSE ? UI_IMG_CLOSE_PRESSED
                                                             : UI_IMG_CLOSE_HOVER;
            const MathRect square = {r.x1 - 24, r.y1 - 18, r.x1 - 8, r.y1 - 2};
            FrameContentAddImage(hdr->frameId, &square, s_imgList, img, 2, nullptr);
        }
        if (flags & UI_CTL_DLG_PIN) {
            const bool pinned = UiCtlDlgTestAnchor20(hdr->frameId);
            // There is no pressed image for the pin, so a press shows the image without hover.
            const bool hovered = hover == UI_CTL_DLG_HIT_PIN && pressed != UI_CTL_DLG_HIT_PIN;
            uint32_t img =
                pinned ? (hovered ? UI_IMG_PINNED_HOVER : UI_IMG_PINNED) : (hovered ? UI_IMG_PIN_HOVER : UI_IMG_PIN);
            const float x1 = r.x1 + dx - 18, y1 = r.y1 + dy;
            const MathRect square = {x1 - 16, y1 - 16, x1, y1};
            FrameContentAddImage(hdr->frameId, &square, s_imgList, img, 2, nullptr);
        }
    }
    // The gamepad's close button shows its glyph while the gamepad drives the interface.
    if ((m->layers & 1u << 5) && (flags & UI_CTL_DLG_CLOSE) && !(flags & UI_CTL_DLG_NO_CLOSE_KEYS) &&
        FrameIsGamepadActive() && !UiCtlDlgTestAnchor20(hdr->frameId)) {
        HFrameImageList list = nullptr;
        uint32_t index = 0;
        if (UiInputGetKeyGlyph(UI_CTL_DLG_KEY_PAD_CLOSE, &list, &index, nullptr, nullptr, nullptr) && list) {
            const MathRect glyph = {r.x1 - 16, r.y1 - 22, r.x1 - 3, r.y1 - 9};
            FrameContentAddImage(hdr->frameId, &glyph, list, index, 5, nullptr);
        }
    }
}

// Reads the position, clears the one bit and writes it back, so the other anchors and the
// distances stay as they are.
void Unpin(uint32_t frameId) {
    FramePosition pos;
    FrameGetPosition(frameId, &pos);
    pos.flags &= ~FRAME_ANCHOR_KEEP_20;
    FrameSetPosition(frameId, &pos);
}

// p1 points to a local copy of the id, so a receiver must not keep the pointer after the
// broadcast.
void Activated(uint32_t frameId) {
    uint32_t id = frameId;
    FrameBroadcastMsg(UI_MSG_DIALOG_ACTIVATED, &id, nullptr);
}

}  // namespace

bool UiCtlDlgTestAnchor20(uint32_t frameId) {
    uint32_t anchors = 0;
    FrameGetPlacement(frameId, nullptr, nullptr, nullptr, &anchors);
    return anchors & FRAME_ANCHOR_KEEP_20;
}

// Works both keys out afresh and either registers or removes each, so it has to run again whenever
// the pin bit or the preference changes. With the preference on, an unpinned dialog with a close
// button loses key 9 but keeps 302.
void UiCtlDlgUpdateKeys(uint32_t frameId, uint32_t classFlags) {
    const bool keys =
        (classFlags & UI_CTL_DLG_CLOSE) && !(classFlags & UI_CTL_DLG_NO_CLOSE_KEYS) && !UiCtlDlgTestAnchor20(frameId);
    const bool closeKey = keys && !PrGetFlag(UI_PREF_FLAG_NO_CLOSE_KEY);
    if (closeKey) FrameRegisterKey(frameId, UI_CTL_DLG_KEY_CLOSE, 0);
    else FrameUnregisterKey(frameId, UI_CTL_DLG_KEY_CLOSE, 0);
    if (keys) FrameRegisterKey(frameId, UI_CTL_DLG_KEY_PAD_CLOSE, 0);
    else FrameUnregisterKey(frameId, UI_CTL_DLG_KEY_PAD_CLOSE, 0);
}

void UiCtlDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t flags = hdr->classFlags;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD: {
            // A second load without an unload would overwrite the shared handle.
            ASSERT_TEXT(!s_imgList, "!s_imgList");
            ArtPath art(UI_ART_BUTTONS);
            s_imgList = FrameImageListCreate(0, 0, 0, {16, 16}, {128, 16}, art.path, UI_IMG_BUTTONS);
            break;
        }
        case FRAME_MSG_CLASS_UNLOAD:
            if (s_imgList) HandleClose(HandleOf(s_imgList));
            s_imgList = nullptr;
            break;
        case FRAME_MSG_CREATE:
            // p1 -> the class's create parameter, which holds the tint itself.
            if (hdr->param) *hdr->param = p1 ? (uint32_t)(uintptr_t) * (void* const*)p1 : 0;
            UiCtlDlgUpdateKeys(hdr->frameId, flags);
            // The preference decides the close key, and the gamepad state decides the glyph and
            // the title's hotkey text, so the dialog must hear of both.
            FrameSubscribeMsg(hdr->frameId, UI_MSG_PREF_FLAG_CHANGED);
            FrameSubscribeMsg(hdr->frameId, FRAME_MSG_GAMEPAD_STATE);
            break;
        case UI_MSG_PREF_FLAG_CHANGED:
            if (p1 && ((const PrNotify*)p1)->pref == UI_PREF_FLAG_NO_CLOSE_KEY) UiCtlDlgUpdateKeys(hdr->frameId, flags);
            break;
        case FRAME_MSG_KEY_DOWN: {
            uint32_t key = ((const FrameKeyMsg*)p1)->key;
            if (key == UI_CTL_DLG_KEY_CLOSE || key == UI_CTL_DLG_KEY_PAD_CLOSE) {
                // Returns at once, so the key goes no further and nothing more is done with the
                // frame after the close.
                FrameClose(hdr->frameId);
                return;
            }
            break;
        }
        case FRAME_MSG_GET_INSETS: Insets(flags, (float*)p2); return;
        case FRAME_MSG_HIT_TEST: {
            const FrameHitTestMsg* m = (const FrameHitTestMsg*)p1;
            // The result is written only for a hit of this class; otherwise the default handling
            // answers.
            if (int32_t code = HitCode(flags, *m)) {
                *m->result = code;
                return;
            }
            break;
        }
        // The default handling still runs after the dialog's own drawing has been added.
        case FRAME_MSG_CONTENT_BUILD: Build(hdr, (const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_SIZED:
            if (flags & UI_CTL_DLG_FILL_SCREEN) {
                // Stretched on both axes: the root's size less a margin of 8 on each side.
                const FramePosition want = {
                    FRAME_ANCHOR_LEFT | FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_BOTTOM | FRAME_ANCHOR_TOP, 8, 8, 8, 8};
                FramePosition pos;
                FrameGetPosition(hdr->frameId, &pos);
                // The position is set only when it differs. Setting it can size the frame again,
                // which would lead back here without end.
                if (pos.flags != want.flags || pos.left != 8 || pos.bottom != 8 || pos.right != 8 || pos.top != 8)
                    FrameSetPosition(hdr->frameId, &want);
            }
            break;
        case FRAME_MSG_NONCLIENT_STATE:
            if (p1 && (((const uint32_t*)p1)[1] & 0x2004)) FrameInvalidateFlags(hdr->frameId, 36);
            break;
        case FRAME_MSG_NONCLIENT_TOGGLE:
            Activated(hdr->frameId);
            // Toggling the pin changes whether the close keys apply.
            UiCtlDlgUpdateKeys(hdr->frameId, flags);
            break;
        case FRAME_MSG_PLACED:
            // A dialog without a pin button could not be released by the user, so a pin bit that
            // came with its placement is cleared. This goes before the key update, which reads the
            // same bit.
            if (!(flags & UI_CTL_DLG_PIN) && UiCtlDlgTestAnchor20(hdr->frameId)) Unpin(hdr->frameId);
            UiCtlDlgUpdateKeys(hdr->frameId, flags);
            break;
        case FRAME_MSG_MOVE_END:
        case FRAME_MSG_SIZE_END:
            if (!(flags & UI_CTL_DLG_NO_ACTIVATE_NOTICE)) Activated(hdr->frameId);
            break;
        // Redraws everything, since the close glyph and the title's hotkey text both depend on the
        // gamepad.
        case FRAME_MSG_GAMEPAD_STATE: FrameInvalidate(hdr->frameId); break;
        case UI_CTL_DLG_MSG_SET_TINT:
            // An equal tint causes no redraw. A new one may also change which body art BodyArt
            // picks.
            if (hdr->param && p1 && *hdr->param != *(const uint32_t*)p1) {
                *hdr->param = *(const uint32_t*)p1;
                FrameInvalidate(hdr->frameId);
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
