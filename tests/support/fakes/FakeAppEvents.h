// A fake of the event loop for modules that live on application events: one context, whose
// "game thread" is the test's own thread. EventPost may come from any thread and only
// queues; the test delivers the queue to the EVENT_APP handlers (in priority order, a
// handler's stop flag ending the dispatch) and runs the one-shot timers on a clock it
// moves itself. Secrets are marked and told as the recorder does (EvtRecMarkSecretApp,
// EvtRecIsSecret); a secret event's payload is wiped once its handlers ran and shows in
// the delivered list as "(wiped)". Link it in place of the event module (not with
// FakeEvent.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakeAppEvent {
    uint32_t code;
    uint32_t target;
    std::string payload;
};

// Delivers every queued event; returns how many. Events posted meanwhile are delivered too.
size_t FakeAppPump();
// Pumps until an event with this code that no earlier wait returned has been delivered
// since the last FakeAppTake (at most LOOPBACK_WAIT_MS of waiting for posts); true with it.
bool FakeAppWaitFor(uint32_t code, FakeAppEvent* out = nullptr);
// Waits (at most LOOPBACK_WAIT_MS) until an event with this code is queued, delivering
// nothing: the test acts between a post and its delivery. True once one is queued.
bool FakeAppWaitQueued(uint32_t code);
// The events delivered since the last call, in order, handled or not.
std::vector<FakeAppEvent> FakeAppTake();
// The delivered events of that code since the last FakeAppTake (which it does not reset).
std::vector<FakeAppEvent> FakeAppDelivered(uint32_t code);

// The timers' clock: moves it on and runs the timers that came due, in due order.
void FakeAppAdvance(float seconds);
size_t FakeAppTimerCount();
