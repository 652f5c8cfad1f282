/*
 * Checks how a Gr device is attached to an event context and given back when that context ends.
 * One test attaches from the start handler and compares the object's reference count before and
 * after the context quits. The other runs attach and release calls that must stop the process.
 * Time comes from a counter that moves on with each microsecond reading.
 */
#include "Engine/Event/EvtGr.h"

#include <gtest/gtest.h>

#include "Engine/Event/Event.h"
#include "Engine/Event/EventTestHooks.h"
#include "support/CallLog.h"
#include "support/InChild.h"
#include "support/fakes/Fakes.h"

// The device event over a stand-in device (a counted object behind a device handle) and the
// fake front end's validation, in a real interactive context on the fake executive: its end
// runs the exit callback.

extern bool g_fakeGrValidate;

namespace {

class CDevice : public CRefObj {};

CDevice* s_object;
HGrDevice s_device;

uint64_t s_us = 1000;
uint64_t Us() { return ++s_us; }
uint32_t Ms() { return (uint32_t)(s_us / 1000); }

HGrDevice NewDevice(CDevice* object) {
    return (HGrDevice)HandleCreate(object, "HGrDevice", HandleKey('g', 'r', 'd', 'v'), nullptr, nullptr);
}

void AttachOnStart(const EventRecord*, const void*) { EvtGrSetDevice(s_device); }

// The count goes from 1 to 2 on attach and back to 1 on quit. That last 1 belongs to the caller's
// handle, which the context's end must leave open.
TEST(EvtGr, TheInteractiveContextsEndGivesBackTheOneReferenceItHeld) {
    EXPECT_IN_CHILD({
        EventTestSetClock(Ms, Us);
        s_object = new CDevice;
        s_device = NewDevice(s_object);
        EventCreate(AttachOnStart, 0, nullptr, nullptr);
        FakeExeIdleTurn(Ms(), 1);
        EXPECT_EQ(s_object->m_refCount.load(), 2);
        EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"ExeIdleProcAdd", "GrDeviceValidate"}));
        EventQuit();
        FakeExeIdleTurn(Ms(), 1);
        EXPECT_EQ(s_object->m_refCount.load(), 1);
        // The caller's own handle still works.
        EXPECT_EQ(HandleGet(HandleOf(s_device), HandleKey('g', 'r', 'd', 'v')), s_object);
        HandleClose(HandleOf(s_device));
    });
}

TEST(EvtGrDeathTest, BrokenAttachmentsStop) {
    struct Case {
        const char* what;
        void (*run)();
        const char* text;
    };
    const Case cases[] = {
        {"null device", [] { EvtGrSetDevice(nullptr); }, "device"},
        {"second attach",
         [] {
             HGrDevice device = NewDevice(new CDevice);
             EvtGrSetDevice(device);
             EvtGrSetDevice(device);
         },
         "!s_grDevice"},
        {"refused changes",
         [] {
             // EXPECT_DEATH runs the case in a child process, so this change to the global does
             // not reach the cases after it.
             g_fakeGrValidate = false;
             EvtGrSetDevice(NewDevice(new CDevice));
         },
         "Failed to validate Gr device"},
        {"release without a device", [] { EvtGrReleaseDevice(); }, "s_grDevice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(c.run(), c.text);
    }
}

}  // namespace
