// The frame system with its driver for UI tests: a device on the recording back-end entry
// (support/fakes/FakeDdi.h) or one the test made, a scripted event source in place of the
// event loop (support/fakes/FakeFrameEvents.cpp) and the recording classes of
// FrameHarness.h. A test binary using it compiles the frame and graphics modules from their
// sources (MODULE_SOURCES tv_Engine_Frame tv_Engine_Gr) and links FakeFrameEvents.cpp; on
// the recording device also FrameDriverHarnessRecord.cpp and FakeDdi.cpp instead of the
// back ends.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "Engine/Gr/Gr.h"
#include "support/FrameHarness.h"

// --- The scripted event source ---------------------------------------------------------------

// Forgets every handler and sets the input state back: no window size, 96 DPI, no playback,
// nothing held.
void FrameEventReset();
// What the event loop reports as its state; no event is sent.
void FrameEventSetWindow(uint32_t width, uint32_t height);
void FrameEventSetDpi(uint32_t x, uint32_t y);
void FrameEventSetPlayback(bool playback);
void FrameEventSetButtons(uint32_t mask);
void FrameEventSetKeyDown(uint32_t key);
void FrameEventSetCapsLock(bool on);  // what the system reports as Caps Lock's toggle
uint32_t FrameEventHandlerCount(uint32_t id);
// Delivers an event to the handlers of its id at once, in priority order.
void FrameEventPost(uint32_t id, const void* payload, uint32_t bytes, void* extra = nullptr, uint32_t mode = 0);

// --- The frame system on a recording device ---------------------------------------------------

// What the recording device's adapter reports, as the OpenGL ES back end does: it draws the
// pointer itself (a hardware cursor). FrameHarnessSetAdapterCaps sets the word for the next
// harness only (0: the frame system draws the cursor).
constexpr uint32_t FRAME_HARNESS_HARDWARE_CURSOR = 0x40;
void FrameHarnessSetAdapterCaps(uint32_t caps);

class CFrameDriverHarness {
public:
    // The window the event loop reports at the start (0 x 0: not shown yet) and its DPI; a
    // playback set before (FrameEventSetPlayback) stays on.
    explicit CFrameDriverHarness(uint32_t width = 1024, uint32_t height = 768, uint32_t dpi = 96);
    // The same on a device of the test's own (a real back end's), which the harness takes
    // over and closes.
    CFrameDriverHarness(HGrDevice device, uint32_t width, uint32_t height, uint32_t dpi = 96);
    // Stops the frame system, closes the device and resets the event source.
    ~CFrameDriverHarness();
    CFrameDriverHarness(const CFrameDriverHarness&) = delete;
    CFrameDriverHarness& operator=(const CFrameDriverHarness&) = delete;

    CFrameHarness& Frames() { return m_frames; }
    HGrDevice Device() const { return m_device; }

    // One frame run of the event loop: the frame tick, then the after-frame tick.
    void Run(uint32_t ms);
    void FrameTick(uint32_t ms);
    void AfterFrameTick(uint32_t ms);
    // An event of 32-bit words.
    void Post(uint32_t id, std::initializer_list<uint32_t> words);
    // The window changes size (the state, then event 39) or DPI (the state, then event 10).
    void Resize(uint32_t width, uint32_t height);
    void ChangeDpi(uint32_t x, uint32_t y);

    // What reached the recording back end since the last call, one command a line:
    // "clear 2", "present", "viewport", ... ("command <n>" for the rest).
    std::string TakeDevice();

private:
    CFrameHarness m_frames{false};
    HGrDevice m_device = nullptr;
    void (*m_onClose)() = nullptr;  // after the device is closed
    uint32_t m_afterFrameRecord[2] = {};
};
