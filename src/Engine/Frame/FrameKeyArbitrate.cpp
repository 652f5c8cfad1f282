// The arbitration between the frames that claim one key: deliverability, then the F-key,
// priority, focus, any-modifier and drawing-order rules, in that order.

#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Err.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKeyInternal.h"

namespace {

using namespace IFrame;

// The modifiers a registration asks for must be exactly those held; the Alt, Ctrl and
// Shift keys cannot be pressed without their own bit.
bool FrameKeyModifiersMatch(const FrameKeyReg* node, uint32_t key, uint32_t modifiers) {
    if (node->flags & FRAME_KEY_ANY_MODIFIERS) return true;
    uint32_t required = 0;
    if ((node->flags & FRAME_KEY_ALT) || key == OS_INPUT_KEY_ALT) required |= EVENT_MOD_ALT;
    if ((node->flags & FRAME_KEY_CTRL) || key == OS_INPUT_KEY_CTRL) required |= EVENT_MOD_CTRL;
    if ((node->flags & FRAME_KEY_SHIFT) || key == OS_INPUT_KEY_SHIFT) required |= EVENT_MOD_SHIFT;
    return required == modifiers;
}

// Position in the drawing order, bottom first; frames not drawn come below every drawn one.
int64_t FrameKeyDrawPosition(const Frame* frame) {
    uint32_t count = 0;
    Frame* const* list = FrameCacheGetDrawList(&count);
    for (uint32_t i = 0; i < count; ++i)
        if (list[i] == frame) return i;
    return -1;
}

}  // namespace

namespace IFrame {

bool FrKeyCompareTargets(Frame* best, uint32_t bestFlags, Frame* candidate, uint32_t candidateFlags,
                         uint32_t physicalKey) {
    if (!candidate || !FrameKeyIsDeliverable(candidate)) return false;
    if (!best || !FrameKeyIsDeliverable(best)) return true;
    uint32_t differ = bestFlags ^ candidateFlags;
    // Registered F-keys win over the focus frame, which gets them only when nobody claims them.
    if (physicalKey >= OS_INPUT_KEY_F1 && physicalKey <= OS_INPUT_KEY_F1 + 11 && (differ & FRAME_KEY_REGISTERED))
        return candidateFlags & FRAME_KEY_REGISTERED;
    if (differ & FRAME_KEY_PRIORITY) return candidateFlags & FRAME_KEY_PRIORITY;
    Frame* focus = FrameKeyFocusRecord();
    if (best == focus) return false;
    if (candidate == focus) return true;
    if (differ & FRAME_KEY_ANY_MODIFIERS) return bestFlags & FRAME_KEY_ANY_MODIFIERS;
    return FrameKeyDrawPosition(best) < FrameKeyDrawPosition(candidate);
}

FrameKeyReg* FrKeyFindRegistration(uint32_t key, uint32_t modifiers, uint32_t physicalKey) {
    List<FrameKeyReg>* regs = FrameKeyRegistrationsOf(key);
    if (!regs) return nullptr;
    FrameKeyReg* best = nullptr;
    for (FrameKeyReg* node = regs->Head(); node; node = regs->Next(node)) {
        ASSERT_TEXT(node->key == key, "regNode->key == key");
        if (!FrameKeyModifiersMatch(node, key, modifiers)) continue;
        if (FrKeyCompareTargets(best ? best->frame : nullptr, best ? best->flags : 0, node->frame, node->flags,
                                physicalKey))
            best = node;
    }
    return best;
}

bool FrKeyDispatchCatchAll(FrameCharMsg* msg) {
    FrameKeyReg* best = nullptr;
    List<FrameKeyReg>* catchAll = FrameKeyCatchAllList();
    for (FrameKeyReg* node = catchAll->Head(); node; node = catchAll->Next(node)) {
        ASSERT_TEXT(node->key == FRAME_KEY_CATCH_ALL, "regNode->key == (unsigned)-1");
        if (FrKeyCompareTargets(best ? best->frame : nullptr, best ? best->flags : 0, node->frame, node->flags,
                                FRAME_KEY_CATCH_ALL))
            best = node;
    }
    if (!best) return false;
    if (!msg->repeat || (best->flags & FRAME_KEY_REPEAT)) FrameSendRecord(best->frame, FRAME_MSG_CHAR, msg, nullptr);
    return true;
}

}  // namespace IFrame
