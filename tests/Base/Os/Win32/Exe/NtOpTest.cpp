// The in-order retirement of operations (NtOp.cpp) on its own: the file and socket
// layers under it are link-time fakes (tests/support/fakes/FakeNt.cpp), so the operations
// here are bare records of the kinds the layers would give them.
#include <gtest/gtest.h>

#include <vector>

#include "Base/Os/Win32/Exe/Nt/NtInternal.h"

namespace {

// In-order retirement, run on the test thread as a worker would run the packets.

struct RetireCase {
    const char* name;
    // The operations complete in this order but must retire in the order 0, 1, 2.
    std::vector<int> completionOrder;  // indexes into the issue order
};

// After each completion, the ids that count as done must be exactly the unbroken run of finished
// operations from the first. With {1, 2, 0}, nothing is done after 1 and 2; completing 0 then
// retires all three.
TEST(NtOp, OperationsRetireInIssueOrder) {
    const RetireCase cases[] = {
        {"in order", {0, 1, 2}},
        {"reversed", {2, 1, 0}},
        {"middle first", {1, 2, 0}},
        {"last before middle", {0, 2, 1}},
    };
    for (const RetireCase& c : cases) {
        SCOPED_TRACE(c.name);
        NtObject* object = NtObjectNew<NtObject>(NT_FILE);
        NtOp* ops[3];
        uint32_t ids[3];
        for (int i = 0; i < 3; ++i) ids[i] = NtOpIssue(object, ops[i] = NtOpNew<NtOp>(OP_FILE_WRITE), true);
        // One reference is the creator's and each outstanding operation holds another: 1 + 3 = 4.
        // The count is back to 1 once they have retired.
        EXPECT_EQ(object->refs.load(), 4u);
        // Taken while the operation is outstanding, since a finished id gives no signal. The
        // caller owns a reference and releases it below.
        NtSignal* lastSignal = NtSignalForId(object, ids[2]);
        ASSERT_NE(lastSignal, nullptr);
        bool finished[3] = {};
        for (int index : c.completionOrder) {
            NtCompleteOp(ops[index], 100);
            finished[index] = true;
            int prefix = 0;
            while (prefix < 3 && finished[prefix]) ++prefix;
            for (int i = 0; i < 3; ++i) EXPECT_EQ(NtIoIdIsDone(object, ids[i]), i < prefix) << "id " << i;
            EXPECT_EQ(lastSignal->event.Wait(0), prefix == 3);
        }
        EXPECT_TRUE(object->opList.IsEmpty());
        EXPECT_EQ(object->refs.load(), 1u);
        NtSignalRelease(lastSignal);
        NtObjectRelease(object);
    }
}

TEST(NtOp, IdsWrapPastZero) {
    EXPECT_EQ(NtIoIdNext(0xFFFFFFFE), 0xFFFFFFFFu);
    EXPECT_EQ(NtIoIdNext(0xFFFFFFFF), 1u);
    NtObject* object = NtObjectNew<NtObject>(NT_FILE);
    // Equal counters mean that nothing is outstanding, so the next two ids fall on either side of
    // the wrap: 0xFFFFFFFF, then 1. Zero is skipped.
    object->issuedId = object->completedId = 0xFFFFFFFE;
    NtOp* first = NtOpNew<NtOp>(OP_FILE_READ);
    NtOp* second = NtOpNew<NtOp>(OP_FILE_READ);
    EXPECT_EQ(NtOpIssue(object, first, true), 0xFFFFFFFFu);
    EXPECT_EQ(NtOpIssue(object, second, true), 1u);
    EXPECT_FALSE(NtIoIdIsDone(object, 0xFFFFFFFF));
    NtCompleteOp(first, 1);
    EXPECT_TRUE(NtIoIdIsDone(object, 0xFFFFFFFF));
    EXPECT_FALSE(NtIoIdIsDone(object, 1));
    NtCompleteOp(second, 1);
    EXPECT_EQ(object->completedId, 1u);
    // 0xFFFFFFFF is still done although completedId is now 1, so ids cannot be compared as plain
    // numbers.
    EXPECT_TRUE(NtIoIdIsDone(object, 0xFFFFFFFF));
    EXPECT_TRUE(NtIoIdIsDone(object, 1));
    EXPECT_FALSE(NtIoIdIsDone(object, 2));
    NtObjectRelease(object);
}

TEST(NtOp, AQueuedOperationStartsWhenTheOneBeforeItRetires) {
    NtObject* object = NtObjectNew<NtObject>(NT_FILE);
    NtOp* write = NtOpNew<NtOp>(OP_FILE_WRITE);
    NtOp* notify = NtOpNew<NtOp>(OP_FILE_NOTIFY);
    NtOpIssue(object, write, true);
    uint32_t notifyId = NtOpIssue(object, notify, true);
    NtSignal* signal = NtSignalForId(object, notifyId);
    // Nothing completes the notify operation directly; retiring the write starts it and finishes
    // it in the same call.
    NtCompleteOp(write, 10);
    EXPECT_TRUE(signal->event.Wait(0));
    EXPECT_TRUE(object->opList.IsEmpty());
    EXPECT_EQ(NtSignalForId(object, notifyId), nullptr);  // done: nothing to wait for
    NtSignalRelease(signal);
    NtObjectRelease(object);
}

TEST(NtOpDeathTest, UnknownKindsAndMissingCountsAreFatal) {
    NtOp* op = NtOpNew<NtOp>(NT_OP_TYPES);
    // The failure happens in the death test's own process, so op survives here to be given another
    // type and freed.
    EXPECT_DEATH(NtCompleteOp(op, 0), "Assertion: No valid case for switch variable 'opType'");
    op->opType = OP_FILE_READ;
    EXPECT_DEATH(NtCompleteOp(op, NT_START_QUEUED), "Assertion: bytes != \\(dword\\) -1");
    NtOpFree(op);
}

}  // namespace
