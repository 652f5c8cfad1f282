// Class stacks: building a frame's chain of classes, pushing, replacing and popping
// classes, and the set of procedures that were loaded.

#include <algorithm>
#include <functional>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"

namespace {

// Every procedure that received FRAME_MSG_CLASS_LOAD, sorted for binary search.
std::vector<FrameProc> s_known;

// Compares addresses as integers through std::less. The search and the insert must use this same
// order.
bool FrameProcLess(FrameProc a, FrameProc b) { return std::less<uintptr_t>()((uintptr_t)a, (uintptr_t)b); }

// Class-wide messages belong to no frame: the header carries frame id 0 and a null param pointer,
// so a handler has no per-frame word to use here.
void FrameSendClassMsg(FrameProc proc, uint32_t msgId, void* p1) {
    FrameMsgHdr hdr = {0, msgId, nullptr, 0, 0, 0};
    proc(&hdr, p1, nullptr);
}

void FrameClassLoad(FrameProc proc) {
    auto at = std::lower_bound(s_known.begin(), s_known.end(), proc, FrameProcLess);
    if (at != s_known.end() && *at == proc) return;
    // Entered before the message goes out, so a handler that leads back here for the same
    // procedure finds it known and does not load it twice. Inserting at the lower bound keeps the
    // set sorted.
    s_known.insert(at, proc);
    FrameSendClassMsg(proc, FRAME_MSG_CLASS_LOAD, nullptr);
}

// Sends msgId to the class at index directly, dispatchable or not.
void FrameSendClassEntry(Frame* frame, uint32_t index, uint32_t msgId, void* p1) {
    IFrame::FrameClassEntry& entry = frame->msg.m_classes[index];
    // The header carries the address of the entry's param word, so the procedure can store its own
    // per-frame value there.
    FrameMsgHdr hdr = {frame->msg.m_id, msgId, &entry.param, frame->style, entry.flags, index};
    entry.proc(&hdr, p1, nullptr);
}

// Serves both push and replace: the old procedure, if there is one, is told to go, then the new
// one is written in, loaded and created.
void FrameSetClassAt(Frame* frame, uint32_t index, FrameProc proc, uint32_t classFlags) {
    Array<IFrame::FrameClassEntry>& classes = frame->msg.m_classes;
    ASSERT_TEXT(index < classes.Count(), "index < m_classes.Count()");
    ASSERT_TEXT(!classes[index].param, "!m_classes[index].param");
    if (classes[index].proc) FrameSendClassEntry(frame, index, FRAME_MSG_DESTROY, nullptr);
    // The destroy handler may have changed the stack, so the index is checked again before the
    // entry is written.
    ASSERT_TEXT(index < classes.Count(), "index < m_classes.Count()");
    classes[index].proc = proc;
    classes[index].flags = classFlags | CLASS_FLAG_DISPATCHABLE;
    if (!proc) return;
    FrameClassLoad(proc);
    // A pushed class has no create parameter.
    void* none = nullptr;
    // The load message runs foreign code too, so create is sent only if the entry still holds this
    // procedure. p1 is the address of a null pointer, not null itself.
    if (index < classes.Count() && classes[index].proc == proc)
        FrameSendClassEntry(frame, index, FRAME_MSG_CREATE, &none);
}

}  // namespace

namespace IFrame {

// Walks from the most derived class down: each procedure answers FRAME_MSG_CLASS_CREATE by naming
// its base, and the walk ends when none is named. If A names B and B names nothing, the loop
// collects A, B and the reversal leaves B at 0 and A at 1.
void FrameClassesBuild(Frame* frame, FrameProc frameProc, void* createParam, uint32_t parentId,
                       Array<void*>* createParams) {
    Array<FrameClassEntry>& classes = frame->msg.m_classes;
    FrameProc proc = frameProc;
    void* param = createParam;
    uint32_t flags = 0;
    while (proc) {
        FrameClassLoad(proc);
        // Added without CLASS_FLAG_DISPATCHABLE; FrameClassesCreate sets it when the class's turn
        // comes.
        classes.Add(FrameClassEntry{proc, 0, flags});
        createParams->Add(param);
        FrameProc baseProc = nullptr;
        uint32_t baseFlags = 0;
        // A base gets the derived class's create parameter unless the handler puts another in its
        // place.
        void* baseCreateParam = param;
        FrameClassCreateMsg msg = {parentId, &frame->style, param, &baseProc, &baseFlags, &baseCreateParam};
        FrameSendClassMsg(proc, FRAME_MSG_CLASS_CREATE, &msg);
        ASSERT_TEXT(!(baseFlags & CLASS_FLAG_DISPATCHABLE), "!(baseFlags & CLASS_FLAG_DISPATCHABLE)");
        // A class that named itself as its base would keep this loop running for ever.
        ASSERT_TEXT(baseProc != proc, "baseProc != proc");
        proc = baseProc;
        param = baseCreateParam;
        flags = baseFlags;
    }
    // The class named last is the deepest base: it goes to index 0.
    std::reverse(classes.Ptr(), classes.Term());
    // Reversed together with the classes, so that index i means the same class in both arrays.
    std::reverse(createParams->Ptr(), createParams->Term());
}

// The loop is bounded by the parameters, not by the stack: a class pushed by a create handler
// already got its create message from FramePushClass and must not get a second one.
void FrameClassesCreate(Frame* frame, Array<void*>* createParams) {
    // From the base up: a class is dispatchable from its own create message on, so
    // messages sent meanwhile reach the class being created, not those above it.
    for (uint32_t i = 0; i < createParams->Count(); ++i) {
        FrameClassEntry& entry = frame->msg.m_classes[i];
        entry.flags |= CLASS_FLAG_DISPATCHABLE;
        if (entry.proc) FrameSendClassEntry(frame, i, FRAME_MSG_CREATE, createParams->At(i));
    }
}

// Goes from the top down. A class stays dispatchable during its own destroy message and loses the
// flag after it, so messages sent by the classes below no longer reach it.
void FrameClassesDestroy(Frame* frame) {
    Array<FrameClassEntry>& classes = frame->msg.m_classes;
    for (uint32_t i = classes.Count(); i-- > 0;) {
        // A destroy handler may pop classes, so the count is read again before and after each
        // message.
        if (i >= classes.Count()) continue;
        if (classes[i].proc) FrameSendClassEntry(frame, i, FRAME_MSG_DESTROY, nullptr);
        if (i < classes.Count()) classes[i].flags &= ~CLASS_FLAG_DISPATCHABLE;
    }
    classes.SetCapacity(0, 0);
}

void FrameClassesUnload() {
    std::vector<FrameProc> known;
    // Emptied before the messages go out: a procedure loaded by an unload handler enters the fresh
    // set and does not disturb this loop.
    known.swap(s_known);
    for (FrameProc proc : known) FrameSendClassMsg(proc, FRAME_MSG_CLASS_UNLOAD, nullptr);
}

}  // namespace IFrame

using namespace IFrame;

uint32_t FramePushClass(uint32_t frameId, FrameProc proc, uint32_t classFlags) {
    Frame* frame = FrameFromId(frameId);
    // The empty entry has no procedure and a zero param, so FrameSetClassAt sends no destroy
    // message for it.
    frame->msg.m_classes.Add(FrameClassEntry{nullptr, 0, 0});
    uint32_t index = frame->msg.m_classes.Count() - 1;
    FrameSetClassAt(frame, index, proc, classFlags);
    return index;
}

void FrameSetClass(uint32_t frameId, uint32_t index, FrameProc proc, uint32_t classFlags) {
    FrameSetClassAt(FrameFromId(frameId), index, proc, classFlags);
}

void FramePopClass(uint32_t frameId, uint32_t index) {
    Array<FrameClassEntry>& classes = FrameFromId(frameId)->msg.m_classes;
    ASSERT_TEXT(classes.Count() && index == classes.Count() - 1, "index == m_classes.Count() - 1");
    classes.SetCount(index);
}

void FrameSubclass(uint32_t frameId, FrameProc proc, uint32_t set, uint32_t clear) {
    Frame* frame = FrameFromId(frameId);
    ASSERT_TEXT(proc, "subclassFrameProc");
    ASSERT_TEXT(!(set & CLASS_FLAG_DISPATCHABLE), "!(set & CLASS_FLAG_DISPATCHABLE)");
    ASSERT_TEXT(!(clear & CLASS_FLAG_DISPATCHABLE), "!(clear & CLASS_FLAG_DISPATCHABLE)");
    Array<FrameClassEntry>& classes = frame->msg.m_classes;
    // Changes every entry of proc, not just the first. A bit in both masks ends up set: flags 12
    // with set 3 and clear 4 give 3 | 8 = 11.
    for (uint32_t i = 0; i < classes.Count(); ++i)
        if (classes[i].proc == proc) classes[i].flags = set | (classes[i].flags & ~clear);
}

// Looks at the procedure alone, so classes that are not dispatchable yet are found too.
uint32_t FrameHasClass(uint32_t frameId, FrameProc proc) {
    Array<FrameClassEntry>& classes = FrameFromId(frameId)->msg.m_classes;
    for (uint32_t i = 0; i < classes.Count(); ++i)
        if (classes[i].proc == proc) return 1;
    return 0;
}
