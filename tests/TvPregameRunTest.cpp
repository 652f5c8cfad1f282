// The client program's first run as a new player makes it, against the tests' servers on
// loopback in this process: the file server serving the content archive and the
// authentication server, each on a thread of its own. The program is the build that carries
// the test key pair (TvWithTestKey), copied into a folder of its own with fresh user folders
// and a display of its own (Xvfb), started in a mount namespace whose /etc/hosts names the
// file servers at the fake's address, so the system's own resolver answers; the
// authentication server is the `authsrv` switch, the file servers' port is archive file 1,
// written with tvdat before the start. The program is the one this build made, or the one
// TV_CLIENT names.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Base/Os/Win32/OsReg.h"
#include "Base/Os/Win32/OsRegTestHooks.h"
#include "Game/Const/Const.h"
#include "Net/Msg/MsgKeyData.h"
#include "support/ByteWriter.h"
#include "support/ClientRun.h"
#include "support/FakeFileServer.h"
#include "support/FakeGcServer.h"
#include "support/GoldenImage.h"
#include "support/RunProgram.h"
#include "support/Xvfb.h"
#include "support/fakes/FakeMsgKeyData.h"

namespace {

constexpr uint8_t FILE_HOST = 2;  // the file servers answer on 127.0.0.2
constexpr uint32_t DEPEND_ID = 0x5002;
constexpr uint32_t AUTH_SEED = 1234;
constexpr int PREGAME_MS = 120000;  // a sanitizer build under load draws its first frames slowly
constexpr int EXIT_MS = 60000;
constexpr const char* PREGAME_SHOWN = "Window shown: the pre-game screen";

CXvfb& Screen() {
    static CXvfb s_screen;  // one for the whole run; it ends with the process
    return s_screen;
}

// Profile text as the archive holds it: UTF-16LE behind the byte-order mark.
std::string Profile(const std::string& text) {
    std::string out = "\xFF\xFE";
    for (char c : text) out += std::string{c, '\0'};
    return out;
}

// The servers of a run: the file server's table is the content archive and a dependency table
// naming each of its files by its own id; the authentication server answers with the test
// key pair.
struct Servers {
    FakeFileServer files{FILE_HOST};
    FakeGcServer auth{AUTH_SEED, FAKE_GC_AUTH, FAKE_MSG_KEY_PRIVATE};
    std::string table;

    Servers() {
        EXPECT_TRUE(files.AddArchiveFiles(TV_CONTENT_ARCHIVE));
        CByteWriter out;
        out.U32(0);
        for (uint32_t id : files.FileIds()) out.U32(id).U32(id).U32(0);
        table = out.Str();
        files.AddFile(DEPEND_ID, table);
        EXPECT_TRUE(files.ServeOnThread(ConstProgramFileId(), DEPEND_ID));
        EXPECT_TRUE(auth.ServeOnThread(FakeGcLoginAnswers{}));
    }
};

class PregameRun : public CClientRun {
public:
    explicit PregameRun(const Servers& servers) : CClientRun(TV_CLIENT_DEFAULT), m_servers(servers) {
        std::ofstream hosts(Folder("hosts"));
        hosts << "127.0.0.1 localhost\n";
        for (int number = 1; number <= 12; ++number)
            hosts << "127.0.0." << (int)FILE_HOST << " File" << number << ".torvane.example File" << number
                  << ".torvane.example.\n";
    }

    // Writes a file into the program's archive (made when missing) with tvdat.
    bool Put(uint32_t fileId, const std::string& bytes) {
        const std::string archive = BesideTheProgram("Tv.dat"), file = Folder("put.bin");
        if (!std::filesystem::exists(archive) && RunProgram({TV_TVDAT, "create", archive}) != 0) return false;
        std::ofstream(file, std::ios::binary) << bytes;
        return RunProgram({TV_TVDAT, "add", archive, file, std::to_string(fileId)}) == 0;
    }
    // The program installed where it is, as the installer leaves it: its path in the user's
    // settings store. A program installed nowhere takes its first run for an installation.
    bool RegisterInstalled() {
        OsRegTestSetRoots(Folder("xdg/machine/Torvane").c_str(), Folder("xdg/config/Torvane").c_str());
        HOsRegKey key = OsRegCreateKey(OS_REG_CURRENT_USER, u"Software\\Ostrelan\\Torvane", OS_REG_KEY_ALL_ACCESS);
        const std::string exe = Exe();
        bool written = key && OsRegWriteString(key, u"Path", std::u16string(exe.begin(), exe.end()).c_str());
        OsRegCloseKey(key);
        return written;
    }
    bool PutPort() {
        return Put(1, Profile("[File]\r\nClientPort=" + std::to_string(m_servers.files.Port()) + "\r\n\r\n"));
    }

    // Installed, with an archive that already holds the fixtures, the dependency table and the port.
    bool FillFolder() {
        std::filesystem::copy_file(TV_CONTENT_ARCHIVE, BesideTheProgram("Tv.dat"));
        return RegisterInstalled() && PutPort() && Put(DEPEND_ID, m_servers.table);
    }

    // Starts the program and waits for the pre-game screen; the time it took in *ms.
    bool StartToThePregame(double* ms, const std::string& display = Screen().Display()) {
        auto start = std::chrono::steady_clock::now();
        // The program unloads the GL driver at its end, and LeakSanitizer cannot name the
        // frames of a library no longer loaded, so the leak check of a drawing program stays
        // with the in-process whole-program tests, which keep the driver (MesaDriver.h).
        const char* asan = getenv("ASAN_OPTIONS");
        const std::string noLeakCheck = std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0";
        if (!Start(display, {"-log", "-authsrv", "127.0.0.1:" + std::to_string(m_servers.auth.Port())},
                   Folder("hosts"), {noLeakCheck}))
            return false;
        bool shown = WaitForLog(PREGAME_SHOWN, PREGAME_MS);
        *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return shown;
    }

private:
    const Servers& m_servers;
};

// What the file server was asked for, for a failure's message.
std::string Requests(FakeFileServer& files) {
    std::string text = "served:";
    char id[16];
    for (const FakeFileRequest& request : files.Served()) text += (snprintf(id, sizeof id, " 0x%x", request.fileId), id);
    text += "\nnot in the table:";
    for (const FakeFileRequest& request : files.Unknown()) text += (snprintf(id, sizeof id, " 0x%x", request.fileId), id);
    return text + "\n";
}

// What every run that reached the pre-game screen must leave once it ended: exit 0, no
// assertion, no crash log and, from a folder that holds the data, nothing logged as an
// error. From an empty folder the game opens some files (forms, sound settings, effects)
// before the update behind it has fetched them, and logs each.
void ExpectCleanEnd(PregameRun& run, int status, bool dataInPlace = true) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << run.Errors();
    EXPECT_EQ(run.Errors().find("Assertion"), std::string::npos) << run.Errors();
    const std::string log = run.Log();
    if (dataInPlace) {
        EXPECT_TRUE(log.rfind("Error:", 0) == std::string::npos && log.find("\nError:") == std::string::npos) << log;
    }
    EXPECT_FALSE(std::filesystem::exists(run.UserData("Ostrelan.log")))
        << ClientRunReadFile(run.UserData("Ostrelan.log"));
}

// The pre-game window as the X server shows it, box-scaled to 256 pixels wide, once the
// picture has settled: the chapter scene fades and loads in over the first seconds (longer
// on a loaded machine), then only drifts slowly, so two pictures 2 s apart that differ by at
// most SETTLED anywhere mark the steady scene. The loading screen before it is steady too
// while a loaded machine reads the scene, so a settled picture that is not yet the golden
// one is waited past, up to SETTLE_MS; the last picture taken goes to the comparison.
constexpr uint32_t GOLDEN_SCALE = 5;  // 1280 x 800 -> 256 x 160
constexpr uint32_t SETTLED = 100;
constexpr int SETTLE_MS = 90000;
constexpr Golden::Tolerance PREGAME_TOLERANCE = {64, 2, 128};
const char* const PREGAME_GOLDEN = TV_GOLDEN_DIR "/Pregame.png";

uint32_t LargestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    uint32_t largest = 0;
    for (size_t p = 0; p < a.size() && p < b.size(); ++p)
        for (uint32_t c = 0; c < 3; ++c) {
            const int32_t d = (int32_t)((a[p] >> (8 * c)) & 0xFF) - (int32_t)((b[p] >> (8 * c)) & 0xFF);
            largest = std::max(largest, (uint32_t)(d < 0 ? -d : d));
        }
    return largest;
}

bool SettledPicture(const std::string& display, uint64_t window, const XvfbRect& rect, std::vector<uint32_t>* small) {
    const char* update = getenv("TV_GOLDEN_UPDATE");
    const bool updating = update && *update == '1';
    std::vector<uint32_t> before;
    bool settled = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(SETTLE_MS);
    while (std::chrono::steady_clock::now() < end) {
        std::vector<uint32_t> argb;
        if (!XvfbCapture(display, window, rect.width, rect.height, &argb)) return false;
        *small = Golden::BoxScale(argb, (uint32_t)rect.width, (uint32_t)rect.height, GOLDEN_SCALE);
        settled = !before.empty() && LargestDifference(before, *small) <= SETTLED;
        if (settled && (updating || Golden::Matches(*small, 1280 / GOLDEN_SCALE, 800 / GOLDEN_SCALE, PREGAME_GOLDEN,
                                                    PREGAME_TOLERANCE)))
            return true;
        before = *small;
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    return settled;
}

}  // namespace

// The test program carries the public value of the pair whose private value the fake holds.
TEST(TvPregameRun, TheTestKeyPairMatches) {
    FakeGcServer auth(AUTH_SEED, FAKE_GC_AUTH, FAKE_MSG_KEY_PRIVATE);
    EXPECT_EQ(std::string((const char*)auth.KeyRecord(), 136), std::string((const char*)MSG_KEY_RECORD, 136));
}

// From an empty folder: the start-up update fetches what it needs from the fake, the network
// client connects to the fake authentication server, and the pre-game screen comes up.
TEST(TvPregameRun, AnEmptyFolderUpdatesAndReachesThePregame) {
    ASSERT_FALSE(Screen().Display().empty()) << "Xvfb did not start";
    Servers servers;
    PregameRun run(servers);
    ASSERT_TRUE(run.RegisterInstalled());
    ASSERT_TRUE(run.PutPort());
    double ms = 0;
    ASSERT_TRUE(run.StartToThePregame(&ms)) << run.Log() << run.Errors() << Requests(servers.files);
    EXPECT_TRUE(servers.auth.WaitReceived(0));  // connected: its first keep-alive came
    EXPECT_FALSE(servers.files.Served().empty());
    printf("empty folder: pre-game after %.0f ms, peak memory %llu KiB\n", ms,
           (unsigned long long)run.PeakMemoryKiB());
    kill(run.Pid(), SIGTERM);
    ExpectCleanEnd(run, run.WaitForExit(EXIT_MS), false);
}

// From a folder whose archive already holds the fixtures: the update fetches nothing and the
// pre-game screen comes up.
TEST(TvPregameRun, AFilledFolderFetchesNothingAndShowsThePregame) {
    ASSERT_FALSE(Screen().Display().empty()) << "Xvfb did not start";
    Servers servers;
    PregameRun run(servers);
    ASSERT_TRUE(run.FillFolder());
    double ms = 0;
    ASSERT_TRUE(run.StartToThePregame(&ms)) << run.Log() << run.Errors() << Requests(servers.files);
    EXPECT_TRUE(servers.files.Served().empty()) << Requests(servers.files);
    printf("filled folder: pre-game after %.0f ms, peak memory %llu KiB\n", ms,
           (unsigned long long)run.PeakMemoryKiB());

    kill(run.Pid(), SIGTERM);
    ExpectCleanEnd(run, run.WaitForExit(EXIT_MS));
}

// From the pre-game screen the program ends cleanly whichever way it is asked to: the
// signals, the window manager's close, the window destroyed, the root's exit button (the
// rightmost of the window buttons in the top-right corner) and the display going away (on a
// display of its own). The exit menu does not open on the login screens.
TEST(TvPregameRun, ThePregameEndsCleanlyEveryWay) {
    ASSERT_FALSE(Screen().Display().empty()) << "Xvfb did not start";
    struct QuitCase {
        const char* name;
        bool ownDisplay;
        bool (*quit)(pid_t pid, uint64_t window, const XvfbRect& rect, CXvfb& screen);
    };
    const QuitCase CASES[] = {
        {"SIGTERM", false, [](pid_t pid, uint64_t, const XvfbRect&, CXvfb&) { return kill(pid, SIGTERM) == 0; }},
        {"SIGINT", false, [](pid_t pid, uint64_t, const XvfbRect&, CXvfb&) { return kill(pid, SIGINT) == 0; }},
        {"the window's close", false,
         [](pid_t, uint64_t window, const XvfbRect&, CXvfb& screen) { return XvfbClose(screen.Display(), window); }},
        {"the window destroyed", false,
         [](pid_t, uint64_t window, const XvfbRect&, CXvfb& screen) { return XvfbDestroy(screen.Display(), window); }},
        {"the exit button", false,
         [](pid_t, uint64_t window, const XvfbRect& rect, CXvfb& screen) {
             return XvfbClick(screen.Display(), window, rect.width - 13, 14);
         }},
        {"the display lost", true,
         [](pid_t, uint64_t, const XvfbRect&, CXvfb& screen) { return kill(screen.ServerPid(), SIGTERM) == 0; }},
    };
    Servers servers;
    for (const QuitCase& c : CASES) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CXvfb> own = c.ownDisplay ? std::make_unique<CXvfb>() : nullptr;
        CXvfb& screen = own ? *own : Screen();
        ASSERT_FALSE(screen.Display().empty()) << "Xvfb did not start";
        PregameRun run(servers);
        ASSERT_TRUE(run.FillFolder());
        double ms = 0;
        ASSERT_TRUE(run.StartToThePregame(&ms, screen.Display())) << run.Log() << run.Errors();
        XvfbRect rect{};
        uint64_t window = XvfbFindWindow(screen.Display(), run.Pid(), &rect);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(c.quit(run.Pid(), window, rect, screen));
        ExpectCleanEnd(run, run.WaitForExit(EXIT_MS));
    }
}

// The pre-game screen in its login state as the player sees it: the chapter scene behind the
// login frame, the message of the day and the download indicator. The scene moves on its own
// clock, so the tolerance (goldens/README.md) covers its slow drift, not a missing window.
TEST(TvPregameRun, ThePregameLooksAsItShould) {
    ASSERT_FALSE(Screen().Display().empty()) << "Xvfb did not start";
    Servers servers;
    PregameRun run(servers);
    ASSERT_TRUE(run.FillFolder());
    double ms = 0;
    ASSERT_TRUE(run.StartToThePregame(&ms)) << run.Log() << run.Errors();
    XvfbRect rect{};
    const uint64_t window = XvfbFindWindow(Screen().Display(), run.Pid(), &rect);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(rect.width, 1280);
    ASSERT_EQ(rect.height, 800);
    std::vector<uint32_t> picture;
    ASSERT_TRUE(SettledPicture(Screen().Display(), window, rect, &picture)) << "the picture did not settle";
    Golden::ExpectMatches(picture, 1280 / GOLDEN_SCALE, 800 / GOLDEN_SCALE, PREGAME_GOLDEN, PREGAME_TOLERANCE);
    kill(run.Pid(), SIGTERM);
    ExpectCleanEnd(run, run.WaitForExit(EXIT_MS));
}
