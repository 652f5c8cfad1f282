/*
 * Checks how a link's target becomes an address, how an address becomes a tooltip, and how a click
 * carries the address to a subscribed frame. The first two are tables over plain functions, with
 * the URL language set to 0 before addresses are built. The click test needs a harness and the
 * waiting texts before it creates a link, and it changes the target of a live link to show that
 * the next click follows.
 */
#include "Game/Ui/Controls/UiCtlWebLink.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Str.h"
#include "Base/Services/Url.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/UiUrl.h"

using namespace FrameKit;

// The web link's addresses and tooltips as tables, and its click on the recording device.

// The string file the texts wait on (UiCtlStatTest.cpp).
void WaitingTextsForLinks();

static_assert(UI_CTL_WEB_LINK_OPEN_URL_MSG == UI_MSG_OPEN_URL, "the link hands its address to the root's opener");

namespace {

std::string Url(UiCtlWebLinkTarget target) {
    char url[UI_CTL_WEB_LINK_URL_CHARS];
    UiCtlWebLinkBuildUrl(target, url);
    return url;
}

// Expected addresses come from the same URL builder the services offer, so the tables pin down
// only the page name and its escaping, not the host.
std::string Wiki(const char* page) {
    char url[UI_CTL_WEB_LINK_URL_CHARS];
    UrlBuild(URL_ID_WIKI_PAGE, page, sizeof(url), url);
    return url;
}

// The first mission whose kind is (or is not) kind.
uint32_t MissionOfKind(uint32_t kind, bool equal) {
    // Missions without client data are skipped. If none fits, the result is MISSIONS, one past the
    // last index, which callers must rule out before using it.
    for (uint32_t m = 0; m < MISSIONS; ++m) {
        const ConstMissionClientData* data = ConstMissionGetClientData(m);
        if (data && (data->kind == kind) == equal) return m;
    }
    return MISSIONS;
}

}  // namespace

TEST(UiCtlWebLink, AddressesByType) {
    UrlSetLanguage(0);
    char id4[UI_CTL_WEB_LINK_URL_CHARS];
    UrlGet(4, sizeof(id4), id4);
    const uint32_t explorable = MissionOfKind(2, true), other = MissionOfKind(2, false);
    ASSERT_LT(explorable, MISSIONS);
    ASSERT_LT(other, MISSIONS);
    const std::string e = std::to_string(explorable), o = std::to_string(other);
    // The target holds a type, a value, a map and a name. In the first guild name, U+00DC is the
    // two UTF-8 bytes C3 9C and so becomes %C3%9C, while each blank becomes a plus sign.
    struct Case {
        UiCtlWebLinkTarget target;
        std::string want;
    } cases[] = {
        {{UI_CTL_WEB_LINK_URL, 4, 0, nullptr}, id4},
        {{UI_CTL_WEB_LINK_CHALLENGE, 1452, 0, nullptr}, Wiki("Game_link:Quest_1452")},
        // UTF-8, blanks as '+', other bytes as upper-case %XX.
        {{UI_CTL_WEB_LINK_GUILD, 0, 0, u"Die \u00dcber Gilde"}, Wiki("Guild:Die+%C3%9Cber+Gilde")},
        {{UI_CTL_WEB_LINK_GUILD, 0, 0, u"a&b=c"}, Wiki("Guild:a%26b%3Dc")},
        // Map 0 is the outpost whatever the mission's kind.
        {{UI_CTL_WEB_LINK_MISSION, explorable, 0, nullptr}, Wiki(("Game_link:Outpost_" + e).c_str())},
        {{UI_CTL_WEB_LINK_MISSION, explorable, 1, nullptr}, Wiki(("Game_link:Explorable_" + e).c_str())},
        {{UI_CTL_WEB_LINK_MISSION, other, 1, nullptr}, Wiki(("Game_link:Mission_" + o).c_str())},
        {{UI_CTL_WEB_LINK_SKILL, 3435, 0, nullptr}, Wiki("Game_link:Skill_3435")},
        {{UI_CTL_WEB_LINK_PROFESSION, 10, 0, nullptr}, Wiki("Game_link:Skills_for_profession_10")},
    };
    for (const Case& c : cases) EXPECT_EQ(Url(c.target), c.want) << c.target.type << " " << c.target.value;
}

TEST(UiCtlWebLink, TooltipDropsTheSchemeAndCutsWikiPages) {
    // The scheme is matched without regard to case, and only http and https are dropped; an ftp
    // address stays whole. A wiki address is cut down to its host, while the www addresses keep
    // their path.
    struct Case {
        const char* url;
        const char16_t* want;
    } cases[] = {
        {"http://www.example.com/a/b", u"www.example.com/a/b"},
        {"HTTPS://www.example.com/a", u"www.example.com/a"},
        {"https://wiki.example.com/Game_link:Skill_5", u"wiki.example.com"},
        {"http://wiki.example.com", u"wiki.example.com"},
        {"ftp://www.example.com/x", u"ftp://www.example.com/x"},
    };
    for (const Case& c : cases) {
        char16_t got[UI_CTL_WEB_LINK_URL_CHARS];
        UiCtlWebLinkTipText(c.url, got, UI_CTL_WEB_LINK_URL_CHARS);
        EXPECT_EQ(std::u16string(got), std::u16string(c.want)) << c.url;
    }
}

TEST(UiCtlWebLink, ANewLinkOpensUrlFourThroughTheRoot) {
    UrlSetLanguage(0);
    CFrameDriverHarness h;
    WaitingTextsForLinks();
    PlaceRoot();
    uint32_t owner = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    // The opener message reaches the owner only through this subscription.
    FrameSubscribeMsg(owner, UI_CTL_WEB_LINK_OPEN_URL_MSG);
    std::string opened;
    // The address is copied into the string during the call, so nothing depends on how long the
    // sender's buffer lives.
    h.Frames().On(0, UI_CTL_WEB_LINK_OPEN_URL_MSG,
                  [&opened](const FrameMsgHdr*, void* p1, void*) { opened = (const char*)p1; });
    uint32_t link = FrameCreate(owner, 0, 0, UiCtlWebLinkProc, nullptr, nullptr);
    // The click goes to the link's child 0, the text button; the link turns it into the opener
    // message.
    FrameSendMsg(FrameGetChild(link, 0), CTL_TEXT_BTN_MSG_CLICK, nullptr, nullptr);
    char id4[UI_CTL_WEB_LINK_URL_CHARS];
    UrlGet(4, sizeof(id4), id4);
    EXPECT_EQ(opened, id4);
    uint32_t available = 0;
    FrameSendMsg(link, UI_CTL_WEB_LINK_MSG_GET_AVAILABLE, nullptr, &available);
    EXPECT_EQ(available, 1u);
    FrameSendMsg(link, UI_CTL_WEB_LINK_MSG_SET_SKILL, (void*)(uintptr_t)12, nullptr);
    FrameSendMsg(FrameGetChild(link, 0), CTL_TEXT_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(opened, Wiki("Game_link:Skill_12"));
    FrameDestroy(owner);
}

TEST(UiCtlWebLinkDeathTest, BoundsAreTheCallersToKeep) {
    // The type count is one past the last valid type, the smallest value that must stop the
    // program. The expected text is part of the failed assertion.
    EXPECT_DEATH(Url({UI_CTL_WEB_LINK_TYPES, 0, 0, nullptr}), "LINK_TYPES != m_linkType");
}
