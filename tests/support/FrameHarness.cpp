/*
 * Gives each test class its own slot in a file-wide table and its own instantiation of one
 * procedure template, so a plain function pointer still knows which slot is its own. A received
 * message is logged first, then handled by the test's reaction, the base set for class creation or
 * FrameDefProc. The table, the filter and the call log are shared, so only one harness may be
 * alive at a time.
 */
#include "support/FrameHarness.h"

#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "Engine/Frame/FrameTestHooks.h"
#include "support/CallLog.h"

namespace {

struct FrameTestClass {
    int baseIndex = -1;
    void* baseCreateParam = nullptr;
    std::map<uint32_t, FrameTestReaction> reactions;
};

FrameTestClass s_classes[FRAME_TEST_CLASSES];
// Whether the harness alive started the core (and so stops it, root destroyed or not).
bool s_coreStarted;
std::set<uint32_t> s_logOnly;

std::string FrameTestDescribe(uint32_t msgId, void* p1) {
    char text[64];
    if (const char* name = FrameMsgName(msgId)) {
        if (msgId == FRAME_MSG_NOTIFY || msgId == FRAME_MSG_NOTIFY_SELF) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            snprintf(text, sizeof(text), "%s %u from %u", name, n->notifyId, n->frameId);
            return text;
        }
        // Here p1 is the value itself, not a pointer to a record as for the notifications.
        if (msgId == FRAME_MSG_ACTIVATE) {
            snprintf(text, sizeof(text), "%s %u", name, (uint32_t)(uintptr_t)p1);
            return text;
        }
        return name;
    }
    snprintf(text, sizeof(text), "msg %u", msgId);
    return text;
}

template <int N>
void FrameTestProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    FrameTestClass& c = s_classes[N];
    // The filter limits the log alone; a message left out of it still reaches its reaction.
    if (s_logOnly.empty() || s_logOnly.count(hdr->msgId))
        CallLogAdd(std::string(1, (char)('A' + N)) + " " + std::to_string(hdr->frameId) + " " +
                   FrameTestDescribe(hdr->msgId, p1));
    // A reaction to FRAME_MSG_CLASS_CREATE comes before the answer below, so a base given to
    // SetBase is then not used.
    auto at = c.reactions.find(hdr->msgId);
    if (at != c.reactions.end()) {
        // Copied: the reaction may replace itself.
        FrameTestReaction reaction = at->second;
        reaction(hdr, p1, p2);
        return;
    }
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
        if (c.baseIndex >= 0) *msg->baseProc = CFrameHarness::Proc(c.baseIndex);
        if (c.baseCreateParam) *msg->baseCreateParam = c.baseCreateParam;
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

// A run-time index cannot be a template argument, so every instantiation goes into a table: index
// 2 picks FrameTestProc<2>, which logs as "C". The index must lie in 0 to FRAME_TEST_CLASSES - 1.
template <int... N>
constexpr FrameProc FRAME_TEST_PROCS_OF(std::integer_sequence<int, N...>, int index) {
    constexpr FrameProc procs[] = {FrameTestProc<N>...};
    return procs[index];
}

}  // namespace

CFrameHarness::CFrameHarness() : CFrameHarness(true) {}

CFrameHarness::CFrameHarness(bool startCore) {
    for (FrameTestClass& c : s_classes) c = FrameTestClass();
    s_logOnly.clear();
    s_coreStarted = startCore;
    if (startCore) FrameTestCoreStart();
    CallLogTake();
}

CFrameHarness::~CFrameHarness() {
    // The reactions may hold the test's locals, which are gone by now.
    for (FrameTestClass& c : s_classes) c = FrameTestClass();
    if (s_coreStarted) FrameTestCoreStop();
    s_coreStarted = false;
    CallLogTake();
}

FrameProc CFrameHarness::Proc(int index) {
    return FRAME_TEST_PROCS_OF(std::make_integer_sequence<int, FRAME_TEST_CLASSES>(), index);
}

void CFrameHarness::SetBase(int index, int baseIndex, void* baseCreateParam) {
    s_classes[index].baseIndex = baseIndex;
    s_classes[index].baseCreateParam = baseCreateParam;
}

void CFrameHarness::On(int index, uint32_t msgId, FrameTestReaction reaction) {
    s_classes[index].reactions[msgId] = std::move(reaction);
}

void CFrameHarness::LogOnly(std::initializer_list<uint32_t> msgIds) {
    s_logOnly = msgIds;
    CallLogTake();
}

std::string CFrameHarness::Take() { return CallLogText(CallLogTake()); }
