#include <cstdint>
#include <iterator>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Comm/CommCli.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstKey.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmAgentDialogue.h"
#include "Game/Ui/Game/GmHint.h"
#include "Game/Ui/Game/GmQuestComplete.h"
#include "Game/Ui/Game/GmNotifyText.h"
#include "Game/Ui/Game/GmUnlockBlurb.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/UiFrameQueue.h"
#include "Game/Ui/UiPlacementContainer.h"

// The notices the view queues on its HUD (the notify text line, hints), a new quest's notice,
// a hero's unspent attribute points, the agent the pointer hovers in another window, and the
// agents' name mask. Quest and hero ids come from the server through the character client,
// which keeps only what it could store; the view reads them through its getters.

namespace {

enum : uint32_t {
    UI_MSG_NPC_DIALOGUE = 0x1000000c,
    UI_MSG_HERO_ACTIVATED = 0x10000038,
    UI_MSG_NOTIFY_TEXT = 0x100000a2,
    UI_MSG_HERO_UNLOCKED = 0x100000be,
    UI_MSG_ITEM_UNLOCKED = 0x100000c0,
    UI_MSG_MISSION_UNLOCKED = 0x100000c2,
    UI_MSG_SKILL_UNLOCKED = 0x100000c3,
    UI_MSG_HINT_ADD = 0x100000e1,
    UI_MSG_QUEST_ADDED = 0x1000014e,
    UI_MSG_HOVER_AGENT = 0x1000018a,
};
constexpr uint32_t GM_VIEW_NOTIFY_CODES[] = {UI_MSG_HERO_ACTIVATED,
                                             UI_MSG_NOTIFY_TEXT,
                                             UI_MSG_HINT_ADD,
                                             UI_MSG_QUEST_ADDED,
                                             UI_MSG_HOVER_AGENT,
                                             UI_MSG_HERO_UNLOCKED,
                                             UI_MSG_ITEM_UNLOCKED,
                                             UI_MSG_MISSION_UNLOCKED,
                                             UI_MSG_SKILL_UNLOCKED,
                                             UI_MSG_NPC_DIALOGUE,
                                             UI_MSG_QUEST_COMPLETE_CHALLENGE,
                                             UI_MSG_QUEST_COMPLETE_QUEST,
                                             UI_MSG_QUEST_COMPLETE_MISSION_MEDAL,
                                             UI_MSG_QUEST_COMPLETE_MISSION_NON_MEDAL,
                                             UI_MSG_QUEST_COMPLETE_MISSION_VALUES};

// The two dialogue queues: what an agent says in a mission's course (portrait on the right)
// and everything else.
constexpr uint32_t GM_VIEW_CHILD_DIALOGUE_OTHER = 103;
constexpr uint32_t GM_VIEW_CHILD_DIALOGUE_MAIN = 104;
// With its queue hidden, the speech goes to the chat log and a bubble instead.
constexpr uint32_t UI_MSG_AGENT_SPEECH_TO_CHAT = 0x10000080;
constexpr uint32_t SPEECH_CHANNEL_DIALOGUE = 11;

constexpr uint32_t GM_VIEW_CHILD_HINTS = 106;
constexpr uint32_t GM_VIEW_CHILD_NOTIFY_TEXT = 107;
constexpr uint32_t GM_VIEW_CHILD_UNLOCK_BLURB = 108;
constexpr uint32_t GM_VIEW_CHILD_QUEST_COMPLETE = 8;
// The unlock blurbs' queue: made with the first blurb, gone with the last; it shares the
// view's queue group, above the notify texts.
constexpr UiFrameQueueParam GM_VIEW_UNLOCK_QUEUE = {1, 0};

constexpr uint32_t TEXT_QUEST_ADDED = 1735;  // the quest's name

// A hero with many unspent attribute points is pointed at the attribute window's key.
constexpr uint32_t COMM_CHANNEL_SYSTEM = 10;
constexpr uint32_t COMM_CHANNEL_HEROES = 11;
constexpr uint32_t TEXT_HERO_NAME = 1643;
constexpr uint32_t TEXT_UNSPENT_ATTRIBUTES = 56362;  // the points, the key's name
constexpr uint32_t UNSPENT_ATTRIBUTES_NOTICED = 9;
constexpr uint32_t KEY_ATTRIBUTES = 143;
// A hero without a skill on its bar points at the same key.
constexpr uint32_t HERO_SKILL_SLOTS = 8;
constexpr uint32_t TEXT_HERO_NO_SKILLS = 56560;  // the key's name
constexpr uint32_t KEY_SKILLS = 143;
// A hero without a weapon points at the inventory's key.
constexpr uint32_t HERO_WEAPON_SLOT = 0;
constexpr uint32_t TEXT_HERO_NO_WEAPON = 56561;  // the key's name
constexpr uint32_t KEY_INVENTORY = 139;
// The hero of one story mission introduces itself.
constexpr uint32_t HERO_STORY = 16;
constexpr uint32_t MISSION_FLAG_STORY_HERO = 0x40000;
constexpr uint32_t TEXT_STORY_HERO_NOTICE = 82876;
constexpr uint32_t TEXT_STORY_HERO = 82779;

// The agents whose names always show: the default set, or in an explorable map of a mission
// that shows every name (flag preference 59) the full set, an observer's without its own.
constexpr uint32_t PREF_FLAG_ALL_NAMES = 59;
constexpr uint32_t NAME_MASK_DEFAULT = 1028;
constexpr uint32_t NAME_MASK_ALL = 0x0A00249F;
constexpr uint32_t NAME_MASK_ALL_OBSERVER = 0x0800249F;
constexpr uint32_t MISSION_FLAG_ALL_NAMES = 0x40000;

void QueueItem(uint32_t queue, uint32_t code, FrameProc proc, void* record) {
    UiPlacementItem item = {0, code, proc, record};
    FrameSendMsg(queue, UI_FRAME_QUEUE_MSG_ENQUEUE, &item, nullptr);
}

// {text}: the line's frame copies the text while it is made. A server's empty text has
// nothing to show and would stop the line at its creation, so it goes no further.
void NotifyText(uint32_t view, const void* p1) {
    if (!IGmView::HasRecord(UI_MSG_NOTIFY_TEXT, p1)) return;
    const char16_t* text = *(const char16_t* const*)p1;
    if (!text || !*text) {
        LogMsg(LOG_ERROR, u"GmView: notify text without its text; dropped");
        return;
    }
    if (uint32_t line = IGmView::HudChild(view, GM_VIEW_CHILD_NOTIFY_TEXT, UI_MSG_NOTIFY_TEXT))
        GmNotifyTextEnqueue(line, (const GmNotifyTextRecord*)p1);
}

// The unlock's id comes from the server: one past the client's tables names nothing and is
// dropped; a mission notice whose second word is 0 unlocks nothing.
void UnlockBlurb(uint32_t view, uint32_t msgId, const void* p1) {
    if (!IGmView::HasRecord(msgId, p1)) return;
    const uint32_t* words = (const uint32_t*)p1;
    uint32_t type = GM_UNLOCK_TYPES, limit = 0;
    switch (msgId) {
        case UI_MSG_HERO_UNLOCKED: type = GM_UNLOCK_HERO, limit = HEROES; break;
        case UI_MSG_ITEM_UNLOCKED: type = GM_UNLOCK_ITEM; break;
        case UI_MSG_MISSION_UNLOCKED:
            if (!words[1]) return;
            type = GM_UNLOCK_MISSION, limit = MISSIONS;
            break;
        case UI_MSG_SKILL_UNLOCKED: type = GM_UNLOCK_SKILL, limit = SKILLS; break;
        default: return;
    }
    if (limit && words[0] >= limit) {
        LogMsg(LOG_ERROR, u"GmView: unlock notice 0x%x names %u, past the client's %u; dropped", msgId, words[0],
               limit);
        return;
    }
    uint32_t queue = FrameGetChild(view, GM_VIEW_CHILD_UNLOCK_BLURB);
    if (!queue)
        queue = FrameCreate(view, UI_FRAME_QUEUE_STYLE_AUTO_DESTROY, GM_VIEW_CHILD_UNLOCK_BLURB, UiFrameQueueProc,
                            (void*)&GM_VIEW_UNLOCK_QUEUE, u"UnlockBlurb");
    GmUnlockRecord record = {type, p1};
    QueueItem(queue, 0, GmUnlockBlurbProc, &record);
}

// The record's first word is the hint's id, which names its frame in the queue.
void HintAdd(uint32_t view, void* p1) {
    if (GmViewGetHideReasons(GM_VIEW_CHILD_HINTS) & (1u << GM_VIEW_SHOW_CUSTOMIZE)) return;
    const uint32_t hints = IGmView::HudChild(view, GM_VIEW_CHILD_HINTS, UI_MSG_HINT_ADD);
    if (!hints) return;
    // The queue's own question is fatal for a hint it lacks: its children are asked instead.
    const uint32_t id = *(const uint32_t*)p1;
    if (!FrameGetChild(hints, id)) QueueItem(hints, id, GmHintProc, p1);
}

// {agent, speaker's name, text, 0, which}: the dialogue is queued under the agent's code; the
// queue answers whether it is active and whether another waits, and tells it when to show.
void NpcDialogue(uint32_t view, const CharCliNoteNamedText* note) {
    const uint32_t code = note->b ? GM_VIEW_CHILD_DIALOGUE_OTHER : GM_VIEW_CHILD_DIALOGUE_MAIN;
    if (GmViewGetHideReasons(code) & (1u << GM_VIEW_SHOW_CUSTOMIZE)) {
        CharCliNoteText80 speech = {SPEECH_CHANNEL_DIALOGUE, note->text, note->name, note->a, 0};
        FrameBroadcastMsg(UI_MSG_AGENT_SPEECH_TO_CHAT, &speech, nullptr);
        return;
    }
    const uint32_t queue = IGmView::HudChild(view, code, UI_MSG_NPC_DIALOGUE);
    if (!queue) return;
    GmAgentDialogueParam dialogue = {note->a, note->name, note->text, 0};
    UiPlacementItem item = {note->b ? 0u : GM_AGENT_DIALOGUE_STYLE_PORTRAIT_RIGHT, note->a, GmAgentDialogueProc,
                            &dialogue};
    FrameSendMsg(queue, UI_FRAME_QUEUE_MSG_ENQUEUE, &item, nullptr);
}

// The notice goes out as the mission client's do: the address of its text.
void QuestAdded(const CharCliNoteChallenge* quest) {
    CharCliQuestInfo info = {};
    CharCliQuestGetInfo(quest->id, &info);
    if (!info.name || !*info.name) return;
    const char16_t* text = TextCodeFormat(TEXT_QUEST_ADDED, TEXT_PARAM_CODED1, info.name, TEXT_PARAM_END);
    FrameBroadcastMsg(UI_MSG_NOTIFY_TEXT, &text, nullptr);
}

// The name of the first key bound to a key command (the command's own when none is).
const char16_t* KeyName(uint32_t command) {
    uint32_t enumIndex = 0, key = command;
    FrameKeyFindRemap(command, &enumIndex, &key);
    return ConstKeyGetName(key);
}

void HeroActivated(const CharCliHeroActive* hero) {
    const int32_t unspent = CharCliAttribGetPointsAvailable(hero->agent);
    const uint32_t total = CharCliAttribGetPointsTotal(hero->agent);
    if (unspent > (int32_t)UNSPENT_ATTRIBUTES_NOTICED && total / 2 < (uint32_t)unspent) {
        const char16_t* name = TextCodeFormat(TEXT_HERO_NAME, TEXT_PARAM_CODED1, CharCliAgentGetName(hero->agent),
                                              TEXT_PARAM_END);
        CommCliShowCodedMessage(COMM_CHANNEL_HEROES,
                                TextConcatFormat(name, TEXT_UNSPENT_ATTRIBUTES, TEXT_PARAM_NUM1, (uint32_t)unspent,
                                                 TEXT_PARAM_CODED1, KeyName(KEY_ATTRIBUTES), TEXT_PARAM_END));
    }
    if (hero->hero == HERO_STORY && (MissionCliGetMissionFlags() & MISSION_FLAG_STORY_HERO))
        CommCliShowCodedMessage(COMM_CHANNEL_SYSTEM, TextCodeFormat(TEXT_STORY_HERO_NOTICE, TEXT_PARAM_CODED1,
                                                                    TextCode(TEXT_STORY_HERO), TEXT_PARAM_END));
}

// At a build, in an explorable map, a hero who would fight without skills is pointed at the
// skill window's key.
void HeroSkillsNotice(const CharCliHeroActive* hero) {
    for (uint32_t slot = 0; slot < HERO_SKILL_SLOTS; ++slot) {
        uint32_t skill = 0, copy = 0;
        CharCliSkillBarGetSlot(hero->agent, slot, &skill, &copy);
        if (skill) return;
    }
    const char16_t* name =
        TextCodeFormat(TEXT_HERO_NAME, TEXT_PARAM_CODED1, CharCliAgentGetName(hero->agent), TEXT_PARAM_END);
    CommCliShowCodedMessage(COMM_CHANNEL_HEROES, TextConcatFormat(name, TEXT_HERO_NO_SKILLS, TEXT_PARAM_CODED1,
                                                                  KeyName(KEY_SKILLS), TEXT_PARAM_END));
}

// The hero's equipment is known only once its inventory reached the item client: until then
// an empty weapon slot says nothing, so no notice is given.
void HeroWeaponNotice(const CharCliHeroActive* hero) {
    if (!hero->inventory || !ItemCliIsInventoryKnown(hero->inventory)) {
        LogMsg(LOG_DEBUG, u"GmView: hero %u's inventory %u is not known yet; no weapon notice", hero->hero,
               hero->inventory);
        return;
    }
    uint32_t state = 0;
    if (ItemCliInventoryGetEquipped(hero->inventory, HERO_WEAPON_SLOT, &state)) return;
    const char16_t* name =
        TextCodeFormat(TEXT_HERO_NAME, TEXT_PARAM_CODED1, CharCliAgentGetName(hero->agent), TEXT_PARAM_END);
    CommCliShowCodedMessage(COMM_CHANNEL_HEROES, TextConcatFormat(name, TEXT_HERO_NO_WEAPON, TEXT_PARAM_CODED1,
                                                                  KeyName(KEY_INVENTORY), TEXT_PARAM_END));
}

// value: the agent another window's pointer is over (0: none); it becomes the automatic
// target and holds the hover until cleared.
void HoverAgent(uint32_t agent) {
    uint32_t& flags = IGmView::Get().flags;
    if (!agent) {
        flags &= ~GM_VIEW_FLAG_HOVER_LOCKED;
        return;
    }
    flags |= GM_VIEW_FLAG_HOVER_LOCKED;
    AvSelectSetAuto(agent);
}

// The first completion makes the display and hands it the notification; while it lives it
// hears the later ones itself.
void QuestComplete(uint32_t view, uint32_t msgId, void* p1) {
    if (FrameGetChild(view, GM_VIEW_CHILD_QUEST_COMPLETE)) return;
    const uint32_t display = FrameCreate(view, GM_QUEST_COMPLETE_STYLE, GM_VIEW_CHILD_QUEST_COMPLETE,
                                         GmQuestCompleteProc, nullptr, u"QuestComplete");
    FrameSetDepthLayer(display, GM_QUEST_COMPLETE_DEPTH);
    FrameSendMsg(display, msgId, p1, nullptr);
}

bool Handle(uint32_t view, uint32_t msgId, void* p1, void*) {
    if (GmQuestCompleteIsNotice(msgId)) {
        QuestComplete(view, msgId, p1);
        return true;
    }
    switch (msgId) {
        case UI_MSG_NOTIFY_TEXT: NotifyText(view, p1); return true;
        case UI_MSG_HINT_ADD:
            if (IGmView::HasRecord(msgId, p1)) HintAdd(view, p1);
            return true;
        case UI_MSG_QUEST_ADDED:
            if (IGmView::HasRecord(msgId, p1)) QuestAdded((const CharCliNoteChallenge*)p1);
            return true;
        case UI_MSG_HERO_ACTIVATED:
            if (IGmView::HasRecord(msgId, p1)) HeroActivated((const CharCliHeroActive*)p1);
            return true;
        case UI_MSG_NPC_DIALOGUE:
            if (IGmView::HasRecord(msgId, p1)) NpcDialogue(view, (const CharCliNoteNamedText*)p1);
            return true;
        case UI_MSG_HOVER_AGENT: HoverAgent((uint32_t)(uintptr_t)p1); return true;
        case UI_MSG_HERO_UNLOCKED:
        case UI_MSG_ITEM_UNLOCKED:
        case UI_MSG_MISSION_UNLOCKED:
        case UI_MSG_SKILL_UNLOCKED: UnlockBlurb(view, msgId, p1); return true;
        default: return false;
    }
}

}  // namespace

void IGmView::HeroNoticesBuild() {
    const bool explorable = MissionCliGetMap() == MISSION_MAP_GAME;
    uint32_t cursor = 0;
    while (const CharCliHeroActive* hero = CharCliHeroEnum(&cursor)) {
        HeroActivated(hero);
        if (explorable && hero->agent) {
            HeroSkillsNotice(hero);
            HeroWeaponNotice(hero);
        }
    }
}

// The guild's texts, in this order, each under its own line; a text the guild client lacks
// is left out.
struct GuildTextLine {
    uint32_t index;
    uint32_t textId;
};
constexpr GuildTextLine GUILD_TEXT_LINES[] = {
    {GUILD_CLI_TEXT_OWN_NAME, 32923},
    {GUILD_CLI_TEXT_ANNOUNCEMENT, 32921},
    {GUILD_CLI_TEXT_ANNOUNCEMENT_AUTHOR, 32922},
};

void IGmView::GuildTextsBuild() {
    if (MissionCliGetMap() != MISSION_MAP_OUTPOST) return;
    for (const GuildTextLine& line : GUILD_TEXT_LINES)
        if (const char16_t* text = GuildCliGetTextByIndex(line.index))
            CommCliShowCodedMessage(COMM_CHANNEL_SYSTEM,
                                    TextCodeFormat(line.textId, TEXT_PARAM_STR1, text, TEXT_PARAM_END));
}

void IGmView::ApplyNameMask() {
    const Situation& s = Get().situation;
    uint32_t mask = NAME_MASK_DEFAULT;
    if (MissionCliGetMap() == MISSION_MAP_GAME && (MissionCliGetMissionFlags() & MISSION_FLAG_ALL_NAMES) &&
        PrGetFlag(PREF_FLAG_ALL_NAMES))
        mask = s.observer ? NAME_MASK_ALL_OBSERVER : NAME_MASK_ALL;
    AvSetLabelFilterA(mask);
}

const IGmView::DispatchFamily IGmView::DISPATCH_NOTIFY = {GM_VIEW_NOTIFY_CODES, std::size(GM_VIEW_NOTIFY_CODES),
                                                          Handle};
