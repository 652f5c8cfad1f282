#include "Game/Ui/Account/ActEula.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"

// The agreement dialog under a recording parent, over the test archive's agreements
// (tools/content/data/ui/agreement_*.txt): which file it shows, its answers, and the
// decision the login frame asks of it first.

namespace {

constexpr uint32_t FORMS_FILE = 96337;
constexpr uint32_t ENGLISH_FILE = 381417;

struct Notice {
    uint32_t id;
    uintptr_t p1;
    bool operator==(const Notice&) const = default;
};

class ActEula : public testing::Test {
protected:
    void SetUp() override {
        FakeUiRegisterTextFilesOnce();
        FrameKit::PlaceRoot();
        FrameLoadFormFile(CTestArchive::Path(FORMS_FILE).c_str());
        m_parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->childCode == 10 && n->notifyId >= FRAME_NOTIFY_EX) m_notices.push_back({n->notifyId, (uintptr_t)n->p1});
        });
    }
    void TearDown() override {
        FrameDestroy(m_parent);
        TextSetLanguage(0);
    }
    void Open(uint32_t territory, uint32_t language) {
        TextSetLanguage(language);
        m_dialog = FrameCreate(m_parent, 0, 10, ActDlgEulaProc, (void*)(uintptr_t)territory, u"Eula");
        for (int i = 0; i < 3; ++i) h.Run(16);
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_dialog, code); }
    uint32_t Lines() const {
        const uint32_t page = CtlViewGetPage(Child(ACT_DLG_EULA_TEXT));
        uint32_t count = 0;
        while (CtlFrameListGetItemFrameId(page, count)) ++count;
        return count;
    }

    CTestArchive m_archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h;
    uint32_t m_parent = 0, m_dialog = 0;
    std::vector<Notice> m_notices;
};

}  // namespace

// Version 25 against what the account accepted; an unknown territory asks nothing; one past
// the table comes from the server and ends the login instead of an assertion.
TEST(ActEulaCheck, AsksOnlyForAnotherVersion) {
    struct CheckCase {
        uint32_t territory, accepted, want;
    };
    const CheckCase CASES[] = {
        {0, 25, ACT_EULA_ACCEPTED}, {0, 24, ACT_EULA_ASK},      {6, 0, ACT_EULA_ASK},
        {6, 26, ACT_EULA_ASK},      {ACT_EULA_TERRITORY_UNKNOWN, 0, ACT_EULA_ACCEPTED},
        {7, 25, ACT_EULA_BAD_TERRITORY}, {0x7FFFFFFF, 0, ACT_EULA_BAD_TERRITORY},
    };
    for (const CheckCase& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.territory << " " << c.accepted);
        CLogCapture log;
        EXPECT_EQ(ActEulaCheckAccount(c.territory, c.accepted), c.want);
        EXPECT_EQ(log.Contains("has no agreement"), c.want == ACT_EULA_BAD_TERRITORY);
    }
}

// The language picks the file (an unknown language the first); the whole text becomes lines.
TEST_F(ActEula, ShowsTheTerritorysTextInTheLanguage) {
    Open(3, 0);
    const uint32_t english = Lines();
    EXPECT_GT(english, 300u);  // 40 KB of clauses
    EXPECT_TRUE(FrameIsEnabled(Child(ACT_DLG_EULA_ACCEPT)));
    FrameDestroy(m_dialog);
    Open(3, 2);
    const uint32_t french = Lines();
    EXPECT_GT(french, 10u);
    EXPECT_LT(french, english);
    // A change of language reloads the text in the new one.
    TextSetLanguage(0);
    FrameSetUiScale(0, 1);  // as the language change tells the frames
    h.Run(16);
    EXPECT_EQ(Lines(), english);
}

TEST_F(ActEula, AcceptSendsTheRowsVersion) {
    Open(0, 0);
    FrameNotifyParent(Child(ACT_DLG_EULA_ACCEPT), 7, nullptr, nullptr);
    EXPECT_EQ(m_notices, (std::vector<Notice>{{ACT_DLG_EULA_NOTIFY_ACCEPTED, 25}}));
    EXPECT_FALSE(FrameIsEnabled(Child(ACT_DLG_EULA_ACCEPT)));
    EXPECT_FALSE(FrameIsEnabled(Child(ACT_DLG_EULA_DECLINE)));
}

// Without text the accept button stays disabled; declining still works.
TEST_F(ActEula, EmptyFileLeavesOnlyDecline) {
    m_archive.Write(ENGLISH_FILE, 0, {0xFF, 0xFE});
    CLogCapture log;
    Open(1, 0);
    EXPECT_FALSE(FrameIsEnabled(Child(ACT_DLG_EULA_ACCEPT)));
    EXPECT_EQ(Lines(), 0u);
    EXPECT_TRUE(log.Contains("no agreement text"));
    FrameNotifyParent(Child(ACT_DLG_EULA_DECLINE), 7, nullptr, nullptr);
    EXPECT_EQ(m_notices, (std::vector<Notice>{{ACT_DLG_EULA_NOTIFY_DECLINED, 0}}));
}
