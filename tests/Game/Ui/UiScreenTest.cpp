#include "Game/Ui/UiScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Base/Os/Win32/Os.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Map/Map.h"
#include "support/FrameDriverHarness.h"
#include "support/InChild.h"
#include "support/TempDir.h"
#include "support/fakes/FakeGmViewKeys.h"
#include "support/fakes/FakeOptNeighbours.h"

// Screenshots into a fresh user-data folder (each test a child process, as the folder is
// chosen once per process): the numbering, and real files from the device's back buffer.

namespace {

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

std::string MakePath() {
    char16_t path[1024];
    if (!UiScreenMakePath(1024, path)) return "";
    const std::u16string p = path;
    return std::filesystem::path(std::string(p.begin(), p.end())).filename().string();
}

struct NumberCase {
    std::vector<const char*> present;
    const char* next;  // "" when no number is free
};

}  // namespace

TEST(UiScreen, NumbersAfterTheHighestThenTheLowestFree) {
    EXPECT_IN_CHILD({
        CTempDir dir;
        OsSetUserDataDir(U16(dir.Path()).c_str());
        const std::string screens = dir.Path() + "/Screens";
        const NumberCase cases[] = {
            {{}, "tv001.jpg"},
            {{"tv998.jpg"}, "tv999.jpg"},
            {{"tv999.bmp"}, "tv001.jpg"},
            {{"tv999.jpg", "tv001.jpg", "tv002.bmp"}, "tv003.jpg"},
            // Names from the disk that are not a number are passed over.
            {{"tv12a.jpg", "tv-01.jpg", "tv+99.jpg", "tvabc.jpg"}, "tv001.jpg"},
            {{"tv041.jpg", "tv007.jpg"}, "tv042.jpg"},
        };
        for (const NumberCase& c : cases) {
            SCOPED_TRACE(c.next);
            std::filesystem::remove_all(screens);
            std::filesystem::create_directory(screens);
            for (const char* name : c.present) Touch(screens + "/" + name);
            EXPECT_EQ(MakePath(), c.next);
        }
        // Every number taken: no path.
        for (int n = 1; n <= 999; ++n) {
            char name[16];
            snprintf(name, sizeof(name), "tv%03d.jpg", n);
            Touch(screens + "/" + name);
        }
        EXPECT_EQ(MakePath(), "");
    });
}

// The folder is made when missing; a file in its place leaves no path.
TEST(UiScreen, FolderMadeOrRefused) {
    EXPECT_IN_CHILD({
        CTempDir dir;
        OsSetUserDataDir(U16(dir.Path()).c_str());
        EXPECT_EQ(MakePath(), "tv001.jpg");
        EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/Screens"));
        std::filesystem::remove_all(dir.Path() + "/Screens");
        Touch(dir.Path() + "/Screens");
        EXPECT_EQ(MakePath(), "");
    });
}

// The shot's frame is drawn at full detail without the pointer, its models animated, and
// every setting it raised is back as it was once the shot is written; a shadow quality
// above the shot's least is kept.
TEST(UiScreen, TheShotsFrameAtFullDetailThenTheSettingsBack) {
    EXPECT_IN_CHILD({
        CTempDir dir;
        OsSetUserDataDir(U16(dir.Path()).c_str());
        CFrameDriverHarness h;
        struct Settings {
            uint32_t reflections, terrain, shadow, textureDetail;
        };
        struct ShotCase {
            Settings before, during;
        } cases[] = {
            {{0, 1, 1, 2}, {3, 3, 3, 0}},
            {{2, 2, 4, 1}, {3, 3, 4, 0}},
        };
        auto read = [&](uint32_t mode) {
            return Settings{MapGetPref(MAP_PREF_REFLECTIONS), MapGetPref(MAP_PREF_TEX_QUALITY),
                            g_fakeOpt.shadowQuality, GrDeviceGetModeMetric(h.Device(), mode, GR_METRIC_TEXTURE_DROP)};
        };
        auto expect = [&](const Settings& want) {
            for (uint32_t mode : {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED}) {
                SCOPED_TRACE(mode);
                const Settings got = read(mode);
                EXPECT_EQ(got.reflections, want.reflections);
                EXPECT_EQ(got.terrain, want.terrain);
                EXPECT_EQ(got.shadow, want.shadow);
                EXPECT_EQ(got.textureDetail, want.textureDetail);
            }
        };
        for (const ShotCase& c : cases) {
            SCOPED_TRACE(c.before.shadow);
            g_fakeOpt.mapPrefs[MAP_PREF_REFLECTIONS] = c.before.reflections;
            g_fakeOpt.mapPrefs[MAP_PREF_TEX_QUALITY] = c.before.terrain;
            g_fakeOpt.shadowQuality = c.before.shadow;
            for (uint32_t mode : {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED})
                GrDeviceSetModeMetric(h.Device(), mode, GR_METRIC_TEXTURE_DROP, c.before.textureDetail);
            ASSERT_TRUE(FrameIsCursorShown());
            UiScreenPrepare(true);
            expect(c.during);
            EXPECT_FALSE(FrameIsCursorShown());
            EXPECT_EQ(g_fakeGmKeys.forceAnimate, 1);
            UiScreenCapture();
            expect(c.before);
            EXPECT_TRUE(FrameIsCursorShown());
            EXPECT_EQ(g_fakeGmKeys.forceAnimate, 0);
        }
    });
}
