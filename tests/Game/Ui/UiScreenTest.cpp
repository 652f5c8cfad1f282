#include "Game/Ui/UiScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Base/Os/Win32/Os.h"
#include "support/InChild.h"
#include "support/TempDir.h"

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
