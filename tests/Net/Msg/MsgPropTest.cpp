/*
 * Checks the table in the current PropContext that maps player ids to connections. Tests fill it
 * through MsgPropTestSet, and entries go either through MsgConnDestroy, given the player id, or
 * through MsgPropRemove directly.
 */
#include "Net/Msg/MsgProp.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Prop.h"
#include "MsgTestTables.h"

using namespace MsgTest;

namespace {

// The test thread in a context of its own while it lives.
struct InContext {
    InContext() : context(PropContextCreate(PROP_CONTEXT_INTERACTIVE)) { PropContextSet(context); }
    // The thread lets go of the context before it is destroyed, so no destroyed context stays
    // current.
    ~InContext() {
        PropContextSet(nullptr);
        PropContextDestroy(context);
    }
    PropContext* context;
};

}  // namespace

TEST(MsgProp, DestroyingAConnectionClearsOnlyItsPlayerEntry) {
    InContext in;
    MsgConn* a = NewConn();
    MsgConn* b = NewConn();
    MsgPropTestSet(3, a);
    MsgPropTestSet(70, b);  // past the first chunk
    MsgConnDestroy(a, false, 3);
    EXPECT_EQ(MsgPropTestGet(3), nullptr);
    EXPECT_EQ(MsgPropTestGet(70), b);
    MsgConnDestroy(b, false, 70);
    EXPECT_EQ(MsgPropTestGet(70), nullptr);
}

TEST(MsgProp, RemovingAnotherConnectionsEntryIsFatal) {
    InContext in;
    MsgConn* a = NewConn();
    MsgConn* b = NewConn();
    MsgPropTestSet(2, a);
    EXPECT_DEATH(MsgPropRemove(b, 2), AssertionRegex("prop->msgConns[playerId] == msgConn"));
    // Only id 2 was set, so the table has not grown to index 64 and the bounds check fires instead
    // of the owner check.
    EXPECT_DEATH(MsgPropRemove(b, 64), AssertionRegex("index < m_count"));
    MsgPropRemove(a, 2);
    MsgConnDestroy(a, false, 0);
    MsgConnDestroy(b, false, 0);
}

TEST(MsgProp, AContextWithoutATableHasNoEntries) {
    PropContext* bare = PropContextCreate(PROP_CONTEXT_NO_CREATORS);
    PropContextSet(bare);
    EXPECT_DEATH(MsgPropRemove(nullptr, 1), AssertionRegex("prop"));
    PropContextSet(nullptr);
    PropContextDestroy(bare);
}
