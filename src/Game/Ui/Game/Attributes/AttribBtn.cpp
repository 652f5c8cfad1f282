/*
 * Runs the two rank buttons and the level figure of an attribute row. Each outer frame keeps a
 * small record in its param slot, naming the agent and attribute that later messages act on. State
 * is read afresh through IGmCharAttrib, turned into visibility, enabling, colour and a number by
 * functions without side effects, and pushed to the child control at code 0. A click goes out as
 * DoRaise or DoLower, and a frame refreshes when a matching character notification arrives. The
 * art procedure sits on the inner button and draws from one shared image list, which class load
 * has to create first.
 */
#include "Game/Ui/Game/Attributes/AttribBtn.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmCharAttribReads.h"
#include "Game/Ui/Game/GmTipCharAttrib.h"

// The two directions read different fields: baseValue and refund for lowering, cost and
// pointsAvailable for raising. With 3 points a cost of 4 leaves the raise button shown but
// disabled; with 4 points it is enabled, as equality is enough.
AttribBtnState AttribBtnGetState(bool increase, const CharCliAttribEntry& entry, const AttribBtnWorld& world) {
    if (!increase)
        return {entry.baseValue > 0, world.onOutpost || world.gameReady, entry.refund};
    // A cost of -1 marks a rank that cannot rise. Enabling tests shown as well, because 0 points
    // >= -1 would otherwise hold.
    const bool shown = entry.cost != -1;
    const bool barred = (world.missionFlags & ATTRIB_MISSION_FLAG_NO_FIELD_RAISE) && !world.onOutpost;
    return {shown, shown && world.pointsAvailable >= entry.cost && !barred, (uint32_t)entry.cost};
}

// The order of the tests ranks the states: disabled beats pushed, and pushed beats hot. A pushed
// raise button under the mouse gives 2 + 4 * 1 = 6.
uint32_t AttribBtnArtGetImage(uint32_t row, bool enabled, bool pushed, bool hot) {
    const uint32_t state = !enabled ? 3 : pushed ? 2 : hot ? 1 : 0;
    return state + 4 * row;
}

AttribBtnLabel AttribBtnArtGetLabel(uint32_t row, bool enabled, bool pushed, bool hot) {
    AttribBtnLabel label = {enabled ? (hot ? 0xFFFFF5DFu : 0xFFF0F0F0u) : 0xFFA0A0A0u, 0.0f, 0.0f};
    // The horizontal shifts add up, so a label both hot and disabled moves by -2. The vertical
    // shift ignores hot, and in row 0 it ignores pushed and disabled too. In row 1 a disabled
    // label that is not pushed gets -2 - 1 = -3.
    if (hot) label.dx -= 1.0f;
    if (!enabled) label.dx -= 1.0f;
    if (row == 0) {
        label.dy = -1.0f;
    } else {
        label.dy = pushed ? -3.0f : -2.0f;
        if (!enabled) label.dy -= 1.0f;
    }
    return label;
}

uint32_t AttribLevelGetColor(int32_t level, uint32_t rank) {
    // Negative levels count as 0, so level -2 at rank 0 is even, not low. The 64-bit type keeps
    // the comparison exact over the full range of an unsigned rank.
    const int64_t shown = std::max(level, 0);
    if (shown < (int64_t)rank) return ATTRIB_LEVEL_COLOR_LOW;
    if (shown > (int64_t)rank) return ATTRIB_LEVEL_COLOR_HIGH;
    return ATTRIB_LEVEL_COLOR_EVEN;
}

namespace {

constexpr uint32_t INNER_BTN_STYLE = 0x40080;
constexpr uint32_t TIP_PLACEMENT = 10, TIP_ALIGN = 5;
constexpr uint32_t ART_REQUEST = 0;  // the frame's background request
constexpr uint32_t ART_IMAGES = 8;
constexpr uint32_t LABEL_LAYER = 6, LABEL_FLAG = 0x40;
constexpr float ART_SIDE = 32.0f;

HFrameImageList s_artImages;

struct AttribBtn {
    uint32_t frameId;
    uint32_t agent;
    uint32_t attrib;
    bool increase;
};

AttribBtnWorld World(uint32_t agent) {
    return {IGmCharAttrib::ReadPointsAvailable(agent), IGmCharAttrib::ReadOnOutpost(), IGmCharAttrib::ReadGameReady(),
            IGmCharAttrib::ReadMissionFlags()};
}

void Refresh(const AttribBtn& btn) {
    // The entry starts with a cost of -1, meaning no further rise. The visibility also depends on
    // known, so an attribute the read does not find hides the button whatever the entry holds.
    CharCliAttribEntry entry = {btn.attrib, 0, 0, 0, -1};
    const bool known = IGmCharAttrib::ReadAttrib(btn.agent, btn.attrib, &entry);
    AttribBtnState state = AttribBtnGetState(btn.increase, entry, World(btn.agent));
    FrameShow(btn.frameId, known && state.shown);
    const uint32_t inner = FrameGetChild(btn.frameId, 0);
    if (!inner) return;
    FrameEnable(inner, state.enabled);
    CtlBtnSetText(inner, TextCodeFormat(ATTRIB_TEXT_NUMBER, TEXT_PARAM_NUM1, state.points, TEXT_PARAM_END));
}

// The payloads differ: the first notification begins with the agent's id and names no attribute,
// so it matches whichever one the button shows; the second must match in agent and attribute. A
// null payload or entry matches nothing.
bool Concerns(uint32_t agent, uint32_t attrib, uint32_t msgId, const void* p1) {
    switch (msgId) {
    case UI_MSG_AGENT_ATTRIBUTES: return p1 && *(const uint32_t*)p1 == agent;
    case UI_MSG_ATTRIBUTES_CHANGED: {
        const CharCliNoteAttrib* note = (const CharCliNoteAttrib*)p1;
        return note && note->agent == agent && note->entry && note->entry->attrib == attrib;
    }
    default: return false;
    }
}

void InstallTip(uint32_t frameId, uint32_t style, uint32_t agent, uint32_t attrib, float dx) {
    GmTipCharAttribCreate tip = {agent, attrib};
    FrameSetTip(frameId, style, GmTipCharAttribProc, &tip, sizeof(tip));
    MathVec2 offset = {dx, 0.0f};
    FrameSetTipPlacement(frameId, TIP_PLACEMENT, TIP_ALIGN, &offset);
}

void BtnProc(bool increase, const FrameMsgHdr* hdr, void* p1, void* p2) {
    // hdr->param is the address of the frame's slot, and the slot holds the record's address. It
    // is cleared on destroy, so a later message finds null and leaves the record alone.
    AttribBtn* btn = hdr->param ? (AttribBtn*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const AttribBtnCreate* create = p1 ? *(const AttribBtnCreate* const*)p1 : nullptr;
        ASSERT_TEXT(create, "msg.createParam");
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        btn = new AttribBtn{hdr->frameId, create->agent, create->attrib, increase};
        *hdr->param = (uintptr_t)btn;
        // The inner button takes child code 0, which Refresh looks up and the click test compares.
        // Its user data is the image row, set before the art procedure that reads it is pushed.
        // Refresh needs the child in place and so comes after.
        uint32_t inner = FrameCreate(hdr->frameId, INNER_BTN_STYLE, 0, CtlBtnProc, nullptr, nullptr);
        FrameSetUserData(inner, increase ? 1 : 0);
        FramePushClass(inner, AttribBtnArtProc, 0);
        Refresh(*btn);
        InstallTip(hdr->frameId, increase ? GM_TIP_CHAR_ATTRIB_STYLE_RAISE : GM_TIP_CHAR_ATTRIB_STYLE_LOWER,
                   btn->agent, btn->attrib, increase ? -46.0f : -13.0f);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_AGENT_ATTRIBUTES);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_ATTRIBUTES_CHANGED);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete btn;
        *hdr->param = 0;
        break;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // The click changes no label or enabling in this branch; those follow from the
        // notifications handled in the default case.
        if (btn && n && n->childCode == 0 && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
            if (btn->increase) IGmCharAttrib::DoRaise(btn->agent, btn->attrib);
            else IGmCharAttrib::DoLower(btn->agent, btn->attrib);
            return;
        }
        break;
    }
    default:
        if (btn && Concerns(btn->agent, btn->attrib, hdr->msgId, p1)) Refresh(*btn);
        break;
    }
    FrameDefProc(hdr, p1, p2);
}

bool Hot(uint32_t frameId) { return FrameHasMouseFocus(frameId) || FrameHasKeyFocus(frameId); }

// The result has a fixed size around the rectangle's middle: (0, 0) to (40, 36) has its centre at
// (20, 18) and gives (4, 2) to (36, 34).
MathRect Centred(const MathRect& rect) {
    const float cx = (rect.x0 + rect.x1) * 0.5f, cy = (rect.y0 + rect.y1) * 0.5f;
    return {cx - ART_SIDE / 2, cy - ART_SIDE / 2, cx + ART_SIDE / 2, cy + ART_SIDE / 2};
}

}  // namespace

void AttribBtnDecProc(const FrameMsgHdr* hdr, void* p1, void* p2) { BtnProc(false, hdr, p1, p2); }
void AttribBtnIncProc(const FrameMsgHdr* hdr, void* p1, void* p2) { BtnProc(true, hdr, p1, p2); }

void AttribBtnArtProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_LOAD:
        ASSERT_TEXT(!s_artImages, "!s_artImages");
        s_artImages = UiArtCreateImageList(0, 0, ATTRIB_BTN_ART_FILE, {32, 32}, {128, 64}, ART_IMAGES);
        break;
    case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_artImages); break;
    case FRAME_MSG_CONTENT_REQUEST: {
        const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
        if (request->kind != ART_REQUEST) break;
        const uint32_t frameId = hdr->frameId, row = (uint32_t)FrameGetUserData(frameId);
        // The pushed state is asked of the control by message, so the frame's validity is checked
        // after that call and before drawing into it.
        const bool pushed = CtlGetMsg88(frameId) != 0;
        if (!FrameIsValid(frameId) || !s_artImages) return;
        MathRect box = Centred(request->rect);
        FrameContentAddImage(frameId, &box, s_artImages,
                             AttribBtnArtGetImage(row, FrameIsEnabled(frameId), pushed, Hot(frameId)), request->layer,
                             request->outModel);
        return;
    }
    case CTL_BTN_MSG_DRAW_TEXT: {
        const CtlBtnDrawTextMsg* msg = (const CtlBtnDrawTextMsg*)p1;
        const uint32_t frameId = hdr->frameId;
        const bool pushed = CtlGetMsg88(frameId) != 0;
        if (!FrameIsValid(frameId)) return;
        AttribBtnLabel label = AttribBtnArtGetLabel((uint32_t)FrameGetUserData(frameId), FrameIsEnabled(frameId), pushed,
                                                    Hot(frameId));
        MathRect box = Centred(msg->layout.rect);
        // Both corners shift by the same amounts, which keeps the box 32 x 32. Text, style and
        // layout flags pass through from the control's own layout.
        box = {box.x0 + label.dx, box.y0 + label.dy, box.x1 + label.dx, box.y1 + label.dy};
        const FrameTextLayoutRecord& r = msg->layout;
        FrameContentAddText(frameId, r.text, r.charCount, &box, r.layoutFlags, r.style, r.drawFlags | LABEL_FLAG,
                            label.color, nullptr, nullptr, LABEL_LAYER);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

namespace {

constexpr uint32_t LEVEL_TEXT_STYLE = 0xA4000;
constexpr uint32_t LEVEL_TEXT_FLAGS = 64;

struct AttribLevel {
    uint32_t frameId;
    uint32_t agent;
    uint32_t attrib;
};

void RefreshLevel(const AttribLevel& level) {
    const uint32_t text = FrameGetChild(level.frameId, 0);
    if (!text) return;
    CharCliAttribEntry entry = {level.attrib, 0, 0, 0, -1};
    IGmCharAttrib::ReadAttrib(level.agent, level.attrib, &entry);
    // Read as signed, so that a level below zero is caught and shown as 0; the colour function
    // clamps the same way.
    const int32_t value = (int32_t)entry.value;
    const uint32_t color = AttribLevelGetColor(value, entry.baseValue);
    CtlSendMsg89(text, (uintptr_t)&color);
    CtlTextSetCodedText(text,
                        TextCodeFormat(ATTRIB_TEXT_NUMBER, TEXT_PARAM_NUM1, (uint32_t)std::max(value, 0), TEXT_PARAM_END));
}

}  // namespace

void AttribLevelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    AttribLevel* level = hdr->param ? (AttribLevel*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const AttribBtnCreate* create = p1 ? *(const AttribBtnCreate* const*)p1 : nullptr;
        ASSERT_TEXT(create, "msg.createParam");
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        level = new AttribLevel{hdr->frameId, create->agent, create->attrib};
        *hdr->param = (uintptr_t)level;
        uint32_t text = FrameCreate(hdr->frameId, LEVEL_TEXT_STYLE, 0, CtlTextProc, nullptr, nullptr);
        CtlSendMsg90(text, LEVEL_TEXT_FLAGS);
        RefreshLevel(*level);
        InstallTip(hdr->frameId, GM_TIP_CHAR_ATTRIB_STYLE_LEVEL, level->agent, level->attrib, -79.0f);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_ATTRIBUTES_CHANGED);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete level;
        *hdr->param = 0;
        break;
    case FRAME_MSG_SIZED: {
        // The figure fills the frame one unit higher than it.
        const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
        if (uint32_t text = FrameGetChild(hdr->frameId, 0)) {
            MathVec2 at = {0.0f, 1.0f}, size = {sized->clientW, sized->clientH};
            FrameSetRect(text, &at, &size);
        }
        break;
    }
    case FRAME_MSG_GET_INSETS: {
        float* insets = (float*)p2;
        insets[0] = 0.0f, insets[1] = 1.0f, insets[2] = 0.0f, insets[3] = 1.0f;
        return;
    }
    default:
        // Concerns also accepts the agent-wide notification, so the id is tested first to limit
        // the figure to the one it subscribes to.
        if (level && hdr->msgId == UI_MSG_ATTRIBUTES_CHANGED && Concerns(level->agent, level->attrib, hdr->msgId, p1))
            RefreshLevel(*level);
        break;
    }
    FrameDefProc(hdr, p1, p2);
}
