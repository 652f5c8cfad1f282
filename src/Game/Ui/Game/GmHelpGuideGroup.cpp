// One group of the help guide: a header over a list of web links, filled from the clients and
// refilled whenever they announce a change to what the group shows.
#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextNatural.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "Game/Ui/Controls/UiCtlWebLink.h"
#include "Game/Ui/Game/GmHelpGuide.h"
#include "Game/Ui/Game/GmHelpGuideReads.h"
#include "Game/Ui/Game/GmHelpGuideWindow.h"

namespace {

using namespace IGmHelpGuide;

constexpr uint32_t STYLE_HEADER = 768, STYLE_LIST = 768;
constexpr uint32_t PLACE_HEADER = 276, PLACE_LIST = 304;
constexpr float LIST_INDENT = 18.0f;
constexpr uint32_t TEXT_UNKNOWN = 3, TEXT_LITERAL = 8;
constexpr uint32_t TEXT_MISSION_ENTRY = 70139, TEXT_PROFESSION_ENTRY = 70157;

// Indexed by group type, as REFILL_ON is, so the order must follow the HELP_ENTRY_GROUP constants.
constexpr uint32_t CAPTIONS[HELP_ENTRY_GROUP_TYPES] = {69095, 70159, 70160, 70161, 70162, 69096};

struct GeneralLink {
    uint32_t text, url;
};
constexpr GeneralLink GENERAL_LINKS[] = {{69093, 4}, {69091, 5}, {70158, 19}, {69090, 3}, {91435, 39}};

// The UI notifications each group refills on.
constexpr uint32_t MSG_PROFESSIONS = 0x1000004E, MSG_SKILL_BAR = 0x1000005E;
// A group with an empty row subscribes to nothing and keeps the entries it was created with.
const std::vector<uint32_t> REFILL_ON[HELP_ENTRY_GROUP_TYPES] = {
    {0x1000014E, 0x10000152, 0x1000015A},
    {0x100000C8, 0x100000C9, 0x100000CA, 0x100000CB, 0x100000CC, 0x100000CE, 0x100000D5, 0x100000D6},
    {HELP_GUIDE_MSG_MISSIONS_CHANGED},
    {HELP_GUIDE_MSG_SKILLS_CHANGED, MSG_SKILL_BAR},
    {MSG_PROFESSIONS, MSG_SKILL_BAR},
    {},
};

// The mission type text of a mission kind on the outpost (map 0) and on the game map (map 1);
// 0: there is none.
struct MissionTypeTexts {
    uint32_t outpost, game;
};
// The last row must stay {0, 0}: AddMission sends kinds past the table there, so that they take
// the path for a missing type text.
constexpr uint32_t MISSION_KINDS = 22;
constexpr MissionTypeTexts MISSION_TYPE_TEXTS[MISSION_KINDS] = {
    {70144, 70143}, {70151, 70150}, {0, 70145},     {0, 70146},     {70147, 0},     {70149, 70148},
    {70149, 70148}, {70149, 70148}, {70149, 70148}, {70149, 70148}, {70152, 0},     {70154, 70153},
    {70151, 70150}, {70155, 0},     {0, 0},         {70142, 0},     {70141, 70140}, {0, 0},
    {0, 71286},     {77604, 0},     {0, 3},         {0, 0},
};

// Which groups show their lists: every group starts open, and a closed header is remembered
// while any group lives.
constexpr uint32_t ALL_GROUPS_OPEN = (1u << HELP_ENTRY_GROUP_TYPES) - 1;
// One bit for each group type, shared by all group frames: closing type 2 clears the bit worth 4,
// and the next group of type 2 is created closed. The bits outlive a single group but not the last
// one.
uint32_t s_openGroups;
uint32_t s_liveGroups;
// The style of the group being created (the controller sees only its create parameter).
uint32_t s_createStyle;

// Asks the link frame for the text it shows. An empty array gives an empty string, so its pointer
// is never read as a terminated string.
std::u16string LinkText(uint32_t link) {
    Array<char16_t> text;
    FrameSendMsg(link, UI_CTL_WEB_LINK_MSG_GET_TEXT, nullptr, &text);
    return text.Count() ? std::u16string(text.Ptr()) : std::u16string();
}

// Links of the sorted groups order by their shown text, runs of digits by value.
uint32_t ByText(uint32_t a, uint32_t b) { return CtlTextNaturalCompare(LinkText(a).c_str(), LinkText(b).c_str()) > 0; }

// The controller behind one group frame. It owns a list child and, if the style asks for one, a
// header child. Fill rebuilds the list from the clients' current state, on creation and again
// through Refill; no entry is updated in place for a changed subject. Entries whose page is not
// available stay in the list but hidden, and the number of available ones is kept so that the
// parent can be told when the group gains its first or loses its last.
class CGroup : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnDestroy() override;
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void Measure(void* p1) const;
    void Refill(uint32_t msgId, const void* p1);
    bool PagesAvailable() const { return m_availablePageCount != 0; }

private:
    // Needs the list child, so it can be called only after OnCreate has made it.
    uint32_t List() const {
        const uint32_t list = FrameGetChild(m_frameId, HELP_ENTRY_GROUP_CHILD_LIST);
        ASSERT_TEXT(list, "listFrame");
        return list;
    }
    void Arrange(float w, float h, MathVec2* occupied) const;
    void CountAvailable(bool up);
    void RemoveAll();
    void Fill();
    uint32_t AddEntry(const char16_t* coded);
    void AddMission(uint32_t mission, uint32_t map);
    void AddSkill(uint32_t skill);
    void FillQuests();
    void FillGuilds();
    void FillRecentSkills();
    void FillProfessions();

    // Starts at an out of range value, which OnCreate must replace before the type is used as an
    // index or a shift.
    uint32_t m_groupType = HELP_ENTRY_GROUP_TYPES;
    // Goes on counting across refills, so a new entry does not take the child code of one removed
    // earlier: after a fill of three entries with codes 0 to 2, the next fill starts at 3.
    uint32_t m_nextEntryCode = 0;
    // Must equal the number of entries in the list that last reported an available page. AddEntry,
    // RemoveAll and OnNotify keep it so through CountAvailable.
    uint32_t m_availablePageCount = 0;
};

// The order matters: the type is needed for the open bit and the caption, and the list must exist
// before Fill adds to it. The frame subscribes to its refill messages last, once the first fill is
// done.
void CGroup::OnCreate(void* p1, uint32_t) {
    // The create parameter is a pointer to a pointer-sized value holding the group type; a null
    // one becomes the out of range type and trips the assert.
    m_groupType = p1 ? (uint32_t) * (const uintptr_t*)p1 : HELP_ENTRY_GROUP_TYPES;
    ASSERT_TEXT(m_groupType < HELP_ENTRY_GROUP_TYPES, "m_groupType < HELP_ENTRY_GROUP_TYPES");
    // The first live group opens all types again; later ones take over what the player left open
    // or closed.
    if (s_liveGroups++ == 0) s_openGroups = ALL_GROUPS_OPEN;
    const bool open = (s_openGroups >> m_groupType) & 1;
    const uint32_t caption = CAPTIONS[m_groupType];
    if (s_createStyle & HELP_ENTRY_GROUP_STYLE_HEADER) {
        const uint32_t header = FrameCreate(m_frameId, STYLE_HEADER, HELP_ENTRY_GROUP_CHILD_HEADER,
                                            UiCtlGroupHeaderProc, (void*)TextCode(caption), nullptr);
        FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)open, nullptr);
    }
    const uint32_t list =
        FrameCreate(m_frameId, STYLE_LIST, HELP_ENTRY_GROUP_CHILD_LIST, CtlFrameListProc, nullptr, nullptr);
    FrameShow(list, open);
    // Only these two groups are sorted by text. The others keep the order in which Fill adds,
    // which for the recent ones is the latest first.
    if (m_groupType == HELP_ENTRY_GROUP_QUESTS || m_groupType == HELP_ENTRY_GROUP_GUILDS)
        CtlFrameListSetSortHandler(list, ByText);
    Fill();
    if (uint32_t header = FrameGetChild(m_frameId, HELP_ENTRY_GROUP_CHILD_HEADER))
        FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_SET_NAME, (void*)TextCode(caption), nullptr);
    for (uint32_t msg : REFILL_ON[m_groupType]) FrameSubscribeMsg(m_frameId, msg);
}

void CGroup::OnDestroy() {
    if (--s_liveGroups == 0) s_openGroups = 0;
}

// Counts one entry up or down and tells the parent only when the count leaves or reaches zero. If
// three pages become available one after another, the parent gets a single notice with 1; it gets
// 0 when the last of them goes.
void CGroup::CountAvailable(bool up) {
    if (up) {
        if (m_availablePageCount++ == 0)
            FrameNotifyParent(m_frameId, HELP_ENTRY_GROUP_NOTIFY_AVAILABLE, (void*)(uintptr_t)1, nullptr);
        return;
    }
    ASSERT_TEXT(m_availablePageCount, "m_availablePageCount");
    if (--m_availablePageCount == 0)
        FrameNotifyParent(m_frameId, HELP_ENTRY_GROUP_NOTIFY_AVAILABLE, (void*)(uintptr_t)0, nullptr);
}

// Takes each entry's share out of the available count before removing it, so the count must end at
// zero. A refill of a group with available pages therefore tells the parent 0 here, and 1 again if
// a new entry is available.
void CGroup::RemoveAll() {
    const uint32_t list = List();
    for (uint32_t item = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); item;) {
        // The next sibling is looked up before the removal, while the item is still a child of the
        // list to search from.
        const uint32_t next = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, item);
        uint32_t available = 0;
        FrameSendMsg(item, UI_CTL_WEB_LINK_MSG_GET_AVAILABLE, nullptr, &available);
        if (available) CountAvailable(false);
        FrameSendMsg(list, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)FrameGetChildCode(item), nullptr);
        item = next;
    }
    ASSERT_TEXT(!m_availablePageCount, "!m_availablePageCount");
}

// Adds a link with its label and returns its frame, to which the caller then sends the subject.
// The availability read here is the starting state; changes after that arrive through OnNotify,
// which adjusts the same count and visibility.
uint32_t CGroup::AddEntry(const char16_t* coded) {
    const uint32_t entry =
        CtlFrameListAddItem(List(), UI_CTL_WEB_LINK_STYLE_TALL, m_nextEntryCode++, UiCtlWebLinkProc, nullptr);
    uint32_t available = 0;
    FrameSendMsg(entry, UI_CTL_WEB_LINK_MSG_GET_AVAILABLE, nullptr, &available);
    if (available) CountAvailable(true);
    FrameShow(entry, available != 0);
    FrameSendMsg(entry, UI_CTL_WEB_LINK_MSG_SET_LABEL, (void*)coded, nullptr);
    return entry;
}

void CGroup::AddMission(uint32_t mission, uint32_t map) {
    // Both come from the server's map messages: one outside the tables has no page.
    if (mission >= MISSIONS || map > 1) {
        LogMsgA(LOG_ERROR, "HelpGuide: no page for mission %u on map %u", mission, map);
        return;
    }
    const ConstMissionClientData* record = ConstMissionGetClientData(mission);
    // The clamp keeps the index inside the table: kind 30 uses row 21, which has no text for
    // either map.
    const MissionTypeTexts& types = MISSION_TYPE_TEXTS[record->kind < MISSION_KINDS ? record->kind : MISSION_KINDS - 1];
    uint32_t typeText = map ? types.game : types.outpost;
    // A kind can lack a text for one map only: kind 2 has one for the game map but 0 for the
    // outpost. The entry is still made, with the unknown text as its type.
    if (!typeText) {
        LogMsgA(LOG_ERROR,
                "CHelpEntryGroupFrame::CreateEntryForWikiMission() ERROR: There's no type string for missionId %u "
                "and missionMap (%u)",
                mission, map);
        typeText = TEXT_UNKNOWN;
    }
    // The name and the type are coded strings that become parameters of a third one, so each is
    // first written to a buffer of its own that lasts until the format call is done.
    Array<char16_t> name, type;
    TextCodeToBuffer(&name, record->nameText);
    TextCodeToBuffer(&type, typeText);
    const uint32_t entry = AddEntry(TextCodeFormat(TEXT_MISSION_ENTRY, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_CODED2,
                                                   type.Ptr(), TEXT_PARAM_END));
    UiCtlWebLinkMission subject = {mission, map};
    FrameSendMsg(entry, UI_CTL_WEB_LINK_MSG_SET_MISSION, &subject, nullptr);
}

// The skill must be below SKILLS, as nothing is checked here: HelpGuideNoteSkill refuses larger
// ids and FillProfessions tests the ones from the skill bar.
void CGroup::AddSkill(uint32_t skill) {
    const uint32_t entry = AddEntry(TextCode(ConstSkillGet(skill)->nameText));
    FrameSendMsg(entry, UI_CTL_WEB_LINK_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
}

// Adds the named challenges, then the current mission if the quest list has objective rows. The
// sort handler orders by text, so the mission need not be shown last. Between loads the mission id
// is MISSIONS, which AddMission logs and leaves out.
void CGroup::FillQuests() {
    uint32_t cursor = 0;
    for (uint32_t quest = ReadQuestNext(&cursor); quest != QUEST_END; quest = ReadQuestNext(&cursor)) {
        const char16_t* name = ReadQuestName(quest);
        if (!name || quest >= UI_CTL_WEB_LINK_CHALLENGES) continue;
        const uint32_t entry = AddEntry(name);
        FrameSendMsg(entry, UI_CTL_WEB_LINK_MSG_SET_CHALLENGE, (void*)(uintptr_t)quest, nullptr);
    }
    if (ReadHasObjectives()) AddMission(ReadMission(), ReadMissionMap());
}

// ReadGuildNames may give a name twice, for instance when a guild of the alliance has also sent an
// invitation, so names already added are skipped and each guild name gets one link.
void CGroup::FillGuilds() {
    std::vector<std::u16string> added;
    for (const std::u16string& name : ReadGuildNames()) {
        bool known = false;
        for (const std::u16string& a : added) known = known || a == name;
        if (known) continue;
        added.push_back(name);
        // A guild name is plain text while AddEntry takes a coded string, so it is wrapped as the
        // parameter of the literal text.
        const uint32_t entry = AddEntry(TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, name.c_str(), TEXT_PARAM_END));
        FrameSendMsg(entry, UI_CTL_WEB_LINK_MSG_SET_GUILD, (void*)name.c_str(), nullptr);
    }
}

// Walks the skills from the latest and leaves out those on the controlled agent's bar, which is
// why this group also refills on skill bar changes. Skipped skills do not use up the limit: with
// 10, 20 and 30 noted and 20 on the bar, 10 and 30 are added if the limit allows two. With no
// agent no slot is read, so nothing is left out.
void CGroup::FillRecentSkills() {
    const uint32_t agent = ReadControlledAgent();
    uint32_t count = 0;
    const uint32_t* skills = HelpGuideGetRecentSkills(&count);
    uint32_t made = 0;
    for (uint32_t i = 0; i < count && made < HELP_GUIDE_RECENT_SKILLS_SHOWN; ++i) {
        bool onBar = false;
        for (uint32_t slot = 0; agent && slot < CHAR_SKILL_HOTKEYS; ++slot)
            onBar = onBar || ReadSkillBarSkill(agent, slot) == skills[i];
        if (onBar) continue;
        AddSkill(skills[i]);
        ++made;
    }
}

// Lists the primary profession, the secondary one, then the skills on the bar in slot order.
// Without a controlled agent the group stays empty.
void CGroup::FillProfessions() {
    const uint32_t agent = ReadControlledAgent();
    if (!agent) return;
    uint32_t professions[2] = {};
    ReadProfessions(agent, &professions[0], &professions[1]);
    for (uint32_t profession : professions) {
        // Profession 0 gets no entry, so a character with only a primary profession has one here.
        if (!profession || profession >= CHAR_PROFESSIONS) continue;
        Array<char16_t> name;
        TextCodeToBuffer(&name, ConstCharGetProfessionName(profession));
        const uint32_t entry =
            AddEntry(TextCodeFormat(TEXT_PROFESSION_ENTRY, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_END));
        FrameSendMsg(entry, UI_CTL_WEB_LINK_MSG_SET_PROFESSION, (void*)(uintptr_t)profession, nullptr);
    }
    for (uint32_t slot = 0; slot < CHAR_SKILL_HOTKEYS; ++slot) {
        const uint32_t skill = ReadSkillBarSkill(agent, slot);
        if (skill && skill < SKILLS) AddSkill(skill);
    }
}

// Rebuilds the whole list for the group's type. On creation RemoveAll finds nothing to remove; on
// a refill it must run first, or the old entries would stay beside the new ones.
void CGroup::Fill() {
    RemoveAll();
    switch (m_groupType) {
        case HELP_ENTRY_GROUP_QUESTS: FillQuests(); break;
        case HELP_ENTRY_GROUP_GUILDS: FillGuilds(); break;
        case HELP_ENTRY_GROUP_RECENT_MISSIONS: {
            uint32_t count = 0;
            const HelpGuideMission* missions = HelpGuideGetRecentMissions(&count);
            for (uint32_t i = 0; i < count; ++i) AddMission(missions[i].mission, missions[i].map);
            break;
        }
        case HELP_ENTRY_GROUP_RECENT_SKILLS: FillRecentSkills(); break;
        case HELP_ENTRY_GROUP_PROFESSIONS: FillProfessions(); break;
        case HELP_ENTRY_GROUP_GENERAL:
            for (const GeneralLink& link : GENERAL_LINKS) {
                const uint32_t entry = AddEntry(TextCode(link.text));
                FrameSendMsg(entry, UI_CTL_WEB_LINK_MSG_SET_URL, (void*)(uintptr_t)link.url, nullptr);
            }
            break;
        default: break;
    }
    // The number of entries may have changed, and with it the height the group needs.
    FrameInvalidateLayout(m_frameId);
}

void CGroup::Refill(uint32_t msgId, const void* p1) {
    // The agent notices count only for the agent the player controls.
    if (msgId == MSG_PROFESSIONS || msgId == MSG_SKILL_BAR) {
        // For these two messages p1 points to the agent id, so a change to another character's bar
        // or professions does not rebuild the list. The other messages refill whatever their
        // parameter.
        if (!p1 || *(const uint32_t*)p1 != ReadControlledAgent()) return;
    }
    Fill();
}

// Handles notices from two children. The header reports being opened or closed. The list passes on
// a notice from one of its entries, with the entry's own message in p1, so the inner childCode
// names the entry and the outer one the list.
void CGroup::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    if (m->childCode == HELP_ENTRY_GROUP_CHILD_HEADER) {
        if (m->notifyId != UI_CTL_GROUP_HEADER_NOTIFY_OPEN) return;
        const bool open = m->p1 != nullptr;
        FrameShow(List(), open);
        if (open) s_openGroups |= 1u << m_groupType;
        else s_openGroups &= ~(1u << m_groupType);
        // Arrange leaves out a hidden list, so the group has to be laid out again when the list is
        // shown or hidden.
        FrameInvalidateLayout(m_frameId);
        return;
    }
    if (m->childCode != HELP_ENTRY_GROUP_CHILD_LIST || m->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM || !m->p1) return;
    const FrameNotifyMsg* entry = (const FrameNotifyMsg*)m->p1;
    if (entry->notifyId == UI_CTL_WEB_LINK_NOTIFY_AVAILABLE) {
        // Each notice moves the count by one, so it relies on an entry reporting only real changes
        // of its availability.
        CountAvailable(entry->p1 != nullptr);
        if (uint32_t item = CtlFrameListGetItemFrameId(List(), entry->childCode)) FrameShow(item, entry->p1 != nullptr);
    } else if (entry->notifyId == UI_CTL_WEB_LINK_NOTIFY_RESOLVED && !entry->p1) {
        CtlSendMsg96(List(), entry->childCode);
    }
}

// Margins {x0, y0, x1, y1}: the header along the top at its own width, then the list indented
// below it while the group is open.
void CGroup::Arrange(float w, float h, MathVec2* occupied) const {
    // Measuring and placing run through the same steps, so the size asked for matches the layout
    // made later. A non-null occupied selects measuring, which moves no child.
    MathRect margins = {0.0f, 0.0f, w, h};
    auto put = [&](uint32_t child, uint32_t flags) {
        if (occupied) FrameMeasureMargins(child, flags, &margins, occupied, nullptr);
        else FrameSetMargins(child, flags, &margins, nullptr);
    };
    if (uint32_t header = FrameGetChild(m_frameId, HELP_ENTRY_GROUP_CHILD_HEADER)) put(header, PLACE_HEADER);
    // The indent comes after the header has been put, so it shifts the list alone: at a width of
    // 200 the list starts at 18 and has 182 left.
    if (occupied) FrameInsetMarginsMeasure(LIST_INDENT, FRAME_PLACE_LEFT, &margins, occupied);
    else FrameInsetMargins(LIST_INDENT, FRAME_PLACE_LEFT, &margins);
    const uint32_t list = List();
    if (FrameIsShown(list)) put(list, PLACE_LIST);
}

void CGroup::OnSized(void* p1) {
    const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
    if (sized) Arrange(sized->clientW, sized->clientH, nullptr);
}

// The result starts at zero because Arrange hands it to each measuring step in turn to take in
// what that child occupies.
void CGroup::Measure(void* p1) const {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
    if (!m || !m->result) return;
    *m->result = {0.0f, 0.0f};
    Arrange(m->availW, m->availH, m->result);
}

}  // namespace

// Answers the messages that need the group's own state and passes the rest to UiCtlInstance.
// Messages can arrive while no instance exists, so the instance is fetched only when made is true;
// until then the availability query answers 0.
void HelpEntryGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const bool made = hdr->param && *hdr->param;
    switch (hdr->msgId) {
        // Stored before UiCtlInstance runs below, because OnCreate reads the style during that
        // call. OnCreate tests it before making any child frame.
        case FRAME_MSG_CREATE: s_createStyle = hdr->style; break;
        case HELP_ENTRY_GROUP_MSG_GET_AVAILABLE:
            ASSERT_TEXT(p2, "pagesAreAvailable");
            *(uint32_t*)p2 = made && ((const CGroup*)UiCtlInstanceGet(hdr))->PagesAvailable();
            return;
        case FRAME_MSG_MEASURE:
            if (made) {
                ((const CGroup*)UiCtlInstanceGet(hdr))->Measure(p1);
                return;
            }
            break;
        default:
            // Ids from 0x10000000 up are the range of the subscribed UI notifications, and all
            // that reach this branch go to Refill instead of the base handling. A group message
            // with its own case above is not affected.
            if (made && hdr->msgId >= 0x10000000) {
                ((CGroup*)UiCtlInstanceGet(hdr))->Refill(hdr->msgId, p1);
                return;
            }
            break;
    }
    UiCtlInstance<CGroup>(hdr, p1, p2);
}
