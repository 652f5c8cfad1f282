#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/Os/Win32/Os.h"
#include "Base/Rtl/Exe/ExeFileTestHooks.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Gr.h"
#include "Game/Param/Param.h"
#include "Game/Ui/UiScreen.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TempDir.h"
#include "support/UiGoldenScreen.h"

// A screenshot of a real frame: the OpenGL ES 3 device headless draws the slate backdrop,
// and the file written from its back buffer decodes to that colour at the frame's size.

namespace {

constexpr uint32_t SHOT_W = 160, SHOT_H = 96;
// What every shot raises for its frame and then puts back (the fakes start at 0).
const std::vector<std::string> SHOT_RAISE = {"MapSetPref(2,3)", "MapSetPref(1,3)", "AvShadowSetQuality(3)",
                                             "MapApplyTerrainPrefs"};
const std::vector<std::string> SHOT_RESTORE = {"MapSetPref(2,0)", "MapSetPref(1,0)", "AvShadowSetQuality(0)",
                                               "MapApplyTerrainPrefs"};

// The call log of one shot: the interface hidden, the frame raised, what the shot tells the
// chat, then the interface and the settings back.
std::vector<std::string> ShotCalls(const std::vector<std::string>& told) {
    std::vector<std::string> calls = {"AvSuspendAll"};
    calls.insert(calls.end(), SHOT_RAISE.begin(), SHOT_RAISE.end());
    calls.insert(calls.end(), told.begin(), told.end());
    calls.push_back("AvResumeAll");
    calls.insert(calls.end(), SHOT_RESTORE.begin(), SHOT_RESTORE.end());
    return calls;
}

}  // namespace

// JPEG by default and BMP with the switch; the interface is hidden for a shot without it
// kept, the chat is told the path, and a second key before the frame changes nothing.
TEST(UiScreenCapture, WritesTheBackBuffer) {
    EXPECT_IN_CHILD({
        CTempDir dir;
        const std::string& base = dir.Path();
        OsSetUserDataDir(std::u16string(base.begin(), base.end()).c_str());
        CFrameDriverHarness h(Golden::NewGlDevice(SHOT_W, SHOT_H), SHOT_W, SHOT_H);
        UiGolden::CreateScreen(h);
        struct Shot {
            bool bmp;
            const char* name;
            int tolerance;  // JPEG rounds a flat colour by a step or two
        };
        for (const Shot& shot : {Shot{false, "tv001.jpg", 3}, Shot{true, "tv002.bmp", 0}}) {
            SCOPED_TRACE(shot.name);
            ParamSetFlag(PARAM_FLAG_BMP, shot.bmp);
            h.Run(16);
            CallLogTake();
            UiScreenPrepare(false);
            EXPECT_TRUE(UiScreenIsWaiting());
            UiScreenPrepare(true);  // ignored while the first waits
            UiScreenCapture();
            EXPECT_FALSE(UiScreenIsWaiting());
            ExeFileTestWaitAllClosed();
            const std::string path = base + "/Screens/" + shot.name;
            std::ifstream file(path, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            uint8_t middle[3] = {};
            if (shot.bmp) {
                // Read field by field: Debian's stb_image refuses the pixels starting after the
                // 54-byte headers padded to 56, which the format allows.
                ASSERT_GE(bytes.size(), 54u);
                auto le32 = [&](size_t at) { return (uint32_t)bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24; };
                EXPECT_EQ(bytes[0], 'B');
                EXPECT_EQ(bytes[1], 'M');
                EXPECT_EQ(le32(18), SHOT_W);
                EXPECT_EQ(le32(22), SHOT_H);
                EXPECT_EQ(bytes[28], 24);
                const size_t row = (SHOT_W * 3 + 3) & ~3u, at = le32(10) + (SHOT_H / 2) * row + SHOT_W / 2 * 3;
                ASSERT_LE(at + 3, bytes.size());
                middle[0] = bytes[at + 2];  // stored blue, green, red
                middle[1] = bytes[at + 1];
                middle[2] = bytes[at];
            } else {
                int w = 0, hgt = 0, channels = 0;
                stbi_uc* pixels = stbi_load_from_memory(bytes.data(), (int)bytes.size(), &w, &hgt, &channels, 3);
                ASSERT_NE(pixels, nullptr) << path << " " << stbi_failure_reason();
                EXPECT_EQ(w, (int)SHOT_W);
                EXPECT_EQ(hgt, (int)SHOT_H);
                const stbi_uc* p = pixels + ((hgt / 2) * w + w / 2) * 3;
                for (int i = 0; i < 3; ++i) middle[i] = p[i];
                stbi_image_free(pixels);
            }
            EXPECT_NEAR(middle[0], 0x28, shot.tolerance);
            EXPECT_NEAR(middle[1], 0x30, shot.tolerance);
            EXPECT_NEAR(middle[2], 0x40, shot.tolerance);
            EXPECT_EQ(CallLogTake(), ShotCalls({"CommShow 10 1862{\"" + path + "\"}"}));
        }
        ParamSetFlag(PARAM_FLAG_BMP, 0);
    });
}

// A back buffer without width or height (a minimised window) writes no file and tells the
// chat nothing, and the shot's changes are still put back.
TEST(UiScreenCapture, AnEmptyBackBufferWritesNothing) {
    EXPECT_IN_CHILD({
        CTempDir dir;
        const std::string& base = dir.Path();
        OsSetUserDataDir(std::u16string(base.begin(), base.end()).c_str());
        CFrameDriverHarness h(Golden::NewGlDevice(SHOT_W, SHOT_H), SHOT_W, SHOT_H);
        UiGolden::CreateScreen(h);
        h.Run(4);
        for (uint32_t metric : {GR_METRIC_WIDTH, GR_METRIC_HEIGHT}) {
            SCOPED_TRACE(metric);
            GrDeviceSetModeMetric(h.Device(), GR_MODE_WINDOWED, metric, 0);
            CallLogTake();
            UiScreenPrepare(false);
            UiScreenCapture();
            EXPECT_FALSE(UiScreenIsWaiting());
            ExeFileTestWaitAllClosed();
            EXPECT_EQ(CallLogTake(), ShotCalls({}));
            EXPECT_TRUE(std::filesystem::is_empty(base + "/Screens"));
            GrDeviceSetModeMetric(h.Device(), GR_MODE_WINDOWED, metric, metric == GR_METRIC_WIDTH ? SHOT_W : SHOT_H);
        }
    });
}
