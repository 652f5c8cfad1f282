/*
 * Keeps a target's status bar, tinted backdrop and clear button in step with the current
 * selection. Creation builds the three children and runs Update once; each later selection notice
 * runs the same Update, which reads the selection afresh instead of taking it from the message. A
 * click on the clear button comes back as a child notification that only resets the manual
 * selection, so the display changes with the next selection notice. The button's image list is
 * shared by its class and lives from class load to class unload.
 */
#include "Game/Ui/Game/GmAgentSelection.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Const/ConstChar.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmAgentStatus.h"

namespace {

constexpr uint32_t UI_MSG_SELECTION_CHANGED = 0x10000020;
constexpr uint32_t STATUS_STYLE = 0x20100;  // the health bar
constexpr uint32_t BACKDROP_STYLE = 128, CLEAR_STYLE = 256;
constexpr uint32_t STYLE_TIGHT = 0x1000;
constexpr uint32_t AGENT_TYPE_CHAR = 219;
constexpr uint32_t ALLEGIANCE_FOE = 3;
constexpr uint32_t MISSION_FLAG_NO_TEAMS = 0x20000;
constexpr uint32_t CLEAR_ART = 293019;
constexpr float CLEAR_SIDE = 16.0f;

// The asserts in ClearBtnProc demand strict pairs: a load finds this null, an unload finds it set
// and nulls it again for the next load.
HFrameImageList s_imageList;

// The clear button: a button drawn from three 16 x 16 images (up, hovered, pressed).
void ClearBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    // With the stock button as base class, only the images, insets and size have to be answered
    // here.
    case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlBtnProc; return;
    case FRAME_MSG_CLASS_LOAD: {
        ASSERT_TEXT(!s_imageList, "!s_imageList");
        char16_t path[3];
        MakeArchiveFilePath(CLEAR_ART, path);
        s_imageList = FrameImageListCreate(0, 7, 18, {16, 16}, {64, 16}, path, 3);
        return;
    }
    case FRAME_MSG_CLASS_UNLOAD:
        ASSERT_TEXT(s_imageList, "s_imageList");
        HandleClose(HandleOf(s_imageList));
        s_imageList = nullptr;
        return;
    case FRAME_MSG_CONTENT_REQUEST: return;
    case FRAME_MSG_GET_INSETS:
        if (p2) *(MathRect*)p2 = {0.0f, 0.0f, 0.0f, 0.0f};
        return;
    case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {CLEAR_SIDE, CLEAR_SIDE}; return;
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        // Pressed is tested before hovered, because a button held down under the mouse is both and
        // must draw image 2.
        const uint32_t image = CtlGetMsg88(hdr->frameId) ? 2 : FrameHasMouseFocus(hdr->frameId) ? 1 : 0;
        FrameContentAddImage(hdr->frameId, &m->client, s_imageList, image, 0, nullptr);
        return;
    }
    default: FrameDefProc(hdr, p1, p2); return;
    }
}

void Update(uint32_t frame) {
    const uint32_t target = AvSelectGetTarget(), manual = AvSelectGetManual();
    const uint32_t status = FrameGetChild(frame, GM_AGENT_SELECTION_CHILD_STATUS);
    const uint32_t backdrop = FrameGetChild(frame, GM_AGENT_SELECTION_CHILD_BACKDROP);
    const uint32_t clear = FrameGetChild(frame, GM_AGENT_SELECTION_CHILD_CLEAR);
    // Sent even when the frame is about to hide, so that a target of 0 also reaches the status
    // child and replaces the former agent.
    FrameSendMsg(status, GM_AGENT_STATUS_MSG_SET_AGENT, (void*)(uintptr_t)target, nullptr);
    // A target alone is not enough: with no manual selection all three children are hidden.
    const bool shown = target && manual;
    // The fade has to be chosen before the FrameShow loop below, while FrameIsShown still tells
    // the previous state.
    if (shown) {
        // From where the fade is now: a change of target dips and comes back.
        if (FrameIsShown(status)) FrameFadeOpacity(status, 0.65f, 1.0f, 0.25f, 0);
        else FrameFadeOpacity(status, 1.0f, 1.0f, 0.0f, 0);
        // A tint of 0 is sent as well, which replaces the colour of an earlier target.
        uint32_t tint = GmAgentSelectionTint(target);
        FrameSendMsg(backdrop, UI_CTL_TIP_MSG_SET_TINT, &tint, nullptr);
    }
    for (uint32_t child : {status, backdrop, clear}) FrameShow(child, shown);
}

void Layout(uint32_t frame, const FrameSizedMsg* m) {
    const bool tight = FrameTestStyles(frame, STYLE_TIGHT) != 0;
    MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
    // The normal insets turn a 200 x 40 client into 186 x 22, the tight ones into 194 x 34. Status
    // and clear button are both placed from this rectangle.
    FrameInsetMargins(tight ? 3.0f : 7.0f, FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT, &margins);
    FrameInsetMargins(tight ? 3.0f : 9.0f, FRAME_PLACE_TOP | FRAME_PLACE_BOTTOM, &margins);
    FrameSetMargins(FrameGetChild(frame, GM_AGENT_SELECTION_CHILD_CLEAR), 138, &margins, nullptr);
    FrameSetMargins(FrameGetChild(frame, GM_AGENT_SELECTION_CHILD_STATUS), 96, &margins, nullptr);
}

}  // namespace

uint32_t GmAgentSelectionTint(uint32_t target) {
    // The type test comes first, so the allegiance, team and colour reads below are made for
    // characters only.
    if (MissionCliGetMap() == MISSION_MAP_OUTPOST || AvGetType(target) != AGENT_TYPE_CHAR) return 0;
    if ((MissionCliGetMissionFlags() & MISSION_FLAG_NO_TEAMS) && AvCharGetAllegiance(target) != ALLEGIANCE_FOE)
        return 0;
    if (ConstCharIsCodeNon(AgentGetTeamToken(target))) return 0;
    const uint32_t colour = GmAgentStatusReadNameColor(target);
    // Replaces the alpha and keeps the colour: 0xFF3366CC becomes 0x803366CC.
    return (colour & 0x00FFFFFFu) | 0x80000000u;
}

void GmAgentSelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const uint32_t frame = hdr->frameId;
        // The container drops all its own mouse flags; the children keep theirs.
        FrameSetMouseFlags(frame, 0, 0xFFFFFFFFu);
        FrameCreate(frame, STATUS_STYLE, GM_AGENT_SELECTION_CHILD_STATUS, GmAgentStatusProc, nullptr, nullptr);
        // The children overlap, so layers order them: backdrop at -1, status at the default, clear
        // button at 1 on top.
        FrameSetDepthLayer(
            FrameCreate(frame, BACKDROP_STYLE, GM_AGENT_SELECTION_CHILD_BACKDROP, UiCtlTipProc, nullptr, nullptr), -1);
        FrameSetDepthLayer(FrameCreate(frame, CLEAR_STYLE, GM_AGENT_SELECTION_CHILD_CLEAR, ClearBtnProc, nullptr, nullptr),
                           1);
        // Needs the children above, since it looks them up by code.
        Update(frame);
        FrameSubscribeMsg(frame, UI_MSG_SELECTION_CHANGED);
        return;
    }
    case FRAME_MSG_GET_INSETS:
        if (p2) *(MathRect*)p2 = {0.0f, 1.0f, 0.0f, 2.0f};
        return;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->childCode == GM_AGENT_SELECTION_CHILD_CLEAR && n->notifyId == CTL_BTN_NOTIFY_CLICK) AvSelectSetManual(0);
        return;
    }
    case FRAME_MSG_SIZED: Layout(hdr->frameId, (const FrameSizedMsg*)p1); return;
    case FRAME_MSG_MEASURE: {
        // The height is a fifth of the width, capped by the room: 200 wide gives 40, or 30 if only
        // 30 is available.
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        *m->result = {m->availW, std::fmin(m->availW * 0.2f, m->availH)};
        return;
    }
    case UI_MSG_SELECTION_CHANGED: Update(hdr->frameId); return;
    default: FrameDefProc(hdr, p1, p2); return;
    }
}
