// The test program (TvWithTestKey) run as a player runs it, against the tests' servers on
// loopback in the test's own process: the file server serving the content archive and the
// authentication server, each on a thread of its own. The program is copied into a folder of
// its own with fresh user folders and a display of its own (Xvfb), started in a mount
// namespace whose /etc/hosts names the file servers at the fake's address, so the system's
// own resolver answers; the authentication server is the `authsrv` switch, the file servers'
// port is archive file 1, written with tvdat before the start. The program is the one this
// build made, or the one TV_CLIENT names. A test defines TV_CLIENT_DEFAULT, TV_TVDAT and
// links tv_content (TV_CONTENT_ARCHIVE).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Base/Os/Win32/OsReg.h"
#include "Base/Os/Win32/OsRegTestHooks.h"
#include "Game/Const/Const.h"
#include "support/ByteWriter.h"
#include "support/ClientRun.h"
#include "support/FakeFileServer.h"
#include "support/FakeGcServer.h"
#include "support/RunProgram.h"
#include "support/Xvfb.h"
#include "support/fakes/FakeMsgKeyData.h"

constexpr uint8_t TV_RUN_FILE_HOST = 2;  // the file servers answer on 127.0.0.2
constexpr uint32_t TV_RUN_DEPEND_ID = 0x5002;
constexpr uint32_t TV_RUN_AUTH_SEED = 1234;
constexpr int TV_RUN_EXIT_MS = 60000;

inline CXvfb& TvRunScreen() {
    static CXvfb s_screen;  // one for the whole run; it ends with the process
    return s_screen;
}

// Profile text as the archive holds it: UTF-16LE behind the byte-order mark.
inline std::string TvRunProfile(const std::string& text) {
    std::string out = "\xFF\xFE";
    for (char c : text) out += std::string{c, '\0'};
    return out;
}

// The servers of a run: the file server's table is the content archive and a dependency table
// naming each of its files by its own id; the authentication server answers with the test
// key pair and `login`'s answers.
struct TvRunServers {
    FakeFileServer files{TV_RUN_FILE_HOST};
    FakeGcServer auth{TV_RUN_AUTH_SEED, FAKE_GC_AUTH, FAKE_MSG_KEY_PRIVATE};
    std::string table;

    explicit TvRunServers(const FakeGcLoginAnswers& login = {}) {
        EXPECT_TRUE(files.AddArchiveFiles(TV_CONTENT_ARCHIVE));
        CByteWriter out;
        out.U32(0);
        for (uint32_t id : files.FileIds()) out.U32(id).U32(id).U32(0);
        table = out.Str();
        files.AddFile(TV_RUN_DEPEND_ID, table);
        EXPECT_TRUE(files.ServeOnThread(ConstProgramFileId(), TV_RUN_DEPEND_ID));
        EXPECT_TRUE(auth.ServeOnThread(login));
    }
};

class CTvRun : public CClientRun {
public:
    explicit CTvRun(const TvRunServers& servers) : CClientRun(TV_CLIENT_DEFAULT), m_servers(servers) {
        std::ofstream hosts(Folder("hosts"));
        hosts << "127.0.0.1 localhost\n";
        for (int number = 1; number <= 12; ++number)
            hosts << "127.0.0." << (int)TV_RUN_FILE_HOST << " File" << number << ".torvane.example File" << number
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
        return Put(1, TvRunProfile("[File]\r\nClientPort=" + std::to_string(m_servers.files.Port()) + "\r\n\r\n"));
    }

    // Installed, with an archive that already holds the fixtures, the dependency table and the port.
    bool FillFolder() {
        std::filesystem::copy_file(TV_CONTENT_ARCHIVE, BesideTheProgram("Tv.dat"));
        return RegisterInstalled() && PutPort() && Put(TV_RUN_DEPEND_ID, m_servers.table);
    }

    // Starts the program with `-log`, the authentication server and `switches`, and waits
    // until its log holds `shown` (at most `ms`); the time it took in *ms.
    bool StartUntil(const char* shown, int waitMs, double* ms, const std::string& display = TvRunScreen().Display(),
                    const std::vector<std::string>& switches = {}, const std::vector<std::string>& extraEnv = {}) {
        auto start = std::chrono::steady_clock::now();
        // The program unloads the GL driver at its end, and LeakSanitizer cannot name the
        // frames of a library no longer loaded, so the leak check of a drawing program stays
        // with the in-process whole-program tests, which keep the driver (MesaDriver.h).
        const char* asan = getenv("ASAN_OPTIONS");
        std::vector<std::string> env = extraEnv;
        env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
        std::vector<std::string> all = {"-log", "-authsrv", "127.0.0.1:" + std::to_string(m_servers.auth.Port())};
        all.insert(all.end(), switches.begin(), switches.end());
        if (!Start(display, all, Folder("hosts"), env)) return false;
        bool found = WaitForLog(shown, waitMs);
        *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return found;
    }

private:
    const TvRunServers& m_servers;
};

// What the file server was asked for, for a failure's message.
inline std::string TvRunRequests(FakeFileServer& files) {
    std::string text = "served:";
    char id[16];
    for (const FakeFileRequest& request : files.Served())
        text += (snprintf(id, sizeof id, " 0x%x", request.fileId), id);
    text += "\nnot in the table:";
    for (const FakeFileRequest& request : files.Unknown())
        text += (snprintf(id, sizeof id, " 0x%x", request.fileId), id);
    return text + "\n";
}

// What every run must leave once it ended: exit 0, no assertion, no crash log and nothing
// logged as an error, from an empty folder too (the start-up update fetches what the game
// start opens before it can wait for a download).
inline void TvRunExpectCleanEnd(CTvRun& run, int status) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << run.Errors();
    EXPECT_EQ(run.Errors().find("Assertion"), std::string::npos) << run.Errors();
    const std::string log = run.Log();
    EXPECT_TRUE(log.rfind("Error:", 0) == std::string::npos && log.find("\nError:") == std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(run.UserData("Ostrelan.log")))
        << ClientRunReadFile(run.UserData("Ostrelan.log"));
}
