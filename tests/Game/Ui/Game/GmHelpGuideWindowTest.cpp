// The help guide's window on the frame harness: which links each group shows (read back by
// clicking them, as the address each opens), the refills on the clients' notices, the
// remembered closed groups, the search row, and a guild name on its way to the opener. The
// clients below are knobs (support/fakes/FakeHelpGuideReads.h).
#include "Game/Ui/Game/GmHelpGuideWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Services/Url.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "Game/Ui/Controls/UiCtlWebLink.h"
#include "Game/Ui/Game/GmHelpGuide.h"
#include "Game/Ui/UiUrl.h"
#include "support/FakeUrlOpener.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeHelpGuideReads.h"
#include "support/fakes/FakeUiPrefs.h"

void FakeUiRegisterTextFilesOnce();

namespace {

std::string Wiki(const std::string& page) {
    char url[UI_CTL_WEB_LINK_URL_CHARS];
    UrlBuild(URL_ID_WIKI_PAGE, page.c_str(), sizeof(url), url);
    return url;
}

std::string UrlOf(uint32_t id) {
    char url[UI_CTL_WEB_LINK_URL_CHARS];
    UrlGet(id, sizeof(url), url);
    return url;
}

struct Guide {
    CFrameDriverHarness h;
    uint32_t owner = 0, dialog = 0;
    std::vector<std::string> opened;

    Guide() {
        FakeUiRegisterTextFilesOnce();
        UrlSetLanguage(0);
        g_fakeHelpGuide = {};
        HelpGuideCreate();
        owner = FrameCreate(0, 0, 1, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(owner, UI_MSG_OPEN_URL);
        h.Frames().On(0, UI_MSG_OPEN_URL,
                      [this](const FrameMsgHdr*, void* p1, void*) { opened.push_back((const char*)p1); });
    }
    ~Guide() {
        Close();
        FrameDestroy(owner);
        HelpGuideDestroy();
    }
    void Open(uint32_t code = 2) {
        dialog = FrameCreate(0, 0, code, GmHelpGuideDlgProc, nullptr, u"HelpGuide");
        const MathVec2 at = {0.0f, 0.0f}, size = {320.0f, 480.0f};
        FrameSetRect(dialog, &at, &size);
        h.Run(16);
    }
    void Close() {
        if (dialog) FrameDestroy(dialog);
        dialog = 0;
    }
    uint32_t Page() const { return CtlViewGetPage(FrameGetChild(dialog, GM_HELP_GUIDE_CHILD_VIEW)); }
    uint32_t Group(HelpEntryGroupType type) const {
        const uint32_t list = FrameGetChild(Page(), type == HELP_ENTRY_GROUP_GENERAL ? GM_HELP_GUIDE_PAGE_CHILD_GENERAL
                                                                                     : GM_HELP_GUIDE_PAGE_CHILD_GROUPS);
        return CtlFrameListGetItemFrameId(list, type);
    }
    uint32_t List(HelpEntryGroupType type) const { return FrameGetChild(Group(type), HELP_ENTRY_GROUP_CHILD_LIST); }
    // The addresses the group's links open, in list order.
    std::vector<std::string> Links(HelpEntryGroupType type) {
        std::vector<std::string> links;
        const uint32_t list = List(type);
        uint32_t frame = 0, code = 0;
        CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            opened.clear();
            FrameSendMsg(FrameGetChild(frame, 0), CTL_TEXT_BTN_MSG_CLICK, nullptr, nullptr);
            links.push_back(opened.empty() ? "-" : opened.back());
            const uint32_t sibling = code;
            frame = 0;
            CtlFrameListGetItem(list, CTL_FRAME_LIST_AFTER, sibling, &frame, &code);
        }
        opened.clear();
        return links;
    }
};

std::string Skill(uint32_t id) { return Wiki("Game_link:Skill_" + std::to_string(id)); }

}  // namespace

// The general links in their fixed order; a group with no links is hidden on the page.
TEST(GmHelpGuideWindow, GeneralLinksAndEmptyGroupsHidden) {
    Guide g;
    g.Open();
    EXPECT_EQ(g.Links(HELP_ENTRY_GROUP_GENERAL),
              (std::vector<std::string>{UrlOf(4), UrlOf(5), UrlOf(19), UrlOf(3), UrlOf(39)}));
    EXPECT_TRUE(FrameIsShown(g.Group(HELP_ENTRY_GROUP_GENERAL)));
    EXPECT_FALSE(FrameIsShown(g.Group(HELP_ENTRY_GROUP_GUILDS)));
    EXPECT_FALSE(FrameIsShown(g.Group(HELP_ENTRY_GROUP_RECENT_SKILLS)));
}

// Recent skills: at most ten, the latest first, never one on the player's skill bar; the
// professions group lists both professions and the bar. A skill noted later refills the
// group and shows it.
TEST(GmHelpGuideWindow, RecentSkillsSkipTheBarAndRefill) {
    Guide g;
    g_fakeHelpGuide.controlled = 7;
    g_fakeHelpGuide.primary = 2;
    g_fakeHelpGuide.secondary = 5;
    g_fakeHelpGuide.bar[0] = 104;
    g_fakeHelpGuide.bar[3] = 200;
    for (uint32_t skill = 101; skill <= 113; ++skill) HelpGuideNoteSkill(skill);
    g.Open();
    std::vector<std::string> want;
    for (uint32_t skill = 113; want.size() < 10; --skill)
        if (skill != 104) want.push_back(Skill(skill));
    EXPECT_EQ(g.Links(HELP_ENTRY_GROUP_RECENT_SKILLS), want);
    EXPECT_EQ(g.Links(HELP_ENTRY_GROUP_PROFESSIONS),
              (std::vector<std::string>{Wiki("Game_link:Skills_for_profession_2"),
                                        Wiki("Game_link:Skills_for_profession_5"), Skill(104), Skill(200)}));
    HelpGuideNoteSkill(300);
    EXPECT_EQ(g.Links(HELP_ENTRY_GROUP_RECENT_SKILLS).front(), Skill(300));
    // Another agent's skill bar changing refills nothing; the player's does.
    g_fakeHelpGuide.bar[1] = 300;
    uint32_t other = 8;
    FrameBroadcastMsg(0x1000005E, &other, nullptr);
    EXPECT_EQ(g.Links(HELP_ENTRY_GROUP_RECENT_SKILLS).front(), Skill(300));
    uint32_t player = 7;
    FrameBroadcastMsg(0x1000005E, &player, nullptr);
    EXPECT_EQ(g.Links(HELP_ENTRY_GROUP_RECENT_SKILLS).front(), Skill(113));
}

// A guild in the alliance and among the invitations gets one link.
TEST(GmHelpGuideWindow, GuildsOnceEach) {
    Guide g;
    g_fakeHelpGuide.guildNames = {u"Bears", u"Ants", u"Bears"};
    g.Open();
    std::vector<std::string> links = g.Links(HELP_ENTRY_GROUP_GUILDS);
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::string>{Wiki("Guild:Ants"), Wiki("Guild:Bears")}));
    EXPECT_TRUE(FrameIsShown(g.Group(HELP_ENTRY_GROUP_GUILDS)));
}

// The page shorter than its view hangs from the view's top, not from its foot.
TEST(GmHelpGuideWindow, ShortPageHangsFromTheTop) {
    Guide g;
    g.Open();
    MathVec2 at{}, size{}, shownAt{}, shown{};
    FrameGetPlacement(g.Page(), &at, &size, nullptr, nullptr);
    FrameGetPlacement(FrameGetParent(g.Page()), &shownAt, &shown, nullptr, nullptr);
    ASSERT_GT(size.y, 0.0f);
    ASSERT_LT(size.y, shown.y);
    EXPECT_NEAR(at.y + size.y, shown.y, 1.0f) << "page " << at.y << "+" << size.y << " in " << shown.y;
}

// Another player's guild name reaches the address opener encoded into the wiki page's
// address, as the one argument of the opener (no shell between), never as an address itself.
TEST(GmHelpGuideWindow, GuildNameReachesTheOpenerEncoded) {
    Guide g;
    CFakeUrlOpener opener;
    g_fakeUiPrefs.flags[67] = 0;  // no warning before opening
    g_fakeUiPrefs.flags[68] = 0;
    g_fakeHelpGuide.guildNames = {u"A&B / C"};
    g.Open();
    const std::vector<std::string> links = g.Links(HELP_ENTRY_GROUP_GUILDS);
    ASSERT_EQ(links.size(), 1u);
    char encoded[64];
    UrlEncode(encoded, sizeof(encoded), "A&B / C");
    EXPECT_EQ(std::string(encoded).find_first_of("&/ "), std::string::npos) << encoded;
    EXPECT_EQ(links[0], Wiki(std::string("Guild:") + encoded));
    UiUrlOnOpenMsg(0, links[0].c_str());
    EXPECT_EQ(opener.Opened(), links[0] + "|1");
    g_fakeUiPrefs.flags.erase(67);
    g_fakeUiPrefs.flags.erase(68);
}

// The quests and the current mission while the quest list has rows; recent missions as
// noted. A mission kind without a type text is logged and still linked.
TEST(GmHelpGuideWindow, QuestsAndMissions) {
    Guide g;
    g_fakeHelpGuide.quests = {{12, u"\x0108\x0101"}};
    g_fakeHelpGuide.objectives = true;
    uint32_t noType = MISSIONS;
    for (uint32_t m = 0; m < MISSIONS && noType == MISSIONS; ++m)
        if (ConstMissionGetClientData(m)->kind == 4) noType = m;  // kind 4 has no game-map text
    ASSERT_LT(noType, MISSIONS);
    g_fakeHelpGuide.mission = noType;
    g_fakeHelpGuide.missionMap = 1;
    CLogCapture log;
    g.Open();
    std::vector<std::string> links = g.Links(HELP_ENTRY_GROUP_QUESTS);
    ASSERT_EQ(links.size(), 2u);  // sorted by their texts
    EXPECT_EQ(std::count(links.begin(), links.end(), Wiki("Game_link:Quest_12")), 1);
    EXPECT_TRUE(log.Contains("There's no type string for missionId " + std::to_string(noType) + " and missionMap (1)"));
    HelpGuideNoteMission(3, 0);
    HelpGuideNoteMission(noType, 1);
    EXPECT_EQ(g.Links(HELP_ENTRY_GROUP_RECENT_MISSIONS).size(), 2u);
}

// Closing a group's header hides its list, and the next guide opens with it closed.
TEST(GmHelpGuideWindow, ClosedGroupsAreRemembered) {
    Guide g;
    g_fakeHelpGuide.guildNames = {u"Ants"};
    g.Open();
    const uint32_t header = FrameGetChild(g.Group(HELP_ENTRY_GROUP_GUILDS), HELP_ENTRY_GROUP_CHILD_HEADER);
    ASSERT_TRUE(header);
    EXPECT_TRUE(FrameIsShown(g.List(HELP_ENTRY_GROUP_GUILDS)));
    FrameNotifyParent(header, UI_CTL_GROUP_HEADER_NOTIFY_OPEN, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(g.List(HELP_ENTRY_GROUP_GUILDS)));
    // A second guide while the first lives opens the group closed.
    const uint32_t first = g.dialog;
    g.Open(3);
    EXPECT_FALSE(FrameIsShown(g.List(HELP_ENTRY_GROUP_GUILDS)));
    EXPECT_TRUE(FrameIsShown(g.List(HELP_ENTRY_GROUP_GENERAL)));
    FrameDestroy(first);
}

// An empty search opens the wiki's start page; a text is encoded into the search address
// (never taken as an address), by the button or by Enter in the entry.
TEST(GmHelpGuideWindow, Search) {
    Guide g;
    g.Open();
    const uint32_t button = FrameGetChild(g.dialog, GM_HELP_GUIDE_CHILD_SEARCH_BUTTON);
    const uint32_t edit = FrameGetChild(g.dialog, GM_HELP_GUIDE_CHILD_SEARCH_EDIT);
    FrameNotifyParent(button, CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    ASSERT_EQ(g.opened.size(), 1u);
    EXPECT_EQ(g.opened[0], UrlOf(20));
    CtlEditSetText(edit, u"http://evil/ x&y");
    FrameNotifyParent(edit, CTL_EDIT_NOTIFY_ENTER, nullptr, nullptr);
    char search[UI_CTL_WEB_LINK_URL_CHARS];
    UrlBuildSearch(u"http://evil/ x&y", sizeof(search), search);
    ASSERT_EQ(g.opened.size(), 2u);
    EXPECT_EQ(g.opened[1], search);
}
