// The party search's advert list over the real party client fed through its protocol: the
// language filter and its counts, the request order, an own advert changing type, request
// notices for adverts no category holds, an advert's tooltip; and the size texts and
// headings it picks.
#include "PtSearchFixture.h"

#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/Party/PtSearchRules.h"
#include "Game/Ui/Game/Party/PtUtil.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakePtNeighbours.h"

namespace {

class PtSearchListTest : public PtSearchFixture {
protected:
    uint32_t List() { return FrameCreate(m_parent, 0, 0, PtSearchPartyList, nullptr, nullptr); }
    static bool CategoryShown(uint32_t list, uint32_t type) {
        return CtlFrameListIsItemShown(CtlViewGetPage(FrameGetChild(list, PT_SEARCH_PARTY_LIST_CHILD_VIEW)), type);
    }
    // The shown adverts of a category, in list order.
    static std::vector<uint32_t> Shown(uint32_t list, uint32_t type) {
        const uint32_t entries = FrameGetChild(Category(list, type), PT_SEARCH_CATEGORY_CHILD_LIST);
        std::vector<uint32_t> ids;
        uint32_t frame = 0, code = 0;
        CtlFrameListGetShownItem(entries, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            ids.push_back(code);
            const uint32_t after = code;
            frame = 0;
            CtlFrameListGetShownItem(entries, CTL_FRAME_LIST_AFTER, after, &frame, &code);
        }
        return ids;
    }
    static uint32_t CountShown(uint32_t list, uint32_t type) {
        uint32_t shown = 0;
        FrameSendMsg(Category(list, type), PT_SEARCH_CATEGORY_MSG_COUNT_SHOWN, nullptr, &shown);
        return shown;
    }
};

// In territory 2 an advert of another language region is hidden unless every language is
// shown or a request joins it to the own advert.
TEST_F(PtSearchListTest, LanguageFilterHidesOtherRegionsUntilAllowedOrAsked) {
    g_fakePt.territory = 2;
    g_fakePtSearch.region = 0;
    Advertise({5, 1, 0, 1});
    Advertise({6, 1, 3, 2});
    Advertise({OWN_AD, 2, 0, 3});
    ASSERT_TRUE(m_conn.Receive(0x1df, {OWN_AD}));
    const uint32_t list = List();
    EXPECT_EQ(Shown(list, 1), (std::vector<uint32_t>{5}));
    EXPECT_EQ(CountShown(list, 1), 1u);

    ASSERT_TRUE(m_conn.Receive(0x1dc, {6u, OWN_AD}));  // it asked to join the own advert
    EXPECT_EQ(Shown(list, 1), (std::vector<uint32_t>{6, 5}));
    EXPECT_EQ(CountShown(list, 1), 2u);
    ASSERT_TRUE(m_conn.Receive(0x1dd, {6u, OWN_AD}));
    EXPECT_EQ(Shown(list, 1), (std::vector<uint32_t>{5}));

    PrSetFlag(PREF_ALL_LANGUAGES, 1);
    FrameSendMsg(list, PT_SEARCH_LIST_MSG_FILTER, nullptr, nullptr);
    EXPECT_EQ(Shown(list, 1), (std::vector<uint32_t>{5, 6}));

    // Outside territory 2 nothing is filtered, and a category without adverts stays hidden.
    g_fakePt.territory = 1;
    PrSetFlag(PREF_ALL_LANGUAGES, 0);
    FrameSendMsg(list, PT_SEARCH_LIST_MSG_FILTER, nullptr, nullptr);
    EXPECT_EQ(Shown(list, 1), (std::vector<uint32_t>{5, 6}));
    EXPECT_FALSE(CategoryShown(list, 0));
    Advertise({7, 0, 4, 1});
    EXPECT_TRUE(CategoryShown(list, 0));
}

// Mutual requests first, then the adverts the player asked, then those that asked the player,
// each rank by order key; a request ending moves the advert back at once.
TEST_F(PtSearchListTest, RequestsOrderTheCategory) {
    for (const Ad& ad : {Ad{5, 0, 0, 30}, Ad{6, 0, 0, 10}, Ad{7, 0, 0, 20}, Ad{8, 0, 0, 40}, Ad{OWN_AD, 2, 0, 1}})
        Advertise(ad);
    ASSERT_TRUE(m_conn.Receive(0x1df, {OWN_AD}));
    const uint32_t list = List();
    EXPECT_EQ(Shown(list, 0), (std::vector<uint32_t>{6, 7, 5, 8}));
    ASSERT_TRUE(m_conn.Receive(0x1dc, {OWN_AD, 5u}));
    ASSERT_TRUE(m_conn.Receive(0x1dc, {6u, OWN_AD}));
    ASSERT_TRUE(m_conn.Receive(0x1dc, {OWN_AD, 8u}));
    ASSERT_TRUE(m_conn.Receive(0x1dc, {8u, OWN_AD}));
    EXPECT_EQ(Shown(list, 0), (std::vector<uint32_t>{8, 5, 6, 7}));
    ASSERT_TRUE(m_conn.Receive(0x1dd, {OWN_AD, 8u}));
    ASSERT_TRUE(m_conn.Receive(0x1dd, {8u, OWN_AD}));
    EXPECT_EQ(Shown(list, 0), (std::vector<uint32_t>{5, 6, 7, 8}));
}

// The own advert's new type moves it to that category at once, keeping the selection; other
// adverts' changes stay where the party client put them.
TEST_F(PtSearchListTest, OwnAdvertTypeChangeMovesIt) {
    Advertise({5, 1, 0, 1});
    Advertise({OWN_AD, 2, 0, 2});
    ASSERT_TRUE(m_conn.Receive(0x1df, {OWN_AD}));
    const uint32_t list = List();
    EXPECT_EQ(Shown(list, 2), (std::vector<uint32_t>{OWN_AD}));
    uint32_t selected = 0;
    FrameSendMsg(list, PT_SEARCH_LIST_MSG_SELECTION, nullptr, &selected);
    EXPECT_EQ(selected, 5u);  // the first shown category in type order with an advert

    ASSERT_TRUE(m_conn.Receive(0x1e2, {OWN_AD, 0u, 0u}));
    EXPECT_EQ(Shown(list, 0), (std::vector<uint32_t>{OWN_AD}));
    EXPECT_TRUE(Shown(list, 2).empty());
    EXPECT_FALSE(CategoryShown(list, 2));

    ASSERT_TRUE(m_conn.Receive(0x1e0, {5u}));
    EXPECT_FALSE(CategoryShown(list, 1));
    FrameSendMsg(list, PT_SEARCH_LIST_MSG_SELECTION, nullptr, &selected);
    EXPECT_EQ(selected, 0u);
    EXPECT_EQ(m_selected, (std::vector<uint32_t>{0}));
}

// An advert of a type no category shows is left out; a request naming it changes nothing.
TEST_F(PtSearchListTest, RequestForAdvertTheListDoesNotHoldIsIgnored) {
    Advertise({5, 7, 0, 1});
    Advertise({OWN_AD, 2, 0, 2});
    ASSERT_TRUE(m_conn.Receive(0x1df, {OWN_AD}));
    const uint32_t list = List();
    ASSERT_TRUE(m_conn.Receive(0x1dc, {5u, OWN_AD}));
    ASSERT_TRUE(m_conn.Receive(0x1dc, {OWN_AD, 5u}));
    ASSERT_TRUE(m_conn.Receive(0x1dd, {5u, OWN_AD}));
    for (uint32_t type = 0; type < 5; ++type)
        for (uint32_t id : Shown(list, type)) EXPECT_NE(id, 5u);
}

// An advert's tooltip: the request line names who asked whom (none without a request), the
// size and district come wrapped in their tooltip texts with the region's long name, and the
// description in its tooltip form; the row installs the tip and has no request line itself.
TEST_F(PtSearchListTest, TooltipSaysWhoAskedWhom) {
    struct Case {
        uint32_t id;
        std::vector<std::vector<uint32_t>> requests;  // 0x1dc {from, to}
        uint32_t line;                                // 0: hidden
    } const cases[] = {
        {5, {{5, OWN_AD}}, 57770},
        {6, {{OWN_AD, 6}}, 57771},
        {7, {{7, OWN_AD}, {OWN_AD, 7}}, 57772},
        {8, {}, 0},
    };
    for (const Case& c : cases) Advertise({c.id, 0, 0, c.id}, u"Need <b>healer</b>");
    Advertise({OWN_AD, 2, 0, 1});
    ASSERT_TRUE(m_conn.Receive(0x1df, {OWN_AD}));
    for (const Case& c : cases)
        for (const std::vector<uint32_t>& r : c.requests) ASSERT_TRUE(m_conn.Receive(0x1dc, {r[0], r[1]}));
    const uint32_t list = List();
    auto readable = [](uint32_t frame, bool multiLine) {
        Array<char16_t> coded;
        if (multiLine) CtlTextMlGetCodedText(frame, &coded);
        else CtlTextGetCodedText(frame, &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : std::string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const uint32_t row = CtlFrameListGetItemFrameId(FrameGetChild(Category(list, 0), PT_SEARCH_CATEGORY_CHILD_LIST), c.id);
        ASSERT_TRUE(row);
        EXPECT_TRUE(FrameIsTipActive(row));
        EXPECT_EQ(FrameGetChild(row, PT_SEARCH_PARTY_CHILD_REQUEST), 0u);

        // As the tip system makes it: from its copy of the row's search id.
        const uint32_t tip = FrameCreate(0, PT_SEARCH_PARTY_STYLE_TOOLTIP, 77, PtSearchParty, (void*)&c.id, nullptr);
        EXPECT_EQ(FrameGetChild(tip, PT_SEARCH_PARTY_CHILD_ICON), 0u);
        EXPECT_EQ(FrameGetChild(tip, PT_SEARCH_PARTY_CHILD_SELECTION), 0u);
        const uint32_t line = FrameGetChild(tip, PT_SEARCH_PARTY_CHILD_REQUEST);
        ASSERT_TRUE(line);
        EXPECT_EQ(FrameIsShown(line) != 0, c.line != 0);
        if (c.line) {
            EXPECT_EQ(readable(line, false), std::to_string(c.line) + "{\"Lead\"}");
        }
        EXPECT_EQ(readable(FrameGetChild(tip, PT_SEARCH_PARTY_CHILD_SIZE), true).substr(0, 6), "57778{");
        EXPECT_EQ(readable(FrameGetChild(tip, PT_SEARCH_PARTY_CHILD_DISTRICT), true).substr(0, 6), "57776{");
        EXPECT_NE(readable(FrameGetChild(tip, PT_SEARCH_PARTY_CHILD_DESCRIPTION), true).find("57775{"),
                  std::string::npos);
        EXPECT_NE(readable(FrameGetChild(row, PT_SEARCH_PARTY_CHILD_DESCRIPTION), true).find("57736{"),
                  std::string::npos);
        FrameDestroy(tip);
    }
}

}  // namespace

namespace {

struct SizeCase {
    bool own;
    uint32_t ownSize, size, second;
    bool tooltip;
    uint32_t text;
};
constexpr SizeCase SIZE_CASES[] = {
    {false, 2, 1, 0, false, 52271},  // fits
    {false, 2, 2, 0, false, 52272},  // fills the party
    {false, 2, 3, 0, false, 52273},  // too many
    {true, 2, 3, 0, false, 52271},   // the own advert always fits
    {false, 2, 3, 1, true, 57791},   // with a second count, as a tooltip
    {false, 2, 2, 1, false, 57790},  // with a second count, as a row
};

// The size text by how the advert's party and the own party fit the mission's maximum of 4,
// and the category heading with and without hidden adverts.
TEST(PtSearchRules, SizeTextsAndHeadings) {
    for (const SizeCase& c : SIZE_CASES)
        EXPECT_EQ(PtSearchSizeText(c.own, c.ownSize, c.size, 4, c.second, c.tooltip), c.text)
            << c.size << " " << c.second;
    EXPECT_EQ(FrameTestReadableText(PtSearchCategoryTitle(1, 1, 2)), "57885{57784{},1,2}");
    EXPECT_EQ(FrameTestReadableText(PtSearchCategoryTitle(1, 2, 2)), "57884{57784{},2}");
}

}  // namespace

namespace {

// A rated party's title nests its coded display name (here one naming "Red Team"); read as
// literal characters it would show the codes.
TEST(PtPartyTitle, RatedTitleNestsTheCodedName) {
    const char16_t* coded = TextCodeFormat(100, TEXT_PARAM_STR1, u"Red Team", TEXT_PARAM_END);
    g_fakePt.partyNames = {{7, coded}, {8, coded}};
    g_fakePt.ratings = {{7, 1500}};
    EXPECT_EQ(FrameTestReadableText(PtGetPartyTitle(7)), "2655{1500,100{\"Red Team\"}}");
    EXPECT_EQ(FrameTestReadableText(PtGetPartyTitle(8)), "100{\"Red Team\"}");
    g_fakePt = {};
}

}  // namespace

