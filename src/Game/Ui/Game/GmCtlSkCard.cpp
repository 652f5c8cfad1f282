/*
 * Runs a panel that shows one skill as child frames: icon, name, tag, up to four stats and a
 * scrolling description. The frame procedure keeps a Card on the heap per frame, and its messages
 * change that state. A new skill goes through SetSkill, which rebuilds the stats; agent, tag and
 * outside changes only rerun Refresh, which derives the texts and the layout form from the Card. A
 * left press asks the parent for permission and then starts a drag that carries the skill and
 * agent.
 */
#include "Game/Ui/Game/GmCtlSkCard.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmCtlSkStat.h"
#include "Game/Ui/Game/GmSkHelpers.h"
#include "Game/Ui/Game/GmSkSlot.h"
#include "Game/Ui/Game/GmTipSkill.h"

namespace {

constexpr uint32_t TEXT_NONE = 1;
constexpr uint32_t CARD_NAME_STYLE = 0x80000, CARD_NAME_TEXT_STYLE = 8;
constexpr uint32_t CARD_TAG_STYLE = 0x88000, CARD_TAG_TEXT_STYLE = 2;
constexpr uint32_t CARD_TAG_FIRST_TEXT = 903, CARD_TAG_SECOND_TEXT = 904;
constexpr const char16_t* CARD_FORM_TAG = u"GmCtlSkList-Description-Tag";
constexpr const char16_t* CARD_FORM_NO_TAG = u"GmCtlSkList-Description-NoTag";
constexpr float CARD_DRAG_SIDE = 56.0f;

// One per frame: allocated on the create message, kept in the frame's param and deleted on
// destroy. Skill 0 means an empty card, agent 0 means no particular agent.
struct Card {
    uint32_t frameId;
    uint32_t skillId = 0;
    uint32_t flags = 0;
    uint32_t agentId = 0;
};

// Sends value itself as the message's p1; a child that does not exist is skipped.
void Tell(uint32_t frame, uint32_t code, uint32_t msg, uintptr_t value) {
    if (uint32_t child = FrameGetChild(frame, code)) FrameSendMsg(child, msg, (void*)value, nullptr);
}

// Rewrites everything that follows from the Card except the icon and the stats, so it can be
// repeated after any change. Missing children are skipped.
void Refresh(const Card& card) {
    const uint32_t frame = card.frameId;
    const char16_t* desc = TextCode(TEXT_NONE);
    const char16_t* name = TextCode(TEXT_NONE);
    if (card.skillId) {
        // With an agent the text is for that agent's level in the skill's attribute; without one
        // it covers the range.
        desc = card.agentId ? GmSkGetDescriptionAtLevel(card.skillId, GmSkGetAttributeLevel(card.skillId, card.agentId))
                            : GmSkGetDescriptionRange(card.skillId);
        name = TextCode(ConstSkillGet(card.skillId)->nameText);
    }
    if (uint32_t view = FrameGetChild(frame, GM_CTL_SK_CARD_CHILD_DESC)) CtlTextMlSetCodedText(view, desc);
    if (uint32_t text = FrameGetChild(frame, GM_CTL_SK_CARD_CHILD_NAME)) CtlTextSetCodedText(text, name);
    // The first tag wins when both bits are set: flags 0x6 give text 903.
    uint32_t tagText = card.flags & GM_CTL_SK_CARD_FLAG_TAG_FIRST    ? CARD_TAG_FIRST_TEXT
                       : card.flags & GM_CTL_SK_CARD_FLAG_TAG_SECOND ? CARD_TAG_SECOND_TEXT
                                                                     : 0;
    if (uint32_t tag = FrameGetChild(frame, GM_CTL_SK_CARD_CHILD_TAG)) {
        if (tagText) CtlTextSetCodedText(tag, TextCode(tagText));
        FrameShow(tag, tagText != 0);
    }
    FrameApplyForm(frame, tagText ? CARD_FORM_TAG : CARD_FORM_NO_TAG);
}

// State is stored before Refresh runs, because Refresh reads the skill from the Card.
void SetSkill(Card* card, uint32_t skill) {
    if (skill >= SKILLS) {
        // Lists pass ids they were sent: an id the table lacks shows no skill.
        LogMsgA(LOG_ERROR, "Skill card: unknown skill %u shown empty", (unsigned)skill);
        skill = 0;
    }
    // Tested after unknown ids became 0, so an unknown id on an empty card changes nothing.
    // Setting the same skill again keeps the stats and the scroll position.
    if (skill == card->skillId) return;
    card->skillId = skill;
    const uint32_t frame = card->frameId;
    Tell(frame, GM_CTL_SK_CARD_CHILD_ICON, GM_CTL_SK_IMAGE_MSG_SET_SKILL, skill);
    Tell(frame, GM_CTL_SK_CARD_CHILD_ICON, GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_4, skill && !GmSkIsSkillUsable(skill));
    // The old stats must go first, since the new ones reuse their child codes. The unsigned
    // counter stops at 0 without wrapping because the first stat code is 1.
    for (uint32_t code = GM_CTL_SK_CARD_CHILD_STAT_LAST; code >= GM_CTL_SK_CARD_CHILD_STAT_FIRST; --code)
        if (uint32_t stat = FrameGetChild(frame, code)) FrameDestroy(stat);
    if (skill) {
        uint32_t stats[4];
        GmCtlSkCardGetStats(*ConstSkillGet(skill), stats);
        for (uint32_t i = 0; i < 4; ++i) {
            // A zero stat leaves its code unused rather than moving later ones up: values 5, 0, 8,
            // 0 create children 1 and 3 only.
            if (!stats[i]) continue;
            GmCtlSkStatCreate create = {skill, stats[i]};
            FrameCreate(frame, 0, GM_CTL_SK_CARD_CHILD_STAT_FIRST + i, GmCtlSkStatProc, &create, nullptr);
        }
    }
    Refresh(*card);
    if (uint32_t view = FrameGetChild(frame, GM_CTL_SK_CARD_CHILD_DESC)) CtlViewSetScroll(view, 0);
}

void Create(Card* card) {
    const uint32_t frame = card->frameId;
    uint32_t icon = FrameCreate(frame, 0, GM_CTL_SK_CARD_CHILD_ICON, GmCtlSkImageProc, nullptr, nullptr);
    FrameSetMouseFlags(icon, 0, 0xFFFFFFFF);
    CtlViewFrameDesc page = {0, CtlTextMlProc, nullptr};
    FrameCreate(frame, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, GM_CTL_SK_CARD_CHILD_DESC, CtlViewProc, &page, nullptr);
    uint32_t name = FrameCreate(frame, CARD_NAME_STYLE, GM_CTL_SK_CARD_CHILD_NAME, CtlTextProc, nullptr, nullptr);
    FrameSetTextStyle(name, CARD_NAME_TEXT_STYLE);
    uint32_t tag = FrameCreate(frame, CARD_TAG_STYLE, GM_CTL_SK_CARD_CHILD_TAG, CtlTextProc, nullptr, nullptr);
    FrameSetTextStyle(tag, CARD_TAG_TEXT_STYLE);
    FrameShow(tag, false);
    // Must follow the child creation, as it fills only children that exist; here it sets the empty
    // texts and the form without a tag.
    Refresh(*card);
    FrameSubscribeMsg(frame, GM_TIP_SKILL_MSG_ATTRIBUTES_CHANGED);
    FrameSubscribeMsg(frame, GM_TIP_SKILL_MSG_TITLE_CHANGED);
    FrameSubscribeMsg(frame, UI_MSG_PREF_FLAG_CHANGED);
}

// Both notifications run parent code that may destroy this frame and with it the Card, so the
// frame id is copied first and checked after each call, before the Card is read again.
void OnMouseDown(const Card& card, const FrameMouseMsg* m) {
    if (!card.skillId || !m || m->button != FRAME_BUTTON_LEFT) return;
    const uint32_t frame = card.frameId;
    uint32_t allowed = 0;
    FrameNotifyParent(frame, GM_CTL_SK_CARD_NOTIFY_DRAG_ALLOWED, nullptr, &allowed);
    // The parent may have closed the card while answering.
    if (!allowed || !FrameIsValid(frame) || FrameIsDestroying(frame)) return;
    MathVec2 size = {CARD_DRAG_SIDE, CARD_DRAG_SIDE};
    FrameNotifyParent(frame, GM_CTL_SK_CARD_NOTIFY_DRAG_SIZE, nullptr, &size);
    if (!FrameIsValid(frame) || FrameIsDestroying(frame)) return;
    // Half the final size, so the image is held at its centre: 28, 28 for the default 56 x 56.
    MathVec2 grab = {size.x / 2.0f, size.y / 2.0f};
    uint32_t image = FrameCreateDragFrame(0, GmCtlSkImageProc, nullptr, &size, &grab);
    FrameSendMsg(image, GM_CTL_SK_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)card.skillId, nullptr);
    GmSkSlotDrag drag = {card.skillId, card.agentId, CHAR_SKILL_HOTKEYS};
    FrameBeginDrag(frame, m->button, 0, MOUSE_OP_DRAG_SKILL, &drag, sizeof(drag));
}

}  // namespace

void GmCtlSkCardProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Card* card = hdr->param ? (Card*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        card = new Card{hdr->frameId};
        *hdr->param = (uintptr_t)card;
        Create(card);
        break;
    case FRAME_MSG_DESTROY:
        delete card;
        *hdr->param = 0;
        break;
    case FRAME_MSG_MOUSE_DOWN:
        if (card) OnMouseDown(*card, (const FrameMouseMsg*)p1);
        break;
    // Removes the drag image that OnMouseDown created.
    case FRAME_MSG_DRAG_END: FrameDestroyDragFrame(); break;
    case GM_CTL_SK_CARD_MSG_SET_AGENT:
        if (card && card->agentId != (uintptr_t)p1) {
            card->agentId = (uint32_t)(uintptr_t)p1;
            Refresh(*card);
        }
        return;
    case GM_CTL_SK_CARD_MSG_SET_FLAGS:
        if (card) {
            uint32_t flags = (uint32_t)(uintptr_t)p1;
            Tell(hdr->frameId, GM_CTL_SK_CARD_CHILD_ICON, GM_CTL_SK_IMAGE_MSG_SET_DESATURATED,
                 flags & GM_CTL_SK_CARD_FLAG_GREY);
            uint32_t tagBits = GM_CTL_SK_CARD_FLAG_TAG_FIRST | GM_CTL_SK_CARD_FLAG_TAG_SECOND;
            // XOR leaves the bits that changed. From 0x2 to 0x3 only the grey bit differs, so the
            // texts stay; from 0x2 to 0x4 the tag changes and Refresh runs.
            bool retag = (flags ^ card->flags) & tagBits;
            card->flags = flags;
            if (retag) Refresh(*card);
        }
        return;
    case GM_CTL_SK_CARD_MSG_SET_SKILL:
        if (card) SetSkill(card, (uint32_t)(uintptr_t)p1);
        return;
    default:
        // Messages not handled above, the subscribed ones among them, land here; an empty card
        // ignores them, and they still reach the default procedure.
        if (card && card->skillId && GmTipSkillNeedsRefresh(hdr->msgId, p1, card->skillId, card->agentId, card->agentId != 0))
            Refresh(*card);
        break;
    }
    FrameDefProc(hdr, p1, p2);
}
