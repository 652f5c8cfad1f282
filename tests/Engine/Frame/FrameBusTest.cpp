/*
 * Exercises two ways frames hear of things: a notification sent up to the parent, and a broadcast
 * to the frames subscribed to a message id. The tests register lambdas as handlers per frame class
 * on a harness of their own and record who was reached. The ordering test changes the subscriber
 * list from inside a handler and pins both the current round and the next. The death tests cover
 * ids and arguments that are refused.
 */
#include "Engine/Frame/Frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/FrameHarness.h"

namespace {

constexpr int A = 0, B = 1;
constexpr uint32_t MSG_BUS = UI_MSG_BASE + 1;

uint32_t Make(int cls, uint32_t parent = 0, uint32_t code = 0) {
    return FrameCreate(parent, 0, code, CFrameHarness::Proc(cls), nullptr, nullptr);
}

}  // namespace

TEST(FrameNotify, TheFrameHearsFirstAndMayKeepItFromItsParent) {
    enum Self { PASS, CONSUME, DESTROY_SELF };
    struct Case {
        const char* name;
        Self self;
        bool parentHears;
    };
    const Case cases[] = {
        {"passed on", PASS, true},
        {"consumed", CONSUME, false},
        {"the frame destroys itself", DESTROY_SELF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameHarness h;
        uint32_t parent = Make(B);
        uint32_t child = Make(A, parent, 42);
        int arg1 = 0, arg2 = 0;
        h.On(A, FRAME_MSG_NOTIFY_SELF, [&](const FrameMsgHdr* hdr, void*, void* p2) {
            // p2 points to a 32-bit result; setting it to 1 keeps the notification from the
            // parent.
            if (c.self == CONSUME) *(uint32_t*)p2 = 1;
            if (c.self == DESTROY_SELF) FrameDestroy(hdr->frameId);
        });
        bool heard = false;
        h.On(B, FRAME_MSG_NOTIFY, [&](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // Notifications with other ids come through the same message and mustn't count as
            // heard.
            if (n->notifyId != FRAME_NOTIFY_EX + 3) return;
            heard = true;
            EXPECT_EQ(n->frameId, child);
            EXPECT_EQ(n->childCode, 42u);
            EXPECT_EQ(n->p1, &arg1);
            EXPECT_EQ(n->p2, &arg2);
        });
        FrameNotifyParent(child, FRAME_NOTIFY_EX + 3, &arg1, &arg2);
        EXPECT_EQ(heard, c.parentHears);
    }
}

TEST(FrameBus, BroadcastOrderSurvivesChangesDuringTheBroadcast) {
    // Frames 2, 3, 4 subscribe in that order; frame 5 exists unsubscribed. Frame 2's
    // handler acts during the first broadcast only; a second broadcast follows.
    enum Action { NONE, UNSUBSCRIBE_4, SUBSCRIBE_5, DESTROY_3, SUBSCRIBE_3_AGAIN, RESUBSCRIBE_4, NESTED };
    struct Case {
        const char* name;
        Action action;
        std::vector<uint32_t> first, second;
    };
    // Read each row as a list with a marker behind the frame being served, where new subscribers
    // go in. While 2 runs, the list is 2 | 3 4; taking 4 out and adding it again gives 2 4 | 3, so
    // the first round reaches 2 and 3 and the second 2, 4, 3. A nested round stops at the outer
    // marker and so reaches only 2.
    const Case cases[] = {
        {"nothing changes", NONE, {2, 3, 4}, {2, 3, 4}},
        {"a waiting subscriber leaves", UNSUBSCRIBE_4, {2, 3}, {2, 3}},
        // It joins the id's list behind those served so far, ahead of those still waiting.
        {"a new subscriber waits for the next one", SUBSCRIBE_5, {2, 3, 4}, {2, 5, 3, 4}},
        {"a waiting subscriber dies", DESTROY_3, {2, 4}, {2, 4}},
        {"subscribing twice changes nothing", SUBSCRIBE_3_AGAIN, {2, 3, 4}, {2, 3, 4}},
        {"a waiting subscriber leaves and joins again", RESUBSCRIBE_4, {2, 3}, {2, 4, 3}},
        {"a nested broadcast reaches only those served", NESTED, {2, 2, 3, 4}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameHarness h;
        // Ids start over with each harness and these four frames get 2 to 5, which the literal ids
        // in the table and the handler rely on.
        for (int i = 0; i < 4; ++i) Make(A);
        for (uint32_t f : {2, 3, 4}) FrameSubscribeMsg(f, MSG_BUS);
        std::vector<uint32_t> got;
        bool acted = false;
        h.On(A, MSG_BUS, [&](const FrameMsgHdr* hdr, void*, void*) {
            got.push_back(hdr->frameId);
            if (hdr->frameId != 2 || acted) return;
            // Set before the switch, because the nested broadcast calls this handler for frame 2
            // again and would otherwise nest without end.
            acted = true;
            switch (c.action) {
                case NONE: break;
                case UNSUBSCRIBE_4: FrameUnsubscribeMsg(4, MSG_BUS); break;
                case SUBSCRIBE_5: FrameSubscribeMsg(5, MSG_BUS); break;
                case DESTROY_3: FrameDestroy(3); break;
                case SUBSCRIBE_3_AGAIN: FrameSubscribeMsg(3, MSG_BUS); break;
                case RESUBSCRIBE_4:
                    FrameUnsubscribeMsg(4, MSG_BUS);
                    FrameSubscribeMsg(4, MSG_BUS);
                    break;
                case NESTED: FrameBroadcastMsg(MSG_BUS, nullptr, nullptr); break;
            }
        });
        FrameBroadcastMsg(MSG_BUS, nullptr, nullptr);
        EXPECT_EQ(got, c.first);
        got.clear();
        FrameBroadcastMsg(MSG_BUS, nullptr, nullptr);
        EXPECT_EQ(got, c.second);
    }
}

TEST(FrameBus, SubscriptionsEndWithTheFrameOrOnUnsubscribe) {
    CFrameHarness h;
    uint32_t a = Make(A), b = Make(A);
    int payload = 0;
    std::vector<uint32_t> got;
    h.On(A, MSG_BUS, [&](const FrameMsgHdr* hdr, void* p1, void*) {
        EXPECT_EQ(p1, &payload);
        got.push_back(hdr->frameId);
    });
    FrameSubscribeMsg(a, MSG_BUS);
    FrameSubscribeMsg(b, MSG_BUS);
    FrameSubscribeMsg(b, FRAME_MSG_KEY_REMAP);          // any id may be subscribed to
    FrameBroadcastMsg(MSG_BUS + 1, &payload, nullptr);  // nobody listens: not an error
    FrameDestroy(a);
    FrameUnsubscribeMsg(b, MSG_BUS + 7);  // never subscribed: nothing happens
    FrameBroadcastMsg(MSG_BUS, &payload, nullptr);
    FrameUnsubscribeMsg(b, MSG_BUS);
    FrameBroadcastMsg(MSG_BUS, &payload, nullptr);
    // The second frame is reached once: of the three broadcasts, one has another id and one comes
    // after its unsubscribe. The first frame was destroyed before the broadcast that counts.
    EXPECT_EQ(got, std::vector<uint32_t>{b});
}

TEST(FrameBusDeathTest, OurOwnIdsStayOurs) {
    EXPECT_DEATH(FrameBroadcastMsg(FRAME_MSG_TICK, nullptr, nullptr), "Assertion: msgId >= FRAME_MSG_EX\n");
    EXPECT_DEATH(
        {
            CFrameHarness h;
            FrameNotifyParent(Make(A), FRAME_NOTIFY_CREATED, nullptr, nullptr);
        },
        "Assertion: notifyId >= FRAME_NOTIFY_EX\n");
    // The notify id is the lowest one allowed, so the zero child id is what trips the assertion.
    EXPECT_DEATH(FrameNotifyParent(0, FRAME_NOTIFY_EX, nullptr, nullptr), "Assertion: childId\n");
}
