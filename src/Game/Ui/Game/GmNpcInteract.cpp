/*
 * Frames one NPC conversation and routes its events between the body and the bottom buttons.
 * Create makes the name line and a view whose page is the body; bottom buttons are added later,
 * when the body passes up a kind-12 choice. The window sends no answer of its own: a bottom
 * button's click goes down to the body as GM_NPC_BODY_MSG_ANSWER, so both sorts of button share
 * the body's limit of one answer. Layout and Measure go over the same children and use the same
 * button widths.
 */
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Gadget/Cli/GadgetCli.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/GmNpc.h"

// The NPC interaction window: the speaker's name line, the dialogue body in a scrolling view
// and the bottom buttons (kind-12 choices). The speaker's name is shown as plain text: it
// is a player's or a gadget's, never markup of ours.

namespace {

constexpr uint32_t NAME_STYLE = 0x300;
constexpr uint32_t NAME_TEXT_STYLE = 8;
constexpr uint32_t VIEW_STYLE = 0x20300;
constexpr uint32_t BOTTOM_BUTTON_STYLE = 0x40300;
constexpr uint32_t GAMEPAD_FLAGS = 8;
constexpr uint32_t SPEAKER_GADGET = 0;
constexpr float MIN_WIDTH = 272.0f;
constexpr float BOTTOM_BUTTON_MIN_WIDTH = 100.0f;
constexpr float VIEW_MAX_HEIGHT = 350.0f;
constexpr float NAME_FOCUS_GAP = 20.0f;

struct Window {
    uint32_t frame = 0;
    MathVec2 namePoint = {0.0f, 0.0f};  // where the gamepad focus rests on the name line
};

Window& Get(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return *(Window*)*hdr->param;
}

// param is borrowed for the length of the create message and is passed on to the body as its
// create parameter.
void Create(uint32_t frame, const GmNpcInteractParam& param) {
    FrameSetGamepadFlags(frame, GAMEPAD_FLAGS, 0);
    // An agent that does not validate gets no name line at all, and Layout and Measure then leave
    // out its height and the space under it; the dialogue still opens.
    if (AvValidate(param.agent)) {
        const char16_t* name = param.speakerKind == SPEAKER_GADGET ? GadgetCliGetName(param.agent)
                                                                   : CharCliAgentGetName(param.agent);
        const uint32_t line = FrameCreate(frame, NAME_STYLE, GM_NPC_CHILD_NAME, CtlTextMlProc, nullptr, nullptr);
        FrameSetTextStyle(line, NAME_TEXT_STYLE);
        CtlTextMlSetPlainText(line, name ? name : u"");
    }
    CtlViewFrameDesc page = {0, GmNpcBodyProc, (void*)&param};
    FrameCreate(frame, VIEW_STYLE, GM_NPC_CHILD_VIEW, UiCtlViewProc, &page, nullptr);
}

// Gives 0 while there is no view, so callers have to test the result before sending to it.
uint32_t Body(uint32_t frame) {
    const uint32_t view = FrameGetChild(frame, GM_NPC_CHILD_VIEW);
    return view ? CtlViewGetPage(view) : 0;
}

// Called once for each kind-12 choice; the buttons share one child code, so there may be several.
// Only the id is kept from the choice, as the button's user data, where OnNotify finds it on a
// click.
void AddBottomButton(uint32_t frame, const GmNpcChoice& choice) {
    const uint32_t button =
        FrameCreate(frame, BOTTOM_BUTTON_STYLE, GM_NPC_CHILD_BOTTOM_BUTTON, UiCtlBtnProc, nullptr, nullptr);
    if (choice.text) CtlBtnSetText(button, choice.text);
    FrameSetUserData(button, choice.choiceId);
    // Puts the newest button first among the children. Layout fills from the right edge in child
    // order, so A and then B, each 100 wide in a client of 300, end with B at x = 200 and A at x =
    // 100: arrival order from left to right.
    if (uint32_t first = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); first && first != button)
        FrameMoveChild(button, 1, first);
    FrameInvalidateLayout(frame);
}

MathVec2 Desired(uint32_t child, const MathVec2* max) {
    MathVec2 size = {0.0f, 0.0f};
    FrameGetDesiredSize(&size, child, max);
    return size;
}

// Shared by Layout and Measure, so that the row fits the width that was asked for.
float BottomButtonWidth(uint32_t button) { return std::max(BOTTOM_BUTTON_MIN_WIDTH, Desired(button, nullptr).x); }

template <typename F>
void ForBottomButtons(uint32_t frame, F f) {
    for (uint32_t c = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, c))
        if (FrameGetChildCode(c) == GM_NPC_CHILD_BOTTOM_BUTTON) f(c);
}

// The name at the top left, a line's space under it, the bottom buttons from the right edge
// leftwards, and the view between them. y grows upwards in client space.
void Layout(uint32_t frame, Window& w, const FrameSizedMsg& m) {
    float top = m.clientH;
    if (uint32_t name = FrameGetChild(frame, GM_NPC_CHILD_NAME)) {
        const MathVec2 size = Desired(name, nullptr);
        top -= size.y;
        const MathVec2 at = {0.0f, top};
        FrameSetRect(name, &at, &size);
        w.namePoint = {size.x + NAME_FOCUS_GAP, top + size.y * 0.5f};
        top -= FrameGetFontHeight(frame);
    }
    float right = m.clientW;
    float bottom = 0.0f;
    ForBottomButtons(frame, [&](uint32_t button) {
        const MathVec2 size = {BottomButtonWidth(button), Desired(button, nullptr).y};
        right -= size.x;
        const MathVec2 at = {right, 0.0f};
        FrameSetRect(button, &at, &size);
        // The tallest button sets the height of the row, and the view starts above it. Without
        // buttons it stays 0 and the view reaches the bottom edge.
        bottom = std::max(bottom, size.y);
    });
    if (uint32_t view = FrameGetChild(frame, GM_NPC_CHILD_VIEW)) {
        const MathVec2 at = {0.0f, bottom};
        // Clamped, because in a very low window the name and the buttons can take more than the
        // whole height; the view then shrinks to nothing instead of getting a negative size.
        const MathVec2 size = {m.clientW, std::max(top - bottom, 0.0f)};
        FrameSetRect(view, &at, &size);
    }
}

void Measure(uint32_t frame, const FrameMeasureMsg& m) {
    if (!m.result) return;
    float buttons = 0.0f;
    float bottom = 0.0f;
    ForBottomButtons(frame, [&](uint32_t button) {
        buttons += BottomButtonWidth(button);
        bottom = std::max(bottom, Desired(button, nullptr).y);
    });
    // Three bottom buttons of 100 need 300 and widen the window; two need 200 and leave it at 272.
    const float width = std::max(MIN_WIDTH, buttons);
    float height = bottom;
    if (uint32_t name = FrameGetChild(frame, GM_NPC_CHILD_NAME))
        height += Desired(name, nullptr).y + FrameGetFontHeight(frame);
    if (uint32_t view = FrameGetChild(frame, GM_NPC_CHILD_VIEW)) {
        const MathVec2 max = {width, VIEW_MAX_HEIGHT};
        // The view gets up to 350 of height. A dialogue 600 high still adds only 350, and the rest
        // is reached by scrolling.
        height += std::min(Desired(view, &max).y, VIEW_MAX_HEIGHT);
    }
    *m.result = {width, height};
}

// The body's notifications arrive under the child code of the view that holds it, not under a code
// of the body's own. Other codes from the view are ignored here.
void OnNotify(uint32_t frame, const FrameNotifyMsg& n) {
    if (n.childCode == GM_NPC_CHILD_VIEW) {
        if (n.notifyId == GM_NPC_NOTIFY_CLOSE) FrameClose(frame);
        else if (n.notifyId == GM_NPC_NOTIFY_BOTTOM_BUTTON && n.p1) AddBottomButton(frame, *(const GmNpcChoice*)n.p1);
        return;
    }
    // Without a body the click is dropped, since only the body knows the speaker's kind and
    // whether an answer has already gone out.
    if (n.childCode == GM_NPC_CHILD_BOTTOM_BUTTON && n.notifyId == CTL_BTN_NOTIFY_CLICK)
        if (uint32_t body = Body(frame))
            FrameSendMsg(body, GM_NPC_BODY_MSG_ANSWER, (void*)FrameGetUserData(n.frameId), nullptr);
}

}  // namespace

void GmNpcInteractProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            const GmNpcInteractParam* param = p1 ? *(const GmNpcInteractParam* const*)p1 : nullptr;
            ASSERT_TEXT(param, "msg.createParam");
            // The text is checked before anything is allocated or created, as the body sets it
            // without a check of its own.
            ASSERT_TEXT(param->codedText && param->codedText[0], "interactMsg.codedText && interactMsg.codedText[0]");
            // Stored before Create, because a size message that comes while the children are being
            // made would reach Get, which asserts on an empty parameter word.
            Window* w = new Window;
            w->frame = hdr->frameId;
            *hdr->param = (uintptr_t)w;
            Create(hdr->frameId, *param);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete &Get(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_NOTIFY:
            OnNotify(hdr->frameId, *(const FrameNotifyMsg*)p1);
            break;
        case FRAME_MSG_SIZED: Layout(hdr->frameId, Get(hdr), *(const FrameSizedMsg*)p1); break;
        // Returns without FrameDefProc, so the size computed here stands as the result.
        case FRAME_MSG_MEASURE: Measure(hdr->frameId, *(const FrameMeasureMsg*)p1); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

uint32_t GmNpcInteractGetBody(uint32_t window) { return Body(window); }
