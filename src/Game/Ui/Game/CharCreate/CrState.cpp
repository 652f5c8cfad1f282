/*
 * Draws a row of page steps and lets the user move between pages by pressing one. The creation
 * context holds the current page: a press writes it there, and Refresh reads it back, tells each
 * step and sends the matching camera to the pre-game frame. Page and profession messages lead to
 * the same Refresh, so changes made elsewhere reach the bar too. A step that becomes current grows
 * by its caption's width, which is why a page change also asks for a new layout. The steps share
 * one image list that lives as long as their class is loaded.
 */
#include "Game/Ui/Game/CharCreate/CrState.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Game/CharCreate/CrDownload.h"
#include "Game/Ui/Pregame/UiPregame.h"
#include "Game/Ui/Ui.h"

namespace {

constexpr uint32_t STEPS = CREATE_STATES;
// Text codes indexed by page, so the order here must follow the page numbers.
constexpr uint32_t CAPTIONS[CREATE_STATES] = {348, 349, 351, 346, 347, 350};
constexpr uint32_t STEP_STYLE = 0x100, CAPTION_STYLE = 0x20300, CAPTION_TEXT_STYLE = 7;
constexpr uint32_t SOUND_CLICK = 175328;
// Added to the caption's y; as frame rects count upwards, this lifts it.
constexpr float CAPTION_RAISE = 9.0f;
// The step marks: 32 x 32 images cut from one 64 x 64 art file.
constexpr uint32_t MARK_ART = 144533, MARK_FORMAT = 17, MARK_TEX_OP = 7, MARK_IMAGES = 4;
constexpr uint32_t MARK_STEP = 2, MARK_DONE = 1;
constexpr uint32_t CONTENT_FIRST_LAYER = 0x1;
// The current step's highlight bar.
constexpr uint32_t HIGHLIGHT_ART = 164424, HIGHLIGHT_TEX_OP = 7;
// The edge is 1/64 of the texture, left out at the art's outer left side, top and bottom.
constexpr float HIGHLIGHT_CAP = 16.0f, HIGHLIGHT_EDGE = 0.015625f;

HFrameImageList s_marks;  // while the step class is loaded

// Allocated when the bar's frame is created, kept in the frame's param and deleted with the frame.
// Child i of the frame is the step for page m_steps[i].
struct Bar {
    CrContext* m_context;
    uint32_t m_frame;
    uint32_t m_stepCount;
    uint32_t m_steps[STEPS];
    // Once set it stays set for the life of the bar; see CrStateCameraFor.
    bool m_cameraSticky;
};

struct Step {
    // Starts at CREATE_STATES, which equals no page, so no step is current until the bar's first
    // Refresh. Content built before that would count every step as passed.
    uint32_t m_current;
    uint32_t m_word37;  // kept, not read here
    uint32_t m_frame;
    uint32_t m_layoutType;
    uint32_t m_state;
};

// Brings steps and camera in line with the context's page. A page that has no step leaves both as
// they were.
void Refresh(Bar* bar) {
    const uint32_t page = CrContextGetState(bar->m_context);
    bool known = false;
    for (uint32_t i = 0; i < bar->m_stepCount; ++i) known |= bar->m_steps[i] == page;
    if (!known) return;
    for (uint32_t i = 0; i < bar->m_stepCount; ++i) {
        uint32_t step = FrameGetChild(bar->m_frame, i);
        ASSERT_TEXT(step, "stateFrame");
        FrameSendMsg(step, CR_STEP_MSG_SET_CURRENT, (void*)(uintptr_t)page, nullptr);
    }
    // The old and new current steps change width, so all the steps have to be placed again.
    FrameInvalidateLayout(bar->m_frame);
    // Worked out even when there is no pre-game frame, because the call also updates the sticky
    // flag.
    const uint32_t camera = CrStateCameraFor(page, &bar->m_cameraSticky);
    if (uint32_t pregame = CrContextGetPregameFrame(bar->m_context))
        FrameSendMsg(pregame, PREGAME_MSG_SET_CAMERA, (void*)(uintptr_t)camera, nullptr);
}

// The steps side by side, centred, without gaps.
void Arrange(const Bar* bar, float width) {
    MathVec2 sizes[STEPS] = {};
    const MathVec2 limit = {0.0f, 0.0f};
    float total = 0.0f;
    for (uint32_t i = 0; i < bar->m_stepCount; ++i) {
        uint32_t step = FrameGetChild(bar->m_frame, i);
        ASSERT_TEXT(step, "stateFrames[state]");
        FrameGetDesiredSize(&sizes[i], step, &limit);
        total += sizes[i].x;
    }
    // With a 60 wide caption the six steps take 5 * 32 + 92 = 252, so in a width of 400 the row
    // starts at 74. In a width of 200 it starts at -26 and sticks out equally on both sides.
    float x = (width - total) * 0.5f;
    for (uint32_t i = 0; i < bar->m_stepCount; ++i) {
        const MathVec2 at = {x, 0.0f};
        FrameSetRect(FrameGetChild(bar->m_frame, i), &at, &sizes[i]);
        x += sizes[i].x;
    }
}

// p1 points to the creation parameter, which is itself the context pointer; a null one is fatal.
void BarCreate(const FrameMsgHdr* hdr, void* p1) {
    CrContext* context = p1 ? *(CrContext* const*)p1 : nullptr;
    ASSERT_TEXT(context, "msg.createParam");
    Bar* bar = new Bar{context, hdr->frameId, STEPS, {0, 1, 2, 3, 4, 5}, false};
    *hdr->param = (uintptr_t)bar;
    for (uint32_t i = 0; i < bar->m_stepCount; ++i) {
        // The parameter lives on the stack only for this call; the step copies the fields it needs
        // and keeps no pointer to it.
        CrStepParam param = {i, bar->m_steps[i], 1};
        FrameCreate(hdr->frameId, STEP_STYLE, i, CrStepProc, &param, nullptr);
    }
    // Has to follow the loop, since Refresh asserts that each step's frame exists. It also sends
    // the first camera.
    Refresh(bar);
    FrameSubscribeMsg(hdr->frameId, CR_MSG_STATE);
    FrameSubscribeMsg(hdr->frameId, CR_MSG_PROFESSION);
    FrameSetDepthLayer(hdr->frameId, 1);
}

// Measuring, placing and the highlight all take the caption's width from here, which keeps the
// bar's middle piece under the text.
MathVec2 CaptionSize(uint32_t step, float height) {
    MathVec2 size = {};
    const MathVec2 limit = {0.0f, height};
    FrameGetDesiredSize(&size, FrameGetChild(step, CR_STEP_CHILD_CAPTION), &limit);
    return size;
}

// The current step's bar behind its caption: a 16-unit cap, the middle stretched to the
// caption's width, and the cap mirrored out to the step's far side.
void AddHighlight(uint32_t step, float w, float h) {
    // A 60 wide caption makes the step 92 wide, and the pieces then run 0 to 16, 16 to 76 and 76
    // to 92.
    const float lw = CaptionSize(step, h).x;
    UiArtPath art(HIGHLIGHT_ART);
    HGrMaterial material = FrameArtMaterial(art.path, HIGHLIGHT_TEX_OP, 0);
    // Frame rects count upwards: the art's top row is at the step's top.
    const float xs[4] = {0.0f, HIGHLIGHT_CAP, lw + HIGHLIGHT_CAP, w};
    // Start and end u of each piece. The middle starts and ends at 0.5, so a single column is
    // stretched; the last runs backwards, which mirrors the cap.
    const float us[3][2] = {{HIGHLIGHT_EDGE, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.0f}};
    for (uint32_t i = 0; i < 3; ++i) {
        // An empty piece is left out, such as the middle one when the caption has no width.
        if (xs[i + 1] <= xs[i]) continue;
        const MathRect rect = {xs[i], 0.0f, xs[i + 1], h};
        // The v size is negative, 1/64 - 63/64: v starts at 63/64 at the rect's lower edge and
        // falls to 1/64 at the upper one.
        FrameContentAddMaterial(step, &rect, material, {us[i][1] - us[i][0], HIGHLIGHT_EDGE - (1.0f - HIGHLIGHT_EDGE)},
                                {us[i][0], 1.0f - HIGHLIGHT_EDGE}, 0, nullptr);
    }
    HandleClose(HandleOf(material));
}

}  // namespace

// Three pages have a camera of their own and set the flag; the rest only read it. A first page
// gives 0, the name page 3, and going back to that first page then gives 3. sticky must not be
// null.
uint32_t CrStateCameraFor(uint32_t page, bool* sticky) {
    switch (page) {
        case CREATE_STATE_NAME: *sticky = true; return 3;
        case CREATE_STATE_APPEARANCE: *sticky = true; return 2;
        case CREATE_STATE_BODY: *sticky = true; return 1;
        default: return *sticky ? 3 : 0;
    }
}

void CrStateProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->baseProc = CrBannerProc;
        return;
    }
    // Null before creation and after destruction, so the handlers below test it before use.
    Bar* bar = hdr->param ? (Bar*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: BarCreate(hdr, p1); return;
        case FRAME_MSG_DESTROY:
            delete bar;
            // Cleared so that a message arriving after the delete finds no bar.
            if (hdr->param) *hdr->param = 0;
            return;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // The child code doubles as the index into m_steps; codes past the steps go on to the
            // default handling.
            if (!bar || !n || n->notifyId != FRAME_NOTIFY_MOUSE_DOWN || n->childCode >= bar->m_stepCount) break;
            // Only the left button moves between pages.
            if (!n->p1 || *(const uint32_t*)n->p1 != 0) return;
            // The context must change first, because Refresh takes the page from it and not from
            // the press.
            CrContextSetState(bar->m_context, bar->m_steps[n->childCode]);
            Refresh(bar);
            UiPlaySound(UiArtPath(SOUND_CLICK).path, false);
            return;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            if (bar && sized) Arrange(bar, sized->clientW);
            // The size message goes on to the default handling after the steps are placed.
            break;
        }
        case CR_MSG_STATE:
        case CR_MSG_PROFESSION:
            if (bar) Refresh(bar);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void CrStepProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Step* step = hdr->param ? (Step*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            s_marks = UiArtCreateImageList(MARK_FORMAT, MARK_TEX_OP, MARK_ART, {32, 32}, {64, 64}, MARK_IMAGES);
            return;
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_marks); return;
        case FRAME_MSG_CONTENT_BUILD: {
            // The current step shows its caption on the highlight bar; the others their mark,
            // and the pages before the current one their completion mark over it.
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            if (!step || !m || !(m->layers & CONTENT_FIRST_LAYER)) break;
            if (step->m_current == step->m_state) {
                AddHighlight(hdr->frameId, m->clientW, m->clientH);
                break;
            }
            if (!s_marks) break;
            // Centres the mark in the step, whatever size the layout gave it.
            const float x = (m->clientW - CR_STEP_SIDE) * 0.5f, y = (m->clientH - CR_STEP_SIDE) * 0.5f;
            const MathRect square = {x, y, x + CR_STEP_SIDE, y + CR_STEP_SIDE};
            FrameContentAddImage(hdr->frameId, &square, s_marks, MARK_STEP, 0, nullptr);
            // Passed means a lower page number, not that the page was visited.
            if (step->m_state < step->m_current) FrameContentAddImage(hdr->frameId, &square, s_marks, MARK_DONE, 1, nullptr);
            break;
        }
        case FRAME_MSG_CREATE: {
            const CrStepParam* param = p1 ? *(const CrStepParam* const*)p1 : nullptr;
            ASSERT_TEXT(param, "msg.createParam");
            // The page indexes CAPTIONS further down, so it has to be in range here.
            ASSERT_TEXT(param->state < CREATE_STATES, "createParam.state < CREATE_STATES");
            ASSERT_TEXT(param->layoutType < CR_STEP_LAYOUT_TYPES, "createParam.layoutType < LAYOUT_TYPES");
            *hdr->param = (uintptr_t) new Step{CREATE_STATES, 0, hdr->frameId, param->layoutType, param->state};
            uint32_t caption = FrameCreate(hdr->frameId, CAPTION_STYLE, CR_STEP_CHILD_CAPTION, CtlTextProc,
                                           (void*)TextCode(CAPTIONS[param->state]), nullptr);
            FrameSetTextStyle(caption, CAPTION_TEXT_STYLE);
            return;
        }
        case FRAME_MSG_DESTROY:
            delete step;
            if (hdr->param) *hdr->param = 0;
            return;
        case FRAME_MSG_MOUSE_FOCUS:
            if (step) step->m_word37 = (uint32_t)(uintptr_t)p1;
            return;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            uint32_t caption = FrameGetChild(hdr->frameId, CR_STEP_CHILD_CAPTION);
            ASSERT_TEXT(caption, "labelFrame");
            const MathVec2 size = CaptionSize(hdr->frameId, sized->clientH);
            // In a 92 x 32 step a 60 wide caption lands at x 16, y 9.
            const MathVec2 at = {(sized->clientW - size.x) * 0.5f, (sized->clientH - CR_STEP_SIDE) * 0.5f + CAPTION_RAISE};
            FrameSetRect(caption, &at, &size);
            // The highlight and marks are computed from the client size, so they have to be built
            // again.
            FrameInvalidate(hdr->frameId);
            return;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (!step || !m || !m->result) return;
            MathVec2 size = {CR_STEP_SIDE, CR_STEP_SIDE};
            // The extra width leaves 16 units on either side of the caption, the size of one
            // highlight cap.
            if (step->m_current == step->m_state) size.x += CaptionSize(hdr->frameId, m->availH).x;
            *m->result = size;
            return;
        }
        case CR_STEP_MSG_SET_CURRENT: {
            if (!step) return;
            const uint32_t page = (uint32_t)(uintptr_t)p1;
            FrameShow(FrameGetChild(hdr->frameId, CR_STEP_CHILD_CAPTION), page == step->m_state);
            // Must be stored before the new layout, since measuring compares it with m_state to
            // choose the width.
            step->m_current = page;
            FrameInvalidate(hdr->frameId);
            FrameInvalidateLayout(hdr->frameId);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
