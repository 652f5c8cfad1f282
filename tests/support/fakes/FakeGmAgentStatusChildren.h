// Knob of the fake of what the agent status control takes from the rest of the game view
// (FakeGmAgentStatusChildren.cpp): whether the announce key is held (GmChatIsAnnounceKeyHeld).
// Its action button (GmCoreActionProc) is an empty frame here, for the tests that draw the
// control without the core actions below it.
#pragma once

struct FakeGmAgentStatusChildrenKnobs {
    bool announceKeyHeld = false;
};

extern FakeGmAgentStatusChildrenKnobs g_fakeGmAgentStatusChildren;
