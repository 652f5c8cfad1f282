// The chat window drawn by the real OpenGL ES 3 device headless, expanded, its forms, fonts,
// art and texts from the test archive (the English string files of language 16), against a
// checked-in image (goldens/README.md says what it shows): the filter boxes, the tabs, the
// entry line, and a log replayed from the chat log client's ring with lines of three
// channels, each with its time stamp, one carrying a skill template link.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmChat.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeChatRing.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;  // one frame unit a pixel
constexpr uint32_t CHAT_W = 400, CHAT_H = 256;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t FORM_FILE = 96337;
constexpr uint32_t GOLDEN_LANGUAGE = 16;
constexpr uint32_t TEXT_SPEAKER_LINE = 1643;
constexpr uint32_t PREF_STATE = 1, PREF_TAB = 2, PREF_FLAG_TIME_STAMPS = 86;
constexpr uint32_t COMM_ALL = 3, COMM_GUILD = 9, COMM_TEAM = 11;
// 2024-01-01 09:30:00 UTC as a file time (100 ns steps from 1601).
constexpr uint64_t FILE_TIME_1970 = 116444736000000000ull;
constexpr uint64_t SECOND = 10000000ull;
constexpr uint64_t MORNING = FILE_TIME_1970 + (1704067200ull + 9 * 3600 + 30 * 60) * SECOND;

FakeUiChatLine Said(uint32_t commType, const char16_t* speaker, const char16_t* text, uint64_t seconds) {
    return {commType,
            TextCodeFormat(TEXT_SPEAKER_LINE, TEXT_PARAM_STR1, speaker, TEXT_PARAM_STR2, text, TEXT_PARAM_END),
            MORNING + seconds * SECOND};
}

}  // namespace

TEST(GmChatGolden, ExpandedWithThreeChannelsStampsAndATemplateLink) {
    EXPECT_IN_CHILD({
        // The stamps' clock: universal time, the C locale's 24-hour format.
        setenv("TZ", "UTC", 1);
        setenv("LC_ALL", "C", 1);
        tzset();
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            GrTextureSetModificationBudget(false);
            // The picture's English texts are the test archive's string files of language 16,
            // which nothing else registers; nothing downloads here.
            TextSetDownloadFunc([](uint32_t) {}, 1024);
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
            FrameLoadFormFile(UiArtPath(FORM_FILE).path);
            g_fakeUi = {};
            g_fakeUiPrefs = {};
            g_fakeGmView = {};
            g_fakeUiPrefs.values[PREF_STATE] = 1;  // expanded
            g_fakeUiPrefs.values[PREF_TAB] = 0;
            g_fakeUiPrefs.flags[PREF_FLAG_TIME_STAMPS] = 1;
            g_fakeChatRing = {
                Said(COMM_ALL, u"Oriel", u"Anyone for the ridge run?", 0),
                Said(COMM_GUILD, u"Brannoc", u"Guild hall at nine, bring <b>snacks</b>", 45),
                // An empty skill template of the first profession.
                Said(COMM_TEAM, u"Ysolde", u"Try [Fire Line;OQAAAAAAAAAAAAAA] here", 90),
            };
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t chat = FrameCreate(parent, 0, 13, GmChatProc, nullptr, u"Chat");
            const MathVec2 at = {0.0f, 0.0f}, size = {(float)CHAT_W, (float)CHAT_H};
            FrameSetRect(chat, &at, &size);
            for (int i = 0; i < 30; ++i) {
                h.Run(16);
                if (i % 5 == 0) GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, CHAT_W, CHAT_H);
            FrameDestroy(parent);
            g_fakeChatRing.clear();
            GrTextureSetModificationBudget(true);
        }
        // Glyph edges rounded the other way on another Mesa or CPU path.
        Golden::ExpectMatches(image, CHAT_W, CHAT_H, std::string(TV_GOLDEN_DIR) + "/GmChat.png", {3, 1, 64});
    });
}
