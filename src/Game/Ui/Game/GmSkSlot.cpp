/*
 * Shows one position of an agent's skill bar and turns clicks and drags on it into skill use and
 * bar changes. GmSkSlotProc keeps a GmSkSlot in the frame's word and passes what is to be seen to
 * an image child by messages. The character client holds the real bar; the slot mirrors its skill
 * and copy number through GmSkSlotRead and compares them again in GmSkSlotCheckSync. A slot starts
 * without an agent and stays empty until GM_SK_SLOT_MSG_SET_AGENT arrives. From then on,
 * notifications either redraw everything through GmSkSlotRefresh or change a single part of the
 * image.
 */
#include "Game/Ui/Game/GmSkSlot.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Comm/CommCli.h"
#include "Game/Const/ConstSealedDeck.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmSkBar.h"
#include "Game/Ui/Game/GmSkDlgReads.h"
#include "Game/Ui/Game/GmSkHelpers.h"
#include "Game/Ui/Game/GmTipSkill.h"

namespace {

// The character client's notifications about bar positions (records of u32 words).
enum : uint32_t {
    UI_MSG_SKILL_ADRENALINE_GAINED = 0x10000058,  // {agent, float amount}
    UI_MSG_SKILL_ADRENALINE_CHANGED = 0x10000059,  // {agent}
    UI_MSG_SKILL_SLOT_DISABLED = 0x1000005a,       // {agent, hot key, disabled}
    UI_MSG_SKILL_PENDING = 0x1000005b,             // {agent, skill, copy, pending}
    UI_MSG_SKILL_ACTIVATING = 0x1000005c,          // {agent, skill, copy, on}
    UI_MSG_SKILL_RECHARGE = 0x1000005d,            // {agent, skill, copy, float remaining, float total}
    UI_MSG_SKILL_BAR_CHANGED = 0x1000005e,         // {agent}
    UI_MSG_SKILL_BAR_DARKEN = 0x10000190,          // p1 on
    UI_MSG_QUERY_SKILL_BAR_DARKEN = 0x10000191,    // p2 -> u32 answer
    UI_MSG_DECK_BUILDER_TOGGLE = 0x10000192,       // p1 agent
    UI_MSG_HINT_HIGHLIGHT = 0x1000019f,            // p1 target
    UI_MSG_QUERY_ACTIONS_SUPPRESSED = 0x100001a0,  // p2 -> u32 answer
};
// GmSkSlotCreate subscribes the slot to each of these, and GmSkSlotProc needs a case for each. The
// two queries and the deck builder toggle are absent because the slot broadcasts those itself.
constexpr uint32_t UI_MSGS[] = {
    UI_MSG_SKILL_ADRENALINE_GAINED, UI_MSG_SKILL_ADRENALINE_CHANGED, UI_MSG_SKILL_SLOT_DISABLED, UI_MSG_SKILL_PENDING,
    UI_MSG_SKILL_ACTIVATING, UI_MSG_SKILL_RECHARGE, UI_MSG_SKILL_BAR_CHANGED, UI_MSG_PREF_FLAG_CHANGED,
    UI_MSG_SKILL_BAR_DARKEN, UI_MSG_HINT_HIGHLIGHT,
};
constexpr uint32_t PREF_FLAG_SKILL_TIPS_OFF = 52;
constexpr uint32_t HINT_TARGET_FIRST_SLOT = 6;
constexpr uint32_t ANNOUNCE_KIND_SKILL = 9;
constexpr uint32_t CHAT_CHANNEL_SKILL_REMOVED = 10;
constexpr uint32_t TEXT_LIMITED_SKILL_REMOVED = 72196;  // %str1%: the skill's name
constexpr int32_t DRAG_RESULT_NOWHERE = 5;  // dropped where nothing took it
constexpr int32_t DRAG_ACCEPT = 3;
constexpr uint32_t IMAGE_STYLE = 0x2080;
constexpr uint32_t DARKENER_STYLE = 0x80;
// One past the last valid edge and type. They mark a slot that has not been given a mode yet;
// GmSkSlotUpdateTipPlacement does nothing while they are set.
constexpr uint32_t MODE_NONE_EDGE = SKILL_BAR_MODE_EDGES, MODE_NONE_TYPE = SKILL_BAR_MODE_TYPES;

// One per slot frame, allocated in GmSkSlotCreate and deleted on the destroy message. m_hotKey is
// fixed at creation. m_skillId and m_skillCopy mirror the character client, with 0 as the skill of
// an empty position. m_darkened is 1 exactly while the darkener child exists.
struct GmSkSlot {
    uint32_t m_frameId;
    uint32_t m_agentId;
    uint32_t m_hotKey;
    uint32_t m_darkened;
    uint32_t m_skillId;
    uint32_t m_skillCopy;
    uint32_t m_modeEdge;
    uint32_t m_modeType;
};

// Valid only between the create and destroy messages; outside that span the word is zero and the
// assertion fires.
GmSkSlot* GmSkSlotGet(const FrameMsgHdr* hdr) {
    GmSkSlot* slot = hdr->param ? (GmSkSlot*)*hdr->param : nullptr;
    ASSERT_TEXT(slot, "slot");
    return slot;
}

uint32_t GmSkSlotImage(const GmSkSlot* slot) { return FrameGetChild(slot->m_frameId, GM_SK_SLOT_CHILD_IMAGE); }

// For messages whose argument is the value itself; GmSkSlotTellRecord is for those that take a
// pointer to a record. Both look the image up each time and do nothing if there is none.
void GmSkSlotTell(const GmSkSlot* slot, uint32_t msg, uintptr_t value) {
    if (uint32_t image = GmSkSlotImage(slot)) FrameSendMsg(image, msg, (void*)value, nullptr);
}
void GmSkSlotTellRecord(const GmSkSlot* slot, uint32_t msg, const void* record) {
    if (uint32_t image = GmSkSlotImage(slot)) FrameSendMsg(image, msg, (void*)record, nullptr);
}

bool GmSkSlotInGameMap() { return MissionCliGetMap() == MISSION_MAP_GAME; }

// The character client's {skill, copy} of the position; a skill the table does not know is
// logged and shows as an empty position.
void GmSkSlotRead(const GmSkSlot* slot, uint32_t* skill, uint32_t* copy) {
    *skill = *copy = 0;
    // Without an agent there is no bar to ask, so the position reads as empty.
    if (!slot->m_agentId) return;
    CharCliSkillBarGetSlot(slot->m_agentId, slot->m_hotKey, skill, copy);
    if (*skill >= SKILLS) {
        LogMsgA(LOG_ERROR, "Skill slot %u of agent %u: unknown skill %u shown empty", (unsigned)slot->m_hotKey,
                (unsigned)slot->m_agentId, (unsigned)*skill);
        *skill = *copy = 0;
    }
}

// The slot mirrors the character client; should it have missed a change, it takes the
// client's values again rather than showing (and using) a skill the bar no longer holds.
void GmSkSlotCheckSync(GmSkSlot* slot) {
    // Only the two mirrored fields are corrected here; sending the new skill to the image is left
    // to GmSkSlotRefresh.
    if (!slot->m_agentId) return;
    uint32_t skill, copy;
    GmSkSlotRead(slot, &skill, &copy);
    if (skill == slot->m_skillId && copy == slot->m_skillCopy) return;
    LogMsgA(LOG_ERROR, "Skill slot %u of agent %u out of step: held %u/%u, the bar has %u/%u; resynchronised",
            (unsigned)slot->m_hotKey, (unsigned)slot->m_agentId, (unsigned)slot->m_skillId, (unsigned)slot->m_skillCopy,
            (unsigned)skill, (unsigned)copy);
    slot->m_skillId = skill;
    slot->m_skillCopy = copy;
}

// Sends the adrenaline gathered and the skill's full requirement. An empty position, or any map
// other than the game map, sends a null record instead.
void GmSkSlotUpdateAdrenaline(const GmSkSlot* slot) {
    if (slot->m_skillId && GmSkSlotInGameMap()) {
        GmCtlSkImageAdrenaline record = {CharCliSkillBarGetAdrenaline(slot->m_agentId, slot->m_hotKey),
                                         ConstSkillGet(slot->m_skillId)->adrenaline};
        GmSkSlotTellRecord(slot, GM_CTL_SK_IMAGE_MSG_SET_ADRENALINE, &record);
    } else {
        GmSkSlotTellRecord(slot, GM_CTL_SK_IMAGE_MSG_SET_ADRENALINE, nullptr);
    }
}

void GmSkSlotUpdateTip(const GmSkSlot* slot) {
    // The preference hides tips everywhere except on slots whose style asks for them always. An
    // empty position has no tip in either case.
    if (!slot->m_skillId ||
        (PrGetFlag(PREF_FLAG_SKILL_TIPS_OFF) && !FrameTestStyles(slot->m_frameId, GM_SK_BAR_STYLE_ALWAYS_TIP))) {
        FrameClearTip(slot->m_frameId);
        return;
    }
    // 0 when the agent is not a hero; for a hero, 2 when the position's flag is set and 1 when it
    // is not. The tip therefore has to be set again when that flag changes, which the slot
    // disabled notice does.
    uint32_t heroState = 0;
    if (CharCliHeroFind(slot->m_agentId))
        heroState = CharCliSkillBarGetSlotFlag(slot->m_agentId, slot->m_hotKey) ? 2 : 1;
    TipSkillMsgCreate record = {slot->m_skillId, heroState, GM_TIP_SKILL_POWER_AGENT, slot->m_agentId, 0};
    FrameSetTip(slot->m_frameId, 0, GmTipSkillProc, &record, sizeof(record));
}

void GmSkSlotUpdateTipPlacement(const GmSkSlot* slot) {
    if (slot->m_modeEdge >= SKILL_BAR_MODE_EDGES || slot->m_modeType >= SKILL_BAR_MODE_TYPES) return;
    const GmSkBarMode* mode = GmSkBarGetMode(slot->m_modeType, slot->m_modeEdge);
    MathVec2 offset = {mode->tipOffsetX, mode->tipOffsetY};
    FrameSetTipPlacement(slot->m_frameId, mode->tipPlacement, mode->tipAlign, &offset);
}

// The key is shown only on a live bar without frame art that belongs to the controlled agent. The
// value is the first key action plus the position, so position 3 sends GM_SK_SLOT_KEY_ACTION_FIRST
// + 3, and 0 stands for no key. It has to run again when the agent changes or keys are remapped.
void GmSkSlotUpdateKeyGlyph(const GmSkSlot* slot) {
    bool glyph = FrameTestStyles(slot->m_frameId, GM_SK_BAR_STYLE_LIVE) &&
                 !FrameTestStyles(slot->m_frameId, GM_SK_BAR_STYLE_FRAME_ART) && slot->m_agentId &&
                 slot->m_agentId == CharCliAgentGetControlled();
    GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SET_HOTKEY, glyph ? GM_SK_SLOT_KEY_ACTION_FIRST + slot->m_hotKey : 0);
}

// Sends the whole state of the position to the image, after bringing the mirror in step. Each
// value is tied to the skill being non-zero, so an empty position switches off whatever the
// previous skill left on.
void GmSkSlotRefresh(GmSkSlot* slot) {
    GmSkSlotCheckSync(slot);
    uint32_t skill = slot->m_skillId, agent = slot->m_agentId, key = slot->m_hotKey;
    GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SET_SKILL, skill);
    GmSkSlotUpdateAdrenaline(slot);
    GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_0, skill && CharCliSkillBarGetSlotFlag(agent, key));
    GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_9, skill && CharCliSkillBarIsPending(agent, key));
    GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_10, skill && CharCliSkillBarCheck(agent, key));
    // A pair of zeros is sent for an empty position, so a recharge still showing from the previous
    // skill is ended.
    GmCtlSkImagePair recharge = {0, 0};
    if (skill)
        GmSkSlotRechargePair(CharCliSkillBarGetRecharge(agent, key), ConstSkillGet(skill)->recharge, &recharge.first,
                             &recharge.second);
    GmSkSlotTellRecord(slot, GM_CTL_SK_IMAGE_MSG_SET_TIMED_LAYER, &recharge);
    GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_4, skill && !GmSkIsSkillUsable(skill));
    GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SET_IDLE_OVERLAY,
                 FrameTestStyles(slot->m_frameId, GM_SK_BAR_STYLE_LIVE) && skill && GmSkSlotInGameMap());
    GmSkSlotUpdateTip(slot);
}

namespace {

// The darkener: a translucent black over the whole slot.
constexpr uint32_t DARKENER_COLOR = 0xA0000000;
constexpr uint32_t DARKENER_LAYER = 5;

void GmSkSlotDarkenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD && p1) {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        // The build message carries a bit mask of the layers wanted; the shift binds before the &,
        // so this tests bit 5, which is 0x20.
        if (!(m->layers & 1u << DARKENER_LAYER)) return;
        HGrMaterial material = GrMaterialCreateColorSimple(&DARKENER_COLOR);
        if (!material) return;
        FrameContentAddMaterial(hdr->frameId, &m->client, material, {1.0f, 1.0f}, {0.0f, 0.0f}, DARKENER_LAYER,
                                nullptr);
        // The material was created for this one call, so the local handle is closed here; a failed
        // creation has already returned with nothing to close.
        HandleClose(HandleOf(material));
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

// Over a place that takes the skill the accepting cursor, elsewhere the refusing one.
constexpr uint32_t CURSOR_ACCEPT = 9075, CURSOR_REFUSE = 8957, CURSOR_REFUSE_ART = 89820;

// Drags of other kinds leave the cursor alone. A non-zero result selects the accepting cursor;
// GmSkSlotProc reports DRAG_ACCEPT or 0 while a skill is over a slot.
void GmSkSlotDragFeedback(uint32_t frame, const FrameDragMsg* m) {
    if (!m || m->value != MOUSE_OP_DRAG_SKILL) return;
    const FrameCursorHotspot hotspot = {0, 0};
    if (m->result) {
        FrameSetCursorFile(frame, UiArtPath(CURSOR_ACCEPT).path, &hotspot);
    } else {
        FrameSetCursorFile(frame, UiArtPath(CURSOR_REFUSE).path, &hotspot);
        FrameSetCursorArt(frame, UiArtPath(CURSOR_REFUSE_ART).path);
    }
}

}  // namespace

void GmSkSlotSetDarkened(GmSkSlot* slot, bool on) {
    // Only slots with the pick style darken; on the others a request to darken counts as off.
    // Returning when nothing changes keeps the child and m_darkened in step, which the two
    // assertions below rely on: two requests in a row create a single darkener.
    uint32_t effective = on && FrameTestStyles(slot->m_frameId, GM_SK_BAR_STYLE_PICK) ? 1 : 0;
    if (effective == slot->m_darkened) return;
    slot->m_darkened = effective;
    GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SET_DESATURATED, effective);
    uint32_t darkener = FrameGetChild(slot->m_frameId, GM_SK_SLOT_CHILD_DARKENER);
    if (effective) {
        ASSERT_TEXT(!darkener, "!darkenerFrameId");
        darkener = FrameCreate(slot->m_frameId, DARKENER_STYLE, GM_SK_SLOT_CHILD_DARKENER, GmSkSlotDarkenerProc,
                               nullptr, nullptr);
        FrameSetMouseFlags(darkener, 0, 0xFFFFFFFF);
        FrameSetDepthLayer(darkener, 2);
    } else {
        ASSERT_TEXT(darkener, "darkenerFrameId");
        FrameDestroy(darkener);
    }
}

// Switches the slot to another agent's bar; agent 0 empties it. The new agent must be stored
// before GmSkSlotRead, which asks for the bar of m_agentId.
void GmSkSlotSetAgent(GmSkSlot* slot, uint32_t agent) {
    if (agent == slot->m_agentId) return;
    slot->m_agentId = agent;
    GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SET_AGENT, agent);
    // Filling the mirror first lets the check inside GmSkSlotRefresh find both sides equal;
    // otherwise an ordinary change of agent would be logged as a slot out of step.
    GmSkSlotRead(slot, &slot->m_skillId, &slot->m_skillCopy);
    GmSkSlotRefresh(slot);
    GmSkSlotUpdateKeyGlyph(slot);
    // The answer starts at 0, so the slot is shown undarkened if nobody replies to the query.
    uint32_t darken = 0;
    FrameBroadcastMsg(UI_MSG_QUERY_SKILL_BAR_DARKEN, nullptr, &darken);
    GmSkSlotSetDarkened(slot, darken != 0);
}

// The tests run in order of priority, and the first that applies takes the click: a hero's skill
// while actions are suppressed, an announcement in an outpost, the deck builder on a pick bar,
// then use of the skill on a live bar in the game map. A click that none of them takes starts a
// drag if the position holds a skill.
void GmSkSlotOnClick(GmSkSlot* slot, const FrameMouseMsg* m) {
    if (!m || m->button != FRAME_BUTTON_LEFT) return;
    bool hero = slot->m_agentId && CharCliHeroFind(slot->m_agentId);
    bool outpost = MissionCliGetMap() == MISSION_MAP_OUTPOST;
    if (hero && slot->m_skillId) {
        uint32_t suppressed = 0;
        FrameBroadcastMsg(UI_MSG_QUERY_ACTIONS_SUPPRESSED, nullptr, &suppressed);
        if (suppressed) {
            CharCliSendUseSkillBarSlot(slot->m_agentId, slot->m_hotKey);
            return;
        }
    }
    if (GmChatIsAnnounceKeyHeld() && outpost) {
        CharCliSendAnnounce(ANNOUNCE_KIND_SKILL, slot->m_agentId);
        return;
    }
    if (FrameTestStyles(slot->m_frameId, GM_SK_BAR_STYLE_PICK)) {
        FrameBroadcastMsg(UI_MSG_DECK_BUILDER_TOGGLE, (void*)(uintptr_t)slot->m_agentId, nullptr);
        return;
    }
    if (FrameTestStyles(slot->m_frameId, GM_SK_BAR_STYLE_LIVE)) {
        if (!slot->m_skillId) return;
        // Outside the game map a live bar does not use the skill; control falls through to the
        // drag below, so the bar can be rearranged.
        if (GmSkSlotInGameMap()) {
            if (!hero) GmSkUseSkillBarSlot(slot->m_agentId, slot->m_hotKey);
            // A hero's skill it is activating is cancelled by a second click.
            else if (CharCliSkillBarCheck(slot->m_agentId, slot->m_hotKey))
                CharCliHeroCancelSkill(slot->m_agentId, slot->m_hotKey);
            else CharCliHeroUseSkill(slot->m_agentId, slot->m_hotKey, AvSelectGetTarget());
            return;
        }
    }
    if (!slot->m_skillId) return;
    // The skill follows the pointer as an image the size of the slot's, held by its middle.
    MathVec2 size = {0.0f, 0.0f};
    // The size is read from the image child rather than the slot. An image 48 by 48 is held at 24,
    // 24.
    FrameGetPlacement(FrameGetChild(slot->m_frameId, GM_SK_SLOT_CHILD_IMAGE), nullptr, &size, nullptr, nullptr);
    const MathVec2 grab = {size.x / 2.0f, size.y / 2.0f};
    const uint32_t image = FrameCreateDragFrame(0, GmCtlSkImageProc, nullptr, &size, &grab);
    FrameSendMsg(image, GM_CTL_SK_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)slot->m_skillId, nullptr);
    // The record names the source position as well as the skill, so the receiving slot can swap
    // the two positions instead of placing a new skill.
    GmSkSlotDrag drag = {slot->m_skillId, slot->m_agentId, slot->m_hotKey};
    FrameBeginDrag(slot->m_frameId, m->button, 0, MOUSE_OP_DRAG_SKILL, &drag, sizeof(drag));
}

// Gives null for drags of other kinds or without data, so callers can leave those to the default
// handler.
const GmSkSlotDrag* GmSkSlotDragOf(const FrameDragMsg* m) {
    return m && m->value == MOUSE_OP_DRAG_SKILL && m->data ? (const GmSkSlotDrag*)m->data : nullptr;
}

void GmSkSlotOnDrop(GmSkSlot* slot, const GmSkSlotDrag& drag) {
    ASSERT_TEXT(slot->m_agentId, "m_agentId");
    ASSERT_TEXT(drag.skillId, "mouseOp.skillId");
    ASSERT_TEXT(drag.agentId, "mouseOp.agentId");
    ASSERT_TEXT(drag.hotKeyIndex <= CHAR_SKILL_HOTKEYS, "mouseOp.hotKeyIndex <= CHAR_SKILL_HOTKEYS");
    // A hot key equal to CHAR_SKILL_HOTKEYS, one past the last position, means the skill did not
    // come from a bar, so it is placed as a new one. Smaller values name the bar position it was
    // dragged from.
    if (drag.hotKeyIndex == CHAR_SKILL_HOTKEYS) {
        GmSkSlotPlaceSkill(slot->m_agentId, slot->m_hotKey, drag.skillId);
    } else {
        uint32_t skill, copy;
        CharCliSkillBarGetSlot(slot->m_agentId, drag.hotKeyIndex, &skill, &copy);
        // The bar can change during the drag, so the swap goes ahead only if the source position
        // still holds the skill that was picked up.
        if (skill == drag.skillId) CharCliSkillBarSwap(slot->m_agentId, drag.hotKeyIndex, slot->m_hotKey);
    }
    GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SHOW_DROP_TARGET, 0);
}

// The notifications name agents, skills and copies: each is compared with the slot's own
// before anything is read, so a value the slot does not hold changes nothing.
void GmSkSlotOnNotice(GmSkSlot* slot, uint32_t code, const uint32_t* w) {
    if (!w) return;
    if (!slot->m_agentId || w[0] != slot->m_agentId) return;
    switch (code) {
    case UI_MSG_SKILL_ADRENALINE_GAINED: {
        GmSkSlotCheckSync(slot);
        float amount;
        static_assert(sizeof(amount) == sizeof(w[1]));
        // The word holds the bits of a float, so they are copied and not converted. 1.5 arrives as
        // 0x3FC00000, which a cast would turn into 1069547520.
        __builtin_memcpy(&amount, &w[1], sizeof(amount));
        if (uint32_t image = GmSkSlotImage(slot)) FrameSendMsg(image, GM_CTL_SK_IMAGE_MSG_SET_ADRENALINE_TIMER, &amount, nullptr);
        return;
    }
    case UI_MSG_SKILL_ADRENALINE_CHANGED: GmSkSlotUpdateAdrenaline(slot); return;
    case UI_MSG_SKILL_SLOT_DISABLED:
        // This notice names the position, not the skill. The tip is set again because a hero's tip
        // state depends on the same flag.
        if (w[1] != slot->m_hotKey) return;
        GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_0, w[2] != 0);
        GmSkSlotUpdateTip(slot);
        return;
    case UI_MSG_SKILL_PENDING:
    case UI_MSG_SKILL_ACTIVATING:
    case UI_MSG_SKILL_RECHARGE: {
        GmSkSlotCheckSync(slot);
        // The same skill can be on the bar more than once, so the copy number must match too. With
        // copies 0 and 1 on the bar, a recharge of copy 1 leaves the position holding copy 0
        // unchanged.
        if (!slot->m_skillId || w[1] != slot->m_skillId || w[2] != slot->m_skillCopy) return;
        if (code == UI_MSG_SKILL_PENDING) GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_9, w[3] != 0);
        else if (code == UI_MSG_SKILL_ACTIVATING) GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_10, w[3] != 0);
        else {
            GmCtlSkImagePair pair;
            __builtin_memcpy(&pair.first, &w[3], sizeof(float));
            __builtin_memcpy(&pair.second, &w[4], sizeof(float));
            GmSkSlotTellRecord(slot, GM_CTL_SK_IMAGE_MSG_SET_TIMED_LAYER, &pair);
        }
        return;
    }
    // The old skill is still needed for the comparison, so the mirror is updated after it. It is
    // updated before the refresh, whose check would otherwise log the change as a slot out of
    // step.
    case UI_MSG_SKILL_BAR_CHANGED: {
        uint32_t skill, copy;
        GmSkSlotRead(slot, &skill, &copy);
        if (skill && skill != slot->m_skillId && GmSkSlotInGameMap()) GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SHOW_CAPTURE, 0);
        slot->m_skillId = skill;
        slot->m_skillCopy = copy;
        GmSkSlotRefresh(slot);
        return;
    }
    default: return;
    }
}

// The create parameter is the position number itself, not a pointer to it. The slot is stored in
// the frame's word before the image is created, and with agent 0 this first refresh shows an empty
// position.
void GmSkSlotCreate(const FrameMsgHdr* hdr, void* p1) {
    uint32_t hotKey = (uint32_t)(uintptr_t) * (void* const*)p1;
    ASSERT_TEXT(hotKey < CHAR_SKILL_HOTKEYS, "hotKeyIndex < CHAR_SKILL_HOTKEYS");
    GmSkSlot* slot = new GmSkSlot{hdr->frameId, 0, hotKey, 0, 0, 0, MODE_NONE_EDGE, MODE_NONE_TYPE};
    *hdr->param = (uintptr_t)slot;
    uint32_t image = FrameCreate(hdr->frameId, IMAGE_STYLE, GM_SK_SLOT_CHILD_IMAGE, GmCtlSkImageProc, nullptr, nullptr);
    FrameSetMouseFlags(image, 0, 0xFFFFFFFF);
    FrameSetDepthLayer(image, 0);
    GmSkSlotRefresh(slot);
    GmSkSlotUpdateTipPlacement(slot);
    GmSkSlotUpdateKeyGlyph(slot);
    FrameSetMouseFlags(hdr->frameId, 8, 0);
    FrameSetGamepadFlags(hdr->frameId, 0x30, 0);
    FrameSubscribeMsg(hdr->frameId, FRAME_MSG_KEY_REMAP);
    // Slots with the pick style light up together, so they follow every change of mouse focus and
    // not just their own.
    if (FrameTestStyles(hdr->frameId, GM_SK_BAR_STYLE_PICK)) FrameSubscribeMsg(hdr->frameId, FRAME_MSG_MOUSE_FOCUS_CHANGED);
    for (uint32_t code : UI_MSGS) FrameSubscribeMsg(hdr->frameId, code);
}

// The copies of a skill the controlled character may place: the deck's single copy in a
// sealed-deck mission (every skill in the missions where all are usable), else what it knows.
uint32_t GmSkSlotOwnedCopies(uint32_t skill) {
    const uint32_t mission = MissionCliGetMissionId();
    if (ConstSealedDeckIsMissionB(mission)) return 1;
    if (ConstSealedDeckIsMission(mission)) {
        const ConstSkill* row = ConstSkillGet(skill);
        const bool elite = (row->flags & SKILLFLAG_ELITE) != 0;
        // A seed of 0 means there is no deck to look in. Otherwise the deck is searched under the
        // skill's own profession and then under profession 0.
        const uint32_t seed = PrGetValue(GM_SK_PREF_VALUE_DECK_SEED);
        if (seed && (ConstSealedDeckHasSkill(skill, seed, row->profession, elite) ||
                     ConstSealedDeckHasSkill(skill, seed, 0, elite)))
            return 1;
    }
    return CharCliSkillIsKnown(skill);
}

// Whether `frame` is `ancestor` or inside it.
bool GmSkSlotIsWithin(uint32_t frame, uint32_t ancestor) {
    // Climbs through the parents until it meets the ancestor or runs out at 0, so a focus of 0 is
    // inside nothing.
    for (; frame; frame = FrameGetParent(frame))
        if (frame == ancestor) return true;
    return false;
}

}  // namespace

// Decides whether a slot holding `skill` takes the drag. The skill must come from the same agent
// and differ from the one already there, which also refuses a drop on its own source. Moving
// skills within the bar is allowed on any map; bringing one in from elsewhere, marked by a hot key
// of CHAR_SKILL_HOTKEYS, only in an outpost.
bool GmSkSlotAcceptsDrag(uint32_t agent, uint32_t skill, const GmSkSlotDrag& drag, bool outpost) {
    if (!agent || drag.agentId != agent || drag.skillId == skill) return false;
    return outpost || drag.hotKeyIndex != CHAR_SKILL_HOTKEYS;
}

// Turns a recharge in milliseconds into the seconds remaining and the total for the image. 4500 ms
// left of a 20 second recharge gives 4.5 and 20. With 30000 ms left the total rises to 30, so the
// remainder never exceeds it. No recharge gives two zeros, and an unavailable skill gives two
// infinities.
void GmSkSlotRechargePair(uint32_t remainingMs, uint32_t skillRecharge, float* remaining, float* total) {
    if (!remainingMs) {
        *remaining = *total = 0;
        return;
    }
    if (remainingMs == CHAR_RECHARGE_UNAVAILABLE) {
        *remaining = *total = INFINITY;
        return;
    }
    *remaining = (float)remainingMs / 1000.0f;
    *total = skillRecharge == SKILL_RECHARGE_NONE ? *remaining : std::fmax(*remaining, (float)skillRecharge);
}

// Puts a skill on a position of the agent's bar, using a free copy or moving one already there,
// and clears positions that conflict with it. Returns false, with the bar unchanged, if no copy is
// owned; an agent that is neither the controlled one nor a hero owns none.
bool GmSkSlotPlaceSkill(uint32_t agent, uint32_t hotKey, uint32_t sourceSkillId) {
    ASSERT_TEXT(sourceSkillId && sourceSkillId < SKILLS, "sourceSkillId");
    ASSERT_TEXT(hotKey < CHAR_SKILL_HOTKEYS, "hotKeyIndex < CHAR_SKILL_HOTKEYS");
    uint32_t skill = sourceSkillId;
    const ConstSkill* row = ConstSkillGet(skill);
    // The linked skill is taken first and the pair below is merged afterwards, so a link that
    // leads to 3068 also ends as 411. Ownership and copies are then counted for the final skill.
    if ((row->flags & SKILLFLAG_LINKED) && row->linkedSkill < SKILLS) skill = row->linkedSkill;
    if (skill == 3068) skill = 411;  // the two are one skill on a bar

    uint32_t owned = 0;
    if (agent == CharCliAgentGetControlled()) owned = GmSkSlotOwnedCopies(skill);
    // Heroes draw on the account's unlocked skills, one copy each: the account's table is the
    // server's, so a skill it does not hold is dropped rather than placed.
    else if (CharCliHeroFind(agent)) owned = IGmSkDlg::ReadSkillUnlocked(skill) ? 1 : 0;
    if (!owned) {
        LogMsgA(LOG_ERROR, "Skill %u not placed on agent %u's bar: no copy owned", (unsigned)skill, (unsigned)agent);
        return false;
    }

    uint32_t skills[CHAR_SKILL_HOTKEYS], copies[CHAR_SKILL_HOTKEYS];
    uint32_t usedCopies = 0, hotKeyOfCopyZero = CHAR_SKILL_HOTKEYS;
    // Running from the last position down leaves hotKeyOfCopyZero at the lowest position holding
    // copy 0. Each copy in use sets its own bit; numbers of 32 and above are left out, as they
    // cannot be shifted into the mask.
    for (uint32_t i = CHAR_SKILL_HOTKEYS; i-- > 0;) {
        CharCliSkillBarGetSlot(agent, i, &skills[i], &copies[i]);
        if (skills[i] != skill) continue;
        if (copies[i] < 32) usedCopies |= 1u << copies[i];
        if (copies[i] == 0) hotKeyOfCopyZero = i;
    }
    // Takes the lowest copy number not in use. With copies 0 and 2 on the bar the mask is 101 in
    // binary, and the result is 1.
    uint32_t copy = 0;
    while (copy < 32 && (usedCopies & (1u << copy))) ++copy;

    // With two copies owned and copy 0 in use, copy is 1 and a second one is placed. With one
    // owned, 1 >= 1 leads here. Since at least one is owned, reaching this branch means copy 0 is
    // in use, so its position was found above.
    if (copy >= owned) {
        // Every owned copy is on the bar: copy 0 moves here.
        ASSERT_TEXT(CHAR_SKILL_HOTKEYS != hotKeyOfCopyZero, "CHAR_SKILL_HOTKEYS != hotKeyOfCopyZero");
        CharCliSkillBarSetSlot(agent, hotKeyOfCopyZero, 0, 0);
        copy = 0;
    } else {
        for (uint32_t i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
            if (skills[i] >= SKILLS) skills[i] = 0;  // the conflict rules read only known skills
        // Bit i of the result stands for position i, so 101 in binary clears positions 0 and 2.
        // The names for the messages come from the local array, which still holds the skills after
        // their positions are cleared.
        uint32_t conflicts = ConstSkillGetBarConflicts(skill, hotKey, skills);
        for (uint32_t i = 0; i < CHAR_SKILL_HOTKEYS; ++i) {
            if (!(conflicts & (1u << i))) continue;
            uint32_t removedSkill = skills[i];
            ASSERT_TEXT(removedSkill < SKILLS, "removedSkill < SKILLS");
            CharCliSkillBarSetSlot(agent, i, 0, 0);
            // The player learns why a limited skill left the bar.
            if (removedSkill && (ConstSkillGet(removedSkill)->flags & SKILLFLAG_LIMITED))
                CommCliShowCodedMessage(CHAT_CHANNEL_SKILL_REMOVED,
                                        TextCodeFormat(TEXT_LIMITED_SKILL_REMOVED, TEXT_PARAM_CODED1,
                                                       TextCode(ConstSkillGet(removedSkill)->nameText), TEXT_PARAM_END));
        }
    }
    CharCliSkillBarSetSlot(agent, hotKey, skill, copy);
    return true;
}

// Cases that return have dealt with the message completely; those that break also pass it to the
// default handler.
void GmSkSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        GmSkSlotCreate(hdr, p1);
        return;
    case FRAME_MSG_DESTROY:
        delete GmSkSlotGet(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_MOUSE_DOWN: GmSkSlotOnClick(GmSkSlotGet(hdr), (const FrameMouseMsg*)p1); return;
    case FRAME_MSG_MOUSE_FOCUS: {
        GmSkSlot* slot = GmSkSlotGet(hdr);
        // On a pick bar the highlight belongs to the whole group and is set by
        // FRAME_MSG_MOUSE_FOCUS_CHANGED below.
        if (FrameTestStyles(hdr->frameId, GM_SK_BAR_STYLE_PICK)) break;
        GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SHOW_HOVER, p1 && slot->m_skillId ? 1 : 0);
        break;
    }
    case FRAME_MSG_DRAG_END: {
        GmSkSlot* slot = GmSkSlotGet(hdr);
        const FrameDragMsg* m = (const FrameDragMsg*)p1;
        ASSERT_TEXT(m && m->value == MOUSE_OP_DRAG_SKILL, "mouseOp.kind == MOUSE_OP_DRAG_SKILL");
        // The slot the drag began from gets this message. Dropping the skill where nothing takes
        // it removes it from the bar; other results leave the position as it is.
        if (m->result == DRAG_RESULT_NOWHERE && slot->m_agentId)
            CharCliSkillBarSetSlot(slot->m_agentId, slot->m_hotKey, 0, 0);
        return;
    }
    case FRAME_MSG_DRAG_OVER: {
        GmSkSlot* slot = GmSkSlotGet(hdr);
        const FrameDragMsg* m = (const FrameDragMsg*)p1;
        const GmSkSlotDrag* drag = GmSkSlotDragOf(m);
        if (!drag) break;
        // The decision compares the dragged skill with the one held here, so the mirror is brought
        // in step first.
        GmSkSlotCheckSync(slot);
        bool accept = GmSkSlotAcceptsDrag(slot->m_agentId, slot->m_skillId, *drag,
                                          MissionCliGetMap() == MISSION_MAP_OUTPOST);
        GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SHOW_DROP_TARGET, accept);
        if (m->resultOut) *m->resultOut = accept ? DRAG_ACCEPT : 0;
        return;
    }
    case FRAME_MSG_DROP: {
        GmSkSlot* slot = GmSkSlotGet(hdr);
        const GmSkSlotDrag* drag = GmSkSlotDragOf((const FrameDragMsg*)p1);
        if (!drag) break;
        GmSkSlotCheckSync(slot);
        GmSkSlotOnDrop(slot, *drag);
        return;
    }
    case FRAME_MSG_DRAG_TARGET:
        // A null p1 means the drag no longer points at this slot, so the mark set while it was
        // over it is removed.
        if (!p1) {
            GmSkSlot* slot = GmSkSlotGet(hdr);
            GmSkSlotCheckSync(slot);
            GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SHOW_DROP_TARGET, 0);
        }
        break;
    case FRAME_MSG_KEY_REMAP: GmSkSlotUpdateKeyGlyph(GmSkSlotGet(hdr)); break;
    case FRAME_MSG_MOUSE_FOCUS_CHANGED: {
        GmSkSlot* slot = GmSkSlotGet(hdr);
        const FrameMouseFocusMsg* m = (const FrameMouseFocusMsg*)p1;
        if (!FrameTestStyles(hdr->frameId, GM_SK_BAR_STYLE_PICK) || !m) break;
        // The slot lights up when the focus is anywhere inside its parent, so all slots under the
        // same parent light up together.
        GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SHOW_HOVER, GmSkSlotIsWithin(m->newFocus, FrameGetParent(hdr->frameId)));
        break;
    }
    case GM_SK_SLOT_MSG_SET_AGENT: GmSkSlotSetAgent(GmSkSlotGet(hdr), (uint32_t)(uintptr_t)p1); return;
    case GM_SK_SLOT_MSG_SET_MODE: {
        GmSkSlot* slot = GmSkSlotGet(hdr);
        const GmSkSlotMode* mode = (const GmSkSlotMode*)p1;
        ASSERT_TEXT(mode && mode->edge < SKILL_BAR_MODE_EDGES && mode->type < SKILL_BAR_MODE_TYPES, "mode");
        if (mode->edge == slot->m_modeEdge && mode->type == slot->m_modeType) return;
        slot->m_modeEdge = mode->edge;
        slot->m_modeType = mode->type;
        GmSkSlotUpdateTipPlacement(slot);
        return;
    }
    case UI_MSG_PREF_FLAG_CHANGED:
        // p1 points to the number of the changed flag; changes to other preferences are ignored.
        if (p1 && *(const uint32_t*)p1 == PREF_FLAG_SKILL_TIPS_OFF) GmSkSlotUpdateTip(GmSkSlotGet(hdr));
        return;
    case UI_MSG_SKILL_BAR_DARKEN: GmSkSlotSetDarkened(GmSkSlotGet(hdr), p1 != nullptr); return;
    case FRAME_MSG_DRAG_MOVE: GmSkSlotDragFeedback(hdr->frameId, (const FrameDragMsg*)p1); return;
    case UI_MSG_HINT_HIGHLIGHT: {
        GmSkSlot* slot = GmSkSlotGet(hdr);
        // Hint targets count up from 6, so position 2 answers to target 8, and only on the
        // controlled agent's bar.
        if ((uintptr_t)p1 == HINT_TARGET_FIRST_SLOT + slot->m_hotKey && slot->m_agentId &&
            slot->m_agentId == CharCliAgentGetControlled())
            GmSkSlotTell(slot, GM_CTL_SK_IMAGE_MSG_SHOW_CAPTURE, 0);
        return;
    }
    case UI_MSG_SKILL_ADRENALINE_GAINED:
    case UI_MSG_SKILL_ADRENALINE_CHANGED:
    case UI_MSG_SKILL_SLOT_DISABLED:
    case UI_MSG_SKILL_PENDING:
    case UI_MSG_SKILL_ACTIVATING:
    case UI_MSG_SKILL_RECHARGE:
    case UI_MSG_SKILL_BAR_CHANGED: GmSkSlotOnNotice(GmSkSlotGet(hdr), hdr->msgId, (const uint32_t*)p1); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
