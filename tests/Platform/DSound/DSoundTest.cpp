/*
 * Drives the sound layer against a scripted machine instead of a real sound card. The fixture
 * installs the machine, a test loads the library by name, asks it for an entry point, creates a
 * device and then buffers, and checks both the calls' results and what the test hooks report about
 * the same objects. Time moves when a test calls DsTestAdvance, so cursor positions are exact
 * numbers. The machine is shared by the whole process, so it has to be installed before the
 * library is loaded, and a test that needs another script installs its own first.
 */
#include "Platform/DSound/DSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Platform/DSound/DSoundTestHooks.h"

namespace {
const DsGuid DEVICE_ID = DsGuidMake(0x11111111, 0x2222, 0x3333, 1, 2, 3, 4, 5, 6, 7, 8);

// The first entry carries no id and stands for the default device. The second has DEVICE_ID, which
// Opened passes to the create function, so the two must stay in step.
DsTestMachine OneCard() {
    DsTestMachine m;
    m.devices = {{"Primary Sound Driver", false, {}}, {"Card", true, DEVICE_ID}};
    return m;
}

// A device from the installed machine's library, released with the library by the test.
struct Opened {
    DsLibrary* library = nullptr;
    DsDevice* device = nullptr;
    // A constructor cannot use the ASSERT macros, which return from the function, so failures are
    // recorded with EXPECT and the create call is guarded by hand.
    Opened() {
        EXPECT_EQ(DsLibraryLoad("dsound.dll", &library), DS_OK);
        auto create = reinterpret_cast<DsCreateFunc>(DsLibraryEntry(library, "DirectSoundCreate8"));
        EXPECT_TRUE(create);
        if (create) {
            EXPECT_EQ(create(&DEVICE_ID, &device), DS_OK);
        }
    }
    // The device goes before the library it came from, since its code belongs to that library.
    ~Opened() {
        if (device) device->Release();
        DsLibraryFree(library);
    }
};

// At 1000 frames a second, one millisecond is one frame. With 16-bit samples a stereo frame is 4
// bytes and a mono frame 2, so 400 bytes hold 100 stereo or 200 mono frames. The caller owns the
// returned buffer and releases it. The format and description live on this stack frame and are
// gone once the function returns.
DsBuffer* MakeBuffer(DsDevice* device, uint32_t flags, uint32_t bytes, uint16_t channels = 2) {
    DsWaveFormat f = {DS_WAVE_PCM, channels, 1000, 0, 0, 16, 0, 0, 0, {}};
    f.blockAlign = (uint16_t)(2 * channels);
    f.avgBytesPerSec = 1000u * f.blockAlign;
    DsBufferDesc desc = {36, flags, bytes, 0, &f, {}};
    DsBuffer* buffer = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer), DS_OK);
    return buffer;
}

class DSound : public testing::Test {
protected:
    void SetUp() override { DsTestInstall(OneCard()); }
    // Runs after the test body's locals are destroyed, so an Opened in the test has released its
    // device and library before the machine goes away.
    void TearDown() override { DsTestUninstall(); }
};
}  // namespace

// Uses plain TEST because the fixture would install a machine, and this case needs none.
TEST(DSoundAbsent, NoLibraryLoadsWithoutAMachine) {
    // Starts as a non-null value, so the null check below proves that a failed load clears the
    // output.
    DsLibrary* library = reinterpret_cast<DsLibrary*>(1);
    EXPECT_EQ(DsLibraryLoad("dsound.dll", &library), DS_ERR_NO_DRIVER);
    EXPECT_EQ(library, nullptr);
    EXPECT_EQ(DsSystemDirectory(), nullptr);
}

TEST_F(DSound, EntryPointsFollowTheScript) {
    DsTestMachine m = OneCard();
    m.exportsCreate8 = false;
    m.exportsCapture = false;
    // Replaces the machine the fixture installed. It comes before the load so that the library is
    // looked up in the new script.
    DsTestInstall(m);
    DsLibrary* library = nullptr;
    ASSERT_EQ(DsLibraryLoad("dsound.dll", &library), DS_OK);
    EXPECT_EQ(DsLibraryEntry(library, "DirectSoundCreate8"), nullptr);
    // The older create function is still exported, which shows that each switch removes its own
    // entry point and not the whole group.
    EXPECT_NE(DsLibraryEntry(library, "DirectSoundCreate"), nullptr);
    EXPECT_EQ(DsLibraryEntry(library, "DirectSoundCaptureCreate"), nullptr);
    DsLibraryFree(library);
    // A machine being installed is not enough: a library name other than the sound library's still
    // fails to load.
    EXPECT_EQ(DsLibraryLoad("ddraw.dll", &library), DS_ERR_NO_DRIVER);
}

TEST_F(DSound, EnumerationListsTheDefaultEntryFirstWithoutAnId) {
    DsLibrary* library = nullptr;
    ASSERT_EQ(DsLibraryLoad("dsound.dll", &library), DS_OK);
    auto enumerate = reinterpret_cast<DsEnumerateFunc>(DsLibraryEntry(library, "DirectSoundEnumerateA"));
    std::vector<std::string> seen;
    // The callback is a plain function pointer, so the lambda cannot capture and the list travels
    // through the context pointer. A null id becomes a bare name and a real one gets "+id", which
    // puts order and id in one comparison.
    ASSERT_EQ(enumerate(
                  [](const DsGuid* id, const char* name, void* context) {
                      ((std::vector<std::string>*)context)->push_back(std::string(name) + (id ? "+id" : ""));
                      // Returning true asks for the next device; false would end the listing
                      // early.
                      return true;
                  },
                  &seen),
              DS_OK);
    EXPECT_EQ(seen, (std::vector<std::string>{"Primary Sound Driver", "Card+id"}));
    DsLibraryFree(library);
}

TEST_F(DSound, LocksWrapAroundTheRing) {
    Opened o;
    DsBuffer* buffer = MakeBuffer(o.device, DS_BUFFER_CTRL_VOLUME, 400);
    void *first = nullptr, *second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    // The ring is 400 bytes, so 200 bytes from offset 300 split in two: 300 to 399 in the first
    // part, and 0 to 99 in the second.
    ASSERT_EQ(buffer->Lock(300, 200, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 100u);
    EXPECT_EQ(secondBytes, 100u);
    // Both parts point into one block, the second at its start, so the distance between them is
    // the lock's offset.
    EXPECT_EQ((uint8_t*)first - (uint8_t*)second, 300);
    memset(first, 1, firstBytes);
    memset(second, 2, secondBytes);
    EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);
    // Buffer 1 is the first one created. Byte 0 comes from the wrapped part and byte 399 from the
    // end of the first part.
    std::vector<uint8_t> data = DsTestBufferData(1);
    EXPECT_EQ(data[0], 2);
    EXPECT_EQ(data[399], 1);
    // Offsets run from 0 to 399, so an offset equal to the size is refused instead of wrapping to
    // 0. A length one byte over the size is refused too.
    EXPECT_EQ(buffer->Lock(400, 4, &first, &firstBytes, &second, &secondBytes, 0), DS_ERR_INVALID_PARAM);
    EXPECT_EQ(buffer->Lock(0, 401, &first, &firstBytes, &second, &secondBytes, 0), DS_ERR_INVALID_PARAM);
    buffer->Release();
}

TEST_F(DSound, PlayCursorAdvancesWithTheClock) {
    Opened o;
    DsBuffer* looping = MakeBuffer(o.device, DS_BUFFER_CTRL_FREQUENCY, 4000);  // 1000 frames of 4 bytes
    DsBuffer* once = MakeBuffer(o.device, DS_BUFFER_CTRL_FREQUENCY, 4000);
    ASSERT_EQ(looping->Play(0, 0, DS_PLAY_LOOPING), DS_OK);
    ASSERT_EQ(once->Play(0, 0, 0), DS_OK);
    // 600 ms at 1000 frames a second is 600 frames, or 2400 bytes. The write cursor leads by 10
    // frames, 40 bytes.
    DsTestAdvance(600);
    uint32_t play = 0, write = 0, status = 0;
    ASSERT_EQ(looping->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 2400u);
    EXPECT_EQ(write, 2440u);  // 10 ms ahead
    // Now 1200 frames have passed. The looping buffer wraps at 1000 and stands at frame 200, byte
    // 800, while the other has run out.
    DsTestAdvance(600);
    ASSERT_EQ(looping->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 800u);
    ASSERT_EQ(once->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);  // played to its end and stopped
    // The new rate counts from the current position on: 100 ms at 2000 frames a second adds 200
    // frames, 800 bytes, to the 800 already reached.
    ASSERT_EQ(looping->SetFrequency(2000), DS_OK);
    DsTestAdvance(100);
    ASSERT_EQ(looping->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 1600u);
    looping->Release();
    once->Release();
}

TEST_F(DSound, DeferredThreeDSettingsWaitForTheCommit) {
    Opened o;
    // The listener is obtained from a primary buffer made with the 3D flag. It is given no size
    // and no format.
    DsBufferDesc primaryDesc = {36, DS_BUFFER_PRIMARY | DS_BUFFER_CTRL_3D, 0, 0, nullptr, {}};
    DsBuffer* primary = nullptr;
    ASSERT_EQ(o.device->CreateSoundBuffer(&primaryDesc, &primary), DS_OK);
    void* listener = nullptr;
    ASSERT_EQ(primary->QueryInterface(DS_IID_3D_LISTENER, &listener), DS_OK);
    DsBuffer* voice = MakeBuffer(o.device, DS_BUFFER_CTRL_3D, 400, 1);
    void* buffer3d = nullptr;
    ASSERT_EQ(voice->QueryInterface(DS_IID_3D_BUFFER, &buffer3d), DS_OK);
    Ds3DBuffer* b = (Ds3DBuffer*)buffer3d;
    ASSERT_EQ(b->SetMinDistance(5, DS_3D_DEFERRED), DS_OK);
    // Applied at once, and it must not carry the pending minimum distance along with it.
    ASSERT_EQ(b->SetMaxDistance(50, DS_3D_IMMEDIATE), DS_OK);
    Ds3DBufferParams applied = {};
    // Index 1 is the voice although the primary buffer was created earlier.
    ASSERT_TRUE(DsTest3DBuffer(1, &applied));
    // Still the value from before the deferred call; the 5 shows up only after the listener
    // commits.
    EXPECT_EQ(applied.minDistance, 1.0f);
    EXPECT_EQ(applied.maxDistance, 50.0f);
    ASSERT_EQ(((Ds3DListener*)listener)->CommitDeferredSettings(), DS_OK);
    ASSERT_TRUE(DsTest3DBuffer(1, &applied));
    EXPECT_EQ(applied.minDistance, 5.0f);
    void* none = nullptr;
    // The primary buffer offers the listener but not the per-buffer 3D interface, even with the 3D
    // flag.
    EXPECT_EQ(primary->QueryInterface(DS_IID_3D_BUFFER, &none), DS_ERR_UNSUPPORTED);
    b->Release();
    voice->Release();
    ((Ds3DListener*)listener)->Release();
    primary->Release();
}

TEST_F(DSound, PropertySetsAnswerFromTheScriptAndKeepWhatIsSet) {
    const DsGuid set = DsGuidMake(0xA, 0xB, 0xC, 0, 0, 0, 0, 0, 0, 0, 1);
    DsTestMachine m = OneCard();
    // Property 1 can be read and written and starts as four 9s, property 2 can only be read, and
    // property 3 accepts a write but answers it with an error.
    m.properties = {{set, 1, DS_PROPERTY_GET | DS_PROPERTY_SET, DS_OK, {9, 9, 9, 9}},
                    {set, 2, DS_PROPERTY_GET, DS_OK, {}},
                    {set, 3, DS_PROPERTY_SET, DS_ERR_GENERIC, {}}};
    // Has to come before Opened, whose constructor loads the library from whatever machine is
    // installed.
    DsTestInstall(m);
    Opened o;
    DsBuffer* voice = MakeBuffer(o.device, DS_BUFFER_CTRL_3D, 400, 1);
    void* buffer3d = nullptr;
    ASSERT_EQ(voice->QueryInterface(DS_IID_3D_BUFFER, &buffer3d), DS_OK);
    void* p = nullptr;
    // The property set is reached through the voice's 3D interface, not from the device.
    ASSERT_EQ(((Ds3DBuffer*)buffer3d)->QueryInterface(DS_IID_PROPERTY_SET, &p), DS_OK);
    DsPropertySet* props = (DsPropertySet*)p;
    uint32_t support = 0, read = 0;
    EXPECT_EQ(props->QuerySupport(set, 2, &support), DS_OK);
    EXPECT_EQ(support, DS_PROPERTY_GET);
    // Property 4 is not in the script, so the set is known but the property is not.
    EXPECT_EQ(props->QuerySupport(set, 4, &support), DS_ERR_UNSUPPORTED);
    uint8_t value[4] = {};
    ASSERT_EQ(props->Get(set, 1, nullptr, 0, value, 4, &read), DS_OK);
    EXPECT_EQ(value[0], 9);
    const uint8_t written[4] = {1, 2, 3, 4};
    ASSERT_EQ(props->Set(set, 1, nullptr, 0, written, 4), DS_OK);
    // The second read returns the written bytes, not the scripted 9s.
    ASSERT_EQ(props->Get(set, 1, nullptr, 0, value, 4, &read), DS_OK);
    EXPECT_EQ(memcmp(value, written, 4), 0);
    // Two different failures: property 2 lacks write access and is refused, while property 3
    // allows the write and passes on its scripted result.
    EXPECT_EQ(props->Set(set, 2, nullptr, 0, written, 4), DS_ERR_UNSUPPORTED);
    EXPECT_EQ(props->Set(set, 3, nullptr, 0, written, 4), DS_ERR_GENERIC);
    // The log is searched for one entry, so other calls recorded on the way do not matter. The
    // entry holds the property number and the data in hex.
    std::vector<std::string> calls = DsTestTakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "PropertySet1.Set(" + DsTestGuidText(set) + ", 0x1, 01020304)"),
              calls.end());
    props->Release();
    ((Ds3DBuffer*)buffer3d)->Release();
    voice->Release();
}

TEST_F(DSound, DuplicatesShareTheDataButNotTheCursor) {
    Opened o;
    DsBuffer* original = MakeBuffer(o.device, DS_BUFFER_CTRL_VOLUME, 400);
    DsBuffer* copy = nullptr;
    ASSERT_EQ(o.device->DuplicateSoundBuffer(original, &copy), DS_OK);
    void *first = nullptr, *second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    ASSERT_EQ(original->Lock(0, 4, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    memset(first, 7, 4);
    // The second part is null with 0 bytes because a lock of 4 bytes at offset 0 does not wrap.
    original->Unlock(first, 4, nullptr, 0);
    ASSERT_EQ(copy->Play(0, 0, DS_PLAY_LOOPING), DS_OK);
    // 10 ms is 10 frames, 40 bytes, for the copy alone; the original was never started and stays
    // at 0.
    DsTestAdvance(10);
    DsTestBufferInfo info = {};
    ASSERT_TRUE(DsTestBuffer(2, &info));
    EXPECT_EQ(info.duplicateOf, 1);
    EXPECT_EQ(info.play, 40u);
    // Written through the original and read through the copy, so both use the same memory.
    EXPECT_EQ(DsTestBufferData(2)[3], 7);
    ASSERT_TRUE(DsTestBuffer(1, &info));
    EXPECT_EQ(info.play, 0u);
    copy->Release();
    original->Release();
}

TEST_F(DSound, ScriptedFailuresHitEveryObjectOfTheKind) {
    Opened o;
    DsBuffer* buffer = MakeBuffer(o.device, DS_BUFFER_CTRL_VOLUME, 400);
    // The failure is set by kind and method name after the buffer exists, and still reaches it. It
    // stays in force until the same name is set back to DS_OK.
    DsTestFail("Buffer.Lock", DS_ERR_BUFFER_LOST);
    void *first = nullptr, *second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    EXPECT_EQ(buffer->Lock(0, 4, &first, &firstBytes, &second, &secondBytes, 0), DS_ERR_BUFFER_LOST);
    DsTestFail("Buffer.Lock", DS_OK);
    EXPECT_EQ(buffer->Lock(0, 4, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    buffer->Release();
}
