// Test knobs of the DirectSound stand-in: install a scripted machine (its devices, what
// they can do, which property sets answer), drive its clock, make calls fail, and read
// back what was asked of it. Tests only; production code never installs a machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/DSound/DSound.h"

struct DsTestDevice {
    const char* description;
    bool hasId;  // false: the default-device entry, which has no id
    DsGuid id;
};

// One property of a property set: what QuerySupport answers, what Set returns, and what
// Get reads until something is set.
struct DsTestProperty {
    DsGuid set;
    uint32_t id;
    uint32_t support;  // DS_PROPERTY_GET | DS_PROPERTY_SET
    DS_RESULT setResult = DS_OK;
    std::vector<uint8_t> value = {};
};

struct DsTestMachine {
    bool exportsCreate8 = true;   // "DirectSoundCreate8" (else only "DirectSoundCreate")
    bool exportsCapture8 = true;  // "DirectSoundCaptureCreate8" (else only the plain one)
    bool exportsCapture = true;   // any capture entry points at all
    const char* systemDirectory = nullptr;
    std::vector<DsTestDevice> devices;
    std::vector<DsTestDevice> captureDevices;
    DsCaps caps = {96, 0, 100, 200000, 64, 64, 64, 64};
    uint32_t speakerConfig = DS_SPEAKER_STEREO;
    bool propertySets = true;  // 3-D buffers offer a property set
    std::vector<DsTestProperty> properties;
};

// Installs the machine: from now on "dsound.dll" (and "dsound3d.dll") load. Objects of an
// earlier machine must be released first. Uninstall forgets the machine and its record.
void DsTestInstall(const DsTestMachine& machine);
void DsTestUninstall();
bool DsTestInstalled();

// Every call made to the machine since the last take, one line each, such as
// "Buffer3.SetVolume(-10000)" or "3DBuffer4.SetMinDistance(1, deferred)". Objects are
// numbered per kind in creation order from 1. GUIDs appear as DsTestGuidText gives them.
std::vector<std::string> DsTestTakeCalls();
std::string DsTestGuidText(const DsGuid& id);  // "{0306A6A8-B224-11D2-99E5-0000E8D8C722}"

// Makes every call named "Kind.Call" (as in the record, without the number: "Buffer.Lock",
// "Device.SetCooperativeLevel", "PropertySet.Get") return `result` until set back to DS_OK.
// A Restore of any buffer ends a "Buffer.Lock" failure of DS_ERR_BUFFER_LOST.
void DsTestFail(const char* call, DS_RESULT result);

// Moves every playing buffer's play cursor on by `ms` at its frequency (whole frames);
// looping buffers wrap, others stop at their end.
void DsTestAdvance(uint32_t ms);

// What a buffer holds and how it was made; false for a number never used.
struct DsTestBufferInfo {
    uint32_t flags, bytes;
    bool hasFormat;
    DsWaveFormat format;
    DsGuid algorithm3d;
    int32_t duplicateOf;  // the buffer number it duplicates, 0 for none
    bool playing, looping;
    uint32_t play;  // play cursor, bytes
    int32_t volume, pan;
    uint32_t frequency;
};
bool DsTestBuffer(int32_t number, DsTestBufferInfo* info);
std::vector<uint8_t> DsTestBufferData(int32_t number);
// The number of buffers made so far (the last one's number).
int32_t DsTestBufferCount();
// A 3-D buffer's applied parameters (what the device uses now; deferred ones wait for a
// commit).
bool DsTest3DBuffer(int32_t number, Ds3DBufferParams* params);
bool DsTestListener(Ds3DListenerParams* params);

// Capture: the last capture buffer made, its description, and data arriving at its
// capture cursor (wrapping when it loops, stopping at its end otherwise). The cursor can
// also be placed anywhere, past the end included, to play a misbehaving driver.
struct DsTestCaptureInfo {
    uint32_t bytes;
    DsWaveFormat format;
    bool started, looping;
    uint32_t cursor;
};
bool DsTestCapture(DsTestCaptureInfo* info);
void DsTestCaptureFeed(const void* data, uint32_t bytes);
void DsTestCaptureSetCursor(uint32_t cursor);
