// The timer service: one thread ("ExeTimer") that calls timer procedures when they fall
// due on the process clock (ExeTimeGetMs), one at a time, each with its own context
// current. It carries the time-outs of the file and socket layers and the file client's
// timers. A timer belongs to its creator until ExeTimerDelete; the service frees it.
#pragma once

#include <cstdint>

struct ExeTimer;
struct PropContext;

// Returns the milliseconds until the next run, or EXE_TIMER_NEVER for none. A negative
// delay other than EXE_TIMER_NEVER is logged once per timer ("ExeTimer: negative sleep
// from %p") and taken as 120000 ms.
typedef uint32_t (*ExeTimerProc)(void* param);

constexpr uint32_t EXE_TIMER_NEVER = 0xFFFFFFFF;
constexpr uint32_t EXE_TIMER_SET_EARLIER = 1;  // ExeTimerSet: only ever move the run earlier
constexpr uint32_t EXE_TIMER_DELETE_WAIT = 1;  // ExeTimerDelete: wait out a running call

// Creates a timer, stored in *timer before anything else happens, first due firstDelayMs
// from now (EXE_TIMER_NEVER: created unscheduled; another negative delay: due at once).
// context is made current while the procedure runs (PROP_CONTEXT_NONE for none). Starts
// the timer thread on first use. Any thread.
void ExeTimerCreate(ExeTimer** timer, ExeTimerProc proc, uint32_t firstDelayMs, void* param, PropContext* context);
// Schedules the timer delayMs from now; EXE_TIMER_NEVER unschedules it, except with
// EXE_TIMER_SET_EARLIER, which also leaves a scheduled timer alone unless the new time is
// not later. Any thread.
void ExeTimerSet(ExeTimer* timer, uint32_t delayMs, uint32_t flags);
// The timer never runs again once the timer thread has seen the deletion; the caller must
// not touch it after the call. With EXE_TIMER_DELETE_WAIT the call also waits while the
// timer thread runs this timer's procedure, which a worker outside its idle procedures
// must not do ("AssertCanWait"). Deleting twice is fatal.
void ExeTimerDelete(ExeTimer* timer, uint32_t wait);
// At process exit (ExeIoShutdown): ends the thread and frees the deleted timers. Fails
// when a timer or an idle procedure is left.
void ExeTimerShutdown(uint32_t timeoutMs);
