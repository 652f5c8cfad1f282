/*
 * Drives the template summary and its tooltip through frame messages and checks what they show. A
 * test fills the fake store or builds a record on the stack, sends it to the summary frame, then
 * finds child frames by code and compares their coded text, so expectations are string ids with
 * arguments, not translated words. The fake store is shared global state which the fixture resets,
 * so the fixture has to exist before a test stores anything. Code requests come back over the
 * message bus, where a listener frame records them as strings.
 */
#include "Game/Ui/Game/Templates/TemplatesSummary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstItem.h"
#include "Game/Ui/Game/Templates/TemplatesStorageMenu.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeTemplatesReads.h"
#include "support/fakes/FakeUiNeighbours.h"

// The template summary on the frame harness with the real view controls, the store and the
// clients as knobs (support/fakes/FakeTemplatesReads.h): texts are read back coded.

namespace {

constexpr uint32_t HERO = 20, STORED = 5;

// Child, Sub and the text readers look frames up anew on each call, because showing another
// template can remove a child; no frame id is kept except the summary's own.
struct Kit {
    CFrameDriverHarness h;
    uint32_t summary = 0;
    std::vector<std::string> opened;  // code requests: "type:code:title"
    explicit Kit(uint32_t style = TEMPLATES_SUMMARY_STYLE_CODE_BUTTON) {
        FakeUiRegisterTextFilesOnce();
        FakeTemplatesReset();
        // Set after the reset so that it stays in place. The target's primary profession is 1, so
        // Build(1) fits HERO and Build(4) does not.
        g_fakeTemplates.agents[HERO].primary = 1;
        h.Frames().On(0, UI_MSG_TEMPLATES_OPEN_CODE, [this](const FrameMsgHdr*, void* p1, void*) {
            // The code and title are copied into strings while the message is being handled, so a
            // test can read them after the click has returned.
            const TemplatesOpenCode* r = (const TemplatesOpenCode*)p1;
            opened.push_back(std::to_string(r->type) + ":" + CallLogUtf8(r->code) + ":" + CallLogUtf8(r->title));
        });
        // The handler above belongs to harness proc 0, so a frame with that proc must subscribe
        // before the request can reach it.
        const uint32_t listener = FrameCreate(0, 0, 2, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(listener, UI_MSG_TEMPLATES_OPEN_CODE);
        summary = FrameCreate(0, style, 3, TemplatesSummaryProc, nullptr, u"Summary");
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(summary, code); }
    uint32_t Sub(uint32_t code, uint32_t child) const { return FrameGetChild(Child(code), child); }
    static std::string Ml(uint32_t frame) {
        // "-" means the frame does not exist, while an empty string means it exists without text.
        // The error line tests depend on telling the two apart.
        if (!frame) return "-";
        Array<char16_t> coded;
        CtlTextMlGetCodedText(frame, &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    }
    static std::string Text(uint32_t frame) {
        if (!frame) return "-";
        Array<char16_t> coded;
        CtlTextGetCodedText(frame, &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    }
    void Show(const AccountTemplateDataSkill& data) { FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SHOW_SKILLS, (void*)&data, nullptr); }
    void Show(const AccountTemplateDataEquip& data) { FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SHOW_EQUIP, (void*)&data, nullptr); }
    void Agent(uint32_t agent) { FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr); }
    void Stored(uint32_t id) { FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SHOW_STORED, (void*)(uintptr_t)id, nullptr); }
};

std::string Name(uint32_t profession) { return std::to_string(ConstCharGetProfessionName(profession)) + "{}"; }
// Wraps a coded text in literal opening and closing colour tags. Id 8 carries literal text, the
// same way the stored title Runner reads back as 8 with the name in quotes.
std::string Warn(const std::string& inner) { return "8{\"<c=@Warning>\"}+" + inner + "+8{\"</c>\"}"; }

AccountTemplateDataSkill Build(uint32_t primary) {
    AccountTemplateDataSkill data = {};
    data.profPrimary = primary;
    return data;
}

// With null data the record's words stay as they were, which suits entries that fail to read.
// Otherwise bytes must not exceed the size of words, as nothing here checks it.
void Store(uint32_t id, const std::u16string& name, uint32_t type, uint32_t error, const void* data, size_t bytes) {
    FakeTemplatesStored& stored = g_fakeTemplates.stored[id];
    stored.name = name;
    stored.type = type;
    stored.error = error;
    if (data) std::memcpy(stored.words, data, bytes);
}

}  // namespace

// The profession line names the template's professions and marks the ones that do not fit
// the target: another primary profession, a secondary one the own character lacks.
TEST(TemplatesSummary, ProfessionLineWarnsWhatDoesNotFit) {
    Kit k;
    k.Show(Build(0));
    EXPECT_EQ(k.Ml(k.Sub(1, TEMPLATES_SKILLS_CHILD_PROFESSIONS)), "3{}");  // neither
    k.Show(Build(1));
    EXPECT_EQ(k.Ml(k.Sub(1, TEMPLATES_SKILLS_CHILD_PROFESSIONS)), Name(1));  // no target: no marks
    k.Agent(HERO);
    EXPECT_EQ(k.Ml(k.Sub(1, TEMPLATES_SKILLS_CHILD_PROFESSIONS)), Name(1));
    // Profession 4 differs from the target's 1, so its name is marked. The mark is all that
    // happens: the error child is still absent afterwards.
    k.Show(Build(4));
    EXPECT_EQ(k.Ml(k.Sub(1, TEMPLATES_SKILLS_CHILD_PROFESSIONS)), Warn(Name(4)));
    EXPECT_EQ(k.Ml(k.Child(TEMPLATES_SUMMARY_CHILD_ERROR)), "-");
}

// Equal ranks keep the reverse of the template's order; higher ranks come last.
TEST(TemplatesSummary, AttributesLowestRankFirst) {
    Kit k;
    AccountTemplateDataSkill data = Build(1);
    data.attribCount = 3;
    // Attributes 0 and 2 tie at rank 5 and attribute 1 has rank 9, so the expected order is 2, 0,
    // 1.
    const uint32_t attribs[3] = {0, 1, 2}, ranks[3] = {5, 9, 5};
    for (uint32_t i = 0; i < 3; ++i) data.attrib[i] = attribs[i], data.attribValue[i] = ranks[i];
    k.Show(data);
    auto item = [](uint32_t attrib, uint32_t rank) {
        return "47348{" + std::to_string(rank) + "," + std::to_string(ConstAttribGetName(attrib)) + "{}}";
    };
    EXPECT_EQ(k.Ml(k.Sub(1, TEMPLATES_SKILLS_CHILD_ATTRIBS)),
              item(2, 5) + "+9{}+" + item(0, 5) + "+9{}+" + item(1, 9));
    EXPECT_TRUE(FrameIsShown(k.Sub(1, TEMPLATES_SKILLS_CHILD_ATTRIBS)));
    k.Show(Build(1));
    EXPECT_FALSE(FrameIsShown(k.Sub(1, TEMPLATES_SKILLS_CHILD_ATTRIBS)));
}

// A stored template shows its name; one that cannot be read, or reads out of range, shows why
// instead of a sub-summary, and no code button. 0 clears.
TEST(TemplatesSummary, StoredTemplatesAndReadErrors) {
    Kit k;
    const AccountTemplateDataSkill good = Build(1);
    AccountTemplateDataSkill bad = Build(1);
    bad.skill[3] = 5000;  // past the skill table
    struct Case {
        uint32_t error;
        const AccountTemplateDataSkill* data;
        const char* line;
    } cases[] = {{3, &good, "-"}, {2, nullptr, "47351{}"}, {0, nullptr, "47349{}"}, {1, nullptr, "47350{}"}, {3, &bad, "47349{}"}};
    uint32_t id = STORED;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The id is raised before use, so the five cases take ids 6 to 10 and no case sees words
        // left by an earlier one.
        Store(++id, u"Runner", ACCOUNT_TEMPLATE_TYPE_SKILL, c.error, c.data, sizeof(good));
        k.Stored(id);
        EXPECT_EQ(k.Ml(k.Child(TEMPLATES_SUMMARY_CHILD_ERROR)), c.line);
        EXPECT_EQ(k.Child(TEMPLATES_SUMMARY_CHILD_SKILLS) != 0, c.error == 3 && c.data == &good);
        EXPECT_EQ(k.Child(TEMPLATES_SUMMARY_CHILD_CODE) != 0, c.error == 3 && c.data == &good);
        EXPECT_EQ(k.Text(k.Child(TEMPLATES_SUMMARY_CHILD_TITLE)), "8{\"Runner\"}");
    }
    k.Stored(0);
    EXPECT_EQ(k.Child(TEMPLATES_SUMMARY_CHILD_SKILLS), 0u);
    EXPECT_EQ(k.Child(TEMPLATES_SUMMARY_CHILD_CODE), 0u);
}

// A change on disk refreshes the summary that shows that template.
TEST(TemplatesSummary, FollowsTheStoredTemplate) {
    Kit k;
    k.Agent(HERO);
    AccountTemplateDataSkill data = Build(1);
    Store(STORED, u"Build", ACCOUNT_TEMPLATE_TYPE_SKILL, 3, &data, sizeof(data));
    k.Stored(STORED);
    EXPECT_EQ(k.Ml(k.Sub(1, TEMPLATES_SKILLS_CHILD_PROFESSIONS)), Name(1));
    data.profPrimary = 4;
    Store(STORED, u"Build", ACCOUNT_TEMPLATE_TYPE_SKILL, 3, &data, sizeof(data));
    // The store already holds profession 4, but a change of id 6 must leave the summary of id 5
    // alone. The old name proves that the message's id is compared; the next broadcast names id 5
    // and brings the new, marked name.
    FrameBroadcastMsg(UI_MSG_TEMPLATE_CHANGED, (void*)(uintptr_t)(STORED + 1), nullptr);
    EXPECT_EQ(k.Ml(k.Sub(1, TEMPLATES_SKILLS_CHILD_PROFESSIONS)), Name(1));
    FrameBroadcastMsg(UI_MSG_TEMPLATE_CHANGED, (void*)(uintptr_t)STORED, nullptr);
    EXPECT_EQ(k.Ml(k.Sub(1, TEMPLATES_SKILLS_CHILD_PROFESSIONS)), Warn(Name(4)));
}

// Entries without an item row show nothing, upgrades included; slots 7 and 8 have no place.
TEST(TemplatesSummary, EquipmentShowsItemsAndTheirUpgrades) {
    Kit k;
    AccountTemplateDataEquip data = {};
    data.itemCount = 3;
    // Item 10 with two upgrades is the one entry expected to show. The next has item 0 and so
    // hides its upgrades too, and the last is in slot 7.
    data.items[0] = {2, 10, 2, {1, 2}, 0};
    data.items[1] = {3, 0, 2, {1, 2}, 0};
    data.items[2] = {7, 11, 1, {3}, 0};
    k.Show(data);
    const uint32_t equip = k.Child(TEMPLATES_SUMMARY_CHILD_EQUIP);
    ASSERT_NE(equip, 0u);
    std::string shown;
    // Entry 0 owns codes 1, 11, 21 and 31, entry 1 owns 2, 12, 22 and 32, and so on. The result 1,
    // 11, 21 is therefore one item and its two upgrades, with 31 not shown.
    for (uint32_t entry = 0; entry < 7; ++entry)
        for (uint32_t code : {entry + 1, entry + 11, entry + 21, entry + 31})
            if (FrameIsShown(FrameGetChild(equip, code))) shown += std::to_string(code) + " ";
    EXPECT_EQ(shown, "1 11 21 ");
}

// The code button hands the shown build's code and title to the code window.
TEST(TemplatesSummary, CodeButtonOpensTheCodeWindow) {
    Kit k;
    k.Show(Build(1));
    // Sends the click notification from the button to its parent directly, so no mouse input is
    // simulated.
    FrameNotifyParent(k.Child(TEMPLATES_SUMMARY_CHILD_CODE), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    ASSERT_EQ(k.opened.size(), 1u);
    EXPECT_EQ(k.opened[0].substr(0, 2), "0:");
    // An empty code and title would give "0::", which is three characters, so a longer string
    // proves that some text was passed.
    EXPECT_GT(k.opened[0].size(), 3u);
    // A passive summary may not have a code button, so asking for both styles must stop at the
    // assertion. The death test runs the creation in a child process, which leaves this one
    // intact.
    EXPECT_DEATH(FrameCreate(0, TEMPLATES_SUMMARY_STYLE_CODE_BUTTON | TEMPLATES_SUMMARY_STYLE_PASSIVE, 9,
                             TemplatesSummaryProc, nullptr, nullptr),
                 "TEMPLATES_SUMMARY_STYLE_CODE_BUTTON");
}

// The tooltip holds a passive summary of the stored template for its agent: no code button,
// no mouse input.
TEST(TemplatesSummary, TooltipShowsTheStoredTemplatePassively) {
    // Style 0 gives the fixture's own summary no code button. The fixture is needed here for the
    // harness and the reset store; the summary under test is the one inside the tip.
    Kit k(0);
    AccountTemplateDataSkill data = Build(4);
    Store(STORED, u"Tipped", ACCOUNT_TEMPLATE_TYPE_SKILL, 3, &data, sizeof(data));
    TemplatesTipCreate create = {STORED, HERO};
    const uint32_t tip = FrameCreate(0, 0, 4, TemplatesTipProc, &create, nullptr);
    const uint32_t summary = FrameGetChild(tip, 0);
    ASSERT_NE(summary, 0u);
    EXPECT_EQ(FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_CODE), 0u);
    const uint32_t skills = FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_SKILLS);
    ASSERT_NE(skills, 0u) << Kit::Ml(FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_ERROR)) << " "
                          << Kit::Text(FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_TITLE));
    // The mark proves that the tip passed its agent on, since without a target the name would be
    // plain.
    EXPECT_EQ(Kit::Ml(FrameGetChild(skills, TEMPLATES_SKILLS_CHILD_PROFESSIONS)), Warn(Name(4)));
    EXPECT_EQ(FrameGetMouseFlags(FrameGetChild(skills, 0)), 0u);
    // The tip is destroyed before child code 4 is used again below.
    FrameDestroy(tip);
    // Template id 0, which clears an ordinary summary, is refused by the tip when it is created.
    TemplatesTipCreate none = {0, HERO};
    EXPECT_DEATH(FrameCreate(0, 0, 4, TemplatesTipProc, &none, nullptr), "createParam.templateId");
}
