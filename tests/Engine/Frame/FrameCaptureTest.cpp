#include "Engine/Frame/FrameDriver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Exe/ExeFileTestHooks.h"
#include "support/FrameDriverHarness.h"
#include "support/InChild.h"
#include "support/TempDir.h"

// Replaying a recording into a "Capture" folder in the working folder writes every drawn
// frame there as a numbered 640 x 480 BMP; without the folder nothing is captured. The
// file layer writes on its I/O workers, after the frame that asked has returned, so the
// files are read once every file has closed.

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(FrameCapture, ReplayWritesEveryDrawnFrame) {
    struct {
        bool folder;
        uint32_t files;
    } const cases[] = {{true, 2}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_IN_CHILD({
            CTempDir temp;
            ASSERT_EQ(chdir(temp.Path().c_str()), 0);
            std::filesystem::create_directory(c.folder ? "Capture" : "Other");
            FrameEventReset();
            FrameEventSetPlayback(true);
            {
                CFrameDriverHarness h;
                h.Run(16);
                h.Run(16);
                if (c.folder) {
                    EXPECT_EQ(GrDeviceGetMode(h.Device()), GR_MODE_HIDDEN);
                    EXPECT_EQ(GrDeviceGetModeMetric(h.Device(), GR_MODE_HIDDEN, GR_METRIC_WIDTH), 640u);
                }
            }
            ExeFileTestWaitAllClosed();
            uint32_t files = 0;
            for (const char* name : {"Capture/00000000.bmp", "Capture/00000001.bmp"}) {
                if (!std::filesystem::exists(name)) continue;
                ++files;
                std::vector<uint8_t> bmp = ReadFile(name);
                ASSERT_GE(bmp.size(), 54u);
                EXPECT_EQ(bmp[0], 'B');
                EXPECT_EQ(ByteLoadLe32(&bmp[18]), 640u);
                EXPECT_EQ(ByteLoadLe32(&bmp[22]), 480u);
                EXPECT_EQ(ByteLoadLe16(&bmp[28]), 24u);
            }
            EXPECT_EQ(files, c.files);
            EXPECT_EQ(chdir("/"), 0);
        });
    }
}
