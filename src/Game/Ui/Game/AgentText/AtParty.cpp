/*
 * Runs the party marker as a frame procedure, with one AtParty object per frame held in
 * *hdr->param from create to destroy. Create builds one of two sets of children, a name label or a
 * number with an icon, and never switches between them later. Measure and layout look up which
 * children exist instead of storing the choice, and their margins must agree. The icon image list
 * is shared by all markers and outlives them until IAt::PartyIconsRelease.
 */
#include "Game/Ui/Game/AgentText/AtParty.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Ui/Game/AgentText/AtInternal.h"
#include "Game/Ui/Game/Controls/GmPosseLabel.h"

namespace {

constexpr uint32_t LABEL_STYLE = 0xA300, ICON_STYLE = 0x300, NUMBER_STYLE = 0xA4000;
constexpr uint32_t LABEL_TEXT_FLAGS = 16;
constexpr uint32_t NUMBER_TEXT_ID = 4;
constexpr uint32_t ICON_ART = 9125;
constexpr float ICON_SIDE = 16.0f;
constexpr float PAD = 4.0f;

HFrameImageList s_iconList = nullptr;

// Loads the list at the first numbered marker, so a session without one never creates it.
HFrameImageList IconList() {
    if (!s_iconList) {
        char16_t path[3];
        MakeArchiveFilePath(ICON_ART, path);
        s_iconList = FrameImageListCreate(17, 7, 0, {16, 16}, {16, 16}, path, 1);
    }
    return s_iconList;
}

// Adds only the colour to the inherited state; Build hands its address to the text children, so it
// must be set before that call.
class AtParty : public AtAvoid {
public:
    explicit AtParty(uint32_t frameId) : AtAvoid(frameId) {}
    uint32_t m_colour = 0;
};

AtParty* Get(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return (AtParty*)*hdr->param;
}

MathVec2 Desired(uint32_t frame) {
    MathVec2 size = {0.0f, 0.0f};
    // A missing child counts as zero size, which lets Measure pass on the result of TextChild
    // unchecked.
    if (!frame) return size;
    const MathVec2 limit = {0.0f, 0.0f};
    FrameGetDesiredSize(&size, frame, &limit);
    return size;
}

// The name or number child, whichever the marker shows.
uint32_t TextChild(uint32_t frame) {
    const uint32_t number = FrameGetChild(frame, AT_PARTY_CHILD_NUMBER);
    return number ? number : FrameGetChild(frame, AT_PARTY_CHILD_NAME);
}

void Build(uint32_t frame, AtParty* marker, const AtPartyParam& param) {
    // Numbers 0 and 1 both show the player's name; the number and icon start at 2.
    if (param.number < 2) {
        const uint32_t label = FrameCreate(frame, LABEL_STYLE, AT_PARTY_CHILD_NAME, GmPosseLabelProc, nullptr, nullptr);
        FrameSendMsg(label, GM_POSSE_LABEL_MSG_SET_PLAYER, (void*)(uintptr_t)param.player, nullptr);
        FrameSendMsg(label, GM_POSSE_LABEL_MSG_SET_COLOR, &marker->m_colour, nullptr);
        FrameSendMsg(label, GM_POSSE_LABEL_MSG_SET_FLAGS, (void*)(uintptr_t)LABEL_TEXT_FLAGS, nullptr);
        return;
    }
    CtlImageListImage icon = {IconList(), 0};
    FrameCreate(frame, ICON_STYLE, AT_PARTY_CHILD_ICON, CtlImageListProc, &icon, nullptr);
    const uint32_t number = FrameCreate(frame, NUMBER_STYLE, AT_PARTY_CHILD_NUMBER, CtlTextProc, nullptr, nullptr);
    CtlTextSetCodedText(number, TextCodeFormat(NUMBER_TEXT_ID, TEXT_PARAM_NUM1, param.number, TEXT_PARAM_END));
    FrameSendMsg(number, CTL_TEXT_MSG_SET_COLOR, &marker->m_colour, nullptr);
    FrameSendMsg(number, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)LABEL_TEXT_FLAGS, nullptr);
}

void Layout(uint32_t frame, const FrameSizedMsg* m) {
    float iconX = 2.0f;
    if (const uint32_t text = TextChild(frame)) {
        const MathVec2 size = Desired(text);
        // Rounded down so that the centred text starts on a whole unit.
        const MathVec2 pos = {2.0f, std::floor((m->clientH - size.y) / 2.0f)};
        FrameSetRect(text, &pos, &size);
        iconX = size.x + 3.0f;
    }
    if (const uint32_t icon = FrameGetChild(frame, AT_PARTY_CHILD_ICON)) {
        const MathVec2 size = {ICON_SIDE, ICON_SIDE};
        const MathVec2 pos = {iconX, std::floor((m->clientH - ICON_SIDE) / 2.0f)};
        FrameSetRect(icon, &pos, &size);
    }
}

// Must match Layout. A 20 x 12 number with the icon gives 20 + 17 + 4 = 41 by 16 + 4 = 20; Layout
// then puts the text at x 2, y 4 and the icon at x 23, y 2, which leaves 2 units at the right.
MathVec2 Measure(uint32_t frame) {
    MathVec2 size = Desired(TextChild(frame));
    if (FrameGetChild(frame, AT_PARTY_CHILD_ICON)) {
        size.x += ICON_SIDE + 1.0f;
        size.y = std::fmax(size.y, ICON_SIDE);
    }
    return {size.x + PAD, size.y + PAD};
}

}  // namespace

void IAt::PartyIconsRelease() {
    if (s_iconList) HandleClose(HandleOf(s_iconList));
    // Cleared so that a second release does nothing and a later marker loads the list afresh.
    s_iconList = nullptr;
}

void AtPartyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    // Returns without calling AtBaseProc, which would otherwise get the build message.
    case FRAME_MSG_CONTENT_BUILD: return;  // no background of its own
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
        const AtPartyParam* param = p1 ? *(const AtPartyParam* const*)p1 : nullptr;
        ASSERT_TEXT(param, "msg.createParam");
        AtParty* marker = new AtParty(hdr->frameId);
        *hdr->param = (uintptr_t)marker;
        // Looked up once, at creation; the marker does not follow a later change of the player's
        // agent.
        marker->m_agent = CharCliPlayerGetAgentId(param->player);
        marker->m_colour = param->colour;
        Build(hdr->frameId, marker, *param);
        FrameSetTextStyle(hdr->frameId, 0);
        // Starts hidden, before the first placement.
        marker->Hide();
        marker->m_flags |= AT_FLAG_CLICKABLE | AT_FLAG_ANCHOR_HEAD;
        return;
    }
    case FRAME_MSG_DESTROY:
        delete Get(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_SIZED: Layout(hdr->frameId, (const FrameSizedMsg*)p1); return;
    case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = Measure(hdr->frameId); return;
    default: AtBaseProc(hdr, p1, p2); return;
    }
}
