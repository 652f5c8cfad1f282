// The chat log client's ring as FakeUiRootNeighbours.cpp's ChatLogNextLine reads it: the
// lines a new chat log replays, oldest first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakeUiChatLine {
    uint32_t commType;
    std::u16string codedText;
    uint64_t time;  // a file time
};

extern std::vector<FakeUiChatLine> g_fakeChatRing;
