#include "Game/Ui/Game/GmHelpGuide.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstSkill.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"

// The help guide's context: the missions and skills met lately, and the notices its groups
// refill on.

namespace {

struct Context {
    CFrameDriverHarness h;
    uint32_t listener = 0;
    Context() {
        HelpGuideCreate();
        listener = FrameCreate(0, 0, 1, CFrameHarness::Proc(0), nullptr, nullptr);
        for (uint32_t msg : {HELP_GUIDE_MSG_MISSIONS_CHANGED, HELP_GUIDE_MSG_SKILLS_CHANGED}) {
            FrameSubscribeMsg(listener, msg);
            h.Frames().On(0, msg, [msg](const FrameMsgHdr*, void*, void*) {
                CallLogAdd(msg == HELP_GUIDE_MSG_MISSIONS_CHANGED ? "missions" : "skills");
            });
        }
        CallLogTake();
    }
    ~Context() {
        FrameDestroy(listener);
        HelpGuideDestroy();
    }
    static std::vector<std::string> Said() {
        std::vector<std::string> out;
        for (const std::string& c : CallLogTake())
            if (c == "missions" || c == "skills") out.push_back(c);
        return out;
    }
    static std::vector<std::pair<uint32_t, uint32_t>> Missions() {
        uint32_t n = 0;
        const HelpGuideMission* m = HelpGuideGetRecentMissions(&n);
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t i = 0; i < n; ++i) out.emplace_back(m[i].mission, m[i].map);
        return out;
    }
    static std::vector<uint32_t> Skills() {
        uint32_t n = 0;
        const uint32_t* s = HelpGuideGetRecentSkills(&n);
        return std::vector<uint32_t>(s, s + n);
    }
};

using Said = std::vector<std::string>;

}  // namespace

// The same mission twice in a row changes nothing and says nothing; one met before moves to
// the front; the sixth distinct one drops the oldest. The map tells two visits apart.
TEST(HelpGuide, RecentMissions) {
    Context c;
    HelpGuideNoteMission(10, 0);
    HelpGuideNoteMission(10, 0);
    EXPECT_EQ(Context::Said(), Said{"missions"});
    HelpGuideNoteMission(10, 1);
    for (uint32_t m : {11u, 12u, 13u}) HelpGuideNoteMission(m, 1);
    HelpGuideNoteMission(10, 0);
    EXPECT_EQ(Context::Missions(), (std::vector<std::pair<uint32_t, uint32_t>>{
                                       {10, 0}, {13, 1}, {12, 1}, {11, 1}, {10, 1}}));
    Context::Said();
    HelpGuideNoteMission(14, 1);
    EXPECT_EQ(Context::Said(), Said{"missions"});
    EXPECT_EQ(Context::Missions(), (std::vector<std::pair<uint32_t, uint32_t>>{
                                       {14, 1}, {10, 0}, {13, 1}, {12, 1}, {11, 1}}));
}

// A skill examined again moves to the front; the nineteenth distinct one drops the oldest.
TEST(HelpGuide, RecentSkills) {
    Context c;
    for (uint32_t s = 1; s <= 18; ++s) HelpGuideNoteSkill(s);
    HelpGuideNoteSkill(5);
    std::vector<uint32_t> skills = Context::Skills();
    ASSERT_EQ(skills.size(), 18u);
    EXPECT_EQ(skills[0], 5u);
    EXPECT_EQ(skills[1], 18u);
    EXPECT_EQ(skills.back(), 1u);
    Context::Said();
    HelpGuideNoteSkill(5);
    EXPECT_EQ(Context::Said(), Said{});
    HelpGuideNoteSkill(100);
    skills = Context::Skills();
    EXPECT_EQ(skills.size(), 18u);
    EXPECT_EQ(skills[0], 100u);
    EXPECT_EQ(skills.back(), 2u);
    EXPECT_EQ(Context::Said(), Said{"skills"});
}

// The ids come from the server's messages: one past its table is logged and ignored.
TEST(HelpGuide, IdsPastTheTablesAreIgnored) {
    Context c;
    CLogCapture log;
    HelpGuideNoteMission(MISSIONS, 1);
    HelpGuideNoteSkill(SKILLS);
    EXPECT_TRUE(Context::Missions().empty());
    EXPECT_TRUE(Context::Skills().empty());
    EXPECT_EQ(Context::Said(), Said{});
    EXPECT_TRUE(log.Contains("mission 880 is past"));
    EXPECT_TRUE(log.Contains("skill 3436 is past"));
}

// A reset of the game context empties both lists.
TEST(HelpGuide, ResetEmptiesTheLists) {
    Context c;
    HelpGuideNoteMission(3, 0);
    HelpGuideNoteSkill(7);
    HelpGuideReset();
    EXPECT_TRUE(Context::Missions().empty());
    EXPECT_TRUE(Context::Skills().empty());
}
