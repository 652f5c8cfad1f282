/*
 * Calls the public device functions and compares what arrives at a fake back end, byte by byte
 * where the layout matters. Writers put records in the device's queues, Flush sends the queues in
 * order, g_fakeDdiCalls logs the calls and TakeRecords hands over the records logged so far. The
 * fake's answers and hook are set through g_fakeDdi, while g_fakeDdiQuery is the table through
 * which a back end asks the device for modes, metrics and titles. This state is global, so the
 * fixture resets it before each test, and tests empty the log before the step they measure.
 */
#include "Engine/Gr/Gr.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "GrTestDevice.h"
#include "support/ByteWriter.h"
#include "support/InChild.h"

// The device front end against a recording back end: the exact record of every writer,
// when the queues reach the back end, the choice of back end, and the device's own rules.

namespace {

using namespace GrTest;

// Through uintptr_t to 64 bits, the width of an address field in the expected records.
uint64_t Addr(const void* p) { return (uint64_t)(uintptr_t)p; }

// --- Records -----------------------------------------------------------------------------

struct WriterCase {
    const char* name;
    std::function<void(HGrDevice device)> write;  // writes (and flushes when it must)
    Bytes want;                                   // the records, back to back
    // Offsets into the joined records, not into a single one. Each such field must be non-zero and
    // is then copied into the expected bytes.
    std::vector<size_t> unknownAddresses;         // 8-byte fields the test cannot know
};

const uint32_t COLOR = 0x11223344;
const float PLANES[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
// Static, because its addresses go into the expected bytes when the table is built and must be the
// same when the lambda runs later.
uint32_t s_outs[4];
char16_t s_name[16];
// A made-up address; it is only compared here.
WindowHandle* const FAKE_WINDOW = (WindowHandle*)(uintptr_t)0x1234;
uint8_t s_bits[16];

// Each expected record starts with its size in bytes and its command, then the payload. The size
// follows from the payload: two clip planes take 16 bytes of leading words plus 2 * 16 of floats,
// which gives 48.
std::vector<WriterCase> WriterCases() {
    return {
        {"clear",
         [](HGrDevice d) { GrDeviceClear(d, 7, &COLOR); },
         CByteWriter().U32(16).U32(0).U32(7).U32(COLOR).Vec(),
         {}},
        {"clip planes",
         [](HGrDevice d) { GrDeviceSetClipPlanes(d, 2, PLANES); },
         CByteWriter().U32(48).U32(1).U32(0).U32(2).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).F32(7).F32(8).Vec(),
         {}},
        // The result address is a word inside the call; the fake writes the window there.
        {"get window",
         [](HGrDevice d) { EXPECT_EQ(GrDeviceGetWindow(d), FAKE_WINDOW); },
         CByteWriter().U32(16).U32(8).U64(0).Vec(),
         {8}},
        {"disable caps",
         [](HGrDevice d) { GrDeviceDisableCaps(d, 0x3008000); },
         CByteWriter().U32(12).U32(6).U32(0x3008000).Vec(),
         {}},
        {"fog",
         [](HGrDevice d) { GrDeviceSetFog(d, &COLOR, 1.5f, 9.0f); },
         CByteWriter().U32(24).U32(9).U32(COLOR).F32(1.5f).F32(9.0f).U32(0).Vec(),
         {}},
        {"haze",
         [](HGrDevice d) { GrDeviceSetHaze(d, 2.0f, 3.0f); },
         CByteWriter().U32(20).U32(10).F32(2.0f).F32(3.0f).U32(0).Vec(),
         {}},
        {"input method",
         [](HGrDevice d) { EXPECT_TRUE(GrDeviceImeCommand(d, 3, 5, 6)); },
         CByteWriter().U32(20).U32(11).U32(3).U32(5).U32(6).Vec(),
         {}},
        {"performance display",
         [](HGrDevice d) { GrDeviceSetDebugMode(d, 1); },
         CByteWriter().U32(12).U32(14).U32(1).Vec(),
         {}},
        // A present opens the frame first; the reset flag of the back end rides on it.
        // The frame-time graph's samples go first: its id (with the padding word after it)
        // and the values' address are the unknown words.
        {"present",
         [](HGrDevice d) { GrDeviceEndFrame(d); },
         CByteWriter().U32(24).U32(30).U64(0).U64(0).U32(12).U32(15).U32(0).Vec(),
         {8, 16}},
        {"read back",
         [](HGrDevice d) { EXPECT_TRUE(GrDeviceReadBackBuffer(d, GR_FORMAT_ARGB8888, 2, 2, s_bits)); },
         CByteWriter().U32(40).U32(16).U64(0).U32(0).U32(2).U32(2).U32(0).U64(Addr(s_bits)).Vec(),
         {8}},
        {"apply changes",
         [](HGrDevice d) {
             // NewDevice leaves the windowed mode current, so this width marks a change.
             // Validating then sends the change mask, here 0x2000, as the record's one payload
             // word.
             GrDeviceSetModeMetric(d, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640);
             EXPECT_TRUE(GrDeviceValidate(d));
         },
         CByteWriter().U32(12).U32(17).U32(0x2000).Vec(),
         {}},
        {"viewport",
         [](HGrDevice d) {
             // No frame is open, so the record's last word, inFrame, is 0.
             GrDeviceSetViewport(d, GrViewport{0.0f, 0.5f, 1.0f, 1.0f});
         },
         CByteWriter().U32(28).U32(20).F32(0).F32(0.5f).F32(1).F32(1).U32(0).Vec(),
         {}},
        {"enumerate modes",
         [](HGrDevice) {
             // The caller's four output addresses go into the record as they are: 16 bytes of
             // words plus 4 * 8 makes 48.
             EXPECT_TRUE(GrEnumModes(GR_INTERFACE_GLES3, 1, 2, &s_outs[0], &s_outs[1], &s_outs[2], &s_outs[3]));
         },
         CByteWriter()
             .U32(48)
             .U32(27)
             .U32(1)
             .U32(2)
             .U64(Addr(&s_outs[0]))
             .U64(Addr(&s_outs[1]))
             .U64(Addr(&s_outs[2]))
             .U64(Addr(&s_outs[3]))
             .Vec(),
         {}},
        // The capability word and video memory go through words of the call's own.
        {"enumerate adapters",
         [](HGrDevice) { EXPECT_TRUE(GrEnumAdapter(GR_INTERFACE_GLES3, 3, 16, s_name, nullptr, nullptr)); },
         CByteWriter().U32(40).U32(26).U32(3).U32(16).U64(Addr(s_name)).U64(0).U64(0).Vec(),
         {24, 32}},
        {"reset", [](HGrDevice d) { GrDeviceReset(d); }, CByteWriter().U32(8).U32(13).Vec(), {}},
    };
}

class GrDev : public testing::Test {
protected:
    void SetUp() override { FakeDdiReset(); }
};

TEST_F(GrDev, EveryWriterWritesItsExactRecord) {
    for (const WriterCase& c : WriterCases()) {
        SCOPED_TRACE(c.name);
        HGrDevice device = NewDevice();
        // Set before the write, because GrDeviceGetWindow needs the back end's answer within its
        // own call.
        g_fakeDdi.window = FAKE_WINDOW;
        c.write(device);
        Flush(device);
        Bytes got;
        // Joined into one run of bytes, so an extra, missing or reordered record fails the
        // comparison as surely as a wrong field.
        for (const Bytes& record : TakeRecords()) got.insert(got.end(), record.begin(), record.end());
        Bytes want = c.want;
        for (size_t at : c.unknownAddresses) {
            // Stops the test before the copies below could read beyond a record that came out too
            // short.
            ASSERT_LE(at + 8, got.size());
            uint64_t address;
            memcpy(&address, &got[at], 8);
            EXPECT_NE(address, 0u) << "address at " << at;
            memcpy(&want[at], &got[at], 8);
        }
        EXPECT_EQ(got, want);
        CloseDevice(device);
    }
}

// Neither creating nor closing needs a Flush from the test: both records have reached the back end
// by the time the calls return.
TEST_F(GrDev, CreateAndDestroyWriteTheirRecords) {
    BeInteractive();
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 7, nullptr);
    EXPECT_EQ(TakeRecords(),
              std::vector<Bytes>{CByteWriter().U32(24).U32(12).U32(7).U32(0).U64(Addr(g_fakeDdiQuery)).Vec()});
    // Ties the fake's pointer to the front end's own table; the record check above compares the
    // address with the fake's pointer only.
    EXPECT_EQ(g_fakeDdiQuery, GrDeviceGetQueryTable());
    CloseDevice(device);
    EXPECT_EQ(TakeRecords(), std::vector<Bytes>{CByteWriter().U32(8).U32(5).Vec()});
}

// When the back end refuses, the device is not merely dropped: a destroy record follows the create
// record, the device count returns to zero and the caller gets null.
TEST_F(GrDev, RefusedCreationDestroysTheDevice) {
    BeInteractive();
    g_fakeDdi.answer[GR_INTERFACE_GLES3] = DDI_RESULT_NO_DEVICE;
    EXPECT_EQ(GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr), nullptr);
    std::vector<Bytes> records = TakeRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(CommandOf(records[0]), DDI_CMD_CREATE_DEVICE);
    EXPECT_EQ(CommandOf(records[1]), DDI_CMD_DESTROY_DEVICE);
    EXPECT_EQ(IGrDeviceGetCount(), 0u);
    EXPECT_FALSE(GrDeviceIsCreated());
}

// Layouts of records whose writers come with later modules: where each address field sits
// and the size that follows, against the all-words layout.
TEST(GrDdiRecords, AddressFieldsArePointerSizedAndAligned) {
    // The 8-byte header leaves the address aligned at once, so nothing is padded: 8 + 8.
    EXPECT_EQ(sizeof(DdiCmdGetWindow), 16u);  // 12 with a 4-byte address
    EXPECT_EQ(sizeof(DdiCmdGetDescription), 32u);  // 20: both addresses widen
    EXPECT_EQ(offsetof(DdiCmdGetDescription, nameChars), 16u);
    EXPECT_EQ(offsetof(DdiCmdGetDescription, name), 24u);
    EXPECT_EQ(offsetof(DdiCmdGetWindow, window), 8u);
    // Header and one word end at 12; four bytes of padding bring the table's address to 16.
    EXPECT_EQ(sizeof(DdiCmdCreateDevice), 24u);  // 16
    EXPECT_EQ(offsetof(DdiCmdCreateDevice, queryTable), 16u);
    // The header, the first address and three words end at 8 + 8 + 12 = 28, so the last address is
    // padded to 32 and the record ends at 40. With 4-byte addresses there is no padding: 8 + 4 +
    // 12 + 4 = 28.
    EXPECT_EQ(sizeof(DdiCmdReadBack), 40u);  // 28
    EXPECT_EQ(offsetof(DdiCmdReadBack, format), 16u);
    EXPECT_EQ(offsetof(DdiCmdReadBack, bits), 32u);
    // The count ends at 52, and the alignment of the address rounds the size up to 56.
    EXPECT_EQ(sizeof(DdiCmdDraw), 56u);  // 48: the constants address widens, the count follows
    EXPECT_EQ(offsetof(DdiCmdDraw, constants), 40u);
    EXPECT_EQ(offsetof(DdiCmdDraw, constantCount), 48u);
    EXPECT_EQ(sizeof(DdiCmdEnumAdapters), 40u);  // 28
    EXPECT_EQ(offsetof(DdiCmdEnumAdapters, videoMemory), 32u);
    EXPECT_EQ(sizeof(DdiCmdEnumModes), 48u);  // 32
    EXPECT_EQ(sizeof(DdiCmdPerfHud), 24u);    // 16
    EXPECT_EQ(offsetof(DdiCmdPerfHud, values), 16u);
    // Records without addresses keep their sizes.
    EXPECT_EQ(sizeof(DdiCmdSetCursor), 20u);
    EXPECT_EQ(sizeof(DdiCmdSetRenderTarget), 20u);
    EXPECT_EQ(sizeof(DdiCmdDrawBatch), 16u);
    EXPECT_EQ(sizeof(DdiCmdSetMaterial), 16u);
    EXPECT_EQ(sizeof(DdiCmdSetShader), 16u);
    // With 8-byte alignment this would be rounded to 64; made of 4-byte fields, it ends right
    // after range, at 56 + 4.
    EXPECT_EQ(sizeof(DdiCmdSetLight), 60u);
    EXPECT_EQ(offsetof(DdiCmdSetLight, range), 56u);
    EXPECT_EQ(sizeof(DdiCmdTextureId), 12u);
    EXPECT_EQ(sizeof(DdiCmdWord), 12u);
}

// --- The flush -----------------------------------------------------------------------------

TEST_F(GrDev, FlushOfEmptyQueuesCallsNothingAndSucceeds) {
    // NewDevice must leave both the queues and the fake's log empty, or the checks below would see
    // its creation record.
    HGrDevice device = NewDevice();
    // Flush answers 1 for success, the reverse of the back end's results, where 0 is success.
    EXPECT_EQ(Flush(device), 1u);
    EXPECT_TRUE(g_fakeDdiCalls.empty());
    CloseDevice(device);
}

// A refusal in an earlier queue is overwritten by the answer to a later one: 9 then 0 still
// flushes as 1, while 0 then 9 gives 0. Callers can't learn from Flush that a release was refused.
TEST_F(GrDev, OnlyTheLastNonEmptyQueueDecidesTheFlush) {
    struct Case {
        uint32_t releaseAnswer;  // queue 0
        uint32_t frameAnswer;    // queue 2
        uint32_t want;
    };
    for (Case c : {Case{9, 0, 1}, Case{0, 9, 0}, Case{0, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.releaseAnswer << " then " << c.frameAnswer);
        HGrDevice device = NewDevice();
        uint32_t deviceId = GrDeviceResolve(device)->m_id;
        // The pending id and its release put a record in queue 0, and the clear below fills queue
        // 2. Queue 1 stays empty, hence two calls.
        DdiIdSetPending(deviceId, DDI_ID_TEXTURE, 5);
        GrIdRelease(DDI_ID_TEXTURE, 5);
        GrDeviceClear(device, GR_CLEAR_COLOR, &COLOR);
        uint32_t calls = 0;
        // The first call carries queue 0, the second queue 2. The hook refers to this iteration's
        // locals, so it is removed before they go out of scope.
        g_fakeDdi.hook = [&](uint32_t, uint32_t, const uint8_t*, uint32_t) {
            return ++calls == 1 ? c.releaseAnswer : c.frameAnswer;
        };
        EXPECT_EQ(Flush(device), c.want);
        EXPECT_EQ(calls, 2u);
        // Refused or not, the records are gone.
        g_fakeDdi.hook = nullptr;
        g_fakeDdiCalls.clear();
        EXPECT_EQ(Flush(device), 1u);
        EXPECT_TRUE(g_fakeDdiCalls.empty());
        CloseDevice(device);
    }
}

// A record written from inside a back-end call can't join the queue being sent. Aimed at queue 0
// or 1, it lands in a later queue that this flush has yet to send; aimed at queue 2, the last one,
// it waits for the next flush.
TEST_F(GrDev, ARecordAimedAtTheQueueBeingSentGoesToTheNext) {
    struct Case {
        uint32_t target;  // the queue written to while it is being sent
        bool sameFlush;   // the redirected record still goes in this flush
    };
    for (Case c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.target);
        HGrDevice device = NewDevice();
        uint32_t deviceId = GrDeviceResolve(device)->m_id;
        // One record in the target queue so that it is sent; the hook adds another to it.
        DdiRecordStore(GrDeviceQueueWriteById(deviceId, c.target, 12), DdiCmdWord{{12, DDI_CMD_DISABLE_CAPS}, 1});
        // Lets the hook write once only. It runs again when the redirected record is sent, and
        // would otherwise add yet another.
        bool written = false;
        g_fakeDdi.hook = [&](uint32_t, uint32_t, const uint8_t*, uint32_t) {
            if (!written) {
                written = true;
                DdiRecordStore(GrDeviceQueueWriteById(deviceId, c.target, 12),
                               DdiCmdWord{{12, DDI_CMD_DISABLE_CAPS}, 2});
            }
            return 0u;
        };
        EXPECT_EQ(Flush(device), 1u);
        // Two calls mean the target queue and then the redirected record; a single call means the
        // record is still waiting.
        EXPECT_EQ(g_fakeDdiCalls.size(), c.sameFlush ? 2u : 1u);
        g_fakeDdiCalls.clear();
        Flush(device);
        // The opposite count: the second flush sends the record only if the first did not, so it
        // is neither lost nor sent twice.
        EXPECT_EQ(g_fakeDdiCalls.size(), c.sameFlush ? 0u : 1u);
        g_fakeDdi.hook = nullptr;
        CloseDevice(device);
    }
}

TEST_F(GrDev, AFlushInsideAFlushIsFatal) {
    HGrDevice device = NewDevice();
    // Needed for the hook to run at all, since empty queues never call the back end.
    GrDeviceClear(device, GR_CLEAR_COLOR, &COLOR);
    g_fakeDdi.hook = [&](uint32_t, uint32_t, const uint8_t*, uint32_t) { return Flush(device); };
    EXPECT_DEATH(Flush(device), "m_queueFlushing == GR_QUEUES");
    // Closing sends a destroy record, which would run the hook and flush again from inside a
    // back-end call.
    g_fakeDdi.hook = nullptr;
    CloseDevice(device);
}

// --- The back end's choice ---------------------------------------------------------------

TEST(GrDeviceChoice, FirstUsableAdapterWinsElseDirect3D) {
    // An adapter is usable when its back end answers 0 and its caps lack 0x80000. Direct3D is
    // preferred, so with 0/0 for both it wins; 0/0x80000 against 0/0 passes to GLES3. When both
    // fail the test, the choice falls back to Direct3D rather than to nothing.
    struct Case {
        uint32_t dx9Answer, dx9Caps, glAnswer, glCaps, want;
    };
    const Case CASES[] = {
        {0, 0, 0, 0, GR_INTERFACE_DX9},
        {0, 0x80000, 0, 0, GR_INTERFACE_GLES3},  // Direct3D only emulates the hardware
        {DDI_RESULT_NO_API, 0, 0, 0, GR_INTERFACE_GLES3},
        {DDI_RESULT_NO_API, 0, DDI_RESULT_NO_API, 0, GR_INTERFACE_DX9},  // none qualifies
        {0, 0x80000, 0, 0x80000, GR_INTERFACE_DX9},
    };
    // The choice is asked for twice in each case: the second time it must give the same value with
    // no further call to a back end.
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.dx9Answer << "/" << c.dx9Caps << " " << c.glAnswer << "/" << c.glCaps);
        // The choice is made once a process.
        EXPECT_IN_CHILD({
            FakeDdiReset();
            g_fakeDdi.answer[GR_INTERFACE_DX9] = c.dx9Answer;
            g_fakeDdi.adapterCaps[GR_INTERFACE_DX9] = c.dx9Caps;
            g_fakeDdi.answer[GR_INTERFACE_GLES3] = c.glAnswer;
            g_fakeDdi.adapterCaps[GR_INTERFACE_GLES3] = c.glCaps;
            EXPECT_EQ(GrDeviceChooseInterface(), c.want);
            size_t probes = g_fakeDdiCalls.size();
            EXPECT_EQ(GrDeviceChooseInterface(), c.want);
            EXPECT_EQ(g_fakeDdiCalls.size(), probes);
        });
    }
}

TEST(GrDeviceChoice, TheStubRefusesEverything) {
    uint32_t caps = 0;
    // A complete record with a correct size and a place for the caps, so the refusal comes from
    // the stub and not from a malformed probe.
    DdiCmdEnumAdapters probe = {{sizeof(probe), DDI_CMD_ENUM_ADAPTERS}, 0, 0, nullptr, &caps, nullptr};
    EXPECT_EQ(DdiStubEntry(0, sizeof(probe), (const uint8_t*)&probe), DDI_RESULT_UNSUPPORTED);
}

// One output is null in each call and the rest are valid. The pattern is the missing parameter's
// name, which the failed check has to print.
TEST_F(GrDev, EnumModesNeedsEveryOutput) {
    uint32_t w, h, c;
    EXPECT_DEATH(GrEnumModes(GR_INTERFACE_GLES3, 0, 0, &w, nullptr, &c, &c), "height");
    EXPECT_DEATH(GrEnumModes(GR_INTERFACE_GLES3, 0, 0, &w, &h, &c, nullptr), "refreshRate");
}

// --- Modes, metrics, title, fog ------------------------------------------------------------

TEST_F(GrDev, MetricsOfTheCurrentModeSetTheirChangeBits) {
    // Indexed by metric. Bits are shared: metrics 6 and 7 both set 0x400, 8 and 15 both 0x800, 10
    // and 11 both 0x2000. The last metric sets three at once: 0x80000 + 0x2000 + 0x400 = 0x82400.
    const uint32_t BITS[GR_METRICS] = {0x1,    0x4,    0x8,    0x10,   0x20,   0x100,   0x400, 0x400,  0x800,
                                       0x1000, 0x2000, 0x2000, 0x4000, 0x8000, 0x20000, 0x800, 0x82400};
    HGrDevice device = NewDevice();
    uint32_t deviceId = GrDeviceResolve(device)->m_id;
    for (uint32_t metric = 0; metric < GR_METRICS; ++metric) {
        SCOPED_TRACE(metric);
        // Through the back end's slot: the setter refuses the texture limits.
        g_fakeDdiQuery->DdiDeviceSetMetric(deviceId, GR_MODE_FULLSCREEN, metric, 1, 1);
        EXPECT_EQ(ChangeMask(device), 0u) << "another mode";
        g_fakeDdiQuery->DdiDeviceSetMetric(deviceId, GR_MODE_WINDOWED, metric, 1, 0);
        EXPECT_EQ(ChangeMask(device), 0u) << "unmarked";
        // The value is already 1 from the unmarked call, so the mark depends on the last argument
        // and not on the value having changed.
        g_fakeDdiQuery->DdiDeviceSetMetric(deviceId, GR_MODE_WINDOWED, metric, 1, 1);
        EXPECT_EQ(ChangeMask(device), BITS[metric]);
        // Validating clears the mask, so the next metric starts from 0.
        EXPECT_TRUE(GrDeviceValidate(device));
    }
    CloseDevice(device);
}

TEST_F(GrDev, ChoosingAnotherModeMarksEverythingButTheBorderlessBit) {
    HGrDevice device = NewDevice();
    // Choosing the mode that is already current marks nothing.
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    EXPECT_EQ(ChangeMask(device), 0u);
    GrDeviceSetMode(device, GR_MODE_FULLSCREEN);
    // Every bit but 0x80000.
    EXPECT_EQ(ChangeMask(device), 0xFFF7FFFFu);
    // The public setter refuses this metric, although a back end can store it through its table.
    EXPECT_DEATH(GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_MAX_CX, 1),
                 "metric != GR_METRIC_TEXTURE_MAX_CX");
    CloseDevice(device);
}

TEST_F(GrDev, MetricsReadZeroUntilSetAndDetailThree) {
    HGrDevice device = NewDevice();
    uint32_t deviceId = GrDeviceResolve(device)->m_id;
    EXPECT_EQ(GrDeviceGetMetric(device, GR_METRIC_DETAIL), 3u);
    EXPECT_EQ(IGrDeviceGetDetailLevel(deviceId), 3u);
    EXPECT_EQ(GrDeviceGetMetric(device, GR_METRIC_WIDTH), 0u);
    // A value to recognise: a failed query returns 0 and must leave the caller's variable alone,
    // which a result of 0 in it would not show.
    uint32_t value = 77;
    EXPECT_EQ(g_fakeDdiQuery->DdiDeviceGetMetric(deviceId, GR_METRIC_WIDTH, &value), 0u);
    EXPECT_EQ(value, 77u);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640);
    EXPECT_EQ(g_fakeDdiQuery->DdiDeviceGetMetric(deviceId, GR_METRIC_WIDTH, &value), 1u);
    EXPECT_EQ(value, 640u);
    // Metrics are stored for each mode, so the width set for the windowed mode does not appear in
    // fullscreen.
    EXPECT_EQ(GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH), 0u);
    CloseDevice(device);
}

TEST_F(GrDev, QueriesWithoutAModeAreFatal) {
    BeInteractive();
    // Created directly instead of through NewDevice, so no mode has been chosen yet.
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    uint32_t deviceId = GrDeviceResolve(device)->m_id;
    uint32_t mode = 9, value = 0;
    // Asking for the mode fails softly, with 0 and the variable still at 9, whereas asking for a
    // metric without a mode stops the program. A back end has to ask for the mode first.
    EXPECT_EQ(g_fakeDdiQuery->DdiDeviceGetMode(deviceId, &mode), 0u);
    EXPECT_EQ(mode, 9u);
    EXPECT_DEATH(g_fakeDdiQuery->DdiDeviceGetMetric(deviceId, GR_METRIC_WIDTH, &value), "mode < GR_MODES");
    CloseDevice(device);
}

TEST_F(GrDev, TitleIsUntitledUntilGivenAndTravelsAsUtf8) {
    HGrDevice device = NewDevice();
    uint32_t deviceId = GrDeviceResolve(device)->m_id;
    EXPECT_STREQ(g_fakeDdiQuery->DdiDeviceGetTitle(deviceId), "Untitled");
    GrDeviceSetTitle(device, u"Torvane \u00c4");
    // U+00C4 becomes the two bytes C3 84 in UTF-8.
    EXPECT_STREQ(g_fakeDdiQuery->DdiDeviceGetTitle(deviceId), "Torvane \xc3\x84");
    EXPECT_EQ(ChangeMask(device), 0x10000u);
    CloseDevice(device);
}

TEST_F(GrDev, ACopiedDeviceStartsInItsSourcesModeWithItsMetricsAndTitle) {
    HGrDevice source = NewDevice();
    GrDeviceSetModeMetric(source, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 800);
    GrDeviceSetTitle(source, u"Source");
    // The third argument is the device to copy from. The copy gets its mode from there, with no
    // GrDeviceSetMode call of its own.
    HGrDevice copy = GrDeviceCreate(GR_INTERFACE_GLES3, 0, source);
    uint32_t copyId = GrDeviceResolve(copy)->m_id;
    uint32_t mode = 0, width = 0;
    EXPECT_EQ(g_fakeDdiQuery->DdiDeviceGetMode(copyId, &mode), 1u);
    EXPECT_EQ(mode, GR_MODE_WINDOWED);
    EXPECT_EQ(g_fakeDdiQuery->DdiDeviceGetMetric(copyId, GR_METRIC_WIDTH, &width), 1u);
    EXPECT_EQ(width, 800u);
    EXPECT_STREQ(g_fakeDdiQuery->DdiDeviceGetTitle(copyId), "Source");
    // The first device stays current.
    EXPECT_EQ(GrDeviceGetCurrentId(), GrDeviceResolve(source)->m_id);
    EXPECT_EQ(IGrDeviceGetCount(), 2u);
    CloseDevice(copy);
    CloseDevice(source);
    EXPECT_EQ(IGrDeviceGetCount(), 0u);
}

TEST_F(GrDev, PoppingTheFogResendsTheNewTopAndTheLastPopIsFatal) {
    HGrDevice device = NewDevice();
    const uint32_t under = 0xFF102030, over = 0xFF405060;
    GrDeviceSetFog(device, &under, 1, 2);
    // Haze is set only on the lower entry. It is sent again after the pop all the same, because
    // the whole entry is resent and not just what differed.
    GrDeviceSetHaze(device, 3, 4);
    GrDevicePushFog(device);
    GrDeviceSetFog(device, &over, 5, 6);
    // Takes what has been logged, and the flush and clear after it discard what was still queued,
    // so the later check sees only the records caused by the pop.
    TakeRecords();
    Flush(device);
    g_fakeDdiCalls.clear();
    GrDevicePopFog(device);
    Flush(device);
    EXPECT_EQ(TakeRecords(), (std::vector<Bytes>{
                                 CByteWriter().U32(24).U32(9).U32(under).F32(1).F32(2).U32(0).Vec(),
                                 CByteWriter().U32(20).U32(10).F32(3).F32(4).U32(0).Vec(),
                             }));
    // Fog also marks bit 0x40, and flushing does not clear it.
    EXPECT_EQ(ChangeMask(device) & 0x40, 0x40u);
    // One entry is left after the pop above, and the stack may not become empty.
    EXPECT_DEATH(GrDevicePopFog(device), "m_count");
    CloseDevice(device);
}

// While a frame is open, the viewport and clip planes are written as records with inFrame set and
// leave no change bit for a later validation.
TEST_F(GrDev, SettingsInsideAFrameApplyAtOnce) {
    HGrDevice device = NewDevice();
    GrDeviceClear(device, GR_CLEAR_COLOR, &COLOR);  // opens the frame
    GrDeviceSetViewport(device, GrViewport{0, 0, 1, 1});
    GrDeviceSetClipPlanes(device, 0, nullptr);
    EXPECT_EQ(ChangeMask(device), 0u);
    GrDeviceEndFrame(device);
    std::vector<Bytes> records = TakeRecords();
    // In order: clear, viewport, clip planes, performance display, present.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(DdiRecordLoad<DdiCmdSetViewport>(records[1].data()).inFrame, 1u);
    EXPECT_EQ(DdiRecordLoad<DdiCmdSetClipPlanes>(records[2].data()).inFrame, 1u);
    EXPECT_EQ(CommandOf(records[3]), DDI_CMD_PERF_HUD);
    EXPECT_EQ(CommandOf(records[4]), DDI_CMD_PRESENT);
    CloseDevice(device);
}

TEST_F(GrDev, AResetIsCountedAndTheNextPresentSkips) {
    HGrDevice device = NewDevice();
    uint32_t deviceId = GrDeviceResolve(device)->m_id;
    // The back end reports the reset through its table. That raises the count and sets a flag
    // which the next present carries and clears, so the two presents below hold 1 and then 0.
    g_fakeDdiQuery->DdiDeviceNotifyReset(deviceId);
    EXPECT_EQ(GrDeviceGetResetCount(device), 1u);
    GrDeviceEndFrame(device);
    GrDeviceEndFrame(device);
    std::vector<Bytes> records;
    // Ending a frame sends the performance display's record too; only the presents matter here.
    for (const Bytes& record : TakeRecords())
        if (CommandOf(record) == DDI_CMD_PRESENT) records.push_back(record);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(DdiRecordLoad<DdiCmdWord>(records[0].data()).value, 1u);
    EXPECT_EQ(DdiRecordLoad<DdiCmdWord>(records[1].data()).value, 0u);
    // A reset asked for by the caller is counted as well, which makes two.
    GrDeviceReset(device);
    EXPECT_EQ(GrDeviceGetResetCount(device), 2u);
    CloseDevice(device);
}

TEST_F(GrDev, ShaderConstantsGrowWithZeros) {
    HGrDevice device = NewDevice();
    const float value[4] = {1, 2, 3, 4};
    GrDeviceSetShaderConstant(device, 2, value);
    uint32_t count = 0;
    const float* all = g_fakeDdiQuery->DdiDeviceGetShaderConstants(GrDeviceResolve(device)->m_id, &count);
    // Setting index 2 makes the count 3, one past the index. Each constant is four floats, so
    // indexes 0 and 1 fill floats 0 to 7 with zeros and the value sits at 8 to 11.
    ASSERT_EQ(count, 3u);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(all[i], 0.0f) << i;
    EXPECT_EQ(all[8], 1.0f);
    EXPECT_EQ(all[11], 4.0f);
    CloseDevice(device);
}

TEST_F(GrDev, ValidatingAMaterialSendsItsShaderAndAnswersTheBackEnd) {
    HGrDevice device = NewDevice();
    HGrMaterial material = GrMaterialCreateColorSimple(&COLOR);
    uint32_t shaderId, traits, collageId, flags, sortOrder;
    // Only the shader id is used below, as the payload of the expected record; the other outputs
    // are there for the call.
    GrMaterialGetDrawInfo(IGrMaterialFromHandle(material), &shaderId, &traits, &collageId, &flags, &sortOrder);
    TakeRecords();
    EXPECT_TRUE(GrDeviceValidateMaterial(device, material));
    EXPECT_EQ(TakeRecords(), std::vector<Bytes>{CByteWriter().U32(12).U32(32).U32(shaderId).Vec()});
    // The back end cannot draw it: the flush says so.
    g_fakeDdi.answer[GR_INTERFACE_GLES3] = DDI_RESULT_UNSUPPORTED;
    EXPECT_FALSE(GrDeviceValidateMaterial(device, material));
    g_fakeDdi.answer[GR_INTERFACE_GLES3] = DDI_RESULT_OK;
    // Empties the log of the refused attempt, so that the emptiness checked below speaks for the
    // broken material alone.
    TakeRecords();
    // A material that is not ready to draw (an invalid file material) is not sent at all.
    HGrMaterial broken = GrMaterialCreateFromData(4, "junk", 0, nullptr, 0, nullptr, 0);
    EXPECT_FALSE(GrDeviceValidateMaterial(device, broken));
    EXPECT_TRUE(TakeRecords().empty());
    HandleClose(HandleOf(broken));
    HandleClose(HandleOf(material));
    CloseDevice(device);
}

TEST_F(GrDev, PrefetchedTexturesGoToTheBackEndAtOnceAsUsed) {
    HGrDevice device = NewDevice();
    uint32_t colors[2] = {0xFF112233, 0xFF445566};
    HGrTexture textures[2] = {GrTextureCreateColor(&colors[0]), GrTextureCreateColor(&colors[1])};
    std::vector<uint32_t> words;
    for (HGrTexture t : textures) {
        // The expected bit set: texture id n sets bit n % 32 of word n / 32, and resize fills new
        // words with zeros. Ids 33 and 34, say, would give the words 0 and 6 and a record of 12 +
        // 4 * 2 = 20 bytes.
        uint32_t id = IGrTextureGetId(IGrTextureFromHandle(t));
        if (words.size() <= id / 32) words.resize(id / 32 + 1);
        words[id / 32] |= 1u << (id % 32);
    }
    CByteWriter want;
    want.U32(12 + 4 * (uint32_t)words.size()).U32(DDI_CMD_TEXTURES_USED).U32((uint32_t)words.size());
    for (uint32_t w : words) want.U32(w);
    TakeRecords();
    GrDevicePrefetchTextures(device, 0, nullptr);  // nothing to fetch: no flush
    EXPECT_TRUE(g_fakeDdiCalls.empty());
    // No Flush follows, so the record must reach the back end within this call.
    GrDevicePrefetchTextures(device, 2, textures);
    std::vector<Bytes> used;
    // Other records may be sent along with it, so only the used-textures ones are kept; exactly
    // one is expected for both textures.
    for (const Bytes& record : TakeRecords())
        if (CommandOf(record) == DDI_CMD_TEXTURES_USED) used.push_back(record);
    EXPECT_EQ(used, std::vector<Bytes>{want.Vec()});
    for (HGrTexture t : textures) HandleClose(HandleOf(t));
    CloseDevice(device);
}

// GR_MODES, one past the last mode, stands for having none. The current id is process-wide, so
// this holds only if earlier tests in the same process have closed their devices.
TEST(GrDeviceNone, ModeAndMetricsReadAsAbsentWithoutAnyDevice) {
    EXPECT_EQ(GrDeviceGetMode(nullptr), GR_MODES);
    EXPECT_EQ(GrDeviceGetMetric(nullptr, GR_METRIC_CAPS), 0u);
    EXPECT_EQ(GrDeviceGetCurrentId(), DDI_INVALID_ID);
}

}  // namespace
