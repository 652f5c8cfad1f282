// Key registrations: the claims frames make on keys besides the focus, kept per key in
// the order they were made.

#include <memory>
#include <unordered_map>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKeyInternal.h"

namespace {

using namespace IFrame;

// Every registration of one key, oldest first. Kept once made: keys are few.
struct FrameKeyRecord {
    // Linked through keyLink, while the owning frame's list uses frameLink, so one node sits in
    // both lists at once.
    List<FrameKeyReg> regs{LINK_OFFSET(FrameKeyReg, keyLink)};
};

// Nothing here erases a record, so a list handed out by FrameKeyRegistrationsOf keeps its address
// even after its last registration is gone.
std::unordered_map<uint32_t, std::unique_ptr<FrameKeyRecord>> s_keyRegistrations;
List<FrameKeyReg> s_catchAllList(LINK_OFFSET(FrameKeyReg, keyLink));

// Without create, an unknown key gives null and adds no record, so plain lookups don't grow the
// map.
FrameKeyRecord* FrameKeyRecordOf(uint32_t key, bool create) {
    auto at = s_keyRegistrations.find(key);
    if (at != s_keyRegistrations.end()) return at->second.get();
    if (!create) return nullptr;
    return (s_keyRegistrations[key] = std::make_unique<FrameKeyRecord>()).get();
}

// Both links go with the node.
void FrameKeyRegFree(FrameKeyReg* node) { delete node; }

// Appends the node to the tail of both lists, which keeps each of them oldest first.
FrameKeyReg* FrameKeyRegNew(Frame* frame, uint32_t key, uint32_t flags, List<FrameKeyReg>* keyList) {
    FrameKeyReg* node = new FrameKeyReg{key, flags, frame, {}, {}};
    keyList->Link(node, LIST_LINK_BEFORE, nullptr);
    frame->key.m_registerList.Link(node, LIST_LINK_BEFORE, nullptr);
    return node;
}

FrameKeyReg* FrameKeyFirstCatchAll(Frame* frame) {
    for (FrameKeyReg* node = frame->key.m_registerList.Head(); node; node = frame->key.m_registerList.Next(node))
        if (node->key == FRAME_KEY_CATCH_ALL) return node;
    return nullptr;
}

}  // namespace

namespace IFrame {

List<FrameKeyReg>* FrameKeyRegistrationsOf(uint32_t key) {
    FrameKeyRecord* record = FrameKeyRecordOf(key, false);
    return record ? &record->regs : nullptr;
}

List<FrameKeyReg>* FrameKeyCatchAllList() { return &s_catchAllList; }

// Freeing the head unlinks it, so the loop ends with an empty list, as FrameKeyFree asserts.
void FrameKeyRemoveRegistrations(Frame* frame) {
    while (FrameKeyReg* node = frame->key.m_registerList.Head()) FrameKeyRegFree(node);
}

}  // namespace IFrame

using namespace IFrame;

// A repeated registration returns early and keeps its old place in the order. A new any-modifiers
// one first frees the frame's narrower ones for the key, then joins at the end as the newest.
void FrameRegisterKey(uint32_t frameId, uint32_t key, uint32_t flags) {
    Frame* frame = FrameFromId(frameId);
    uint32_t stored = flags | FRAME_KEY_REGISTERED;
    FrameKeyRecord* record = FrameKeyRecordOf(key, true);
    FrameKeyReg* next;
    for (FrameKeyReg* node = record->regs.Head(); node; node = next) {
        // Read before the node may be freed, since its link goes with it.
        next = record->regs.Next(node);
        if (node->frame != frame) continue;
        // Already covered: by the same registration or by one that takes any modifiers.
        if (node->flags == stored || (node->flags & FRAME_KEY_ANY_MODIFIERS)) return;
        if (stored & FRAME_KEY_ANY_MODIFIERS) FrameKeyRegFree(node);
    }
    FrameKeyRegNew(frame, key, stored, &record->regs);
}

// Flags must match those registered. If an any-modifiers registration has replaced a narrower one,
// unregistering with the narrower flags finds nothing and the wide one stays.
void FrameUnregisterKey(uint32_t frameId, uint32_t key, uint32_t flags) {
    Frame* frame = FrameFromId(frameId);
    FrameKeyReg* next;
    for (FrameKeyReg* node = frame->key.m_registerList.Head(); node; node = next) {
        next = frame->key.m_registerList.Next(node);
        if (node->key == key && (node->flags & ~FRAME_KEY_REGISTERED) == flags) FrameKeyRegFree(node);
    }
}

// Catch-alls go too, as they sit in the same frame list.
void FrameUnregisterKeys(uint32_t frameId) { FrameKeyRemoveRegistrations(FrameFromId(frameId)); }

// An earlier catch-all of the frame is replaced, not kept beside the new one, so registering again
// moves the frame to the end of the catch-all list. The flags are stored as given, without
// FRAME_KEY_REGISTERED.
void FrameRegisterKeyCatchAll(uint32_t frameId, uint32_t flags) {
    Frame* frame = FrameFromId(frameId);
    if (FrameKeyReg* old = FrameKeyFirstCatchAll(frame)) FrameKeyRegFree(old);
    FrameKeyRegNew(frame, FRAME_KEY_CATCH_ALL, flags, &s_catchAllList);
}

void FrameUnregisterKeyCatchAll(uint32_t frameId) {
    if (FrameKeyReg* old = FrameKeyFirstCatchAll(FrameFromId(frameId))) FrameKeyRegFree(old);
}
