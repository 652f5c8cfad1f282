// A link-time fake of the text service's resolution for UI tests: requests wait until the
// test delivers them, each as the readable "id{params}" form of its coded string
// (FrameHarnessText.h), so a test decides when texts arrive and sees which ones did.
#pragma once

#include <cstdint>

// Delivers every request still pending (not cancelled), oldest first; returns how many.
uint32_t FakeTextDeliverAll();
uint32_t FakeTextPendingCount();
