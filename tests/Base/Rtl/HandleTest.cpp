/*
 * Exercises reference-counted objects that are reached through handle records, and a table that
 * gives out small integer ids. The handle tests create objects that move a local `live` counter as
 * they are built and destroyed, then duplicate and close handles and compare the counter, the
 * record's fields and the callback logs. Tests with absolute chunk counts or a fixed reuse order
 * run in a child process, since a handle left open elsewhere would shift their numbers. The death
 * tests pin the exact assertion text of each misuse.
 */
#include "Base/Rtl/Handle.h"

#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/HandleTestHooks.h"
#include "Base/Rtl/IdMgr.h"
#include "support/InChild.h"

namespace {

// The first character goes into the highest byte: 'f', 'i', 'l', 'e' gives 0x66696c65, the value
// that the wrong-key message prints.
constexpr uint32_t KEY_FILE = HandleKey('f', 'i', 'l', 'e');
constexpr uint32_t KEY_TEXTURE = HandleKey('g', 'r', 't', 'x');

// Counts live objects so a test can see when the last reference went.
class CCounted : public CRefObj {
public:
    // The counter is borrowed, so the int has to outlive the object. The tests declare it before
    // the first handle.
    explicit CCounted(int* live) : m_live(live) { ++*m_live; }
    ~CCounted() override { --*m_live; }
    int* m_live;
};

// The callbacks receive records but no context argument, so they log into these file-level
// vectors. A test has to clear them before it counts entries.
std::vector<HandleRec*> s_closed;
std::vector<std::pair<HandleRec*, HandleRec*>> s_duplicated;
void OnClose(HandleRec* rec) { s_closed.push_back(rec); }
void OnDup(HandleRec* oldRec, HandleRec* newRec) { s_duplicated.emplace_back(oldRec, newRec); }

}  // namespace

TEST(Handle, KeysAreCheckedUnlessTheRecordKeyIsZero) {
    int live = 0;
    HHandle file = HandleCreate(new CCounted(&live), "HFile", KEY_FILE, nullptr, nullptr);
    HHandle profile = HandleCreate(new CCounted(&live), "HProfile", 0, nullptr, nullptr);
    EXPECT_NE(HandleGet(file, KEY_FILE), nullptr);
    EXPECT_NE(HandleGet(profile, 0), nullptr);
    EXPECT_NE(HandleGet(profile, KEY_TEXTURE), nullptr);  // key 0: unchecked
    // A null handle reads as null here, while HandleClose and HandleDup stop on one.
    EXPECT_EQ(HandleGet(nullptr, KEY_FILE), nullptr);
    EXPECT_EQ(file->typeName, std::string("HFile"));
    HandleClose(file);
    // HandleRelease gives up the reference just as HandleClose does, but it also accepts null, as
    // the next line shows.
    HandleRelease(profile);
    HandleRelease(nullptr);
    EXPECT_EQ(live, 0);
}

TEST(Handle, ObjectLivesUntilItsLastHandleCloses) {
    int live = 0;
    s_closed.clear();
    s_duplicated.clear();
    HHandle first = HandleCreate(new CCounted(&live), "HFile", KEY_FILE, OnClose, OnDup);
    HHandle second = HandleDup(first);
    EXPECT_NE(second, first);
    // The duplicate is a new record for the same object. It adds a reference and copies nothing,
    // which is why `live` is still 1 after the first close.
    EXPECT_EQ(HandleGet(second, KEY_FILE), HandleGet(first, KEY_FILE));
    EXPECT_EQ(second->closeProc, OnClose);
    ASSERT_EQ(s_duplicated.size(), 1u);
    EXPECT_EQ(s_duplicated[0], std::make_pair(first, second));

    HandleClose(first);
    EXPECT_EQ(live, 1);
    ASSERT_EQ(s_closed.size(), 1u);
    EXPECT_EQ(s_closed[0], first);
    // Reading `first` after its close works only because `second` keeps the chunk allocated. Once
    // the last handle closes, the chunk is freed and neither record may be read.
    EXPECT_EQ(first->object, nullptr);  // the callback sees the emptied record
    HandleClose(second);
    EXPECT_EQ(live, 0);
}

TEST(Handle, RecordsComeInChunksFreedWithTheLastHandle) {
    // A chunk holds 256 records, so the 257th handle is the first to need a second chunk. After
    // the last close both counts are back at 0, and the next create has to start again from an
    // empty state.
    EXPECT_IN_CHILD({
        int live = 0;
        std::vector<HHandle> handles;
        for (int i = 0; i < 256; ++i) handles.push_back(HandleCreate(new CCounted(&live), "HFile", KEY_FILE, 0, 0));
        EXPECT_EQ(HandleTestChunkCount(), 1u);
        handles.push_back(HandleCreate(new CCounted(&live), "HFile", KEY_FILE, nullptr, nullptr));
        EXPECT_EQ(HandleTestChunkCount(), 2u);  // 257 handles
        EXPECT_EQ(HandleTestAllocCount(), 257u);
        for (HHandle h : handles) HandleClose(h);
        EXPECT_EQ(HandleTestChunkCount(), 0u);
        EXPECT_EQ(HandleTestAllocCount(), 0u);
        EXPECT_EQ(live, 0);
        HHandle fresh = HandleCreate(new CCounted(&live), "HFile", KEY_FILE, nullptr, nullptr);
        EXPECT_EQ(HandleTestChunkCount(), 1u);
        HandleClose(fresh);
    });
}

TEST(Handle, ClosedRecordsWaitUntilTheOtherFreeListIsUsedUp) {
    // `keep` stays open so that closing `closed` does not free the chunk, which would hide the
    // reuse order. The 256 records less these two leave the 254 of the loop.
    EXPECT_IN_CHILD({
        int live = 0;
        HHandle keep = HandleCreate(new CCounted(&live), "HFile", KEY_FILE, nullptr, nullptr);
        HHandle closed = HandleCreate(new CCounted(&live), "HFile", KEY_FILE, nullptr, nullptr);
        HandleClose(closed);
        // 254 records of the chunk are still on the list new handles come from.
        std::vector<HHandle> handles;
        for (int i = 0; i < 254; ++i) {
            handles.push_back(HandleCreate(new CCounted(&live), "HFile", KEY_FILE, nullptr, nullptr));
            EXPECT_NE(handles.back(), closed);
        }
        // That list is empty now: the closed record is next.
        handles.push_back(HandleCreate(new CCounted(&live), "HFile", KEY_FILE, nullptr, nullptr));
        EXPECT_EQ(handles.back(), closed);
        EXPECT_EQ(HandleTestChunkCount(), 1u);
        for (HHandle h : handles) HandleClose(h);
        HandleClose(keep);
    });
}

TEST(HandleDeathTest, WrongKeyReportsBothKeysAndTheObject) {
    int live = 0;
    HHandle file = HandleCreate(new CCounted(&live), "HFile", KEY_FILE, nullptr, nullptr);
    // The object's address differs in the process that dies; it fits the text cut to 32 bits.
    EXPECT_DEATH(HandleGet(file, KEY_TEXTURE),
                 "Assertion: accessKey \\(0x67727478\\) != rec->accessKey \\(0x66696c65\\),  "
                 "recObject \\(0x[0-9a-f]{1,8}\\)\n");
    // EXPECT_DEATH runs its statement in a separate process, so the handle is still open in this
    // one and has to be closed.
    HandleClose(file);
}

TEST(HandleDeathTest, MisuseIsFatal) {
    int live = 0;
    HHandle keep = HandleCreate(new CCounted(&live), "HFile", KEY_FILE, nullptr, nullptr);
    HHandle closed = HandleCreate(new CCounted(&live), "HFile", KEY_FILE, nullptr, nullptr);
    HandleClose(closed);  // its chunk stays: `keep` is open
    // A closed record has a null object, so get, duplicate and close all stop on the same check.
    // That holds only until the record is handed out again.
    EXPECT_DEATH(HandleGet(closed, KEY_FILE), "Assertion: rec->object\n");
    EXPECT_DEATH(HandleDup(closed), "Assertion: rec->object\n");
    EXPECT_DEATH(HandleClose(closed), "Assertion: rec->object\n");
    EXPECT_DEATH(HandleClose(nullptr), "Assertion: handle\n");
    EXPECT_DEATH(HandleDup(nullptr), "Assertion: handle\n");
    EXPECT_DEATH(HandleCreate(nullptr, "HFile", KEY_FILE, nullptr, nullptr), "Assertion: object\n");
    HandleClose(keep);

    // A new object starts with a count of 0, so Release without AddRef is fatal. After AddRef the
    // count is 1 and a direct delete is refused. The final Release takes it from 1 to 0 and
    // destroys the object, bringing `live` to 0.
    CCounted* counted = new CCounted(&live);
    EXPECT_DEATH(counted->Release(), "Assertion: prevCount\n");
    counted->AddRef();
    EXPECT_DEATH(delete counted, "Assertion: !m_refCount\n");
    counted->Release();
    EXPECT_EQ(live, 0);
}

TEST(IdMgr, ReusesTheIdFreedLastFirst) {
    // The table stores the addresses only, so the ints are never given a value.
    int objects[6];
    IdMgr<int> ids;
    struct Step {
        int freeId;  // 0: add objects[add] instead
        int add;
        // Not looked at in steps that free an id.
        uint32_t wantId;
    };
    // In the third row 1 is freed and then 3, so the next add gets 3 and the one after it gets 1.
    // Ids 1 to 4 are then all in use, and the last add opens index 5.
    constexpr Step STEPS[] = {
        {0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {0, 3, 4},  // in index order from 1
        {2, 0, 0}, {0, 4, 2},                        // the freed id comes back
        {1, 0, 0}, {3, 0, 0}, {0, 5, 3}, {0, 0, 1},  // two freed: the last one first
        {0, 1, 5},                                   // none free: the next index
    };
    for (const Step& s : STEPS) {
        SCOPED_TRACE(testing::Message() << s.freeId << " " << s.add);
        if (s.freeId) {
            ids.Free(s.freeId);
            EXPECT_FALSE(ids.IsValid(s.freeId));
        } else {
            EXPECT_EQ(ids.Add(&objects[s.add]), s.wantId);
            EXPECT_EQ(ids.Get(s.wantId), &objects[s.add]);
        }
    }
    EXPECT_EQ(ids.Get(0), nullptr);  // id 0 reads as none
    EXPECT_FALSE(ids.IsValid(0));
    // IsValid may be asked about an id beyond the array, where Get would stop the program.
    EXPECT_FALSE(ids.IsValid(100));
}

TEST(IdMgrDeathTest, IdsOutOfRangeOrNotInUseAreFatal) {
    int object;
    IdMgr<int> ids;
    uint32_t id = ids.Add(&object);
    ids.Free(id);
    // A freed id keeps its place in the array, so it passes the range check and fails on the empty
    // entry. Ids 7 and 9 lie beyond the array and fail the range check. Get exempts index 0 from
    // the entry check; the condition in Free has no such exemption.
    EXPECT_DEATH(ids.Get(id), "Assertion: !index \\|\\| m_refArray\\[index\\]\n");
    EXPECT_DEATH(ids.Get(7), "Assertion: index < m_refArray.Count\\(\\)\n");
    EXPECT_DEATH(ids.Free(id), "Assertion: m_refArray\\[index\\]\n");
    EXPECT_DEATH(ids.Free(9), "Assertion: index < m_refArray.Count\\(\\)\n");
    EXPECT_DEATH(ids.Add(nullptr), "Assertion: object\n");
}
