// The guild roster page drawn by the real OpenGL ES 3 device headless, its form, fonts and
// texts from the test archive, against a checked-in image (goldens/README.md says how it was
// made): the officers and the members, each with people online and offline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/Guild/Guild.h"
#include "Game/Ui/Game/Guild/GuildPages.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmNeighbours.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;  // one frame unit a pixel
constexpr uint32_t PAGE_W = 464, PAGE_H = 360;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t FORM_FILE = 96337;
constexpr uint32_t DAY = 1440, HOUR = 60;
constexpr uint32_t GOLDEN_LANGUAGE = 16;

}  // namespace

TEST(GuildRosterGolden, TwoCategoriesWithMembersOnlineAndOffline) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            GrTextureSetModificationBudget(false);
            // The pictures' English texts are the test archive's string files of language 16,
            // which nothing else registers; nothing downloads here.
            TextSetDownloadFunc([](uint32_t) {}, 1024);
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
            FrameLoadFormFile(UiArtPath(FORM_FILE).path);
            FakeGmReset();
            GuildContextCreate();
            g_fakeGm.ownGuild = 3;
            g_fakeGm.guilds[0] = {u"Night Watch", u"NW"};
            g_fakeGm.guildRankValue = 40;
            g_fakeGm.playerRank = 3;
            g_fakeGm.members = {
                FakeGmMember(1, u"Oriel", 4, 1),
                FakeGmMember(2, u"Brannoc", 4, 0, 3 * DAY),
                FakeGmMember(3, u"Thorn", 3, 2),
                FakeGmMember(4, u"Ysolde", 3, 3),
                FakeGmMember(5, u"Kestrel", 3, 0, 5 * HOUR),
                FakeGmMember(6, u"Alder", 3),
            };
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t roster = FrameCreate(parent, 0, 0, GuildRosterProc, nullptr, u"Roster");
            const MathVec2 at = {0.0f, 0.0f}, size = {(float)PAGE_W, (float)PAGE_H};
            FrameSetRect(roster, &at, &size);
            for (int i = 0; i < 30; ++i) {
                h.Run(16);
                if (i % 5 == 0) GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PAGE_W, PAGE_H);
            FrameDestroy(parent);
            GuildContextDestroy();
            GrTextureSetModificationBudget(true);
        }
        // Glyph edges rounded the other way on another Mesa or CPU path.
        Golden::ExpectMatches(image, PAGE_W, PAGE_H, std::string(TV_GOLDEN_DIR) + "/GuildRoster.png", {3, 1, 64});
    });
}
