/*
 * Runs the frame system without an event loop: the constructor sets the scripted window and DPI
 * before the system starts, and each tick or event then reaches its handlers inside the call that
 * posts it. Resize and ChangeDpi set the reported state before posting, so a handler that asks for
 * it sees the new values.
 */
#include "support/FrameDriverHarness.h"

#include <vector>

#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameDriverTestHooks.h"

CFrameDriverHarness::CFrameDriverHarness(HGrDevice device, uint32_t width, uint32_t height, uint32_t dpi)
    : m_device(device) {
    bool playback = EventIsPlayback();  // a test may replay: kept across the reset
    FrameEventReset();
    FrameEventSetPlayback(playback);
    FrameEventSetWindow(width, height);
    FrameEventSetDpi(dpi, dpi);
    // Each test's frames start timed as the program's first do, not with the average and
    // carry an earlier test's frames left.
    FrameDriverTestResetTiming();
    FrameSystemStart(m_device);
    // Drops what the start itself logged, so a test's first Take holds only its own messages.
    m_frames.Take();
}

CFrameDriverHarness::~CFrameDriverHarness() {
    FrameSystemStop();
    HandleClose(HandleOf(m_device));
    if (m_onClose) m_onClose();
    FrameEventReset();
}

void CFrameDriverHarness::FrameTick(uint32_t ms) { FrameEventPost(EVENT_FRAME, &ms, sizeof(ms)); }

void CFrameDriverHarness::AfterFrameTick(uint32_t ms) {
    FrameEventPost(EVENT_AFTER_FRAME, &ms, sizeof(ms), m_afterFrameRecord);
}

void CFrameDriverHarness::Run(uint32_t ms) {
    FrameTick(ms);
    AfterFrameTick(ms);
}

void CFrameDriverHarness::Post(uint32_t id, std::initializer_list<uint32_t> words) {
    std::vector<uint32_t> payload(words);
    // The size is in bytes: Resize's two words make 8.
    FrameEventPost(id, payload.data(), (uint32_t)(payload.size() * 4));
}

void CFrameDriverHarness::Resize(uint32_t width, uint32_t height) {
    FrameEventSetWindow(width, height);
    Post(EVENT_CLIENT_SIZE, {width, height});
}

void CFrameDriverHarness::ChangeDpi(uint32_t x, uint32_t y) {
    FrameEventSetDpi(x, y);
    Post(EVENT_DPI, {x, y});
}

