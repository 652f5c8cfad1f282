// A link-time fake of the file client for the download layer's tests: requests become
// tasks whose states the test sets; calls go to the call log.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Net/FileCli/FileCli.h"

struct FakeFileCliKnobs {
    uint32_t programFileId = 0;                        // 0: not named yet
    uint32_t programState = FILECLI_STATE_CONNECTING;  // FileCliGetProgramFileId's result
    uint32_t progressState = FILECLI_STATE_CONNECTED;  // FileCliGetProgress's result
    FileCliProgress progress{};
    std::map<uint32_t, uint32_t> taskState;  // sequence -> state (absent: CONNECTED)
    uint32_t nextSequence = 1;
    std::vector<uint32_t> cancelled;
    uint32_t mode = 0;
    uint32_t updates = 0;
    uint32_t failure = 0;  // FileCliGetFailure's result
};

extern FakeFileCliKnobs g_fileCli;
