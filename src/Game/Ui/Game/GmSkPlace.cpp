/*
 * Runs a dialog in which the player picks the bar position for a skill handed over at creation.
 * GmSkPlaceProc owns a Place kept in the frame's word; Build creates the children, OnNotify sorts
 * the clicks, and Choose marks the pressed icon. The bar icons are skill images with
 * GmSkPlaceIconProc pushed on top, which adds tip and hover growth, so it has to be in place
 * before ShowBar sends the first skills. Picking a slot changes only the Place and the display; an
 * answer is sent when the equip button is clicked or the dialog is closed.
 */
#include <cstdio>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmCtlSkCard.h"
#include "Game/Ui/Game/GmSkDlg.h"
#include "Game/Ui/Game/GmSkDlgReads.h"
#include "Game/Ui/Game/GmTipSkill.h"

// The placement dialog: the learned skill's card over the eight skills of the bar. The
// player picks the slot the new skill takes; the new skill's icon then floats above that
// slot until the choice is sent. The game server waits for an answer: closing the dialog
// any other way than by the equip button places the skill nowhere.

namespace {

constexpr uint32_t TEXT_TITLE = 870, TEXT_LEARNED = 56176, TEXT_NO_ROOM = 56177, TEXT_EQUIP = 56175, TEXT_CANCEL = 24;
constexpr uint32_t EQUIP_STYLE = 0x44000, CANCEL_STYLE = 0x40000, TITLE_TEXT_STYLE = 8;
constexpr float NEW_SKILL_GAP = 2.0f;
constexpr int32_t HOVER_DEPTH = 1;
constexpr float HOVER_GROWTH = 0.1f;

// Allocated on the create message and freed on the destroy message; in between, the frame's word
// points to it. The skill stays the same for the dialog's whole life.
struct Place {
    uint32_t frame;
    uint32_t chosen;  // the slot, GM_SK_PLACE_NONE before a choice
    uint32_t skill;
};

uint32_t Child(uint32_t frame, uint32_t code) { return FrameGetChild(frame, code); }

// Reads each slot of the controlled agent's bar again and sends it to the matching icon, where
// GmSkPlaceIconProc also updates the tip. The chosen slot and the floating icon are not touched,
// so a refresh keeps the player's choice.
void ShowBar(uint32_t frame) {
    const uint32_t agent = IGmSkDlg::ReadControlledAgent();
    for (uint32_t slot = 0; slot < GM_SK_PLACE_SLOTS; ++slot)
        FrameSendMsg(Child(frame, GM_SK_PLACE_CHILD_ICON_FIRST + slot), GM_CTL_SK_IMAGE_MSG_SET_SKILL,
                     (void*)(uintptr_t)IGmSkDlg::ReadBarSkill(agent, slot), nullptr);
}

void Build(Place& p) {
    const uint32_t frame = p.frame;
    const uint32_t title =
        FrameCreate(frame, 0, GM_SK_PLACE_CHILD_TITLE, CtlTextProc, (void*)TextCode(TEXT_TITLE), u"TxtTitle");
    FrameSetTextStyle(title, TITLE_TEXT_STYLE);
    FrameCreate(frame, 0, GM_SK_PLACE_CHILD_LEARNED, CtlTextMlProc, (void*)TextCode(TEXT_LEARNED), u"TxtLearned");
    const uint32_t card = FrameCreate(frame, 0, GM_SK_PLACE_CHILD_INFO, GmCtlSkCardProc, nullptr, u"SkillInfo");
    FrameSendMsg(card, GM_CTL_SK_CARD_MSG_SET_AGENT, (void*)(uintptr_t)IGmSkDlg::ReadControlledAgent(), nullptr);
    FrameSendMsg(card, GM_CTL_SK_CARD_MSG_SET_SKILL, (void*)(uintptr_t)p.skill, nullptr);
    FrameCreate(frame, 0, GM_SK_PLACE_CHILD_NO_ROOM, CtlTextMlProc, (void*)TextCode(TEXT_NO_ROOM), u"TxtNoRoom");
    const uint32_t equip = FrameCreate(frame, EQUIP_STYLE, GM_SK_PLACE_CHILD_EQUIP, UiCtlBtnProc,
                                       (void*)TextCode(TEXT_EQUIP), u"BtnEquip");
    // Nothing is chosen yet, so the button stays disabled until Choose has stored a real slot for
    // it to send.
    FrameEnable(equip, false);
    FrameCreate(frame, CANCEL_STYLE, GM_SK_PLACE_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL),
                u"BtnCancel");
    FrameCreate(frame, 0, GM_SK_PLACE_CHILD_BORDER, FrameDefProc, nullptr, u"IconBorder");
    // The floating icon gets its skill now but stays hidden, because only Choose can give it a
    // rectangle. It has no GmSkPlaceIconProc, so it does not grow under the pointer.
    const uint32_t fresh = FrameCreate(frame, 0, GM_SK_PLACE_CHILD_NEW_SKILL, GmCtlSkImageProc, nullptr, nullptr);
    FrameSendMsg(fresh, GM_CTL_SK_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)p.skill, nullptr);
    FrameShow(fresh, false);
    for (uint32_t slot = 0; slot < GM_SK_PLACE_SLOTS; ++slot) {
        char16_t name[16];
        char ascii[16];
        // Names run from SkillIcon1 for slot 0. The text is formatted as ASCII and widened one
        // character at a time, because frame names are char16_t; ten characters and the terminator
        // fit both buffers.
        snprintf(ascii, sizeof(ascii), "SkillIcon%u", slot + 1);
        uint32_t i = 0;
        for (; ascii[i]; ++i) name[i] = (char16_t)ascii[i];
        name[i] = 0;
        const uint32_t icon =
            FrameCreate(frame, 0, GM_SK_PLACE_CHILD_ICON_FIRST + slot, GmCtlSkImageProc, nullptr, name);
        FramePushClass(icon, GmSkPlaceIconProc, 0);
    }
    FrameApplyForm(frame, u"GmSkillPlace");
    ShowBar(frame);
}

// The new skill's icon moves above the chosen slot (y grows upward).
void Choose(Place& p, uint32_t code) {
    const uint32_t fresh = Child(p.frame, GM_SK_PLACE_CHILD_NEW_SKILL);
    ASSERT_TEXT(fresh, "unequipId");
    const uint32_t icon = Child(p.frame, code);
    FrameSendMsg(icon, GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_5, (void*)1, nullptr);
    MathVec2 at = {}, size = {};
    FrameGetPlacement(icon, &at, &size, nullptr, nullptr);
    // For an icon at y 10 with height 50, the new icon's lower edge lands at 10 + 50 + 2 = 62.
    const MathVec2 above = {at.x, at.y + size.y + NEW_SKILL_GAP};
    FrameSetRect(fresh, &above, &size);
    FrameShow(fresh, true);
    // The old mark must go before p.chosen is overwritten below. With slot 2 chosen and slot 5
    // pressed, layer 5 goes on at icon 5 and off at icon 2, then chosen becomes 5. OnNotify
    // filters out a press on the slot already chosen, which would switch its own mark off here.
    if (p.chosen != GM_SK_PLACE_NONE)
        FrameSendMsg(Child(p.frame, GM_SK_PLACE_CHILD_ICON_FIRST + p.chosen), GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_5, nullptr,
                     nullptr);
    FrameEnable(Child(p.frame, GM_SK_PLACE_CHILD_EQUIP), true);
    p.chosen = code - GM_SK_PLACE_CHILD_ICON_FIRST;
}

void OnNotify(Place& p, const FrameNotifyMsg& n) {
    if (n.childCode == GM_SK_PLACE_CHILD_EQUIP && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
        // The frame is destroyed rather than closed, because the close query would send
        // GM_SK_PLACE_NONE as a second answer. The Place is freed along with the frame, so nothing
        // may read p after this.
        IGmSkDlg::SendSkillPlace(p.chosen);
        FrameDestroy(p.frame);
    } else if (n.childCode == GM_SK_PLACE_CHILD_CANCEL && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
        FrameClose(p.frame);
    } else if (n.childCode >= GM_SK_PLACE_CHILD_ICON_FIRST &&
               n.childCode < GM_SK_PLACE_CHILD_ICON_FIRST + GM_SK_PLACE_SLOTS &&
               n.notifyId == FRAME_NOTIFY_MOUSE_DOWN && n.childCode - GM_SK_PLACE_CHILD_ICON_FIRST != p.chosen) {
        Choose(p, n.childCode);
    }
}

}  // namespace

void GmSkPlaceProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Place* p = hdr->param ? (Place*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!p, "!*hdr.param");
            // p1 points to the create data, which begins with a pointer to the caller's parameter;
            // the first word found there is the skill to place.
            const uint32_t* create = p1 ? *(const uint32_t* const*)p1 : nullptr;
            ASSERT_TEXT(create, "data.createParam");
            p = new Place{hdr->frameId, GM_SK_PLACE_NONE, create[0]};
            *hdr->param = (uintptr_t)p;
            Build(*p);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_SKILL_BAR_REFRESH);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete p;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_CLOSE_QUERY:
            if (p) IGmSkDlg::SendSkillPlace(GM_SK_PLACE_NONE);
            break;
        case FRAME_MSG_NOTIFY:
            if (p && p1) {
                // Returns at once, skipping the default handler, since OnNotify may just have
                // destroyed the frame.
                OnNotify(*p, *(const FrameNotifyMsg*)p1);
                return;
            }
            break;
        case UI_MSG_SKILL_BAR_REFRESH:
            if (p && p1 && *(const uint32_t*)p1 == IGmSkDlg::ReadControlledAgent()) ShowBar(hdr->frameId);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmSkPlaceIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The class's word holds whether the pointer is over the icon.
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const MathVec2 offset = {0.0f, -4.0f};
            FrameSetTipPlacement(hdr->frameId, 12, 3, &offset);
            return;
        }
        case FRAME_MSG_MOUSE_FOCUS:
            if (hdr->param) *hdr->param = p1 != nullptr;
            FrameSetDepthLayer(hdr->frameId, p1 ? HOVER_DEPTH : 0);
            // The insets answered below depend on the hover word, so the layout has to be worked
            // out again when it changes.
            FrameInvalidateLayout(hdr->frameId);
            break;
        case FRAME_MSG_GET_INSETS:
            // The default handler fills in the insets first and the growth is then subtracted. On
            // an icon 50 wide, both horizontal insets drop by 5, so the content becomes 60 wide.
            FrameDefProc(hdr, p1, p2);
            // A hovered icon draws its content a tenth of its size larger on every side.
            if (hdr->param && *hdr->param && p2) {
                MathVec2 at = {}, size = {};
                FrameGetPlacement(hdr->frameId, &at, &size, nullptr, nullptr);
                MathRect& insets = *(MathRect*)p2;
                insets.x0 -= HOVER_GROWTH * size.x;
                insets.x1 -= HOVER_GROWTH * size.x;
                insets.y0 -= HOVER_GROWTH * size.y;
                insets.y1 -= HOVER_GROWTH * size.y;
            }
            return;
        case GM_CTL_SK_IMAGE_MSG_SET_SKILL: {
            const uint32_t skill = (uint32_t)(uintptr_t)p1;
            // An empty position has its tip cleared, or the previous skill's tip would stay. The
            // message then goes on to the default handler, so the image gets the skill too.
            if (skill) {
                const TipSkillMsgCreate record = {skill, 0, GM_TIP_SKILL_POWER_AGENT, IGmSkDlg::ReadControlledAgent(),
                                                  0};
                FrameSetTip(hdr->frameId, 0, GmTipSkillProc, &record, sizeof(record));
            } else {
                FrameClearTip(hdr->frameId);
            }
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
