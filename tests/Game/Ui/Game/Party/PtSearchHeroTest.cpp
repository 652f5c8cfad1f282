// The hero and henchman pages of the party search: their order, the in-party marks that
// follow the character and party clients, and the buttons the window offers for them.
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/Party/PtSearchRules.h"
#include "PtSearchFixture.h"
#include "support/LogCapture.h"

namespace {

constexpr uint32_t UI_HERO_JOINED = 0x10000038, UI_HERO_ADDED = 0x10000039, UI_HENCHMAN_GONE = 0x10000037;
constexpr uint32_t CHILD_PAGES = 14;

class PtSearchHeroTest : public PtSearchFixture {
protected:
    static uint32_t Entries(uint32_t page) {
        return CtlViewGetPage(FrameGetChild(page, PT_SEARCH_AGENT_LIST_CHILD_VIEW));
    }
    static std::vector<uint32_t> Listed(uint32_t page) {
        std::vector<uint32_t> ids;
        uint32_t frame = 0, code = 0;
        CtlFrameListGetItem(Entries(page), CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            ids.push_back(code);
            const uint32_t after = code;
            frame = 0;
            CtlFrameListGetItem(Entries(page), CTL_FRAME_LIST_AFTER, after, &frame, &code);
        }
        return ids;
    }
    static bool Marked(uint32_t page, uint32_t id) {
        return FrameIsShown(FrameGetChild(CtlFrameListGetItemFrameId(Entries(page), id), PT_SEARCH_AGENT_CHILD_MARKER));
    }
};

// Heroes by primary profession, one unlocked later at the end; the marks follow the party,
// and a notice for a hero without a row changes nothing.
TEST_F(PtSearchHeroTest, HeroesByProfessionNewOnesLast) {
    g_fakePtSearch.heroes = {
        {3, 2, 0, 10, false, nullptr}, {1, 1, 0, 10, false, nullptr}, {2, 2, 0, 10, true, nullptr}};
    g_fakePtSearch.partyHeroes = {2};
    const uint32_t page = FrameCreate(m_parent, 0, 0, PtSearchHeroList, nullptr, nullptr);
    EXPECT_EQ(Listed(page), (std::vector<uint32_t>{1, 3, 2}));
    EXPECT_TRUE(Marked(page, 2));
    EXPECT_FALSE(Marked(page, 3));

    g_fakePtSearch.heroes.push_back({4, 1, 0, 1, false, nullptr});
    uint32_t hero = 4;
    FrameBroadcastMsg(UI_HERO_ADDED, &hero, nullptr);
    EXPECT_EQ(Listed(page), (std::vector<uint32_t>{1, 3, 2, 4}));
    hero = 3;
    FrameBroadcastMsg(UI_HERO_JOINED, &hero, nullptr);
    EXPECT_TRUE(Marked(page, 3));
    hero = 9;
    FrameBroadcastMsg(UI_HERO_JOINED, &hero, nullptr);
    EXPECT_EQ(Listed(page), (std::vector<uint32_t>{1, 3, 2, 4}));
}

// A hero the character client has no data for (never described, or its player tables let
// go of) announced as added: logged and not listed; a described one is still added.
TEST_F(PtSearchHeroTest, AnAddedHeroWithoutDataIsLoggedAndNotListed) {
    g_fakePtSearch.heroes = {{1, 1, 0, 10, false, nullptr}};
    const uint32_t page = FrameCreate(m_parent, 0, 0, PtSearchHeroList, nullptr, nullptr);
    CLogCapture log;
    uint32_t hero = 7;
    FrameBroadcastMsg(UI_HERO_ADDED, &hero, nullptr);
    EXPECT_TRUE(log.Contains("Party search: added hero 7 has no hero data; not listed"));
    EXPECT_EQ(Listed(page), (std::vector<uint32_t>{1}));
    g_fakePtSearch.heroes.push_back({7, 2, 0, 3, false, nullptr});
    FrameBroadcastMsg(UI_HERO_ADDED, &hero, nullptr);
    EXPECT_EQ(Listed(page), (std::vector<uint32_t>{1, 7}));
}

// On the hero page the window offers to dismiss a hero in the party and to add one that is
// not; a henchman leaving the hireable list leaves the page.
TEST_F(PtSearchHeroTest, WindowButtonsForHeroesAndHenchmen) {
    Mission(1, 8, 8);
    Own({}, true);
    g_fakePtSearch.heroes = {{1, 1, 0, 10, false, nullptr}, {2, 2, 0, 10, true, nullptr}};
    g_fakePtSearch.henchmen = {30, 31};
    PtSearchLastTab() = PT_SEARCH_LIST_HEROES;
    const uint32_t window = FrameCreate(m_parent, 0, 0, PartySearch, nullptr, nullptr);
    const uint32_t heroes = CtlPageGetPageFrame(FrameGetChild(window, CHILD_PAGES), PT_SEARCH_LIST_HEROES);
    CtlFrameListSelect(Entries(heroes), 2);
    CallLogTake();
    const uint32_t add = FrameGetChild(window, PT_SEARCH_BTN_HERO_ADD),
                   dismiss = FrameGetChild(window, PT_SEARCH_BTN_DISMISS);
    EXPECT_TRUE(FrameIsShown(add) && FrameIsShown(dismiss));
    EXPECT_FALSE(FrameIsEnabled(add));
    FrameSendMsg(dismiss, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    CtlFrameListSelect(Entries(heroes), 1);
    EXPECT_TRUE(FrameIsEnabled(add));
    EXPECT_FALSE(FrameIsEnabled(dismiss));
    FrameSendMsg(add, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"HeroKick(2)", "HeroAdd(1)"}));

    const uint32_t henchmen = CtlPageGetPageFrame(FrameGetChild(window, CHILD_PAGES), PT_SEARCH_LIST_HENCHMEN);
    g_fakePtSearch.henchmen = {31};
    FrameBroadcastMsg(UI_HENCHMAN_GONE, (void*)30, nullptr);
    EXPECT_EQ(Listed(henchmen), (std::vector<uint32_t>{31}));
    FrameDestroy(window);
}

}  // namespace
