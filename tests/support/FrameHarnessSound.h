// Sound in UI tests: the sound system started on the mute device, which plays nothing and
// writes what it was asked to do to its log (SndMuteLogTake), so a test can check the
// sounds a control played. Needs the I/O engine (tv_test ... IO_ENGINE) for the decode
// thread.
#pragma once

#include <string>
#include <vector>

class CFrameSound {
public:
    CFrameSound();   // the mute device, seed 1, its log on
    ~CFrameSound();  // shuts the sound system down
    CFrameSound(const CFrameSound&) = delete;
    CFrameSound& operator=(const CFrameSound&) = delete;

    // The mute device's log since the last call.
    std::vector<std::string> Take();
};
