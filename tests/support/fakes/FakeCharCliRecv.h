// Knobs of the recording fake of the character client's message handlers
// (FakeCharCliRecv.cpp).
#pragma once

struct FakeCharCliRecvKnobs {
    bool answer = true;  // what every handler returns
};

extern FakeCharCliRecvKnobs g_fakeCharCliRecv;
