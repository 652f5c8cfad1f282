/*
 * Follows a file through the cache: a first request passes it on to the download, later ones only
 * look whether it has arrived, and the one that finds it sends STORE_MSG_FILE_READY. The fixture's
 * frame subscribes to that message and collects the ids in m_ready, while the call log shows what
 * was asked of the download. The archive must be the default while files are requested or written,
 * as neither call names one.
 */
#include "Game/Ui/Store/StoreFile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Game/Const/ConstStore.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "support/CallLog.h"
#include "support/FrameHarness.h"
#include "support/TempDir.h"
#include "support/fakes/FakeDownload.h"
#include "support/fakes/FakeStoreReads.h"

// The store's art cache over a real archive of the test's own: the download is asked once per
// file (the call log), and a file "arrives" when the test writes it into the archive.

namespace {

class StoreFiles : public testing::Test {
protected:
    void SetUp() override {
        uint32_t error = 0;
        m_archive = ArchiveOpen(m_dir.Path16("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_TRUE(m_archive);
        ArchiveSetDefault(m_archive);
        m_frame = FrameCreate(1, 0, 1, CFrameHarness::Proc(0), nullptr, nullptr);
        m_frames.LogOnly({0});
        // Without the subscription the frame would not receive the message, and m_ready would stay
        // empty.
        FrameSubscribeMsg(m_frame, STORE_MSG_FILE_READY);
        m_frames.On(0, STORE_MSG_FILE_READY, [this](const FrameMsgHdr*, void* p1, void*) {
            m_ready.push_back(StoreMsgValue(p1));
        });
        CallLogTake();
    }
    void TearDown() override {
        // The cache outlives a single test, so it is emptied here, before its archive is closed;
        // otherwise the next test would find files already asked for.
        StoreFileReleaseAll();
        ArchiveSetDefault(nullptr);
        HandleClose(HandleOf(m_archive));
        CallLogTake();
    }

    // The download delivers the file.
    static void Arrive(uint32_t fileId) {
        char16_t path[3];
        MakeArchiveFilePath(fileId, path);
        uint32_t error = 0;
        HFile file = FileOpen(path, FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(file);
        const uint8_t bytes[] = {1, 2, 3};
        FileWrite(file, bytes, sizeof(bytes));
        // Closed before returning, so the next request looks at a finished file.
        HandleClose(HandleOf(file));
    }

    CTempDir m_dir;
    HArchive m_archive = nullptr;
    CFrameHarness m_frames;
    uint32_t m_frame = 0;
    std::vector<uint32_t> m_ready;
};

}  // namespace

TEST_F(StoreFiles, FileIsAskedOnceAndAnnouncedOnce) {
    // File id 0 means no file: it is never ready and nothing is asked of the download.
    EXPECT_EQ(StoreFileRequest(0, 1), 0u);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{});

    EXPECT_EQ(StoreFileRequest(720896, 1), 0u);
    EXPECT_EQ(StoreFileRequest(720896, 1), 0u);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{"DownloadRequestFiles([720896],16)"});
    EXPECT_TRUE(m_ready.empty());

    Arrive(720896);
    // The arrival itself tells the cache nothing; this request discovers the file, returns 1 and
    // announces it. The next one returns 1 as well but stays silent.
    EXPECT_EQ(StoreFileRequest(720896, 1), 1u);
    EXPECT_EQ(StoreFileRequest(720896, 1), 1u);
    EXPECT_EQ(m_ready, std::vector<uint32_t>{720896});
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{});

    // A new store visit starts with an empty cache: asked and announced again.
    StoreFileReleaseAll();
    // The file is still in the archive, so the result is 1 at once, yet the emptied cache asks the
    // download and announces the file a second time.
    EXPECT_EQ(StoreFileRequest(720896, 1), 1u);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{"DownloadRequestFiles([720896],16)"});
    EXPECT_EQ(m_ready, (std::vector<uint32_t>{720896, 720896}));
}

TEST_F(StoreFiles, PrefetchAsksTheArtOfTheRegionsEntries) {
    g_fakeStoreRegion = 3;
    const ConstStoreRange* range = ConstStoreGetCategory(0);
    std::set<std::string> want;
    // The range's last pointer is part of the range, hence <= and not <.
    for (const ConstStoreEntry* const* e = range->first; e <= range->last; ++e) {
        if (!StoreEntryFitsRegion(*e, 3)) continue;
        for (uint32_t fileId : (*e)->files) {
            // The set keeps art shared by several entries once, so its size is the number of
            // requests expected.
            if (fileId) want.insert("DownloadRequestFiles([" + std::to_string(fileId) + "],16)");
        }
    }
    // With no art in this region the comparisons below would hold without testing anything.
    ASSERT_FALSE(want.empty());
    StoreFilePrefetch(range);
    std::vector<std::string> asked = CallLogTake();
    // Equal sizes rule out repeated requests; the comparison of the sets then rules out missing
    // and surplus ones.
    EXPECT_EQ(asked.size(), want.size());  // shared art asked once
    EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()), want);
    // The region is a global shared with other tests, so it goes back to 1.
    g_fakeStoreRegion = 1;
}
