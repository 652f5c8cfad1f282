/*
 * Feeds the name creator territories, typed names and mode choices, and compares what it reports
 * with tables of expected values. Creator sets the territory in the global fake, then builds a
 * counting parent and the control under it. Tests act through the edit and mode list children and
 * read the results through messages and child frames; the mode table, rule walk and marks are also
 * called directly. The territory is shared state, so the destructor puts it back to 0.
 */
#include "Game/Ui/Pregame/UiNameCreator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameTree.h"
#include "Net/GameLib/GmName.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeUiNeighbours.h"

using namespace FrameKit;

// The name creator under a recording parent, over the real name rules: the modes a
// territory offers, the rule lines of a mode, and the verdict, marks and count line of typed
// names.

namespace {

struct Creator {
    CFrameDriverHarness h;
    uint32_t parent = 0, creator = 0;
    uint32_t changes = 0;
    explicit Creator(uint32_t territory, uint32_t type = UI_NAME_CREATOR_CHARACTER) {
        FakeUiRegisterTextFilesOnce();
        g_fakeUi.accountTerritory = territory;
        PlaceRoot();
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        // Set before the control exists, so a change reported during its creation is counted too.
        // The handler holds this, so a Creator must stay at the address it was built at.
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
            if (m->notifyId == UI_NAME_CREATOR_NOTIFY_CHANGED) ++changes;
        });
        creator = FrameCreate(parent, 0x300, 4, UiNameCreatorProc, (void*)uintptr_t(type), nullptr);
    }
    ~Creator() {
        FrameDestroy(parent);
        g_fakeUi.accountTerritory = 0;
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(creator, code); }
    // As the player types: the edit's text changes and it tells its parent.
    void Type(const char16_t* text) {
        // The new text comes first, then the notification sent by hand in the edit's name. The
        // name cases expect exactly one reported change for each call.
        CtlEditSetText(Child(UI_NAME_CREATOR_EDIT), text);
        FrameNotifyParent(Child(UI_NAME_CREATOR_EDIT), 7, nullptr, nullptr);
    }
    uint32_t Valid() const {
        // Neither verdict is 99, so a message nobody answers shows up as a failed comparison.
        uint32_t valid = 99;
        FrameSendMsg(creator, UI_NAME_CREATOR_MSG_IS_VALID, nullptr, &valid);
        return valid;
    }
    // The shown rule lines in child order: "<check>:<text>".
    std::vector<std::string> Rules() const {
        std::vector<std::string> rules;
        for (uint32_t child = FrameGetRelated(creator, FRAME_RELATION_CHILD_FIRST, 0); child;
             child = FrameGetRelated(creator, FRAME_RELATION_CHILD_NEXT, child)) {
            const uint32_t code = FrameGetChildCode(child);
            // Lower codes are the control's other children. The text sits in child 1 of a rule
            // line, and the code's distance from the first rule is the check number, so
            // UI_NAME_CREATOR_RULE_FIRST + 4 prints as "4:...".
            if (code < UI_NAME_CREATOR_RULE_FIRST || !FrameIsShown(child)) continue;
            Array<char16_t> coded;
            CtlTextGetCodedText(FrameGetChild(child, 1), &coded);
            rules.push_back(std::to_string(code - UI_NAME_CREATOR_RULE_FIRST) + ":" +
                            (coded.Count() ? FrameTestReadableText(coded.Ptr()) : ""));
        }
        return rules;
    }
    std::string CountLine() const {
        Array<char16_t> coded;
        CtlTextMlGetCodedText(Child(UI_NAME_CREATOR_COUNT), &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    }
};

}  // namespace

TEST(UiNameCreator, ModesFollowTheAccountTerritoryAndUnknownOnesTakeTerritoryZeros) {
    struct Case {
        uint32_t territory;
        uint32_t type;
        std::vector<uint32_t> modes;
    };
    // Order counts, because a mode's place here is its index in the drop list: territory 1 gives
    // characters {4, 2}, so index 1 is mode 2.
    const Case cases[] = {
        {0, UI_NAME_CREATOR_CHARACTER, {2}},    {1, UI_NAME_CREATOR_CHARACTER, {4, 2}},
        {3, UI_NAME_CREATOR_GUILD, {1, 2}},     {5, UI_NAME_CREATOR_CHARACTER, {0, 2}},
        {1, UI_NAME_CREATOR_TAG, {4}},          {4, UI_NAME_CREATOR_TAG, {3}},
        {7, UI_NAME_CREATOR_CHARACTER, {2}},    {200, UI_NAME_CREATOR_CHARACTER, {2}},
        {0xFFFFFFFF, UI_NAME_CREATOR_TAG, {2}},
    };
    for (const Case& c : cases) {
        uint32_t count = 0;
        const uint32_t* modes = UiNameCreatorModes(c.territory, c.type, &count);
        EXPECT_EQ(std::vector<uint32_t>(modes, modes + count), c.modes) << c.territory << "/" << c.type;
    }
    // Through the control: a territory the table lacks offers one mode and hides the chooser.
    Creator unknown(0xFFFFFFFF);
    EXPECT_EQ(CtlDropListGetCount(unknown.Child(UI_NAME_CREATOR_MODES)), 1u);
    EXPECT_FALSE(FrameIsShown(unknown.Child(UI_NAME_CREATOR_MODES)));
    EXPECT_FALSE(FrameIsShown(unknown.Child(UI_NAME_CREATOR_CAPTION)));
}

TEST(UiNameCreator, RuleFlagsWalkInTableOrder) {
    struct Case {
        uint32_t flags;
        std::vector<uint32_t> checks;
        bool whole;
    };
    // Check 2 comes last and is listed once: 0x17 has bit 4 without bit 5, 0x20 has bit 5 alone,
    // and 0x77 has both yet gives one 2. 0x80 matches no check, so the walk is not whole and the
    // count is 0.
    const Case cases[] = {
        {0x3B, {0, 1, 4, 2}, true}, {0x77, {0, 1, 3, 5, 2}, true}, {0x17, {0, 1, 3, 2}, true},
        {0x73, {0, 1, 5, 2}, true}, {0x20, {2}, true},             {0x80, {}, false},
    };
    for (const Case& c : cases) {
        UiNameRuleCheck out[UI_NAME_RULE_CHECKS];
        uint32_t count = 0;
        EXPECT_EQ(UiNameRuleWalk(c.flags, out, &count), c.whole) << c.flags;
        std::vector<uint32_t> checks;
        for (uint32_t i = 0; i < count; ++i) checks.push_back(out[i].check);
        EXPECT_EQ(checks, c.checks) << c.flags;
    }
}

// Territory 0: English alone, no chooser, its note, and the rule lines of mode 2 (a text
// without a number gets -1).
TEST(UiNameCreator, NamesGetTheirVerdictMarksCountLineAndRuleLines) {
    Creator c(0);
    EXPECT_TRUE(FrameIsShown(c.Child(UI_NAME_CREATOR_NOTE)));
    Array<char16_t> note;
    CtlTextGetCodedText(c.Child(UI_NAME_CREATOR_NOTE), &note);
    EXPECT_EQ(FrameTestReadableText(note.Ptr()), "1176{}");
    struct Case {
        const char16_t* name;
        uint32_t valid;
        std::vector<uint32_t> marks;  // empty: not checked
        // The limit is 19 units and the line shows what is left: "John Smith" is 10 long, and 19 -
        // 10 = 9. The 20-unit name is one over and gets text 1173 with 0.
        const char* count;
        std::vector<std::string> rules;
    };
    // The text id tells a met rule from a broken one. Rule 0 turns from 1180 to 1179 at 20 units,
    // rule 1 from 1182 to 1181 for the two units of "Jo", and rule 2 from 1198 to 1197 for the
    // digit in "Smith2".
    const Case cases[] = {
        {u"John Smith", 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "1171{9}", {"0:1180{19}", "1:1182{3}", "4:1192{4294967295}", "2:1198{4294967295}"}},
        {u"John Smith2", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "1171{8}",
         {"0:1180{19}", "1:1182{3}", "4:1192{4294967295}", "2:1197{4294967295}"}},
        {u"Jo", 0, {0, 0}, "1171{17}", {"0:1180{19}", "1:1181{3}", "4:1191{4294967295}", "2:1198{4294967295}"}},
        {u"", 0, {}, "1171{19}", {"0:1180{19}", "1:1181{3}", "4:1191{4294967295}", "2:1198{4294967295}"}},
        {u"Abcdefghij Klmnopqrs", 0, {}, "1173{0}", {"0:1179{19}", "1:1182{3}", "4:1192{4294967295}", "2:1198{4294967295}"}},
    };
    for (const Case& k : cases) {
        const uint32_t before = c.changes;
        c.Type(k.name);
        EXPECT_EQ(c.changes, before + 1) << CallLogUtf8(k.name);
        EXPECT_EQ(c.Valid(), k.valid) << CallLogUtf8(k.name);
        EXPECT_EQ(c.CountLine(), k.count) << CallLogUtf8(k.name);
        EXPECT_EQ(c.Rules(), k.rules) << CallLogUtf8(k.name);
        uint32_t length = 99;
        FrameSendMsg(c.creator, UI_NAME_CREATOR_MSG_GET_LENGTH, nullptr, &length);
        EXPECT_EQ(length, std::u16string(k.name).size());
    }
    // The marks as the check computes them from the checked copy.
    struct Marks {
        const char16_t* checked;
        uint32_t length;
        std::vector<uint32_t> marks;
    };
    // A '#' in the checked copy marks its own position, and positions past the copy's end are
    // marked too: "Ab" against length 4 gives {0, 0, 1, 1}.
    const Marks marks[] = {{u"Ab#d", 4, {0, 0, 1, 0}}, {u"Ab", 4, {0, 0, 1, 1}}, {u"", 2, {1, 1}}, {u"", 0, {}}};
    for (const Marks& m : marks) {
        std::vector<uint32_t> out(m.length);
        UiNameCreatorMarks(m.checked, m.length, out.data());
        EXPECT_EQ(out, m.marks) << CallLogUtf8(m.checked);
    }
}

TEST(UiNameCreator, ChoosingAnotherModeReordersTheRulesAndChecksAgain) {
    Creator c(1);  // Korean, then English
    EXPECT_TRUE(FrameIsShown(c.Child(UI_NAME_CREATOR_MODES)));
    EXPECT_TRUE(FrameIsShown(c.Child(UI_NAME_CREATOR_NOTE)));
    c.Type(u"John Smith");
    EXPECT_EQ(c.Valid(), 0u);
    const std::vector<std::string> korean = c.Rules();
    EXPECT_EQ(korean.size(), 4u);
    // Index 1 of {4, 2} is mode 2. Nothing is typed again, so the new verdict comes from checking
    // the kept name under the new mode.
    FrameSendMsg(c.Child(UI_NAME_CREATOR_MODES), CTL_DROP_LIST_MSG_SELECT, (void*)uintptr_t(1), nullptr);
    FrameNotifyParent(c.Child(UI_NAME_CREATOR_MODES), 7, (void*)uintptr_t(1), nullptr);
    EXPECT_EQ(c.Valid(), 1u);
    EXPECT_EQ(c.Rules(), (std::vector<std::string>{"0:1180{19}", "1:1182{3}", "4:1192{4294967295}", "2:1198{4294967295}"}));
}

TEST(UiNameCreator, GuildTagsAndModeZeroHaveNoNote) {
    {
        // The block ends this control before the next is built, so its reset of the territory to 0
        // comes before the next one sets 1.
        Creator c(5);  // mode 0 first
        EXPECT_FALSE(FrameIsShown(c.Child(UI_NAME_CREATOR_NOTE)));
    }
    // Characters in territory 1 do get the note, as the test above shows, so here the tag type
    // hides it. Tags there have the single mode 4, hence no chooser.
    Creator c(1, UI_NAME_CREATOR_TAG);
    EXPECT_FALSE(FrameIsShown(c.Child(UI_NAME_CREATOR_NOTE)));
    EXPECT_FALSE(FrameIsShown(c.Child(UI_NAME_CREATOR_MODES)));
}
