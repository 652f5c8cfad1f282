/*
 * Feeds CDdiBackEnd hand-built byte buffers and checks what its walk does with them. Interpret
 * stands in for a back end: it logs the command and byte count of each record it is handed and
 * answers from a script. Walk clears that log and loads the script before it calls Execute, so
 * s_seen and s_answers describe the latest Walk alone. The last two tests turn to the context
 * slots, whose count also decides when another thread may take over.
 */
#include "Engine/Gr/Ddi/GrDdiEntry.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/ByteWriter.h"
#include "support/LogCapture.h"

// The walk every back-end entry shares: results, the records' sizes, batches, the context
// array and the one thread that owns a back end.

namespace {

struct Context {
    int unused;
};

struct Seen {
    uint32_t command;
    uint32_t bytes;
};
std::vector<Seen> s_seen;
std::vector<uint32_t> s_answers;  // in turn; 0 once they run out

// The record is logged before the answer is chosen, so the log's size less one is the index of
// this call. With two answers scripted, the first call reads s_answers[0], the second
// s_answers[1], and a third gets DDI_RESULT_OK.
uint32_t Interpret(uint32_t, Context*, const uint8_t* record, uint32_t bytes) {
    s_seen.push_back({DdiRecordLoad<DdiCommand>(record).command, bytes});
    if (s_seen.size() > s_answers.size()) return DDI_RESULT_OK;
    return s_answers[s_seen.size() - 1];
}

uint32_t Walk(CDdiBackEnd<Context>* backEnd, const std::vector<uint8_t>& buffer, std::vector<uint32_t> answers) {
    s_seen.clear();
    s_answers = std::move(answers);
    return backEnd->Execute(0, (uint32_t)buffer.size(), buffer.data(), Interpret, true);
}

// Twelve bytes: size, command and one zero word. It returns the writer so that calls nest, and the
// inner call's record comes first in the buffer.
CByteWriter& Word(CByteWriter& w, uint32_t command) { return w.U32(12).U32(command).U32(0); }

TEST(DdiEntry, OnlyTheLastRecordsResultCountsAndLostOrResetCountAsSuccess) {
    struct Case {
        std::vector<uint32_t> answers;
        uint32_t want;
    };
    const Case CASES[] = {
        {{DDI_RESULT_DEVICE_LOST, DDI_RESULT_OK}, DDI_RESULT_OK},
        {{DDI_RESULT_ERROR, DDI_RESULT_OK}, DDI_RESULT_OK},
        {{DDI_RESULT_OK, DDI_RESULT_NO_DEVICE}, DDI_RESULT_NO_DEVICE},
        {{DDI_RESULT_OK, DDI_RESULT_DEVICE_LOST}, DDI_RESULT_OK},
        {{DDI_RESULT_OK, DDI_RESULT_DEVICE_RESET}, DDI_RESULT_OK},
    };
    CDdiBackEnd<Context> backEnd;
    CByteWriter buffer;
    Word(Word(buffer, DDI_CMD_PRESENT), DDI_CMD_APPLY_CHANGES);
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.answers[0] << ", " << c.answers[1]);
        EXPECT_EQ(Walk(&backEnd, buffer.Vec(), c.answers), c.want);
        // Both records reach the interpreter in every case, so neither an error nor a lost device
        // stops the walk early.
        EXPECT_EQ(s_seen.size(), 2u);
    }
    // An empty buffer succeeds without a call to the interpreter.
    EXPECT_EQ(Walk(&backEnd, {}, {}), DDI_RESULT_OK);
    EXPECT_TRUE(s_seen.empty());
}

TEST(DdiEntry, ABatchIsConsumedByItsTotal) {
    CDdiBackEnd<Context> backEnd;
    // A 16-byte header whose total says 48: the two 16-byte records inside go with it.
    CByteWriter buffer;
    buffer.U32(16).U32(DDI_CMD_DRAW_BATCH).U32(0).U32(48);
    buffer.U32(16).U32(DDI_CMD_SET_SHADER).U32(1).U32(0);
    buffer.U32(16).U32(DDI_CMD_SET_MATERIAL).U32(1).F32(0);
    Word(buffer, DDI_CMD_PRESENT);
    EXPECT_EQ(Walk(&backEnd, buffer.Vec(), {}), DDI_RESULT_OK);
    // Four records are in the buffer but the interpreter is called twice: 16 + 16 + 16 makes the
    // batch's 48, so the walk resumes at offset 48 with the present.
    ASSERT_EQ(s_seen.size(), 2u);
    EXPECT_EQ(s_seen[0].command, DDI_CMD_DRAW_BATCH);
    // The interpreter is given the whole batch as its byte count, not the 16 of the header's own
    // size word.
    EXPECT_EQ(s_seen[0].bytes, 48u);
    EXPECT_EQ(s_seen[1].command, DDI_CMD_PRESENT);
}

TEST(DdiEntry, SizesThatCannotBeRightEndTheBuffer) {
    struct Case {
        const char* name;
        std::vector<uint8_t> second;  // follows one good record
    };
    // Each size breaks a different rule. 16 runs past the 12 bytes that are left; 10 would fit in
    // them but is no multiple of 4; a lone size word has no command after it; a batch total of 400
    // exceeds the buffer and one of 8 is less than its own 16-byte header.
    const Case CASES[] = {
        {"size 0", CByteWriter().U32(0).U32(DDI_CMD_PRESENT).U32(0).Vec()},
        {"shorter than a header", CByteWriter().U32(4).U32(DDI_CMD_PRESENT).U32(0).Vec()},
        {"past the end", CByteWriter().U32(16).U32(DDI_CMD_PRESENT).U32(0).Vec()},
        {"not whole words", CByteWriter().U32(10).U32(DDI_CMD_PRESENT).U32(0).Vec()},
        {"a header cut short", CByteWriter().U32(12).Vec()},
        {"a batch past the end", CByteWriter().U32(16).U32(DDI_CMD_DRAW_BATCH).U32(0).U32(400).Vec()},
        {"a batch shorter than its header", CByteWriter().U32(16).U32(DDI_CMD_DRAW_BATCH).U32(0).U32(8).Vec()},
    };
    CDdiBackEnd<Context> backEnd;
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        CByteWriter buffer;
        Word(buffer, DDI_CMD_PRESENT).Bytes(c.second.data(), c.second.size());
        // A capture for each case, so the single line expected below belongs to that case alone.
        CLogCapture log;
        EXPECT_EQ(Walk(&backEnd, buffer.Vec(), {}), DDI_RESULT_ERROR);
        EXPECT_EQ(s_seen.size(), 1u) << "the good record before it still runs";
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

TEST(DdiEntry, ContextsAreKeptByDeviceIndexAndTrimmedFromTheEnd) {
    CDdiBackEnd<Context> backEnd;
    Context a, b;
    backEnd.Slot(1) = &a;
    backEnd.Slot(3) = &b;
    // The count is the highest index used plus one; slots 0 and 2 exist but are null.
    EXPECT_EQ(backEnd.ContextCount(), 4u);
    backEnd.Slot(3) = nullptr;
    // Trim drops null slots from the end and stops at the first used one: 3 and 2 go, 1 stays, and
    // the null slot 0 below it still counts.
    backEnd.Trim();
    EXPECT_EQ(backEnd.ContextCount(), 2u);
    backEnd.Slot(1) = nullptr;
    backEnd.Trim();
    EXPECT_EQ(backEnd.ContextCount(), 0u);
}

// Execute ties the back end to the calling thread, even with an empty buffer. A live context holds
// that tie; once the slots are trimmed to none, a different thread may call Execute.
TEST(DdiEntry, OneThreadOwnsABackEndUntilItHasNoContexts) {
    CDdiBackEnd<Context> backEnd;
    Context a;
    EXPECT_EQ(Walk(&backEnd, {}, {}), DDI_RESULT_OK);  // this thread owns it now
    backEnd.Slot(0) = &a;
    std::vector<uint8_t> empty;
    // The death test runs its statement in a child process, so the ownership and the slot here are
    // as before when the test goes on.
    EXPECT_DEATH(std::thread([&] { backEnd.Execute(0, 0, empty.data(), Interpret, true); }).join(),
                 "s_threadId == threadId");
    backEnd.Slot(0) = nullptr;
    backEnd.Trim();
    // Starts at a value other than success, so the check fails if the thread never stores its
    // result. The join must come before the read.
    uint32_t result = 1;
    std::thread([&] { result = backEnd.Execute(0, 0, empty.data(), Interpret, true); }).join();
    EXPECT_EQ(result, DDI_RESULT_OK);
}

}  // namespace
