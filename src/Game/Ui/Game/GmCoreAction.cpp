/*
 * Works out which actions a target agent offers, carries out the chosen one, and runs a button
 * whose drop menu lists them. A set message stores the target; when the menu asks to be filled,
 * Fill turns the ids of GmCoreActionGetList into entries, and the chosen id returns through
 * GmCoreActionPerformId to GmCoreActionPerformWorld. An id is either the announce action or a
 * world code plus GM_CORE_ACTION_WORLD_FIRST. Each button keeps its target in a
 * GmCoreActionTarget, held in the frame's param from create to destroy.
 */
#include "Game/Ui/Game/GmCoreAction.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvWindowCalls.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Controls/UiCtlGeneric.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmWalk.h"

namespace {

// Agent view types.
constexpr uint32_t AV_TYPE_CHAR = 219, AV_TYPE_GADGET = 512, AV_TYPE_ITEM = 1024;
constexpr uint32_t AV_CHAR_FLAG_DEAD = 0x10;
// Allegiances: 1 to 6; anything else counts as none.
constexpr uint32_t ALLEGIANCE_FIRST = 1, ALLEGIANCE_LAST = 6, ALLEGIANCE_NPC = 6;
constexpr uint32_t ANNOUNCE_KIND_TARGET = 10, ANNOUNCE_KIND_DEAD = 0, ANNOUNCE_KIND_APPROACH = 3;
// The weapon whose data carries this flag lets the player attack a hostile without a bundle.
constexpr uint32_t ITEM_FLAG_ATTACK_WEAPON = 0x02000000;
constexpr uint32_t EQUIP_SLOT_WEAPON = 0;
constexpr uint32_t UI_MSG_TRADE_REQUEST = 0x100001A6;

// Menu texts (coded text ids).
constexpr uint32_t TEXT_ANNOUNCE = 38888, TEXT_NOTHING = 38889;
// Indexed by world action code, so the order here must follow the codes.
constexpr uint32_t WORLD_TEXTS[GM_CORE_ACTION_WORLD_ACTIONS] = {38887, 38890, 38892, 38893, 38894, 38895};
constexpr uint32_t TEXT_APPROACH_OTHER = 38891;  // the approach of anything but a living character
// The order the remaining actions follow the default one in.
constexpr uint32_t DISPLAY_ORDER[] = {0, 3, 5, 1, 2, 4};

bool IsDead(uint32_t agent) { return (AvCharGetFlags(agent) & AV_CHAR_FLAG_DEAD) != 0; }

bool HasAllegiance(uint32_t allegiance) { return allegiance >= ALLEGIANCE_FIRST && allegiance <= ALLEGIANCE_LAST; }

bool Hostile(uint32_t allegiance) { return allegiance == 2 || allegiance == 3; }

bool HenchmanInOutpost(uint32_t agent) {
    return MissionCliGetMap() == MISSION_MAP_OUTPOST && AvCharIsHenchman(agent);
}

// True only when the weapon slot holds an item with the flag and the controlled character carries
// no bundle. A missing inventory, item or item data counts as false, and hostiles then get
// approach in place of attack.
bool EquippedItemCondition() {
    if (!ItemCliHasOwnInventory()) return false;
    uint32_t state = 0;  // the item client writes it whether asked or not
    const uint32_t item = ItemCliInventoryGetEquipped(ItemCliGetInventoryOwner(), EQUIP_SLOT_WEAPON, &state);
    if (!item) return false;
    const ItemCliData* data = ItemCliGetData(item);
    if (!data || !(data->flags & ITEM_FLAG_ATTACK_WEAPON)) return false;
    return CharCliAgentGetBundle(CharCliAgentGetControlled()) == 0;
}

// The dead flag is read only for an agent the view knows as a character; the rest are announced as
// plain targets.
uint32_t AnnounceKind(uint32_t agent) {
    return AvCharIsKnown(agent) && IsDead(agent) ? ANNOUNCE_KIND_DEAD : ANNOUNCE_KIND_TARGET;
}

// The world actions available on a target, as a bit set of codes.
uint32_t AvailableActions(uint32_t agent) {
    // Approach is in the set whatever the type, so a living hostile without the weapon condition
    // still offers something.
    uint32_t set = 1u << GM_CORE_ACTION_WORLD_APPROACH;
    switch (AvGetType(agent)) {
        case AV_TYPE_CHAR: {
            const uint32_t allegiance = AvCharGetAllegiance(agent);
            // Leaves only the switch: the trade test below still runs for dead characters and
            // those without an allegiance.
            if (IsDead(agent) || !HasAllegiance(allegiance)) break;
            if (Hostile(allegiance)) {
                if (EquippedItemCondition()) set |= 1u << GM_CORE_ACTION_WORLD_ATTACK;
            } else if (allegiance == ALLEGIANCE_NPC || HenchmanInOutpost(agent)) {
                set |= 1u << GM_CORE_ACTION_WORLD_TALK;
            }
            break;
        }
        case AV_TYPE_GADGET: set |= 1u << GM_CORE_ACTION_WORLD_OPEN; break;
        case AV_TYPE_ITEM: set |= 1u << GM_CORE_ACTION_WORLD_PICK_UP; break;
        default: break;
    }
    // Dead players can still be traded with; enemies never.
    if (AvCharGetPlayerId(agent) && AvCharGetAllegiance(agent) != 3) set |= 1u << GM_CORE_ACTION_WORLD_TRADE;
    return set;
}

// A living character is approached by a message naming the agent. Items, gadgets and the dead are
// reached by walking to the position they have at this moment.
void Approach(uint32_t agent, uint32_t announce) {
    if (AvGetType(agent) != AV_TYPE_CHAR || IsDead(agent)) {
        AgentPoint at;
        AgentGetPosition(&at, agent);
        GmWalkGoTo({at.x, at.y, at.plane, at.reserved});
    } else {
        CharCliSendMessage33(agent);
    }
    if (announce) CharCliSendAnnounce(ANNOUNCE_KIND_APPROACH, agent);
}

}  // namespace

// Picks the single default action, which GmCoreActionGetList puts first. Allegiance 2 gives attack
// or approach by the weapon condition, 6 gives talk, 1 gives talk only for a henchman in an
// outpost, and 0 gives none. Keep it in step with AvailableActions, since a default outside that
// set is not listed.
uint32_t GmCoreActionGetWorldAction(uint32_t agent) {
    ASSERT_TEXT(AvValidate(agent), "AvValidate(targetAgentId)");
    switch (AvGetType(agent)) {
        case AV_TYPE_GADGET: return GM_CORE_ACTION_WORLD_OPEN;
        case AV_TYPE_ITEM: return GM_CORE_ACTION_WORLD_PICK_UP;
        case AV_TYPE_CHAR: break;
        default: return GM_CORE_ACTION_WORLD_NONE;
    }
    if (IsDead(agent)) return GM_CORE_ACTION_WORLD_APPROACH;
    const uint32_t allegiance = AvCharGetAllegiance(agent);
    if (!HasAllegiance(allegiance)) return GM_CORE_ACTION_WORLD_NONE;
    if (Hostile(allegiance)) return EquippedItemCondition() ? GM_CORE_ACTION_WORLD_ATTACK : GM_CORE_ACTION_WORLD_APPROACH;
    if (allegiance == ALLEGIANCE_NPC) return GM_CORE_ACTION_WORLD_TALK;
    return HenchmanInOutpost(agent) ? GM_CORE_ACTION_WORLD_TALK : GM_CORE_ACTION_WORLD_APPROACH;
}

void GmCoreActionPerformWorld(uint32_t code, uint32_t agent, uint32_t singleClick) {
    ASSERT_TEXT(code < GM_CORE_ACTION_WORLD_ACTIONS, "action < WORLD_ACTIONS");
    ASSERT_TEXT(AvValidate(agent), "AvValidate(targetAgentId)");
    // A single click never announces, even with the key held.
    const uint32_t announce = !singleClick && GmChatIsAnnounceKeyHeld() ? 1 : 0;
    switch (code) {
        case GM_CORE_ACTION_WORLD_ATTACK:
            CharCliSendMessage26(agent, announce);
            // Attacking the automatically selected target makes it the manual selection; other
            // selections stay as they are.
            if (AvSelectGetAuto() == agent) AvSelectSetManual(agent);
            break;
        case GM_CORE_ACTION_WORLD_APPROACH: Approach(agent, announce); break;
        case GM_CORE_ACTION_WORLD_TALK: CharCliSendMessage39(agent, announce); break;
        case GM_CORE_ACTION_WORLD_PICK_UP: CharCliSendMessage3f(agent, announce); break;
        // Trade sends no order from here: the request is broadcast to the frames with the agent id
        // carried in the pointer argument, and the announce flag is not used.
        case GM_CORE_ACTION_WORLD_TRADE: FrameBroadcastMsg(UI_MSG_TRADE_REQUEST, (void*)(uintptr_t)agent, nullptr); break;
        // The assert above bounds the code, so this takes what has no case of its own, such as
        // GM_CORE_ACTION_WORLD_OPEN.
        default: CharCliSendMessage51(agent, announce); break;
    }
}

// The caller supplies room for GM_CORE_ACTIONS ids, as Fill does. The count is 0 for no agent, an
// invalid one or an observer. For the controlled character itself, or while that character is
// dead, announce is the only entry.
uint32_t GmCoreActionGetList(uint32_t agent, uint32_t* ids) {
    ASSERT_TEXT(ids, "actionsList");
    uint32_t count = 0;
    if (!agent || !AvValidate(agent) || MissionCliIsObserver()) return 0;
    const uint32_t controlled = CharCliAgentGetControlled();
    if (agent != controlled && !IsDead(controlled)) {
        const uint32_t set = AvailableActions(agent);
        const uint32_t first = GmCoreActionGetWorldAction(agent);
        // The bound is tested before the shift, so a code past the world actions is dropped and
        // never used as a shift count.
        if (first < GM_CORE_ACTION_WORLD_ACTIONS && (set & (1u << first))) ids[count++] = GM_CORE_ACTION_WORLD_FIRST + first;
        // Skipping the default keeps it from being listed twice. With default 3 and codes 0, 3 and
        // 4 available, the list reads 3, 0, 4, then announce.
        for (uint32_t code : DISPLAY_ORDER) {
            if (code != first && (set & (1u << code))) ids[count++] = GM_CORE_ACTION_WORLD_FIRST + code;
        }
    }
    ids[count++] = GM_CORE_ACTION_ANNOUNCE;
    return count;
}

void GmCoreActionPerformId(uint32_t id, uint32_t agent) {
    ASSERT_TEXT(id < GM_CORE_ACTIONS, "action < CORE_ACTIONS");
    if (id == GM_CORE_ACTION_ANNOUNCE) {
        if (agent && AvValidate(agent)) CharCliSendAnnounce(AnnounceKind(agent), agent);
        return;
    }
    ASSERT_TEXT(id >= GM_CORE_ACTION_WORLD_FIRST && id < GM_CORE_ACTION_WORLD_FIRST + GM_CORE_ACTION_WORLD_ACTIONS, "");
    // The list stays open while its target goes away; a late choice has nothing to act on.
    if (!agent || !AvValidate(agent)) {
        LogMsg(LOG_DEBUG, u"GmCoreAction: action %u chosen after its target %u went away", id, agent);
        return;
    }
    // Passing 0 for singleClick lets the announce key take effect on a menu choice.
    GmCoreActionPerformWorld(id - GM_CORE_ACTION_WORLD_FIRST, agent, 0);
}

// --- The core action button

namespace {

constexpr uint32_t NAME_CHARS = 20;
constexpr uint32_t DROP_MENU_STYLE = 128;

// At most one of the agent, name and two words is set at a time, because SetTarget clears them all
// before storing one. The list and the actions read agentId alone, so the other kinds of target
// give an empty list.
struct GmCoreActionTarget {
    uint32_t frame = 0;
    uint32_t agentId = 0;
    char16_t decodedName[NAME_CHARS] = {};
    uint32_t targetWord1 = 0;
    uint32_t targetWord2 = 0;
};

GmCoreActionTarget* Target(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return (GmCoreActionTarget*)*hdr->param;
}

// Keeps the frame, which belongs to the button and not to the target. Ending the name at its first
// character is enough, as it is read only up to its terminator.
void Clear(GmCoreActionTarget* t) {
    t->agentId = t->targetWord1 = t->targetWord2 = 0;
    t->decodedName[0] = 0;
}

// A null string counts as empty, so a set-name message may carry null.
uint32_t TextLen(const char16_t* s) {
    uint32_t n = 0;
    while (s && s[n]) ++n;
    return n;
}

// A new non-empty target replaces the others and refills an open list; an empty one clears
// them all and leaves an open list as it was.
void SetTarget(GmCoreActionTarget* t, uint32_t msgId, void* p1) {
    // The same argument is either a number or a string pointer; the message id decides which
    // reading is used.
    const uint32_t word = (uint32_t)(uintptr_t)p1;
    const char16_t* name = (const char16_t*)p1;
    switch (msgId) {
        case GM_CORE_ACTION_MSG_SET_AGENT:
            // An unchanged value returns before anything is cleared or refilled. Agent 0 also
            // matches here when only a name is held, and that name stays.
            if (word == t->agentId) return;
            if (word) ASSERT_TEXT(AvValidate(word), "AvValidate(agentId)");
            break;
        case GM_CORE_ACTION_MSG_SET_NAME: {
            const uint32_t len = TextLen(name);
            // Lengths are compared first, and a zero length skips memcmp, so a null name is never
            // passed to it.
            if (len == TextLen(t->decodedName) && (!len || !memcmp(name, t->decodedName, len * sizeof(char16_t)))) return;
            // Leaves room for the terminator: 19 characters and the closing 0 fill the 20 places.
            ASSERT_TEXT(len < NAME_CHARS, "StrLen(decodedName) < arrsize(m_target.decodedName)");
            break;
        }
        case GM_CORE_ACTION_MSG_SET_WORD1:
            if (word == t->targetWord1) return;
            break;
        default:
            if (word == t->targetWord2) return;
            break;
    }
    Clear(t);
    const bool empty = msgId == GM_CORE_ACTION_MSG_SET_NAME ? TextLen(name) == 0 : word == 0;
    if (empty) return;
    switch (msgId) {
        case GM_CORE_ACTION_MSG_SET_AGENT: t->agentId = word; break;
        case GM_CORE_ACTION_MSG_SET_NAME: memcpy(t->decodedName, name, (TextLen(name) + 1) * sizeof(char16_t)); break;
        case GM_CORE_ACTION_MSG_SET_WORD1: t->targetWord1 = word; break;
        default: t->targetWord2 = word; break;
    }
    // Sent last, so a fill it sets off reads the new target and not the cleared one.
    FrameSendMsg(FrameGetChild(t->frame, 0), UI_CTL_DROP_MENU_MSG_REFILL, nullptr, nullptr);
}

void Fill(const GmCoreActionTarget* t) {
    const uint32_t menu = FrameGetChild(t->frame, 0);
    uint32_t ids[GM_CORE_ACTIONS];
    const uint32_t count = GmCoreActionGetList(t->agentId, ids);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t text = TEXT_ANNOUNCE;
        if (ids[i] >= GM_CORE_ACTION_WORLD_FIRST) text = WORLD_TEXTS[ids[i] - GM_CORE_ACTION_WORLD_FIRST];
        // Approach has two wordings, and this test must match the one in Approach: a living
        // character keeps the table's text, anything else gets the other.
        if (ids[i] == GM_CORE_ACTION_WORLD_FIRST + GM_CORE_ACTION_WORLD_APPROACH &&
            !(AvGetType(t->agentId) == AV_TYPE_CHAR && !IsDead(t->agentId)))
            text = TEXT_APPROACH_OTHER;
        // Each offered action carries a generic control as its icon; it lights with its entry.
        UiCtlDropMenuEntryRecord entry = {ids[i], {nullptr, UiCtlGenericProc, nullptr, TextCode(text)}};
        FrameSendMsg(menu, UI_CTL_DROP_MENU_MSG_ADD, &entry, nullptr);
    }
    // No actions still leaves one disabled line to show, so the menu is not blank.
    if (!count) {
        UiCtlDropMenuEntryRecord entry = {GM_CORE_ACTION_NONE_ENTRY, {nullptr, nullptr, nullptr, TextCode(TEXT_NOTHING)}};
        FrameSendMsg(menu, UI_CTL_DROP_MENU_MSG_ADD_DISABLED, &entry, nullptr);
    }
}

// The flat colours of the button's parts 1 to 5; the other parts draw nothing.
constexpr uint32_t PART_COLOURS[] = {0xFF404040, 0xFF808080, 0x80FFFFFF, 0x808080FF, 0x8080FF80};
constexpr uint32_t PART_MATERIAL_FLAGS = 0x020003E0;

void AddPart(uint32_t frame, const FrameContentRequestMsg& request) {
    // Parts count from 1 and the table from 0, so the range is checked before subtracting: kind 3
    // takes 0x80FFFFFF, while 0 and 6 are turned away.
    if (request.kind < 1 || request.kind > sizeof(PART_COLOURS) / sizeof(PART_COLOURS[0])) return;
    HGrMaterial material = GrMaterialCreateColor(&PART_COLOURS[request.kind - 1], PART_MATERIAL_FLAGS, 0);
    if (!material) return;
    FrameContentAddMaterial(frame, &request.rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, request.layer,
                            request.outModel);
    // Closes the handle created above once the content has been added; without this each content
    // request would leave one open.
    HandleClose(HandleOf(material));
}

}  // namespace

// Runs the button. Creation, destruction and notices from other children go on to FrameDefProc
// after any work here; content requests, set messages and the menu's own notices end here.
void GmCoreActionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        // The generic control beneath asks for the button's parts 1 to 5; AddPart answers them.
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlGenericProc; return;
        case FRAME_MSG_CREATE: {
            // The param must still be empty, or an earlier target would be lost when the new one
            // is stored.
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            GmCoreActionTarget* t = new GmCoreActionTarget;
            t->frame = hdr->frameId;
            *hdr->param = (uintptr_t)t;
            UiCtlDropMenuCreate create = {UiCtlDropMenuBtnProc, nullptr};
            // The menu is child 0, the code by which SetTarget and Fill find it and by which its
            // notices are recognised below.
            FrameCreate(hdr->frameId, DROP_MENU_STYLE, 0, UiCtlDropMenuProc, &create, nullptr);
            break;  // the generic control makes its own controller
        }
        case FRAME_MSG_DESTROY:
            delete Target(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_CONTENT_REQUEST:
            if (p1) AddPart(hdr->frameId, *(const FrameContentRequestMsg*)p1);
            return;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (!n || n->childCode != 0) break;
            GmCoreActionTarget* t = Target(hdr);
            // The agent is read when the notice arrives, so a choice acts on the button's present
            // target, which may differ from the one listed; GmCoreActionPerformId checks that it
            // still exists.
            if (n->notifyId == UI_CTL_DROP_MENU_NOTIFY_FILL) Fill(t);
            else if (n->notifyId == UI_CTL_DROP_MENU_NOTIFY_CHOSEN)
                GmCoreActionPerformId((uint32_t)(uintptr_t)n->p1, t->agentId);
            return;
        }
        case GM_CORE_ACTION_MSG_SET_AGENT:
        case GM_CORE_ACTION_MSG_SET_NAME:
        case GM_CORE_ACTION_MSG_SET_WORD1:
        case GM_CORE_ACTION_MSG_SET_WORD2: SetTarget(Target(hdr), hdr->msgId, p1); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
