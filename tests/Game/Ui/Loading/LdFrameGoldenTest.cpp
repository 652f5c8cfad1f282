// The loading screen drawn by the real OpenGL ES 3 device headless, its art and form from
// the test archive, against a checked-in image (goldens/README.md says how it was made): the
// region's picture, the top band, the bar art, the progress bar at 40 % and both status
// lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Download/Download.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Loading/LdFrame.h"
#include "Game/Ui/UiScreens.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/UiGoldenScreen.h"
#include "support/fakes/FakeUiNeighbours.h"

namespace {

constexpr uint32_t SCREEN_W = 512, SCREEN_H = 384;
constexpr uint32_t REGION_MAP = 0;  // its client data row names picture 3

}  // namespace

TEST(LdFrameGolden, PictureBarAndStatusLines) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            UiGolden::LoadTextsAndForms();
            const uint32_t parent = UiGolden::CreateScreen(h, 0);  // the screen fills itself
            g_fakeLoading = {2, 40, DOWNLOAD_TRACK_DOWNLOADING, 10 * 1024, 2048, 7};
            LdFrameParam param = {REGION_MAP, 0, 1};
            const uint32_t screen = FrameCreate(parent, FRAME_STYLE_FILL, 0, LdFrameProc, &param, nullptr);
            h.Run(16);
            // The test archive has no string files: the lines show literal stand-ins of their
            // texts, which stay while the tracker's signature does.
            CtlTextSetText(FrameGetChild(screen, LD_CHILD_STATUS), u"Downloading: 10 KB (2 KB/s)");
            CtlTextSetText(FrameGetChild(screen, LD_CHILD_FILES_LEFT), u"7 files left");
            for (int i = 0; i < 30; ++i) {
                h.Run(16);
                if (i % 10 == 0) GrTextureTestFinishFiles();
            }
            image = Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H);
            FrameDestroy(parent);
            g_fakeLoading = {};
        }
        // Texel and glyph edges rounded the other way on another Mesa or CPU path.
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/Loading.png", {3, 1, 64});
    });
}
