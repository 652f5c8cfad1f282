#include "Mixer/MixNonBlocking.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "Mixer/MixOs.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixTestFiles.h"
#include "support/TempDir.h"

using namespace IMixer;

namespace {
// What the completion callbacks saw, in order; the test waits on it, never polls.
struct Completions {
    struct Entry {
        HMixSound sound;
        MIX_RESULT result;
        uint32_t thread;
        void* userData;
    };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;

    void WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entries.size() >= count; });
    }
};
Completions* s_completions = nullptr;

MIX_RESULT Completed(HMixSound sound, MIX_RESULT result) {
    void* user = nullptr;
    sound->GetUserData(&user);
    std::lock_guard<std::mutex> lock(s_completions->m_mutex);
    s_completions->m_entries.push_back({sound, result, OsThreadId(), user});
    s_completions->m_changed.notify_all();
    return MIX_OK;
}

class MixNonBlocking : public testing::Test {
protected:
    void SetUp() override {
        s_completions = &m_done;
        m_system = MixTestSoundSystem();
    }
    void TearDown() override {
        if (m_system) {
            EXPECT_EQ(MixSystemRelease(m_system), MIX_OK);
        }
        s_completions = nullptr;
    }

    HMixSound OpenRaw(const std::vector<int16_t>& pcm, void* user) {
        MixCreateSoundInfo info = MixTestRawInfo((uint32_t)(pcm.size() * 2), 1);
        info.m_nonBlocking = &Completed;
        info.m_userData = user;
        HMixSound sound = nullptr;
        EXPECT_EQ(MixSystemCreateSound(m_system, (const char*)pcm.data(), MIX_TEST_GAME_MODE | MIX_MODE_NONBLOCKING,
                                       &info, &sound),
                  MIX_OK);
        return sound;
    }

    Completions m_done;
    HMixSystem m_system = nullptr;
};
}  // namespace

TEST_F(MixNonBlocking, OpensRunOnOneWorkerInQueueOrder) {
    std::vector<int16_t> first(20000), second(300);
    for (size_t i = 0; i < first.size(); ++i) first[i] = (int16_t)(i * 3);
    for (size_t i = 0; i < second.size(); ++i) second[i] = (int16_t)(-(int)i);
    int tagA = 0, tagB = 0;
    HMixSound a = OpenRaw(first, &tagA);
    HMixSound b = OpenRaw(second, &tagB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    m_done.WaitFor(2);
    ASSERT_EQ(m_done.m_entries.size(), 2u);
    EXPECT_EQ(m_done.m_entries[0].sound, a);
    EXPECT_EQ(m_done.m_entries[1].sound, b);
    EXPECT_EQ(m_done.m_entries[0].userData, &tagA);
    EXPECT_EQ(m_done.m_entries[1].userData, &tagB);
    for (const auto& e : m_done.m_entries) EXPECT_EQ(e.result, MIX_OK);
    EXPECT_EQ(m_done.m_entries[0].thread, m_done.m_entries[1].thread);
    EXPECT_NE(m_done.m_entries[0].thread, OsThreadId());
    // The placeholders are the sounds now: ready, with their data.
    for (auto [sound, pcm] : {std::pair{a, &first}, std::pair{b, &second}}) {
        int32_t state = -1;
        EXPECT_EQ(sound->GetLoadState(&state, nullptr, nullptr), MIX_OK);
        EXPECT_EQ(state, MIX_OPENSTATE_READY);
        uint32_t frames = 0;
        EXPECT_EQ(sound->GetLength(&frames, MIX_UNIT_PCM), MIX_OK);
        EXPECT_EQ(frames, pcm->size());
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t l1 = 0, l2 = 0;
        ASSERT_EQ(MixSoundLock(sound, 0, (uint32_t)pcm->size() * 2, &p1, &p2, &l1, &l2), MIX_OK);
        ASSERT_EQ(l1, pcm->size() * 2);
        EXPECT_TRUE(std::equal(pcm->begin(), pcm->end(), (const int16_t*)p1));
        EXPECT_EQ(MixSoundUnlock(sound, p1, p2, l1, l2), MIX_OK);
        EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
    }
}

TEST_F(MixNonBlocking, AMissingFileEndsInTheErrorStateAndRefusesUse) {
    CTempDir dir;
    std::string missing = dir.Path() + "/missing.wav";
    MixCreateSoundInfo info = {};
    info.m_size = MIX_CREATE_SOUND_INFO_SIZE;
    info.m_nonBlocking = &Completed;
    HMixSound sound = nullptr;
    ASSERT_EQ(MixSystemCreateSound(m_system, missing.c_str(), MIX_MODE_SOFTWARE | MIX_MODE_NONBLOCKING, &info, &sound),
              MIX_OK);
    ASSERT_NE(sound, nullptr);
    m_done.WaitFor(1);
    EXPECT_EQ(m_done.m_entries[0].result, MIX_ERR_FILE_NOT_FOUND);
    int32_t state = -1;
    EXPECT_EQ(sound->GetLoadState(&state, nullptr, nullptr), MIX_ERR_FILE_NOT_FOUND);  // the stored result
    EXPECT_EQ(state, MIX_OPENSTATE_ERROR);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    EXPECT_EQ(MixSoundLock(sound, 0, 2, &p1, &p2, &l1, &l2), MIX_ERR_NOT_READY);
    uint32_t handle = 0;
    EXPECT_EQ(MixSystemPlaySound(m_system, MIX_CHANNEL_FREE, sound, false, &handle), MIX_ERR_NOT_READY);
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
}

TEST_F(MixNonBlocking, TheLastSystemsCloseEndsTheWorkerAndTheNextInitGetsANewOne) {
    std::vector<int16_t> pcm(500, 7);
    HMixSound sound = OpenRaw(pcm, nullptr);
    m_done.WaitFor(1);
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
    ASSERT_EQ(MixSystemRelease(m_system), MIX_OK);  // the last initialised system
    m_system = MixTestSoundSystem();
    sound = OpenRaw(pcm, nullptr);
    m_done.WaitFor(2);  // a worker that stayed stopped would never answer
    EXPECT_EQ(m_done.m_entries[1].result, MIX_OK);
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
}

TEST_F(MixNonBlocking, ANonBlockingStreamOpensOnTheWorker) {
    std::vector<int16_t> pcm(4000);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = (int16_t)(i + 1);
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)(pcm.size() * 2), 1);
    info.m_nonBlocking = &Completed;
    info.m_decodeBufferSize = 1000;
    HMixSound sound = nullptr;
    ASSERT_EQ(MixSystemCreateSound(m_system, (const char*)pcm.data(),
                                   MIX_TEST_GAME_MODE | MIX_MODE_STREAM | MIX_MODE_NONBLOCKING, &info, &sound),
              MIX_OK);
    ASSERT_TRUE(sound->IsStream());
    m_done.WaitFor(1);
    EXPECT_EQ(m_done.m_entries[0].result, MIX_OK);
    uint32_t frames = 0;
    EXPECT_EQ(sound->GetLength(&frames, MIX_UNIT_PCM), MIX_OK);
    EXPECT_EQ(frames, 4000u);
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
}
