/*
 * Drives the text-services client from two sides: as the edit, through the ImeInput calls, and as
 * the framework, through the store and sinks the client registers with the fake. What the client
 * sends the edit goes through Queue into s_queued, and Take translates and prints it as lines.
 * What it asks of the framework goes to the call log, read with CallLogTake. Reading empties
 * either one, so an expectation covers what happened since the last read. The fixture installs the
 * fake before starting the client, and checks after shutdown that no reference is still held.
 */
#include "Base/Os/Win32/Ime/Ctf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Os/Win32/Ime/CtfSinks.h"
#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Mem.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "Platform/Window/WindowSurface.h"
#include "support/CallLog.h"
#include "support/fakes/FakeTsf.h"

// The text-services client over a scripted framework (support/fakes/FakeTsf.h): the test
// plays the input method, calling the client's text store and sinks as the framework
// would, and reads back the records the layer queues, translated as the OS input layer
// translates them.

namespace {

using Lines = std::vector<std::string>;

// A message as the layer queued it, kept untranslated until Take.
struct Queued {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};
// Shared by the tests in this process. TearDown drains it, so that records of one test do not
// appear in the next.
std::vector<Queued> s_queued;

void Queue(HWindow, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    s_queued.push_back({message, wParam, lParam});
}

// Reads UTF-16 little-endian strings that each end in a zero and puts a blank before each: the 8
// bytes of "bcd" with its zero give " bcd". An odd last byte, or characters with no zero after
// them, are left out.
std::string Strings(const uint8_t* at, uint32_t bytes) {
    std::string out;
    std::u16string one;
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
        char16_t c = (char16_t)ByteLoadLe16(at + i);
        if (c) {
            one += c;
            continue;
        }
        out += " " + CallLogUtf8(one.c_str());
        one.clear();
    }
    return out;
}

// Read as signed numbers, so that an unknown selection prints as -1.
std::string Words(const uint8_t* b, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? " " : "") + std::to_string((int32_t)ByteLoadLe32(b + 4 * i));
    return out;
}

// Takes over the record's data and frees it, so a record can be described just once.
std::string Describe(const ImeInputRecord& r) {
    const uint8_t* b = (const uint8_t*)r.data;
    std::string out;
    switch (r.kind) {
        case IME_KIND_COMPOSITION: {
            std::u16string text;
            // The byte count at offset 24 includes the ending zero, and i + 1 leaves that zero
            // out: "abc" takes 8 bytes, or 4 units, and i runs from 0 to 2. The text starts at
            // offset 32, after the header.
            for (uint32_t i = 0; i + 1 < ByteLoadLe32(b + 24) / 2; ++i) text += (char16_t)ByteLoadLe16(b + 32 + 2 * i);
            out = "comp " + Words(b, 6) + " " + CallLogUtf8(text.c_str());
            // Clauses follow the text: "; start-end:attribute ...".
            const uint8_t* clause = b + 32 + ByteLoadLe32(b + 24);
            // The count at offset 20 is also the last of the six words printed before the text. A
            // clause takes 12 bytes: start, end and attribute.
            for (uint32_t i = 0; i < ByteLoadLe32(b + 20); ++i, clause += 12)
                out += (i ? " " : "; ") + std::to_string(ByteLoadLe32(clause)) + "-" +
                       std::to_string(ByteLoadLe32(clause + 4)) + ":" + std::to_string(ByteLoadLe32(clause + 8));
            break;
        }
        case IME_KIND_CAND_OPEN:
        case IME_KIND_CAND_CHANGE:
            // Seven words fill offsets 0 to 27, and the word at 28 is the size in bytes of the
            // strings behind the header.
            out = (r.kind == IME_KIND_CAND_OPEN ? "open " : "change ") + Words(b, 7) + " |" +
                  Strings(b + IME_CAND_HEADER_BYTES, ByteLoadLe32(b + 28));
            break;
        case IME_KIND_READING: out = "reading " + Words(b, 3) + " |" + Strings(b + 16, ByteLoadLe32(b + 12)); break;
        case IME_KIND_STATE: out = "state " + std::to_string(r.y) + " " + std::to_string(r.value); break;
        case IME_KIND_SELECTION:
            out = "sel " + std::to_string(r.x) + " " + std::to_string(r.value) + " " + std::to_string(r.flag);
            break;
        default: out = "kind " + std::to_string(r.kind);
    }
    // The lines above read from the data, so it can go only after out is complete.
    MemFree(r.data);
    return out;
}

// The records queued since the last take.
Lines Take() {
    std::vector<Queued> queued;
    // Swapping first leaves s_queued empty before translation begins, so a message queued
    // meanwhile would wait for the next take instead of disturbing this loop.
    queued.swap(s_queued);
    Lines out;
    for (const Queued& q : queued) {
        ImeInputRecord r;
        // A message that the layer does not translate gives no line.
        if (ImeInputTranslateInternal(q.message, q.wParam, q.lParam, &r)) out.push_back(Describe(r));
    }
    return out;
}

class CtfTest : public ::testing::Test {
protected:
    // The order matters: old log lines are dropped, the headless drivers are chosen before a
    // window exists, and the fake is in place before the client looks for a framework. What the
    // start itself asks of the framework is kept in m_startLog, so the tests begin with an empty
    // call log.
    void SetUp() override {
        CallLogTake();
        SdlEvents::UseHeadlessDrivers();
        m_fake = &FakeTsfInstall();
        m_window = WindowCreate(
            "Ctf", 320, 240, true, [](void*, const WindowMsg*) -> intptr_t { return 0; }, nullptr);
        ASSERT_NE(m_window, nullptr);
        ImeInputStart(Queue, IME_LANG_JAPANESE);
        ImeInputAttachWindow(m_window);
        ImeInputSetOwnUi(true);
        m_startLog = CallLogTake();
    }
    // The client is shut down while its window still exists. The reference count is read between
    // that and the uninstall, when the client should hold nothing and the fake can still be asked.
    void TearDown() override {
        ImeInputShutdown(m_window);
        WindowDestroy(m_window);
        Take();
        EXPECT_EQ(m_fake->HeldReferences(), 0u);
        FakeTsfUninstall();
        CallLogTake();
    }
    // The store is the client's own object, as it registered it with the first document's context.
    TsfTextStoreAcp* Store() { return m_fake->documentMgrs[0].context.store; }
    // Runs f once inside a lock of the given kind, granted as the framework asks for it.
    void Locked(uint32_t flags, const std::function<void()>& f) {
        // The grant comes back through this sink during RequestLock, so f has run by the time that
        // call returns.
        FakeTsfAcpSink& sink = m_fake->documentMgrs[0].context.acpSink;
        bool ran = false;
        // A single request can lead to more than one grant, since a lock asked for within f is
        // granted afterwards; ran keeps f from running again.
        sink.onGrant = [&](uint32_t) {
            if (!ran) f();
            ran = true;
        };
        TSF_RESULT result = TSF_E_FAIL;
        EXPECT_EQ(Store()->RequestLock(flags, &result), TSF_OK);
        // The lambda refers to locals of this call, so it must not stay in the sink after the
        // return.
        sink.onGrant = nullptr;
        EXPECT_TRUE(ran);
    }
    // Reads the text as the framework would, under a read lock. An end of -1 means the end of the
    // text; past 512 characters the result is cut.
    std::u16string Text() {
        char16_t buffer[512];
        uint32_t chars = 0, runs = 0;
        int32_t next = 0;
        Locked(TSF_LF_READ, [&] { Store()->GetText(0, -1, buffer, 512, &chars, nullptr, 0, &runs, &next); });
        return std::u16string(buffer, chars);
    }
    // Enabling queues a state record and moves the focus, which tests of other things would
    // otherwise find in their first take.
    void Enable() {
        ImeInputEnable(m_window);
        Take();
        CallLogTake();
    }
    FakeTsf* m_fake = nullptr;
    HWindow m_window = nullptr;
    Lines m_startLog;
};

// --- Start and life ------------------------------------------------------------------------------

TEST(Ctf, WithoutAFrameworkTheClientDoesNotStart) {
    // Makes sure that no fake is installed. The shutdown afterwards has to cope with a client that
    // never started.
    FakeTsfUninstall();
    EXPECT_FALSE(CtfStart());
    CtfShutdown();
}

// Whichever of the four classes cannot be created, the objects already obtained must be released
// and no UI sink may stay registered.
TEST(Ctf, AFailedStartGivesEveryReferenceBack) {
    const TsfGuid* classes[] = {&TSF_CLSID_THREAD_MGR, &TSF_CLSID_CATEGORY_MGR, &TSF_CLSID_DISPLAY_ATTRIBUTE_MGR,
                                &TSF_CLSID_INPUT_PROCESSOR_PROFILES};
    for (const TsfGuid* c : classes) {
        SCOPED_TRACE(c->data1);
        FakeTsf& fake = FakeTsfInstall();
        fake.failClass = c;
        EXPECT_FALSE(CtfStart());
        EXPECT_EQ(fake.HeldReferences(), 0u);
        EXPECT_EQ(fake.threadMgr.uiSink, nullptr);
        FakeTsfUninstall();
    }
}

// Text services that cannot be activated for the window leave the SDL path in charge.
TEST(Ctf, AFailedAttachKeepsTheSdlPath) {
    SdlEvents::UseHeadlessDrivers();
    FakeTsf& fake = FakeTsfInstall();
    // Set before the attach, which is the step that activates text services for the window.
    fake.threadMgr.failActivate = true;
    HWindow window = WindowCreate("Ctf", 64, 64, true, [](void*, const WindowMsg*) -> intptr_t { return 0; }, nullptr);
    ASSERT_NE(window, nullptr);
    ImeInputStart(Queue, IME_LANG_JAPANESE);
    ImeInputAttachWindow(window);
    // Checked before the shutdown: the failed attach itself has to give its references back.
    EXPECT_EQ(fake.HeldReferences(), 0u);
    ImeInputEnable(window);
    // The SDL path reports the state as open at once. With text services the same call gives
    // "state 0 4", because there the state is read from a compartment.
    EXPECT_EQ(Take(), (Lines{"state 1 4"}));
    // The SDL path keeps the composition messages from default processing; text services
    // leave them alone.
    EXPECT_EQ(ImeInputPreFilter(window, WM_IME_STARTCOMPOSITION, 0, 0), 1u);
    ImeInputShutdown(window);
    WindowDestroy(window);
    FakeTsfUninstall();
    CallLogTake();
}

TEST_F(CtfTest, AttachActivatesForUiElementsAndShutdownUndoesIt) {
    // The device starts without the input method's own windows: compositions are ended.
    EXPECT_EQ(m_startLog,
              (Lines{"ActivateEx 4", "CreateContext real client 7", "Push real", "TerminateComposition all"}));
    // A candidate list still shown when the framework goes away ends without a record.
    Enable();
    // Starts as true so that the client has something to turn off. The update puts the list on
    // show, and the take that follows removes its open record.
    bool show = true;
    m_fake->candidates.strings = {u"a", u"b"};
    m_fake->threadMgr.uiSink->BeginUIElement(1, &show);
    m_fake->threadMgr.uiSink->UpdateUIElement(1);
    Take();
    CallLogTake();
    // TearDown calls the shutdown again, so it must also be harmless on a layer that is already
    // shut down.
    ImeInputShutdown(m_window);
    // An ordinary end of the list would give a close record, "kind 7".
    EXPECT_EQ(Take(), Lines{});
    EXPECT_EQ(CallLogTake(), (Lines{"Pop real 1", "Deactivate"}));
    EXPECT_EQ(m_fake->HeldReferences(), 0u);
}

// --- The lock -------------------------------------------------------------------------------------

TEST_F(CtfTest, AWriteLockAskedDuringAReadLockIsGrantedRightAfterIt) {
    // The length includes the ending zero, so four characters are passed as 5.
    ImeInputSetText(u"abcd", 5);
    CallLogTake();
    TSF_RESULT write = 0, sync = 0, result = 0;
    int32_t end = -1;
    m_fake->documentMgrs[0].context.acpSink.onGrant = [&](uint32_t flags) {
        if (flags == TSF_LF_READ) {
            // Asked while the read lock is held, so it cannot be granted yet. The call itself
            // succeeds and its result says that the grant comes later.
            EXPECT_EQ(Store()->RequestLock(TSF_LF_READWRITE, &write), TSF_OK);
            // A synchronous request cannot be put off, so it is refused through its result,
            // although the call still returns TSF_OK.
            EXPECT_EQ(Store()->RequestLock(TSF_LF_READ | TSF_LF_SYNC, &sync), TSF_OK);
            EXPECT_EQ(Store()->GetEndACP(&end), TSF_OK);
            // The edit's own update waits for the framework's lock to end: it is dropped.
            ImeInputSetText(u"zz", 3);
        } else {
            // Reached in the second grant, the one for the write lock. The caret is at 0, so the
            // text becomes "xabcd"; "zz" never shows up.
            Store()->InsertTextAtSelection(0, u"x", 1, nullptr, nullptr, nullptr);
        }
    };
    // One call covers both grants: when it returns, the read lock and the write lock that waited
    // behind it have ended.
    EXPECT_EQ(Store()->RequestLock(TSF_LF_READ, &result), TSF_OK);
    m_fake->documentMgrs[0].context.acpSink.onGrant = nullptr;
    EXPECT_EQ(write, TSF_S_ASYNC);
    EXPECT_EQ(sync, TSF_E_SYNCHRONOUS);
    EXPECT_EQ(end, 4);
    // The first grant has the flags 2 for reading, the second 6 for reading and writing. The
    // layout change is told once, after the lock that changed the text.
    EXPECT_EQ(CallLogTake(), (Lines{"OnLockGranted 2", "OnLockGranted 6", "OnLayoutChange 2 0"}));
    EXPECT_EQ(Store()->GetEndACP(&end), TSF_E_NOLOCK);
    EXPECT_EQ(Text(), u"xabcd");
}

// --- Reading and writing --------------------------------------------------------------------------

TEST_F(CtfTest, GetTextReadsOnlyWithinTheTextAndTheBuffer) {
    struct Case {
        int32_t start, end;
        uint32_t size;
        TSF_RESULT result;
        const char16_t* text;
        // Where the next read would start. For a refused position it is the start that was passed
        // in.
        int32_t next;
    };
    // With "abcd", {0, -1, 2} fills the buffer with "ab" and gives 2 as the next position, while
    // {1, 100, 10} stops at the text's end with three characters and 4. An end before the start is
    // not an error: it reads nothing.
    const Case cases[] = {
        {4, -1, 10, TSF_OK, u"", 4},            // at the end: nothing
        {5, -1, 10, TSF_E_INVALIDPOS, u"", 5},  // beyond it
        {-1, 2, 10, TSF_E_INVALIDPOS, u"", -1},
        {0, -1, 2, TSF_OK, u"ab", 2},     // the buffer bounds the copy
        {1, 100, 10, TSF_OK, u"bcd", 4},  // an end past the text reads to its end
        {3, 1, 10, TSF_OK, u"", 3},
    };
    ImeInputSetText(u"abcd", 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        char16_t buffer[12] = {};
        // Values no case expects, so the checks below prove that the counts are written for
        // refused positions too.
        uint32_t chars = 99, runs = 99;
        int32_t next = 99;
        TsfRunInfo run = {};
        Locked(TSF_LF_READ, [&] {
            EXPECT_EQ(Store()->GetText(c.start, c.end, buffer, c.size, &chars, &run, 1, &runs, &next), c.result);
        });
        EXPECT_EQ(std::u16string(buffer, chars), c.text);
        // Plain text is a single run, and reading nothing gives no run.
        EXPECT_EQ(runs, chars ? 1u : 0u);
        if (chars) {
            EXPECT_EQ(run.chars, chars);
        }
        EXPECT_EQ(next, c.next);
    }
    uint32_t chars = 0, runs = 0;
    int32_t next = 0;
    char16_t buffer[4];
    EXPECT_EQ(Store()->GetText(0, -1, buffer, 4, &chars, nullptr, 0, &runs, &next), TSF_E_NOLOCK);
}

TEST_F(CtfTest, InsertTextReplacesTheSelectionAndSelectsTheInsertedText) {
    ImeInputSetText(u"abcd", 5);
    // The ends are given backwards, 3 and then 1; the store still reports the range as 1 to 3.
    ImeInputSetSelection(3, 3, 1);
    CallLogTake();
    Locked(TSF_LF_READWRITE, [&] {
        int32_t start = -1, end = -1;
        TsfTextChange change = {};
        // The two flags contradict each other, and the call is refused before it changes the text.
        EXPECT_EQ(Store()->InsertTextAtSelection(TSF_IAS_NOQUERY | TSF_IAS_QUERYONLY, u"X", 1, &start, &end, nullptr),
                  TSF_E_INVALIDARG);
        // A query gives the range that an insertion would replace and leaves the text alone, so
        // the next call still finds "bc" selected.
        EXPECT_EQ(Store()->InsertTextAtSelection(TSF_IAS_QUERYONLY, u"X", 1, &start, &end, nullptr), TSF_OK);
        EXPECT_EQ(start, 1);
        EXPECT_EQ(end, 3);
        // "XYZ" takes the place of "bc". The change starts at 1, its old end was 3 and its new end
        // is 1 + 3 = 4, which is also the new selection.
        EXPECT_EQ(Store()->InsertTextAtSelection(0, u"XYZ", 3, &start, &end, &change), TSF_OK);
        EXPECT_EQ(start, 1);
        EXPECT_EQ(end, 4);
        EXPECT_EQ(change.start, 1);
        EXPECT_EQ(change.oldEnd, 3);
        EXPECT_EQ(change.newEnd, 4);
        TsfSelection sel = {};
        uint32_t fetched = 0;
        EXPECT_EQ(Store()->GetSelection(TSF_DEFAULT_SELECTION, 1, &sel, &fetched), TSF_OK);
        EXPECT_EQ(fetched, 1u);
        EXPECT_EQ(sel.start, 1);
        EXPECT_EQ(sel.end, 4);
        EXPECT_EQ(sel.activeEnd, TSF_AE_END);
    });
    EXPECT_EQ(CallLogTake(), (Lines{"OnLockGranted 6", "OnLayoutChange 2 0"}));
    EXPECT_EQ(Text(), u"aXYZd");
    EXPECT_EQ(Store()->InsertTextAtSelection(0, u"X", 1, nullptr, nullptr, nullptr), TSF_E_NOLOCK);
    // The framework's SetText is a selection and an insertion; its range is clamped.
    Locked(TSF_LF_READWRITE, [&] { EXPECT_EQ(Store()->SetText(0, 4, 99, u"!", 1, nullptr), TSF_OK); });
    // The range 4 to 99 is cut to 4 to 5, so "!" replaces just the "d".
    EXPECT_EQ(Text(), u"aXYZ!");
}

TEST_F(CtfTest, SetSelectionClampsAndTellsTheEdit) {
    Enable();
    ImeInputSetText(u"abcd", 5);
    struct Case {
        TsfSelection in;
        int32_t start, end;
        uint32_t activeEnd;
        // The record gives the caret first, then the two ends.
        const char* record;
    };
    // With "abcd", 99 is cut to 4 and -5 to 0. The caret follows the active end: {1, 99} with the
    // start active puts it at 1, and {2, 3} with the end active at 3. For an interim character the
    // active end is reported as none and the caret is the end, 2.
    const Case cases[] = {
        {{1, 99, TSF_AE_START, false}, 1, 4, TSF_AE_START, "sel 1 1 4"},
        {{2, 3, TSF_AE_END, false}, 2, 3, TSF_AE_END, "sel 3 2 3"},
        {{-5, 2, TSF_AE_START, true}, 0, 2, TSF_AE_NONE, "sel 2 0 2"},  // an interim character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        TsfSelection out = {};
        uint32_t fetched = 0;
        Locked(TSF_LF_READWRITE, [&] {
            EXPECT_EQ(Store()->SetSelection(1, &c.in), TSF_OK);
            EXPECT_EQ(Store()->GetSelection(0, 1, &out, &fetched), TSF_OK);
        });
        EXPECT_EQ(out.start, c.start);
        EXPECT_EQ(out.end, c.end);
        EXPECT_EQ(out.activeEnd, c.activeEnd);
        EXPECT_EQ(Take(), Lines{c.record});
    }
    // The edit's own selection past its text is clamped too.
    ImeInputSetSelection(20, 10, 20);
    TsfSelection out = {};
    uint32_t fetched = 0;
    Locked(TSF_LF_READ, [&] { Store()->GetSelection(0, 1, &out, &fetched); });
    // Both 10 and 20 lie past the four characters, so the selection shrinks to an empty one at the
    // end.
    EXPECT_EQ(out.start, 4);
    EXPECT_EQ(out.end, 4);
    TsfSelection two[2] = {};
    // The store has a single selection, so a count of 2 is refused even under a write lock.
    Locked(TSF_LF_READWRITE, [&] { EXPECT_EQ(Store()->SetSelection(2, two), TSF_E_INVALIDARG); });
    // A read lock does not allow the selection to be set.
    Locked(TSF_LF_READ, [&] { EXPECT_EQ(Store()->SetSelection(1, two), TSF_E_NOLOCK); });
    // Refused calls send nothing, and neither does the edit's own selection above, which came from
    // the edit in the first place.
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(CtfTest, RequestedAttributesAreRetrievedOnce) {
    // The null identifier is not an attribute the store supports: it is passed over, so three are
    // asked for and two come back.
    const TsfGuid ids[] = {TSF_GUID_ATTR_FLAG, TSF_GUID_ATTR_ATOM, TSF_GUID_NULL};
    EXPECT_EQ(Store()->RequestSupportedAttrs(0, 3, ids), TSF_OK);
    TsfAttrVal values[4] = {};
    uint32_t fetched = 0;
    EXPECT_EQ(Store()->RetrieveRequestedAttrs(4, values, &fetched), TSF_OK);
    ASSERT_EQ(fetched, 2u);
    // The atom comes first although the flag was asked for first; the values follow the store's
    // order, not that of the request.
    EXPECT_TRUE(values[0].id == TSF_GUID_ATTR_ATOM);
    EXPECT_EQ(values[0].value.vt, TSF_VT_I4);
    EXPECT_EQ(values[0].value.value, 42);  // the category manager's atom for the null identifier
    EXPECT_TRUE(values[1].id == TSF_GUID_ATTR_FLAG);
    EXPECT_EQ(values[1].value.vt, TSF_VT_BOOL);
    EXPECT_EQ(values[1].value.value, 0);
    EXPECT_EQ(Store()->RetrieveRequestedAttrs(4, values, &fetched), TSF_OK);
    // Retrieving uses the request up, so a second retrieval finds nothing.
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(Store()->RequestAttrsAtPosition(1, 3, ids, 0), TSF_E_INVALIDPOS);  // the text is empty
    // Asks just for the null identifier, which succeeds but leaves nothing to retrieve.
    EXPECT_EQ(Store()->RequestAttrsAtPosition(0, 1, ids + 2, 0), TSF_OK);
    EXPECT_EQ(Store()->RetrieveRequestedAttrs(4, values, &fetched), TSF_OK);
    EXPECT_EQ(fetched, 0u);
}

TEST_F(CtfTest, OneSinkAtATime) {
    FakeTsfAcpSink& ours = m_fake->documentMgrs[0].context.acpSink;
    FakeTsfAcpSink other;
    TsfUnknown* otherSink = static_cast<TsfTextStoreAcpSink*>(&other);
    TsfUnknown* ourSink = static_cast<TsfTextStoreAcpSink*>(&ours);
    // A store takes one sink. A different one is refused while the first is registered, whereas
    // the same one may be passed again to change its mask.
    EXPECT_EQ(Store()->AdviseSink(TSF_IID_TEXT_STORE_ACP_SINK, otherSink, 1), TSF_E_ADVISELIMIT);
    EXPECT_EQ(Store()->AdviseSink(TSF_IID_TEXT_STORE_ACP_SINK, ourSink, 2), TSF_OK);  // a new mask
    // Only the registered sink can be taken off.
    EXPECT_EQ(Store()->UnadviseSink(otherSink), TSF_E_NOCONNECTION);
    EXPECT_EQ(Store()->UnadviseSink(ourSink), TSF_OK);
    TSF_RESULT result = 0;
    // Without a sink there is nobody to grant the lock to, so the request fails.
    EXPECT_EQ(Store()->RequestLock(TSF_LF_READ, &result), TSF_E_UNEXPECTED);
    EXPECT_EQ(Store()->AdviseSink(TSF_IID_SOURCE, otherSink, 1), TSF_E_INVALIDARG);
    // Once the place is free, a sink is accepted again.
    EXPECT_EQ(Store()->AdviseSink(TSF_IID_TEXT_STORE_ACP_SINK, ourSink, 1), TSF_OK);
    EXPECT_EQ(Store()->RequestLock(TSF_LF_READ, nullptr), TSF_E_INVALIDARG);
    // The refused calls must not have kept a reference to the other sink.
    EXPECT_EQ(other.refs, 0u);
}

TEST_F(CtfTest, FormattedTextIsADataObjectOfItsCharacters) {
    ImeInputSetText(u"abcd", 5);
    TsfDataObject* data = nullptr;
    EXPECT_EQ(Store()->GetFormattedText(1, -1, &data), TSF_E_NOLOCK);
    // The object is made under the lock but used after it, so it has to hold its own copy of the
    // characters.
    Locked(TSF_LF_READ, [&] { EXPECT_EQ(Store()->GetFormattedText(1, -1, &data), TSF_OK); });
    ASSERT_NE(data, nullptr);
    struct Case {
        TsfFormatEtc format;
        TSF_RESULT result;
    };
    // The first format is accepted; each of the others differs from it in one field, so the result
    // can be traced to that field. A wrong clipboard format is reported here as a wrong medium.
    const Case cases[] = {
        {{TSF_CF_UNICODETEXT, nullptr, TSF_DVASPECT_CONTENT, -1, TSF_TYMED_HGLOBAL}, TSF_OK},
        {{TSF_CF_UNICODETEXT, nullptr, 4, -1, TSF_TYMED_HGLOBAL}, TSF_E_DVASPECT},
        {{1, nullptr, TSF_DVASPECT_CONTENT, -1, TSF_TYMED_HGLOBAL}, TSF_E_TYMED},
        {{TSF_CF_UNICODETEXT, nullptr, TSF_DVASPECT_CONTENT, -1, 4}, TSF_E_TYMED},
    };
    for (const Case& c : cases) EXPECT_EQ(data->QueryGetData(&c.format), c.result);
    const TsfFormatEtc text = cases[0].format;
    TsfStgMedium medium = {};
    ASSERT_EQ(data->GetData(&text, &medium), TSF_OK);
    ASSERT_NE(medium.global, nullptr);
    EXPECT_EQ(Strings(medium.global->bytes, medium.global->size), " bcd");
    // Three characters and an ending zero, at two bytes each.
    EXPECT_EQ(medium.global->size, 8u);
    TsfReleaseMedium(&medium);
    TsfFormatEtc other = text;
    // The same wrong format has a different code in each call: TSF_E_INVALIDARG from GetData,
    // TSF_E_FORMATETC from GetDataHere.
    other.format = 1;
    EXPECT_EQ(data->GetData(&other, &medium), TSF_E_INVALIDARG);
    // Four bytes cannot hold the eight that are needed. This block belongs to the test, which
    // frees it below.
    TsfStgMedium small = {TSF_TYMED_HGLOBAL, TsfGlobalAlloc(4), nullptr};
    EXPECT_EQ(data->GetDataHere(&text, &small), TSF_E_MEDIUMFULL);
    EXPECT_EQ(data->GetDataHere(&other, &small), TSF_E_FORMATETC);
    // The block is still too small, but the medium's type is checked before its size.
    small.tymed = 0;
    EXPECT_EQ(data->GetDataHere(&text, &small), TSF_E_TYMED);
    TsfGlobalFree(small.global);
    TsfFormatEtc canonical = {};
    // Points at something so that the reset to null can be seen.
    canonical.targetDevice = &canonical;
    EXPECT_EQ(data->GetCanonicalFormatEtc(&text, &canonical), TSF_S_SAMEFORMATETC);
    EXPECT_EQ(canonical.targetDevice, nullptr);
    EXPECT_EQ(data->SetData(&text, &medium, false), TSF_E_NOTIMPL);
    // The caller's reference is the last one, so releasing it ends the object.
    EXPECT_EQ(data->Release(), 0u);
}

// --- Compositions -----------------------------------------------------------------------------------

TEST_F(CtfTest, CompositionsReachTheEditAtTheEndOfEachEdit) {
    Enable();
    ImeInputSetText(u"ad", 3);
    ImeInputSetSelection(1, 1, 1);
    void* p = nullptr;
    // A successful query hands over a reference, which the release at the end of the test gives
    // back.
    ASSERT_EQ(Store()->QueryInterface(TSF_IID_CONTEXT_OWNER_COMPOSITION_SINK, &p), TSF_OK);
    TsfContextOwnerCompositionSink* owner = (TsfContextOwnerCompositionSink*)p;
    TsfTextEditSink* edit = m_fake->documentMgrs[0].context.editSink;
    ASSERT_NE(edit, nullptr);
    FakeTsfView view;
    view.range.start = 1;
    bool ok = false;
    EXPECT_EQ(owner->OnStartComposition(&view, &ok), TSF_OK);
    EXPECT_TRUE(ok);
    // The insertion goes to the caret between "a" and "d" and leaves the new character selected,
    // from 1 to 2.
    Locked(TSF_LF_READWRITE, [&] { Store()->InsertTextAtSelection(0, u"\u304B", 1, nullptr, nullptr, nullptr); });
    FakeTsfRange range;
    range.start = 1;
    range.length = 1;
    EXPECT_EQ(owner->OnUpdateComposition(&view, &range), TSF_OK);
    // Until this call the composition is only kept by the client; this is the step that queues the
    // record. The edit record may be null.
    edit->OnEndEdit(&m_fake->documentMgrs[0].context, 9, nullptr);
    // The first two numbers are the selection, the fourth is 1 while a composition is in progress
    // and the last counts the clauses.
    EXPECT_EQ(Take(), (Lines{"comp 1 2 0 1 0 0 a\u304Bd"}));
    // A selection set while composing goes to the edit with the composition, not alone.
    const TsfSelection caret = {2, 2, TSF_AE_END, false};
    Locked(TSF_LF_READWRITE, [&] { Store()->SetSelection(1, &caret); });
    view.range.length = 1;
    EXPECT_EQ(owner->OnEndComposition(&view), TSF_OK);
    edit->OnEndEdit(&m_fake->documentMgrs[0].context, 9, nullptr);
    // The caret at 2 arrives inside the composition record, with no "sel" line. The fourth number
    // is now 0, since the composition has ended.
    EXPECT_EQ(Take(), (Lines{"comp 2 2 0 0 0 0 a\u304Bd"}));
    // A composition range longer than the composition buffer, or past the text, is cut.
    std::u16string longText(300, u'x');
    Locked(TSF_LF_READWRITE,
           [&] { Store()->InsertTextAtSelection(0, longText.c_str(), 300, nullptr, nullptr, nullptr); });
    owner->OnStartComposition(&view, &ok);
    range.start = 0;
    range.length = 1000;
    EXPECT_EQ(owner->OnUpdateComposition(&view, &range), TSF_OK);
    edit->OnEndEdit(&m_fake->documentMgrs[0].context, 9, nullptr);
    Lines lines = Take();
    ASSERT_EQ(lines.size(), 1u);
    // The 300 characters go in at the caret, 2, and are selected up to 302. Just the numbers are
    // compared, as the text behind them is long.
    EXPECT_EQ(lines[0].substr(0, 19), "comp 2 302 0 1 0 0 ");
    owner->Release();
}

// Display attributes become the record's clauses. The input method's attributes are
// registered under atoms 100 + their class (0-5), 106 (class -1) and 109 (class 9), both
// of its own.
struct AttributeRun {
    // Positions count from the start of the whole text, not of the composition.
    int32_t start, length;
    TsfVariant value;
};

TEST_F(CtfTest, DisplayAttributesBecomeClausesOfTheComposition) {
    struct Case {
        const char* name;
        uint32_t textLength;  // x's before the composition is typed
        uint32_t at, chars;   // the composition
        std::vector<AttributeRun> runs;
        std::string clauses;
    };
    const TsfVariant input = {TSF_VT_I4, 100}, target = {TSF_VT_I4, 101};
    // Neighbouring runs of one class join: atoms 106 and 109 both become class 6, so 0-1 and 1-3
    // give "0-3:6". A run has to fit as a whole within the text and the first 256 characters, or
    // it is dropped, not shortened: 254 + 5 = 259 gives no clause, nor does a run of 10 over a
    // text of 5.
    const std::vector<Case> cases = {
        {"a clause being converted, then input", 1, 1, 5, {{1, 2, target}, {3, 3, input}}, "; 1-3:1 3-6:0"},
        // A new composition starts with nothing kept from the last one.
        {"nothing marked", 1, 1, 5, {}, ""},
        {"classes of the input method's own", 0, 0, 3, {{0, 1, {TSF_VT_I4, 106}}, {1, 2, {TSF_VT_I4, 109}}}, "; 0-3:6"},
        {"fixed and error runs", 0, 0, 4, {{0, 2, {TSF_VT_I4, 105}}, {2, 2, {TSF_VT_I4, 104}}}, "; 0-2:5 2-4:4"},
        // Not an atom, an atom of no display attribute.
        {"skipped values", 0, 0, 3, {{0, 1, {TSF_VT_BOOL, 1}}, {1, 1, {TSF_VT_I4, 7}}, {2, 1, target}}, "; 2-3:1"},
        // Only the first 256 characters of the text keep attributes.
        {"up to the last entry", 250, 250, 8, {{250, 6, target}, {256, 2, input}}, "; 250-256:1"},
        {"past the entries", 300, 254, 5, {{254, 5, target}}, ""},
        {"past the text", 0, 0, 5, {{0, 10, target}}, ""},
    };
    Enable();
    void* p = nullptr;
    ASSERT_EQ(Store()->QueryInterface(TSF_IID_CONTEXT_OWNER_COMPOSITION_SINK, &p), TSF_OK);
    TsfContextOwnerCompositionSink* owner = (TsfContextOwnerCompositionSink*)p;
    TsfTextEditSink* edit = m_fake->documentMgrs[0].context.editSink;
    TsfContext* context = &m_fake->documentMgrs[0].context;
    for (int32_t c : {0, 1, 2, 3, 4, 5}) m_fake->displayAttributeMgr.attrOfAtom[100 + c] = c;
    m_fake->displayAttributeMgr.attrOfAtom[106] = -1;
    m_fake->displayAttributeMgr.attrOfAtom[109] = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string text(c.textLength, u'x');
        // One more than the number of x's, for the ending zero.
        ImeInputSetText(text.c_str(), c.textLength + 1);
        ImeInputSetSelection(c.at, c.at, c.at);
        FakeTsfView view;
        view.range.start = (int32_t)c.at;
        bool ok = false;
        owner->OnStartComposition(&view, &ok);
        const std::u16string typed(c.chars, u'\u304B');
        Locked(TSF_LF_READWRITE,
               [&] { Store()->InsertTextAtSelection(0, typed.c_str(), c.chars, nullptr, nullptr, nullptr); });
        FakeTsfRange range;
        range.start = (int32_t)c.at;
        range.length = (int32_t)c.chars;
        owner->OnUpdateComposition(&view, &range);
        m_fake->editRecord.changed.clear();
        // The changed range covers the whole composition, so the client reads its attributes again
        // from end to end.
        m_fake->editRecord.Add((int32_t)c.at, (int32_t)c.chars);
        // The fake keeps its runs between cases, so those of the previous one must go first.
        m_fake->attributes.runs.clear();
        m_fake->attributes.values.clear();
        for (const AttributeRun& run : c.runs) m_fake->attributes.Add(run.start, run.length, run.value);
        CallLogTake();
        EXPECT_EQ(edit->OnEndEdit(context, 9, &m_fake->editRecord), TSF_OK);
        // The cookie passed to OnEndEdit is the one the ranges have to be read with.
        EXPECT_EQ(CallLogTake(), (Lines{"GetTextAndPropertyUpdates 1", "EnumRanges cookie 9"}));
        Lines lines = Take();
        ASSERT_EQ(lines.size(), 1u);
        const size_t clauses = lines[0].find(';');
        EXPECT_EQ(clauses == std::string::npos ? "" : lines[0].substr(clauses), c.clauses);
        // The typed text is selected by its insertion, so the selection runs from at to at +
        // chars.
        const std::string selection = "comp " + std::to_string(c.at) + " " + std::to_string(c.at + c.chars) + " ";
        EXPECT_EQ(lines[0].substr(0, selection.size()), selection);
        // The composition's end leaves no clause behind.
        view.range.length = (int32_t)c.chars;
        owner->OnEndComposition(&view);
        // No edit record is passed, and the clauses must be gone all the same.
        edit->OnEndEdit(context, 9, nullptr);
        lines = Take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].find(';'), std::string::npos);
    }
    owner->Release();
}

TEST_F(CtfTest, AnEditThatUnmarksItsRangeDropsItsClausesAndFailuresSendTheTextAlone) {
    Enable();
    void* p = nullptr;
    ASSERT_EQ(Store()->QueryInterface(TSF_IID_CONTEXT_OWNER_COMPOSITION_SINK, &p), TSF_OK);
    TsfContextOwnerCompositionSink* owner = (TsfContextOwnerCompositionSink*)p;
    TsfTextEditSink* edit = m_fake->documentMgrs[0].context.editSink;
    TsfContext* context = &m_fake->documentMgrs[0].context;
    m_fake->displayAttributeMgr.attrOfAtom[101] = 1;
    FakeTsfView view;
    bool ok = false;
    owner->OnStartComposition(&view, &ok);
    Locked(TSF_LF_READWRITE, [&] { Store()->InsertTextAtSelection(0, u"abc", 3, nullptr, nullptr, nullptr); });
    FakeTsfRange range;
    range.length = 3;
    owner->OnUpdateComposition(&view, &range);
    m_fake->editRecord.Add(0, 3);
    m_fake->attributes.Add(0, 3, {TSF_VT_I4, 101});
    edit->OnEndEdit(context, 9, &m_fake->editRecord);
    // Atom 101 stands for class 1, and the run covers the three characters: one clause, 0-3:1.
    EXPECT_EQ(Take(), (Lines{"comp 0 3 0 1 0 1 abc; 0-3:1"}));
    // A value that cannot be read keeps nothing; the text still reaches the edit.
    m_fake->attributes.failValue = true;
    // The same changed range is read again. The failure must remove the clause of the previous
    // edit, not leave it standing.
    edit->OnEndEdit(context, 9, &m_fake->editRecord);
    EXPECT_EQ(Take(), (Lines{"comp 0 3 0 1 0 0 abc"}));
    m_fake->attributes.failValue = false;
    // The input method took its marks off the first two characters.
    m_fake->attributes.runs.front().start = 2;
    m_fake->attributes.runs.front().length = 1;
    edit->OnEndEdit(context, 9, &m_fake->editRecord);
    // The changed range is still 0 to 3, but the mark now covers the last character alone, so the
    // first two lose theirs.
    EXPECT_EQ(Take(), (Lines{"comp 0 3 0 1 0 1 abc; 2-3:1"}));
    owner->Release();
}

// --- Candidate lists and reading strings ----------------------------------------------------------

TEST_F(CtfTest, CandidateListsArePagedByNineAndSentAsRecords) {
    Enable();
    FakeTsfCandidates& list = m_fake->candidates;
    // Twenty strings, from "cA" to "cT".
    for (int i = 0; i < 20; ++i) list.strings.push_back(u"c" + std::u16string(1, (char16_t)('A' + i)));
    list.pageStarts = {0, 7, 14};  // the input method's pages of 7
    TsfUIElementSink* sink = m_fake->threadMgr.uiSink;
    bool show = true;
    EXPECT_EQ(sink->BeginUIElement(1, &show), TSF_OK);
    // The client turns show off because the edit draws the list itself.
    EXPECT_FALSE(show);
    sink->UpdateUIElement(1);
    // The pages of 7 are replaced by pages of 9; 20 candidates need three, starting at 0, 9 and
    // 18.
    EXPECT_EQ(CallLogTake(), (Lines{"SetPageIndex 0 9 18"}));
    // In order: vertical, 20 candidates, the number of the first label, the selected one, the
    // start of the page, the page size and how many strings follow.
    EXPECT_EQ(Take(), (Lines{"open 1 20 1 0 0 9 9 | cA cB cC cD cE cF cG cH cI"}));
    list.flags = 0;
    list.page = 2;
    list.selection = -1;  // the input method cannot tell
    sink->UpdateUIElement(1);
    // Page 2 starts at 18, which leaves 20 - 18 = 2 strings. The unknown selection is passed on as
    // -1.
    EXPECT_EQ(Take(), (Lines{"change 1 20 1 -1 18 9 2 | cS cT"}));
    sink->EndUIElement(1);
    EXPECT_EQ(Take(), (Lines{"kind 7"}));
    // The next list opens again.
    sink->BeginUIElement(1, &show);
    sink->UpdateUIElement(1);
    // The end of the last list has to reset the client, or this one would arrive as a change.
    EXPECT_EQ(Take().at(0).substr(0, 5), "open ");
    sink->EndUIElement(1);
    Take();
}

TEST_F(CtfTest, LongPagesAndLongCandidatesAreBounded) {
    Enable();
    FakeTsfCandidates& list = m_fake->candidates;
    list.strings.assign(12, u"x");
    list.strings[0] = u"ab cd";                   // cut at the blank
    list.strings[1] = std::u16string(300, u'y');  // cut at 255
    list.pageStarts = {0};                        // one page of 12: pages of 10
    bool show = true;
    m_fake->threadMgr.uiSink->BeginUIElement(1, &show);
    m_fake->threadMgr.uiSink->UpdateUIElement(1);
    // A page of 12 is more than a record holds, so the pages are set to 10, starting at 0 and 10.
    EXPECT_EQ(CallLogTake(), (Lines{"SetPageIndex 0 10"}));
    Lines lines = Take();
    ASSERT_EQ(lines.size(), 1u);
    // "ab cd" is cut to "ab". The strings behind it start with the long one.
    EXPECT_EQ(lines[0].substr(0, 33), "open 1 12 1 0 0 10 10 | ab yyyyyy");
    // The two checks together fix the length: there are 255 characters in a row, but not 256.
    EXPECT_NE(lines[0].find(" " + std::string(255, 'y') + " x x"), std::string::npos);
    EXPECT_EQ(lines[0].find(std::string(256, 'y')), std::string::npos);
    // Left with its own page of 12, the record still holds 10.
    list.flags = 0;
    list.pageStarts = {0};
    m_fake->threadMgr.uiSink->UpdateUIElement(1);
    EXPECT_EQ(Take().at(0).substr(0, 23), "change 1 12 1 0 0 10 10");
}

TEST_F(CtfTest, VerticalListsFollowTheLanguage) {
    Enable();
    struct Case {
        uint16_t langId;
        const TsfGuid* guid;
        const char* vertical;
    };
    const Case cases[] = {
        {0x0411, &TSF_GUID_NULL, "open 1"},                  // Japanese
        {0x0404, &TSF_GUID_NULL, "open 1"},                  // Traditional Chinese
        {0x0804, &TSF_GUID_NULL, "open 1"},                  // Simplified Chinese
        {0x0804, &TSF_GUID_CANDIDATE_HORIZONTAL, "open 0"},  // the one laid out in a row
        {0x0412, &TSF_GUID_NULL, "open 0"},                  // Korean
        {0x0409, &TSF_GUID_NULL, "open 0"},
    };
    m_fake->candidates.strings = {u"a"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.langId);
        // Both values are put in the fake before the list begins, since the client takes the
        // layout from them.
        m_fake->profiles.langId = c.langId;
        m_fake->candidates.guid = *c.guid;
        bool show = true;
        m_fake->threadMgr.uiSink->BeginUIElement(1, &show);
        m_fake->threadMgr.uiSink->UpdateUIElement(1);
        m_fake->threadMgr.uiSink->EndUIElement(1);
        Lines lines = Take();
        // An open record and the close record.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].substr(0, 6), c.vertical);
    }
}

TEST_F(CtfTest, ReadingStringsAreOneStringPerCharacter) {
    Enable();
    m_fake->reading.text = u"abc";
    m_fake->reading.errorIndex = 1;
    TsfUIElementSink* sink = m_fake->threadMgr.uiSink;
    bool show = true;
    sink->BeginUIElement(2, &show);
    EXPECT_FALSE(show);
    sink->UpdateUIElement(2);
    m_fake->reading.vertical = true;
    sink->UpdateUIElement(2);
    sink->EndUIElement(2);
    // The first number is the opposite of the fake's vertical: 1 while that is false, 0 once it is
    // true. The length, 3, and the error position, 1, come next. "kind 11" ends the reading
    // string.
    EXPECT_EQ(Take(), (Lines{"reading 1 3 1 | a b c", "reading 0 3 1 | a b c", "kind 11"}));
}

TEST_F(CtfTest, WithItsOwnWindowsAllowedTheInputMethodShowsItsLists) {
    Enable();
    ImeInputSetOwnUi(false);
    // Changing who draws the lists ends the composition in progress.
    EXPECT_EQ(CallLogTake(), (Lines{"TerminateComposition all"}));
    m_fake->candidates.strings = {u"a"};
    // Starts as false, so the client has to turn it on.
    bool show = false;
    m_fake->threadMgr.uiSink->BeginUIElement(1, &show);
    EXPECT_TRUE(show);
    m_fake->threadMgr.uiSink->UpdateUIElement(1);
    // A list shown by the input method itself sends the edit nothing.
    EXPECT_EQ(Take(), Lines{});
    ImeInputSetOwnUi(false);  // no change: nothing is ended
    EXPECT_EQ(CallLogTake(), Lines{});
}

// --- State ---------------------------------------------------------------------------------------

TEST(Ctf, LanguagesMapAsTheEditsKnowThem) {
    // The whole identifier decides, not the primary language: 0x0C04 shares its low byte with the
    // two Chinese entries and still maps to none.
    const std::pair<uint16_t, uint32_t> cases[] = {{0x0404, IME_LANG_CHT},    {0x0804, IME_LANG_CHS},
                                                   {0x0C04, IME_LANG_NONE},   {0x0411, IME_LANG_JAPANESE},
                                                   {0x0412, IME_LANG_KOREAN}, {0x0409, IME_LANG_NONE}};
    for (auto [langId, language] : cases) EXPECT_EQ(IIme::CtfLanguageOf(langId), language) << langId;
}

TEST_F(CtfTest, StateFollowsTheProfileAndItsCompartment) {
    TsfProfileActivationSink* profiles = m_fake->threadMgr.profileSink;
    ASSERT_NE(profiles, nullptr);
    // An arbitrary identifier, equal to none that the client looks for.
    const TsfGuid other = {1, 2, 3, {4}};
    // Plays the framework announcing a profile. The flags tell whether it becomes active.
    auto activate = [&](uint32_t type, uint16_t langId, const TsfGuid& category, const TsfGuid& profile,
                        uint32_t flags) { profiles->OnActivated(type, langId, other, category, profile, 0, flags); };
    ImeInputEnable(m_window);
    EXPECT_EQ(CallLogTake(), (Lines{"SetFocus real"}));
    EXPECT_EQ(Take(), (Lines{"state 0 4"}));  // a compartment never set reads closed
    // Setting the compartment tells the client's sink, which queues the new state. The second
    // number of the record is the language.
    m_fake->openClose.Set({TSF_VT_I4, 1});
    EXPECT_EQ(Take(), (Lines{"state 1 4"}));
    // Korean: only the Korean mode compartment counts.
    activate(TSF_PROFILETYPE_INPUTPROCESSOR, 0x0412, TSF_GUID_TFCAT_TIP_KEYBOARD, other, TSF_IPSINK_FLAG_ACTIVE);
    // The state falls to 0 although the open compartment still holds 1, because the Korean mode
    // has never been set.
    EXPECT_EQ(Take(), (Lines{"state 0 1"}));
    m_fake->koreanMode.Set({TSF_VT_I4, 1});
    m_fake->openClose.Set({TSF_VT_I4, 0});
    // Two compartments were set but there is one line: the change to the open compartment is not
    // reported while the language is Korean.
    EXPECT_EQ(Take(), (Lines{"state 1 1"}));
    // Profiles that are not active, or not keyboards, change nothing.
    activate(TSF_PROFILETYPE_INPUTPROCESSOR, 0x0411, TSF_GUID_TFCAT_TIP_KEYBOARD, other, 0);
    activate(TSF_PROFILETYPE_INPUTPROCESSOR, 0x0411, other, other, TSF_IPSINK_FLAG_ACTIVE);
    EXPECT_EQ(Take(), Lines{});
    // A plain keyboard layout has no input-method language.
    activate(2, 0x0409, TSF_GUID_TFCAT_TIP_KEYBOARD, other, TSF_IPSINK_FLAG_ACTIVE);
    EXPECT_EQ(Take(), (Lines{"state 0 0"}));
    // The profile that numbers its candidates from 0.
    activate(TSF_PROFILETYPE_INPUTPROCESSOR, 0x0404, TSF_GUID_TFCAT_TIP_KEYBOARD, TSF_GUID_PROFILE_LABEL_ZERO,
             TSF_IPSINK_FLAG_ACTIVE);
    EXPECT_EQ(Take(), (Lines{"state 0 2"}));
    m_fake->candidates.strings = {u"a"};
    bool show = true;
    m_fake->threadMgr.uiSink->BeginUIElement(1, &show);
    m_fake->threadMgr.uiSink->UpdateUIElement(1);
    // The third number, the first label, is 0 for this profile; other lists give 1.
    EXPECT_EQ(Take().at(0).substr(0, 13), "open 1 1 0 0 ");
    CallLogTake();
    // Switched off, the state is not reported.
    ImeInputDisable(m_window);
    // Disabling moves the focus to an empty document, which leaves the input method nothing to
    // work on.
    EXPECT_EQ(CallLogTake(), (Lines{"SetFocus empty"}));
    m_fake->openClose.Set({TSF_VT_I4, 1});
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(CtfTest, ACompartmentHoldingAnotherTypeIsFatal) {
    Enable();
    // The fatal call runs in the death test's own process, so the fixture here is unchanged and
    // TearDown's checks still hold.
    EXPECT_DEATH(m_fake->openClose.Set({TSF_VT_BOOL, -1}), "var.vt == VT_I4");
}

// --- Commands and keys -------------------------------------------------------------------------------

TEST_F(CtfTest, CommandsReachTheInputMethod) {
    Enable();
    ImeInputSetFocus(m_window);
    ImeInputDisable(m_window);
    ImeInputKillFocus(m_window);
    // Focus reaches the real document only while input is enabled. After the disable, losing the
    // focus selects the empty one again.
    EXPECT_EQ(CallLogTake(), (Lines{"SetFocus real", "SetFocus empty", "SetFocus empty"}));
    ImeInputEnable(m_window);
    Take();
    ImeInputCloseCandidates(m_window, 0);  // nothing open yet
    ImeInputSelectCandidatePage(m_window, 0, 5);
    // Without a list on show, the two candidate commands are dropped; the single line comes from
    // the enable.
    EXPECT_EQ(CallLogTake(), (Lines{"SetFocus real"}));
    m_fake->candidates.strings = {u"a", u"b"};
    bool show = true;
    m_fake->threadMgr.uiSink->BeginUIElement(1, &show);
    m_fake->threadMgr.uiSink->UpdateUIElement(1);
    CallLogTake();
    // The index is passed on as it is, although the list has two strings.
    ImeInputSelectCandidate(m_window, 0, 12);
    ImeInputCloseCandidates(m_window, 0);
    ImeInputCancelComposition(m_window);
    ImeInputCompleteComposition(m_window);
    EXPECT_EQ(CallLogTake(), (Lines{"Candidates.SetSelection 12", "Candidates.Abort", "TerminateComposition all",
                                    "TerminateComposition all"}));
    // The page buttons press keys for the input method; one it does not want goes nowhere.
    m_fake->threadMgr.eatenKeys = {VK_NEXT};
    ImeInputPressPageDown();
    ImeInputPressPageUp();
    // A key is first offered with a test and sent only if that is accepted. Page down is 0x22 and
    // goes through both steps, down and up; page up is 0x21 and stops at the tests.
    EXPECT_EQ(CallLogTake(), (Lines{"TestKeyDown 0x22", "KeyDown 0x22", "TestKeyUp 0x22 up", "KeyUp 0x22 up",
                                    "TestKeyDown 0x21", "TestKeyUp 0x21 up"}));
}

TEST_F(CtfTest, ThePumpOffersKeysToTheInputMethodFirst) {
    Enable();
    m_fake->threadMgr.eatenKeys = {VK_SPACE};
    // A key nobody wants, the space going down and up, and a character message. The space's
    // release has the top two bits of lParam set, as key-up messages do.
    m_fake->threadMgr.messages = {{m_window, WM_KEYDOWN, 'A', 1},
                                  {m_window, WM_KEYDOWN, VK_SPACE, 1},
                                  {m_window, WM_KEYUP, VK_SPACE, (intptr_t)0xC0000001u},
                                  {m_window, WM_CHAR, 'a', 1}};
    WindowMsg msg = {};
    // Peeking leaves the message in place: the first of the four gets below returns the same 'A'.
    ASSERT_TRUE(ImeInputPeekMessage(&msg));
    EXPECT_EQ(msg.wParam, (uintptr_t)'A');
    const bool consumed[] = {false, true, true, false};
    for (bool want : consumed) {
        // Starts as the opposite of what is expected, so the call has to write it.
        bool eaten = !want;
        EXPECT_EQ(ImeInputGetMessage(&msg, &eaten), 1);
        EXPECT_EQ(msg.window, m_window);
        EXPECT_EQ(eaten, want) << msg.wParam;
    }
    // 'A' is tested once, by the get and not by the peek. The character message is not offered at
    // all.
    EXPECT_EQ(CallLogTake(),
              (Lines{"TestKeyDown 0x41", "TestKeyDown 0x20", "KeyDown 0x20", "TestKeyUp 0x20 up", "KeyUp 0x20 up"}));
    EXPECT_FALSE(ImeInputPeekMessage(&msg));
}

// --- Layout --------------------------------------------------------------------------------------

TEST_F(CtfTest, TextExtentsAreTheCaretOnTheScreen) {
    int32_t x = 0, y = 0;
    ASSERT_TRUE(WindowGetPosition(m_window, &x, &y));
    TsfRect rect = {};
    // The extent is the whole client area of 320 by 240, moved to the window's place on the
    // screen.
    EXPECT_EQ(Store()->GetScreenExt(0, &rect), TSF_OK);
    EXPECT_EQ(rect.left, x);
    EXPECT_EQ(rect.top, y);
    EXPECT_EQ(rect.right, x + 320);
    EXPECT_EQ(rect.bottom, y + 240);
    // The store has a single view, number 0.
    EXPECT_EQ(Store()->GetScreenExt(1, &rect), TSF_E_INVALIDARG);
    bool clipped = true;
    // Given in client coordinates and returned in screen ones: left 10 becomes x + 10, bottom 36
    // becomes y + 36.
    ImeInputSetCaretRect(10, 20, 12, 36);
    EXPECT_EQ(Store()->GetTextExt(0, 0, 1, &rect, &clipped), TSF_E_NOLOCK);
    Locked(TSF_LF_READ, [&] { EXPECT_EQ(Store()->GetTextExt(0, 0, 1, &rect, &clipped), TSF_OK); });
    EXPECT_EQ(rect.left, x + 10);
    EXPECT_EQ(rect.bottom, y + 36);
    EXPECT_FALSE(clipped);
    ImeInputSetCaretRect(310, 230, 330, 250);  // past the client area's corner
    Locked(TSF_LF_READ, [&] { EXPECT_EQ(Store()->GetTextExt(0, 0, 1, &rect, &clipped), TSF_OK); });
    // The caret ends at 330 and 250, beyond 320 and 240, so it is partly out of sight.
    EXPECT_TRUE(clipped);
    Locked(TSF_LF_READ, [&] { EXPECT_EQ(Store()->GetTextExt(1, 0, 1, &rect, &clipped), TSF_E_INVALIDARG); });
    void* window = nullptr;
    EXPECT_EQ(Store()->GetWnd(0, &window), TSF_OK);
    EXPECT_EQ(window, (void*)m_window);
    int32_t pos = 0;
    EXPECT_EQ(Store()->GetACPFromPoint(0, 1, 1, 0, &pos), TSF_E_NOTIMPL);
}

// --- Misuse -------------------------------------------------------------------------------------------

// The framework lets go of a sink the client never unadvised.
TEST(Ctf, SinksFreedWhileAdvisedAreFatal) {
    FakeTsf& fake = FakeTsfInstall();
    // The first release drops the framework's reference and the second the client's own. The sink
    // is then destroyed with its context pointer still set, which the assertion forbids; Unadvise
    // is what should clear it.
    EXPECT_DEATH(
        {
            CtfEditSink* sink = new CtfEditSink();
            ASSERT_TRUE(sink->Advise(&fake.documentMgrs[0].context));
            fake.documentMgrs[0].context.editSink->Release();
            sink->Release();
        },
        "m_pic == NULL");
    // The same rule for the UI element sink, which keeps a pointer to the thread manager.
    EXPECT_DEATH(
        {
            CtfUiElementSink* sink = new CtfUiElementSink();
            ASSERT_TRUE(sink->Advise(&fake.threadMgr));
            fake.threadMgr.uiSink->Release();
            sink->Release();
        },
        "m_ptm == NULL");
    FakeTsfUninstall();
}

}  // namespace
