/*
 * Wraps a GmDoll child in a frame that follows one agent and keeps the figure in step with the
 * game. Setting the agent empties the doll, then sends it appearance, colours, flags and equipment
 * in turn; after that, subscribed UI messages refresh just the part they concern. Control messages
 * from the owner choose the agent, override the colours, pose the figure and switch highlights,
 * which a separate overlay child draws. Drags are judged while over the frame, and an accepted
 * item is broadcast as a use on the agent when dropped. Records are held per frame id from create
 * to destroy.
 */
#include "Game/Ui/Game/GmAgentDoll.h"

#include <unordered_map>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Model/Model.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Composite/Composite.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/ItemData.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Game/GmGold.h"
#include "Game/Ui/Game/Item/GmItem.h"

namespace {

constexpr uint32_t DOLL_STYLE = 0x4080, DOLL_STYLE_BACKGROUND = 0x5080;
constexpr uint32_t OVERLAY_STYLE = 0x80;
constexpr uint32_t MOUSE_FLAG_SELF = 8;
constexpr uint32_t DEFAULT_APPEARANCE_SLOT = 3;
constexpr uint32_t PART_MASK_NONE_SHOWN = 0xFFFFFFFFu;
constexpr uint32_t POSE_PART_MASK = 0xFF70;
constexpr uint32_t DRAG_KIND_GOLD = 4, DRAG_KIND_ITEM = 5;
constexpr uint32_t UI_MSG_AGENT_CHAR_CREATED = 0x10000007;
constexpr uint32_t UI_MSG_HERO_CHANGED = 0x1000003E;
constexpr uint32_t UI_MSG_CHAR_VISIBILITY_CHANGED = 0x1000006C;
constexpr uint32_t UI_MSG_GUILD_CHANGED_OWN = 0x100000CB;
constexpr uint32_t UI_MSG_GUILD_DATA = 0x100000CC;
constexpr uint32_t UI_MSG_GUILD_CAPE_CHANGED = 0x100000E0;
constexpr uint32_t UI_MSG_ITEM_USE_ON_AGENT = 0x100001A2;
// Create subscribes to each of these and UiMessage has a case for each; a message added to one
// needs adding to the other.
constexpr uint32_t SUBSCRIBED[] = {UI_MSG_AGENT_CHAR_CREATED, UI_MSG_HERO_CHANGED, UI_MSG_CHAR_VISIBILITY_CHANGED,
                                   UI_MSG_GUILD_CHANGED_OWN,  UI_MSG_GUILD_DATA,   UI_MSG_GUILD_CAPE_CHANGED,
                                   UI_MSG_ITEM_EQUIPPED,      UI_MSG_ITEM_UNEQUIPPED};
constexpr uint32_t MAP_TYPE_OUTPOST = 0, MAP_TYPE_GAME = 1;
constexpr uint32_t MISSION_FLAG_HIDE_COSTUME = 0x40000, MISSION_FLAG_COSTUME_KEPT = 0x40000000;

// The highlight art around the figure: the selection's and the hover's.
constexpr uint32_t SELECT_ART = 257163, HOVER_ART = 265544;
// Added on all four sides, so a client area of 100 x 200 gets a highlight of 108 x 208.
constexpr float HIGHLIGHT_GROW = 4.0f;
constexpr uint32_t OVERLAY_HOVER = 0x1, OVERLAY_SELECT = 0x2;

struct AgentDoll {
    uint32_t frame = 0;
    uint32_t agent = 0;
    // True while the owner has given colours of its own; they then take the place of the player's
    // guild cape and also change the flags.
    bool hasColors = false;
    CpsTabard colors = {};
};
std::unordered_map<uint32_t, AgentDoll> s_dolls;
// Kept apart from s_dolls because the key is the overlay's own frame; OverlayProc erases the entry
// when that frame is destroyed.
std::unordered_map<uint32_t, uint32_t> s_overlays;  // overlay frame -> bits

uint32_t Doll(const AgentDoll& a) { return FrameGetChild(a.frame, AGENT_DOLL_CHILD_DOLL); }

// The doll is looked up by child code at each send, so a message is simply dropped when the child
// does not exist.
void SendDoll(const AgentDoll& a, uint32_t msg, void* p1) {
    if (const uint32_t doll = Doll(a)) FrameSendMsg(doll, msg, p1, nullptr);
}

void OverlayProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_DESTROY) s_overlays.erase(hdr->frameId);
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD) {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        // The lookup adds an entry with no bits if the overlay has none yet, and then nothing is
        // drawn.
        const uint32_t bits = s_overlays[hdr->frameId];
        const MathRect grown = {m->client.x0 - HIGHLIGHT_GROW, m->client.y0 - HIGHLIGHT_GROW,
                                m->client.x1 + HIGHLIGHT_GROW, m->client.y1 + HIGHLIGHT_GROW};
        char16_t path[3];
        // The two highlights belong to different content layers and are tested separately, so both
        // can be on at once.
        if ((m->layers & 0x1) && (bits & OVERLAY_SELECT)) {
            MakeArchiveFilePath(SELECT_ART, path);
            FrameContentAddArtGrid(hdr->frameId, &grown, path, {32, 32}, 7, 26, 0, nullptr);
        }
        if ((m->layers & 0x20) && (bits & OVERLAY_HOVER)) {
            MakeArchiveFilePath(HOVER_ART, path);
            FrameContentAddArtGrid(hdr->frameId, &grown, path, {32, 32}, 14, 26, 5, nullptr);
        }
    }
    FrameDefProc(hdr, p1, p2);
}

// The overlay is made on first use, and all its mouse flags are cleared so that it does not take
// the pointer from the doll. A repeated request costs no redraw: with 0x2 set, turning on 0x1
// gives 0x3 and invalidates, and asking again changes nothing.
void SetOverlayBit(AgentDoll& a, uint32_t bit, bool on) {
    uint32_t overlay = FrameGetChild(a.frame, AGENT_DOLL_CHILD_HIGHLIGHT);
    if (!overlay) {
        overlay = FrameCreate(a.frame, OVERLAY_STYLE, AGENT_DOLL_CHILD_HIGHLIGHT, OverlayProc, nullptr, nullptr);
        FrameSetDepthLayer(overlay, 2);
        FrameSetMouseFlags(overlay, 0, 0xFFFFFFFFu);
    }
    uint32_t& bits = s_overlays[overlay];
    const uint32_t before = bits;
    bits = on ? bits | bit : bits & ~bit;
    if (bits != before) FrameInvalidate(overlay);
}

// Returns null and leaves out untouched when there is no cape; otherwise it copies the seven words
// in order and returns out.
const CpsTabard* OwnCape(CpsTabard* out) {
    const uint32_t* cape = GuildCliGetGuildCape(GuildCliGetOwnGuildId());
    if (!cape) return nullptr;
    *out = {cape[0], cape[1], cape[2], cape[3], cape[4], cape[5], cape[6]};
    return out;
}

// Colours given by the owner win, then the own guild's cape if this is the controlled agent, then
// null. The cape copy is a local, so the pointer sent holds only during the send.
void RefreshColors(AgentDoll& a) {
    CpsTabard cape;
    const CpsTabard* colors = a.hasColors ? &a.colors : nullptr;
    if (!colors && a.agent == CharCliAgentGetControlled()) colors = OwnCape(&cape);
    SendDoll(a, DOLL_MSG_SET_COLORS, (void*)colors);
}

void RefreshFlags(AgentDoll& a) {
    uint32_t bits = 0;
    if (a.agent && a.agent == CharCliAgentGetControlled()) {
        // Each doll flag has two visibility bits, the lower one for a game map and the upper one
        // for an outpost, and a clear bit sets the flag. With v = 0x2 an outpost gives 0xE, as
        // only the first flag stays off, while a game map gives 0xF.
        const uint32_t v = CharCliGetVisibilityFlags();
        const uint32_t map = MissionCliGetMap();
        if (map == MAP_TYPE_OUTPOST) {
            if (!(v & 0x2)) bits |= 0x1;
            if (!(v & 0x8)) bits |= 0x2;
            if (!(v & 0x20)) bits |= 0x4;
            if (!(v & 0x80)) bits |= 0x8;
        } else if (map == MAP_TYPE_GAME) {
            if (!(v & 0x1)) bits |= 0x1;
            if (!(v & 0x4)) bits |= 0x2;
            if (!(v & 0x10)) bits |= 0x4;
            if (!(v & 0x40)) bits |= 0x8;
            const uint32_t flags = MissionCliGetMissionFlags();
            // Applies on game maps only, and adds to whatever the player's own settings already
            // turned on.
            if ((flags & MISSION_FLAG_HIDE_COSTUME) && !(flags & MISSION_FLAG_COSTUME_KEPT)) bits |= 0x4 | 0x8;
        }
    }
    // Given colours overrule the settings, for any agent: 0x1 goes off while 0x4 and 0x8 go on, so
    // 0x3 becomes 0xE. This has to stay after the map rules, which could set 0x1 again.
    if (a.hasColors) bits = (bits & ~0x1u) | 0x4 | 0x8;
    GmDollFlagsMsg m = {0xFFFFFFFFu, bits};
    SendDoll(a, DOLL_MSG_SET_FLAGS, &m);
}

// Tries three sources in order: the player's own summary for the controlled agent, the agent's
// packed appearance, then the composite of its world view. The first two clear the composite
// before sending the appearance, so one sent for an earlier agent does not linger.
void RefreshAppearance(AgentDoll& a) {
    if (!a.agent) return;
    if (a.agent == CharCliAgentGetControlled()) {
        SendDoll(a, DOLL_MSG_SET_COMPOSITE, nullptr);
        CpsSummary summary = {};
        CpsPlayerGetSummary(nullptr, &summary);
        SendDoll(a, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)summary.appearance);
        return;
    }
    if (const uint32_t appearance = CharCliAgentGetAppearance(a.agent)) {
        SendDoll(a, DOLL_MSG_SET_COMPOSITE, nullptr);
        SendDoll(a, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)appearance);
        return;
    }
    // Any other agent: the figure its view shows in the world.
    HModel model = nullptr;
    HComposite composite = nullptr;
    AvCharCopyModel(a.agent, &model, &composite);
    if (composite) SendDoll(a, DOLL_MSG_SET_COMPOSITE, &composite);
    // Both copied handles are owned here and are closed only after the doll has handled the
    // message; the model itself is not used.
    if (composite) HandleClose(HandleOf(composite));
    if (model) HandleClose(HandleOf(model));
}

void SetAgent(AgentDoll& a, uint32_t agent) {
    // Setting the same agent again does nothing, so this message cannot be used to force a
    // refresh.
    if (agent == a.agent) return;
    // Stored before the refresh calls below, which read the agent from the record.
    a.agent = agent;
    const uint32_t doll = Doll(a);
    if (doll) FrameShow(doll, agent != 0);
    if (!agent) {
        FrameClearTip(a.frame);
        return;
    }
    // All nine slots are emptied first because the loop further down may refill only two of them,
    // or none if the agent has no inventory; without this the previous agent's items would remain.
    for (uint32_t slot = 0; slot < 9; ++slot) {
        GmDollItemMsg m = {0, slot, 0};
        SendDoll(a, DOLL_MSG_SET_EQUIP_SLOT, &m);
    }
    RefreshAppearance(a);
    RefreshColors(a);
    RefreshFlags(a);
    if (const uint32_t inventory = GmItemGetAgentInventory(agent)) {
        // An agent with a packed appearance gets only slots 0 and 1 from its inventory; any other
        // agent gets all nine.
        const uint32_t slots = CharCliAgentGetAppearance(agent) ? 2 : 9;
        for (uint32_t slot = 0; slot < slots; ++slot) {
            uint32_t state = 0;
            const uint32_t item = ItemCliInventoryGetEquipped(inventory, slot, &state);
            // A state of 0 sends item 0, which leaves the slot empty even though an item is
            // recorded there.
            GmDollItemMsg m = {state ? item : 0, slot, 0};
            SendDoll(a, DOLL_MSG_SET_EQUIP_SLOT, &m);
        }
    }
    if (FrameTestStyles(a.frame, AGENT_DOLL_STYLE_NAME_TIP)) {
        const char16_t* name = CharCliAgentGetName(agent);
        // The size is in bytes and includes the terminator: a name of 5 characters takes 12.
        if (name) FrameSetTip(a.frame, 4 | 2, UiTipProc, name, (uint32_t)((StrLen(name) + 1) * sizeof(char16_t)));
    }
}

bool ItemAccepted(const AgentDoll& a, uint32_t item) {
    if (!a.agent || !GmItemGetAgentInventory(a.agent) || !ItemCliIsUsable(item)) return false;
    const ItemCliData* data = ItemCliGetData(item);
    // 9 stands for no slot, so an item without data is not treated as armour. The range test also
    // has to come before the shift that builds the slot mask.
    const uint32_t slot = data ? ItemCliGetTypeEquipSlot(data->type) : 9;
    const bool armour = slot < 9 && GmItemIsArmorSlotMask(1u << slot);
    // Armour is refused for heroes only; other usable items pass for any agent that has an
    // inventory.
    return !armour || !CharCliHeroFind(a.agent);
}

// Writes the result only when the drop is acceptable and otherwise leaves it as it came. Gold is
// taken only for the controlled agent, and only while some can be withdrawn.
void DragOver(const AgentDoll& a, const FrameDragMsg* m) {
    if (!m || !m->resultOut) return;
    if (m->value == DRAG_KIND_GOLD) {
        if (a.agent && a.agent == CharCliAgentGetControlled() && GmGoldGetMaxWithdraw())
            *m->resultOut = AGENT_DOLL_DROP_GOLD;
    } else if (m->value == DRAG_KIND_ITEM && m->data) {
        if (ItemAccepted(a, *(const uint32_t*)m->data)) *m->resultOut = AGENT_DOLL_DROP_ITEM;
    }
}

void Drop(const AgentDoll& a, const FrameDragMsg* m) {
    if (!m || m->value != DRAG_KIND_ITEM || !m->data) return;
    const int32_t result = m->resultOut ? *m->resultOut : 0;
    // Relies on the answer DragOver left in resultOut, so the item is not judged a second time
    // here.
    if (result != AGENT_DOLL_DROP_ITEM) return;
    uint32_t use[2] = {*(const uint32_t*)m->data, a.agent};
    FrameBroadcastMsg(UI_MSG_ITEM_USE_ON_AGENT, use, nullptr);
}

void UiMessage(AgentDoll& a, uint32_t msgId, void* p1) {
    const uint32_t* words = (const uint32_t*)p1;
    switch (msgId) {
    case UI_MSG_AGENT_CHAR_CREATED:
        // Here p1 is the agent itself, while the hero and item messages pass a pointer to an array
        // of words.
        if (a.agent && (uint32_t)(uintptr_t)p1 == a.agent) RefreshAppearance(a);
        break;
    case UI_MSG_HERO_CHANGED:
        if (a.agent && words && words[1] == a.agent) RefreshAppearance(a);
        break;
    case UI_MSG_CHAR_VISIBILITY_CHANGED:
        if (a.agent && a.agent == CharCliAgentGetControlled()) RefreshFlags(a);
        break;
    case UI_MSG_GUILD_CHANGED_OWN:
    case UI_MSG_GUILD_DATA:
    case UI_MSG_GUILD_CAPE_CHANGED: RefreshColors(a); break;
    case UI_MSG_ITEM_EQUIPPED:
        // The message names an inventory, not an agent, so it is matched through the agent's
        // inventory. The words are inventory, item, slot and state, and a state of 0 empties the
        // slot as in SetAgent.
        if (words && a.agent && words[0] == GmItemGetAgentInventory(a.agent)) {
            GmDollItemMsg m = {words[3] ? words[1] : 0, words[2], 0};
            SendDoll(a, DOLL_MSG_SET_EQUIP_SLOT, &m);
        }
        break;
    case UI_MSG_ITEM_UNEQUIPPED:
        if (words && a.agent && words[0] == GmItemGetAgentInventory(a.agent)) {
            GmDollItemMsg m = {0, words[2], 0};
            SendDoll(a, DOLL_MSG_SET_EQUIP_SLOT, &m);
        }
        break;
    default: break;
    }
}

// Returns true when the message was one of the doll's own, which keeps it from the default
// procedure, even if there was nothing to do.
bool Control(AgentDoll& a, uint32_t msgId, void* p1) {
    switch (msgId) {
    case AGENT_DOLL_MSG_SET_AGENT: SetAgent(a, (uint32_t)(uintptr_t)p1); return true;
    case AGENT_DOLL_MSG_SET_BACKGROUND:
        // The doll child gets its background style only at creation, so the frame must have been
        // created with the matching style.
        ASSERT_TEXT(FrameTestStyles(a.frame, AGENT_DOLL_STYLE_ENABLE_BACKGROUND),
                    "FrameTestStyles(m_frameId, AGENT_DOLL_STYLE_ENABLE_BACKGROUND)");
        SendDoll(a, DOLL_MSG_SET_BACKGROUND_COLOR, p1);
        // With no agent there is no appearance to use, so a default one is sent with its parts
        // masked.
        if (!a.agent) {
            SendDoll(a, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)CharCliAppearancePack(DEFAULT_APPEARANCE_SLOT, 1));
            SendDoll(a, DOLL_MSG_SET_PART_MASK, (void*)(uintptr_t)PART_MASK_NONE_SHOWN);
        }
        return true;
    case AGENT_DOLL_MSG_HIGHLIGHT: SetOverlayBit(a, OVERLAY_HOVER, p1 != nullptr); return true;
    case AGENT_DOLL_MSG_SELECT: SetOverlayBit(a, OVERLAY_SELECT, p1 != nullptr); return true;
    case AGENT_DOLL_MSG_SET_CAMERA_MODE: SendDoll(a, DOLL_MSG_SET_CAMERA_MODE, p1); return true;
    case AGENT_DOLL_MSG_SET_COLORS:
        // Null drops the override and brings back the cape rule. The colours are copied into the
        // record, so the sender's struct need not outlive the message; the flags are refreshed too
        // because they depend on hasColors.
        a.hasColors = p1 != nullptr;
        if (p1) a.colors = *(const CpsTabard*)p1;
        RefreshColors(a);
        RefreshFlags(a);
        return true;
    case AGENT_DOLL_MSG_POSE: {
        if (!p1) return true;
        const GmDollPoseMsg* pose = (const GmDollPoseMsg*)p1;
        SendDoll(a, DOLL_MSG_POSE, p1);
        // Only an immediate pose of kind 3 masks parts; any other pose sends 0 and so lifts an
        // earlier mask.
        const uint32_t mask = pose->immediate && pose->kind == 3 ? POSE_PART_MASK : 0;
        SendDoll(a, DOLL_MSG_SET_PART_MASK, (void*)(uintptr_t)mask);
        return true;
    }
    default: return false;
    }
}

void Create(const FrameMsgHdr* hdr) {
    AgentDoll& a = s_dolls[hdr->frameId];
    a = AgentDoll{};
    a.frame = hdr->frameId;
    FrameSetMouseFlags(a.frame, MOUSE_FLAG_SELF, 0);
    const bool background = (hdr->style & AGENT_DOLL_STYLE_ENABLE_BACKGROUND) != 0;
    const uint32_t doll = FrameCreate(a.frame, background ? DOLL_STYLE_BACKGROUND : DOLL_STYLE, AGENT_DOLL_CHILD_DOLL,
                                      GmDollProc, nullptr, nullptr);
    FrameSetDepthLayer(doll, 0);
    // Stays hidden until SetAgent is given a non-zero agent.
    FrameShow(doll, false);
    for (uint32_t code : SUBSCRIBED) FrameSubscribeMsg(a.frame, code);
}

}  // namespace

void GmAgentDollProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The messages handled by Control must therefore be numbered from DOLL_MSG_EX up.
    ASSERT_TEXT(!(hdr->msgId >= FRAME_MSG_EX && hdr->msgId < DOLL_MSG_EX),
                "!((hdr.msgId >= FRAME_MSG_EX) && (hdr.msgId < DOLL_MSG_EX))");
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(hdr); break;
    case FRAME_MSG_DESTROY: s_dolls.erase(hdr->frameId); break;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // The doll's notifications 7 and 8 are passed on under this frame's own ids with p1
        // unchanged, so the parent need not know about the inner child.
        if (n && n->childCode == AGENT_DOLL_CHILD_DOLL && (n->notifyId == 7 || n->notifyId == 8)) {
            FrameNotifyParent(hdr->frameId, n->notifyId == 7 ? AGENT_DOLL_NOTIFY_BUTTON_DOWN : AGENT_DOLL_NOTIFY_BUTTON_UP,
                              n->p1, nullptr);
            return;
        }
        break;
    }
    case FRAME_MSG_DRAG_OVER: {
        auto found = s_dolls.find(hdr->frameId);
        if (found != s_dolls.end()) DragOver(found->second, (const FrameDragMsg*)p1);
        return;
    }
    case FRAME_MSG_DROP: {
        auto found = s_dolls.find(hdr->frameId);
        if (found != s_dolls.end()) Drop(found->second, (const FrameDragMsg*)p1);
        return;
    }
    default: {
        auto found = s_dolls.find(hdr->frameId);
        if (found == s_dolls.end()) break;
        if (hdr->msgId >= UI_MSG_BASE) {
            // UI messages go on to the default procedure after handling, unlike the control
            // messages below.
            UiMessage(found->second, hdr->msgId, p1);
        } else if (hdr->msgId >= FRAME_MSG_EX && Control(found->second, hdr->msgId, p1)) {
            return;
        }
        break;
    }
    }
    FrameDefProc(hdr, p1, p2);
}

// Gives 0 both for a frame without a record and for one with no agent set.
uint32_t GmAgentDollGetAgent(uint32_t frameId) {
    auto found = s_dolls.find(frameId);
    return found == s_dolls.end() ? 0 : found->second.agent;
}
