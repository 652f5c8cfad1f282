/*
 * Shows the party's mode and lets its leader switch between normal and hard. The group creates the
 * buttons and the caption, lays them out and brings them up to date on PT_MODE_GROUP_MSG_REFRESH.
 * A button stores nothing but its own mode, in the frame's user data, and reads the rest from the
 * party client whenever its content is requested; bringing it up to date therefore means no more
 * than invalidating it. The button images are shared and live from class load to class unload.
 */
#include "Game/Ui/Game/Party/PtModeGroup.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Party/PtButtonsInternal.h"

// The buttons and the caption stand in one row, normal mode first; each button shows whether
// its mode is the party's and whether the player may choose it, and a press asks the party
// client for its mode.

namespace {

constexpr uint32_t MODE_ART = 293027, MODE_IMAGES = 6;  // 22 x 22 images on 128 x 64
constexpr uint32_t HIGHLIGHT_ART = 152636;              // one 32 x 32 image
constexpr uint32_t LAYER_IMAGE = 0, LAYER_HIGHLIGHT = 5;
constexpr uint32_t BUTTON_STYLE = 0x300;
constexpr uint32_t TEXT_HARD = 61769, TEXT_NORMAL = 64897;
constexpr uint32_t PLACE_ROW = 0x86;
constexpr float SIDE = 24.0f, SIDE_COMPACT = 36.0f;
constexpr uint32_t NOTE_LOCK = 0x1000012A;
// The order of placement, which differs from the child codes: normal has code 1 and stands before
// hard with code 0.
constexpr uint32_t ROW[] = {PT_MODE_GROUP_NORMAL, PT_MODE_GROUP_HARD, PT_MODE_GROUP_CAPTION};

// Shared by the mode buttons and empty outside the span between class load and class unload.
HFrameImageList s_buttonImages, s_highlightImages;

bool Compact(uint32_t frame) { return FrameTestStyles(frame, PT_MODE_GROUP_STYLE_COMPACT) != 0; }

// The caption is looked up first because a compact group has none. The buttons need just a redraw,
// but the two captions can differ in width, so the layout is redone as well.
void Refresh(uint32_t group) {
    if (const uint32_t caption = FrameGetChild(group, PT_MODE_GROUP_CAPTION))
        CtlTextSetCodedText(caption, TextCode(PartyCliIsHardMode() ? TEXT_HARD : TEXT_NORMAL));
    for (uint32_t code : {PT_MODE_GROUP_HARD, PT_MODE_GROUP_NORMAL}) FrameInvalidate(FrameGetChild(group, code));
    FrameInvalidateLayout(group);
}

// Measures when occupied is given and places otherwise. One rect is carried through the whole row,
// and both uses walk the same children in the same order, so the measured size fits the later
// placement.
void Place(uint32_t group, MathRect* rect, MathVec2* occupied) {
    for (uint32_t code : ROW) {
        const uint32_t child = FrameGetChild(group, code);
        if (!child) continue;
        if (occupied) FrameMeasureMargins(child, PLACE_ROW, rect, occupied, nullptr);
        else FrameSetMargins(child, PLACE_ROW, rect, nullptr);
    }
}

}  // namespace

void PtModeGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const bool compact = Compact(frame);
            // The compact bit is handed down because a button tests its own style, not its
            // group's, for its size and its tooltip.
            const uint32_t style = compact ? BUTTON_STYLE | PT_MODE_GROUP_STYLE_COMPACT : BUTTON_STYLE;
            // Locals are enough: a button copies its mode into its user data while handling its
            // creation.
            uint32_t hard = PT_MODE_HARD, normal = PT_MODE_NORMAL;
            FrameCreate(frame, style, PT_MODE_GROUP_HARD, PtModeButtonProc, &hard, nullptr);
            FrameCreate(frame, style, PT_MODE_GROUP_NORMAL, PtModeButtonProc, &normal, nullptr);
            if (!compact) FrameCreate(frame, 0, PT_MODE_GROUP_CAPTION, CtlTextProc, nullptr, nullptr);
            // Gives the caption its first text; it was created without one.
            Refresh(frame);
            break;
        }
        case PT_MODE_GROUP_MSG_REFRESH: Refresh(frame); return;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            MathRect rect = {0.0f, 0.0f, sized->clientW, sized->clientH};
            Place(frame, &rect, nullptr);
            return;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
            // Without a place for the result there is nothing to measure. Otherwise it is zeroed
            // first, as the children are all measured into the same vector.
            if (!measure->result) return;
            *measure->result = {0.0f, 0.0f};
            MathRect rect = {0.0f, 0.0f, measure->availW, measure->availH};
            Place(frame, &rect, measure->result);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void PtModeButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        // Builds on the standard button: this procedure adds the mode, the images and the press.
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlBtnProc; return;
        case FRAME_MSG_CLASS_LOAD:
            // Load and unload have to alternate. A second load would overwrite lists still in use,
            // so both are expected to be empty here and filled at unload.
            ASSERT_TEXT(!s_buttonImages, "!sm_buttonImageList");
            ASSERT_TEXT(!s_highlightImages, "!sm_highlightImageList");
            s_buttonImages = UiArtCreateImageList(0, 0, MODE_ART, {22, 22}, {128, 64}, MODE_IMAGES);
            s_highlightImages = UiArtCreateImageList(0, 0, HIGHLIGHT_ART, {32, 32}, {32, 32}, 1);
            break;
        case FRAME_MSG_CLASS_UNLOAD:
            ASSERT_TEXT(s_buttonImages, "sm_buttonImageList");
            ASSERT_TEXT(s_highlightImages, "sm_highlightImageList");
            UiArtReleaseImageList(&s_buttonImages);
            UiArtReleaseImageList(&s_highlightImages);
            break;
        case FRAME_MSG_CREATE: {
            // Two steps of indirection: p1 points at the create parameter, and that points at the
            // mode.
            const uint32_t* mode = p1 ? *(const uint32_t* const*)p1 : nullptr;
            ASSERT_TEXT(mode, "msg.createParam");
            // The press and the drawing both read the mode from here later, when the creator's
            // variable is gone.
            FrameSetUserData(frame, *mode);
            if (!Compact(frame)) {
                const char16_t* tip = TextCode(*mode ? TEXT_HARD : TEXT_NORMAL);
                FrameSetTip(frame, 0, UiTipProc, tip, StrBytes(tip));
            }
            // The image depends on whether membership is locked, so a change of the lock calls for
            // a redraw.
            FrameSubscribeMsg(frame, NOTE_LOCK);
            break;
        }
        case NOTE_LOCK: FrameInvalidate(frame); return;
        // The highlight is drawn only under mouse focus, so gaining or losing it redraws the
        // button; the message then goes on to the default handling.
        case FRAME_MSG_MOUSE_FOCUS: FrameInvalidate(frame); break;
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* mouse = (const FrameMouseMsg*)p1;
            // Only the leader of an open party asks (the party client has no party to ask for
            // otherwise).
            if (mouse && mouse->button == FRAME_BUTTON_LEFT && PartyCliIsLeader() && !PartyCliIsMembershipLocked())
                PartyCliSetHardMode((uint32_t)FrameGetUserData(frame));
            // The default handling sees the press whether or not a mode was asked for.
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
            const float side = Compact(frame) ? SIDE_COMPACT : SIDE;
            if (measure->result) *measure->result = {side, side};
            return;
        }
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            // Other kinds of content, and requests made while the images are not loaded, are left
            // to the default handling.
            if (request->kind != 0 || !s_buttonImages) break;
            // The image is chosen afresh from the button's mode, the party's mode, leadership and
            // the lock, so none of these has to be kept in the button.
            const uint32_t image = IPtButtons::ModeButtonImage((uint32_t)FrameGetUserData(frame), PartyCliIsHardMode(),
                                                               PartyCliIsLeader(), PartyCliIsMembershipLocked());
            FrameContentAddImage(frame, &request->rect, s_buttonImages, image, LAYER_IMAGE, request->outModel);
            // Drawn on layer 5 in addition to the image on layer 0. Only the mode image is
            // reported through outModel.
            if (FrameHasMouseFocus(frame) && s_highlightImages)
                FrameContentAddImage(frame, &request->rect, s_highlightImages, 0, LAYER_HIGHLIGHT, nullptr);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
