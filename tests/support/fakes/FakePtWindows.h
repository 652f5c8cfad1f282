// The party windows the game view makes, for the binaries that build the view without the
// party window's module: frames of their own that note the window messages they hear (the
// frame messages aside). FakePtWindowsReset clears the notes.
#pragma once

#include <cstdint>
#include <vector>

struct FakePtWindowMsg {
    uint32_t childCode;  // the frame's code under its parent
    uint32_t msgId;
    uintptr_t p1;
};

struct FakePtWindowsKnobs {
    std::vector<FakePtWindowMsg> heard;
    uint32_t performed[3];  // the last action a party window was asked to perform (kind, member type, id)
};
extern FakePtWindowsKnobs g_fakePtWindows;
void FakePtWindowsReset();
