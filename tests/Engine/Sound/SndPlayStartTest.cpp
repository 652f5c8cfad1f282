/*
 * Plays one short sound by file name on the mute device and follows it from request to end through
 * SndIsPlaying and the device's log. Time is a process clock that the test sets by hand, so each
 * step has a known length. The file stays locked from before the request until after the shutdown.
 */
#include "Engine/Sound/SndPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/TimeTestHooks.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDecodeTestHooks.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "SndTestMp3.h"
#include "support/TempDir.h"

namespace {

TEST(SndPlayStart, SoundPlaysByNameToItsEndThroughTheUpdate) {
    CTempDir temp;
    // A frame is 576 samples of 2 bytes here, so ten make 11520 bytes; at 44100 bytes a second
    // they last 261 ms, past the first 200 ms step but not the second.
    std::vector<uint8_t> bytes = SndTestMp3(1, 22050, 10);  // 11520 bytes, 261 ms
    std::ofstream(temp.Path("a.mp3"), std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    std::u16string name = temp.Path16("a.mp3");
    HFile held = FileOpen(name.c_str(), FILE_OPEN_READ, nullptr);  // read in before the cache asks
    const void* data = FileLockData(held, nullptr);

    uint32_t now = 50000;
    TimeTestSetProcessMs(true, now);
    SndSetDevice(3);  // mute
    SndInitialize(1);
    ASSERT_FALSE(SndIsNullDevice());
    SndMuteLogEnable(true);
    // The count is a running total, so it is read before SndPlay: waiting for one more then means
    // this sound's decode.
    uint32_t results = SndDecodeTestResultCount();

    HSound h = SndPlay(name.c_str(), 0);
    ASSERT_TRUE(SndDecodeTestWaitResults(results + 1, 60000));
    const float front[3] = {0, 1, 0};
    float listener[3] = {0, 0, 0};
    auto update = [&](uint32_t ms) {
        now += ms;
        TimeTestSetProcessMs(true, now);
        listener[0] += 100;  // a listener that moves lets the mute device's cursor move on
        SndSetListener(listener, front);
        SndUpdate();
    };
    update(0);
    std::vector<std::string> log = SndMuteLogTake();
    ASSERT_GE(log.size(), 4u);
    // Matches kind at the start of a line and part anywhere in it, which leaves the sound's number
    // free.
    auto has = [&](const std::string& kind, const std::string& part) {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) {
            return l.rfind(kind, 0) == 0 && l.find(part) != std::string::npos;
        });
    };
    EXPECT_TRUE(has("CreateSound #", "flags=0x00000000 bytes=11520 rate=22050 channels=1 bits=16"));
    EXPECT_TRUE(has("Play #", "flags=0x20040000 volume=-193"));  // type 0, the default category
    EXPECT_TRUE(SndIsPlaying(h));
    update(200);
    EXPECT_TRUE(SndIsPlaying(h));
    update(200);  // the device sound ends in this update's listener pass, after the check
    EXPECT_TRUE(SndIsPlaying(h));
    update(200);  // the check finds it ended: the one-shot goes
    EXPECT_FALSE(SndIsPlaying(h));
    HandleClose(HandleOf(h));

    SndShutdown();
    EXPECT_EQ(SndMuteLiveSoundCount(), 0u);
    SndMuteLogEnable(false);
    TimeTestSetProcessMs(false, 0);
    FileUnlockData(held, data);
    HandleClose(HandleOf(held));
}

}  // namespace
