/*
 * Gives the engine's edit fields, their auto-complete list and its rows the game's look. The two
 * field procedures differ in their engine base and share UiCtlEditBoxProc, which is pushed onto
 * the frame at creation and answers the requests for art, text and child classes. The
 * auto-complete field also names the panel and row procedures for its list. The caret and
 * selection materials and the indicator images are shared by the edits: they are made when the box
 * class loads and released when it unloads.
 */
#include "Game/Ui/Controls/UiCtlEdit.h"

#include <utility>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlEditAutoComplete.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiCtlTip.h"

// The edit's parts, the auto-complete list's panel and its rows.

namespace {

constexpr uint32_t UI_EDIT_ART_FOCUSED = 134717;  // 32 x 16 nine-part, focused and writable
constexpr uint32_t UI_EDIT_ART = 134716;
constexpr uint32_t UI_EDIT_INDICATOR_ART = 8959;  // 128 x 128: 24 images of 17 x 17
constexpr uint32_t UI_EDIT_LIST_ART = 142998;     // 32 x 32 nine-part
constexpr uint32_t UI_EDIT_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t UI_EDIT_CARET = 0xFFF0F0F0;
constexpr uint32_t UI_EDIT_SELECTION = 0x60A096DC;
constexpr uint32_t UI_EDIT_TEXT = 0xFFF0F0F0;
constexpr uint32_t UI_EDIT_TEXT_DISABLED = 0xFFA0A0A0;
constexpr uint32_t UI_EDIT_TEXT_HIGHLIGHTED = 0xFFFFEAB8;
constexpr uint32_t UI_EDIT_TEXT_LAYER = 6;
// Coded text 42, the key-state hint, as its one value word.
constexpr char16_t UI_EDIT_CAPS_HINT[] = {WORD_VALUE_BASE + 42, TERM_FINAL};
constexpr uint32_t UI_SELECT_TEXT_STYLE = 0x10;
constexpr uint32_t UI_SELECT_TEXT_LAYOUT = 16;
constexpr uint32_t UI_SELECT_NUMBER_LAYOUT = 17;
constexpr uint32_t UI_SELECT_HIGHLIGHT_LAYER = 5;
constexpr uint32_t UI_STATUS_MODE_SHIFT = 16;
constexpr uint32_t UI_STATUS_MODE_MIN = 1u << UI_STATUS_MODE_SHIFT;
constexpr uint32_t UI_CHT_MODE_FIRST = 4;   // a traditional Chinese mode m shows image m + 4
constexpr uint32_t UI_CHS_MODE_FIRST = 15;  // a simplified one m + 15

// Valid between the box class's load and unload messages, and owned by this file; the drawing
// helpers just borrow them.
HGrMaterial s_editCaretMaterial;
HGrMaterial s_editSelectionMaterial;
HFrameImageList s_editIndicators;

// Arguments come as left, top, right, bottom but are stored as left, bottom, right, top: 4, 2, 4,
// 4 is stored as {4, 4, 4, 2}.
void SetInsets(float* insets, float left, float top, float right, float bottom) {
    insets[0] = left, insets[1] = bottom, insets[2] = right, insets[3] = top;
}

void AddMaterial(uint32_t frameId, const FrameContentRequestMsg* request, HGrMaterial material) {
    FrameContentAddMaterial(frameId, &request->rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, request->layer,
                            request->outModel);
}

void AddFrameArt(uint32_t frameId, const FrameContentRequestMsg* request) {
    // Starts at 0, so an edit whose classes leave the message unanswered counts as writable.
    uint32_t readOnly = 0;
    FrameSendMsg(frameId, CTL_EDIT_MSG_GET_READ_ONLY, nullptr, &readOnly);
    const bool focused = FrameHasKeyFocus(frameId) && !readOnly;
    UiArtPath art(focused ? UI_EDIT_ART_FOCUSED : UI_EDIT_ART);
    FrameContentAddArtGrid(frameId, &request->rect, art.path, {32, 16}, 0, 0, request->layer, request->outModel);
}

void AddIndicator(uint32_t frameId, const FrameContentRequestMsg* request) {
    // The input pair is read without naming a frame, so the focus test is what keeps the other
    // edits from showing the same indicator.
    if (!FrameHasKeyFocus(frameId) || !s_editIndicators) return;
    // The second value of the pair is the language and the first the status, the reverse of the
    // order in which the status is usually read beside it.
    const int32_t image = UiCtlEditIndicatorImage(EventGetInputPairSecond(), EventGetInputPairFirst());
    // Must be tested before the cast below, which turns the signed result into an unsigned image
    // index.
    if (image == UI_CTL_EDIT_NO_INDICATOR) return;
    FrameContentAddImage(frameId, &request->rect, s_editIndicators, (uint32_t)image, request->layer, request->outModel);
}

// The edit's text, in the game's colour for its state.
void DrawEditText(uint32_t frameId, const FrameTextLayoutRecord* r) {
    const uint32_t color = FrameIsEnabled(frameId) ? UI_EDIT_TEXT : UI_EDIT_TEXT_DISABLED;
    FrameContentAddText(frameId, r->text, r->charCount, &r->rect, r->layoutFlags, r->style, r->drawFlags, color,
                        r->params, r->models, UI_EDIT_TEXT_LAYER);
}

// The classes both fields share: the class create names the base, creation pushes the box.
bool FieldMsg(const FrameMsgHdr* hdr, void* p1, FrameProc base) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = base; return true;
        case FRAME_MSG_CREATE: FramePushClass(hdr->frameId, UiCtlEditBoxProc, 0); return false;
        default: return false;
    }
}

// Whether the list hangs above its owner's middle: then it opened upwards.
bool ListOpenedUp(uint32_t frameId) {
    MathVec2 offset, size, parentSize;
    FrameGetPlacement(frameId, &offset, &size, &parentSize, nullptr);
    // Compares middles in the owner's coordinates, where y grows upwards. For an owner 20 high, a
    // list 100 high at y = 20 has its middle at 70, above 10, and opened upwards; at y = -100 the
    // middle is -50 and it opened downwards. Equal middles count as downwards.
    return offset.y + size.y * 0.5f > parentSize.y * 0.5f;
}

// Draws both the row's text and its number, which differ in the layout flags passed in. These
// flags and the style are added to the record's own. Disabled wins over selected in the choice of
// colour.
void DrawRowText(uint32_t frameId, const FrameTextLayoutRecord* r, uint32_t layoutFlags) {
    uint32_t color = UI_EDIT_TEXT;
    if (!FrameIsEnabled(frameId)) color = UI_EDIT_TEXT_DISABLED;
    else if (CtlTextSelectableIsSelected(frameId)) color = UI_EDIT_TEXT_HIGHLIGHTED;
    FrameContentAddText(frameId, r->text, r->charCount, &r->rect, r->layoutFlags | layoutFlags,
                        r->style | UI_SELECT_TEXT_STYLE, r->drawFlags, color, r->params, r->models, UI_EDIT_TEXT_LAYER);
}

void DrawRowHighlight(uint32_t frameId, const FrameContentBuildMsg* msg) {
    // The shift binds tighter than the &, so this tests bit 5, the bit of the highlight layer.
    if (!(msg->layers & 1u << UI_SELECT_HIGHLIGHT_LAYER)) return;
    const bool selected = CtlTextSelectableIsSelected(frameId) != 0;
    // A row that cannot be selected shows no hover, though it can still be drawn as selected.
    const bool hovered = CtlTextSelectableIsSelectable(frameId) && FrameHasMouseFocus(frameId);
    UiArtAddHighlight(frameId, &msg->outer, UI_SELECT_HIGHLIGHT_LAYER, selected, hovered, nullptr);
}

}  // namespace

int32_t UiCtlEditIndicatorImage(uint32_t language, uint32_t status) {
    // These two language values have no image, whatever the status is.
    if (language == IME_LANG_NONE || language == IME_LANG_ENABLED) return UI_CTL_EDIT_NO_INDICATOR;
    // Below 0x10000 the status carries no mode: 0 gives image 0, and any other value gives the
    // image numbered like the language.
    if (status < UI_STATUS_MODE_MIN) return status ? (int32_t)language : 0;
    // The status comes from the input method through the event queue (and recordings): a
    // mode for another language, or one past the images, shows nothing.
    const uint32_t mode = status >> UI_STATUS_MODE_SHIFT;
    uint32_t image;
    // The mode is the status above its low 16 bits, which are ignored from here on. Status 0x20000
    // is mode 2: image 2 + 4 = 6 for traditional Chinese, 2 + 15 = 17 for simplified. Other
    // languages get the image count itself, which the range test below turns away.
    if (language == IME_LANG_CHT) image = mode + UI_CHT_MODE_FIRST;
    else if (language == IME_LANG_CHS) image = mode + UI_CHS_MODE_FIRST;
    else image = UI_CTL_EDIT_INDICATOR_IMAGES;
    // One test covers both the wrong language and a mode that is too large. With 24 images,
    // simplified mode 8 gives 23, the last one, and mode 9 gives 24 and is refused.
    if (image >= UI_CTL_EDIT_INDICATOR_IMAGES) {
        LogMsgA(LOG_ERROR, "UiCtlEditIndicatorImage: language %u status 0x%x", language, status);
        return UI_CTL_EDIT_NO_INDICATOR;
    }
    return (int32_t)image;
}

void UiCtlEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (FieldMsg(hdr, p1, CtlEditProc)) return;
    FrameDefProc(hdr, p1, p2);
}

void UiCtlEditAutoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (FieldMsg(hdr, p1, CtlEditAutoCompleteProc)) return;
    // Names the row and panel procedures for the list. The plain edit has no such case and passes
    // the message on.
    if (hdr->msgId == CTL_EDIT_MSG_GET_LIST_SETUP) {
        *(AutoCompleteListSetup*)p2 = {UiCtlSelectTextProc, UiCtlAutoListProc, 1.0f, -1.0f, 0.0f, 0.0f, 100.0f};
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlEditBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            // A second load without an unload between would overwrite handles that are still open.
            ASSERT_TEXT(!s_editCaretMaterial, "!s_editCaretMaterial");
            s_editCaretMaterial = GrMaterialCreateColor(&UI_EDIT_CARET, UI_EDIT_MATERIAL_FLAGS, 0);
            s_editSelectionMaterial = GrMaterialCreateColor(&UI_EDIT_SELECTION, UI_EDIT_MATERIAL_FLAGS, 0);
            s_editIndicators =
                UiArtCreateImageList(0, 0, UI_EDIT_INDICATOR_ART, {17, 17}, {128, 128}, UI_CTL_EDIT_INDICATOR_IMAGES);
            break;
        case FRAME_MSG_CLASS_UNLOAD:
            for (HGrMaterial* material : {&s_editCaretMaterial, &s_editSelectionMaterial}) {
                // Each handle is set to null as it is closed, so no stale one remains and the
                // assertion at the next load holds.
                if (*material) HandleClose(HandleOf(std::exchange(*material, nullptr)));
            }
            UiArtReleaseImageList(&s_editIndicators);
            break;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            // Each kind drawn here returns, so the base class does not add its own version; an
            // unknown kind goes on to it.
            switch (request->kind) {
                case CTL_EDIT_KIND_BACKGROUND: AddFrameArt(hdr->frameId, request); return;
                // Caret and selection are plain colour materials stretched over the requested
                // rectangle.
                case CTL_EDIT_KIND_CARET: AddMaterial(hdr->frameId, request, s_editCaretMaterial); return;
                case CTL_EDIT_KIND_SELECTION: AddMaterial(hdr->frameId, request, s_editSelectionMaterial); return;
                case CTL_EDIT_KIND_IME_INDICATOR: AddIndicator(hdr->frameId, request); return;
                default: break;
            }
            break;
        }
        case CTL_EDIT_MSG_DRAW_TEXT: DrawEditText(hdr->frameId, (const FrameTextLayoutRecord*)p1); return;
        // The hint is a constant array with static lifetime, so the pointer handed out stays valid
        // after the call.
        case CTL_EDIT_MSG_GET_CAPS_WARNING: *(CtlEditCapsWarning*)p2 = {UI_EDIT_CAPS_HINT, UiCtlTipProc}; return;
        case CTL_EDIT_MSG_GET_CHILD_PROCS:
            *(CtlEditChildProcs*)p2 = {UiCtlImeCandProc, UiCtlImeReadingProc, UiCtlScrollProc};
            return;
        case FRAME_MSG_GET_INSETS: SetInsets((float*)p2, 6, 3, 6, 3); return;
        // The text colour depends on the enable state, so the edit must be redrawn; the message
        // then still goes to the base class.
        case FRAME_MSG_ENABLE: FrameInvalidate(hdr->frameId); break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlAutoListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlViewProc; return;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            if (request->kind != 0) break;
            // A list that opened upwards shows its art upside down.
            MathRect rect = request->rect;
            // Swapping the y edges of a copy flips the art and leaves the request as it came.
            if (ListOpenedUp(hdr->frameId)) std::swap(rect.y0, rect.y1);
            UiArtPath art(UI_EDIT_LIST_ART);
            FrameContentAddArtGrid(hdr->frameId, &rect, art.path, {32, 32}, 0, 0, request->layer, request->outModel);
            return;
        }
        case FRAME_MSG_GET_INSETS:
            // The insets turn over with the art: opened upwards the list has 2 at the top and 4 at
            // the bottom, otherwise 4 at the top and 2 at the bottom. Both this and the drawing
            // ask ListOpenedUp, so they agree.
            if (ListOpenedUp(hdr->frameId)) SetInsets((float*)p2, 4, 2, 4, 4);
            else SetInsets((float*)p2, 4, 4, 4, 2);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlSelectTextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlTextSelectableProc; return;
        // Stored as {1, 2, 1, 0}: the row keeps 2 free at the bottom and nothing at the top.
        case FRAME_MSG_GET_INSETS: SetInsets((float*)p2, 1, 0, 1, 2); return;
        case CTL_TEXT_SEL_MSG_DRAW_TEXT:
            DrawRowText(hdr->frameId, (const FrameTextLayoutRecord*)p1, UI_SELECT_TEXT_LAYOUT);
            return;
        case CTL_TEXT_SEL_MSG_DRAW_NUMBER:
            // The number's layout value, 17, is the text's 16 with bit 0 added; colour, style and
            // layer are the same for both.
            DrawRowText(hdr->frameId, (const FrameTextLayoutRecord*)p1, UI_SELECT_NUMBER_LAYOUT);
            return;
        case CTL_TEXT_SEL_MSG_DRAW_HIGHLIGHT: DrawRowHighlight(hdr->frameId, (const FrameContentBuildMsg*)p1); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
