// What the key tests share: key messages written to the call log with their payloads, and
// key and character events posted through the driver as the event loop would.
#pragma once

#include <string>

#include "Engine/Event/EventInput.h"
#include "Engine/Frame/Frame.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"

// From here on classes "A" to the given count write only their key messages to the call
// log, one a line: "<class> <id> down <key> <repeat> <modifiers>", "... up <key> <real>
// <modifiers>", "... char <unit> <repeat>", "... focus <0|1>", "... ime <message id>".
inline void KeyRecord(CFrameHarness& frames, int classes) {
    frames.LogOnly({0});  // no message has id 0: the harness's own lines stay out
    for (int i = 0; i < classes; ++i) {
        std::string letter(1, (char)('A' + i));
        auto who = [letter](const FrameMsgHdr* hdr) { return letter + " " + std::to_string(hdr->frameId) + " "; };
        auto key = [who](const char* what) {
            return [who, what](const FrameMsgHdr* hdr, void* p1, void*) {
                const FrameKeyMsg* m = (const FrameKeyMsg*)p1;
                CallLogAdd(who(hdr) + what + " " + std::to_string(m->key) + " " + std::to_string(m->repeat) + " " +
                           std::to_string(m->modifiers));
            };
        };
        frames.On(i, FRAME_MSG_KEY_DOWN, key("down"));
        frames.On(i, FRAME_MSG_KEY_UP, key("up"));
        frames.On(i, FRAME_MSG_CHAR, [who](const FrameMsgHdr* hdr, void* p1, void*) {
            const FrameCharMsg* m = (const FrameCharMsg*)p1;
            CallLogAdd(who(hdr) + "char " + std::to_string(m->character) + " " + std::to_string(m->repeat));
        });
        frames.On(i, FRAME_MSG_KEY_FOCUS, [who](const FrameMsgHdr* hdr, void* p1, void*) {
            CallLogAdd(who(hdr) + "focus " + std::to_string((uintptr_t)p1));
        });
    }
}

inline void KeyPress(CFrameDriverHarness& h, uint32_t key, uint32_t modifiers = 0) {
    h.Post(EVENT_KEY_DOWN, {key, 0, modifiers});
}
inline void KeyRepeat(CFrameDriverHarness& h, uint32_t key, uint32_t modifiers = 0) {
    h.Post(EVENT_KEY_DOWN, {key, EVENT_KEY_REPEAT, modifiers});
}
inline void KeyRelease(CFrameDriverHarness& h, uint32_t key, uint32_t modifiers = 0) {
    h.Post(EVENT_KEY_UP, {key, 0, modifiers});
}
inline void KeyChar(CFrameDriverHarness& h, char16_t unit, uint32_t repeat = 0) {
    h.Post(EVENT_CHAR, {unit, repeat, 0});
}

// A frame of class index under parentId (0: the root).
inline uint32_t KeyFrame(int classIndex, uint32_t parentId = 0, uint32_t style = 0) {
    return FrameCreate(parentId, style, 0, CFrameHarness::Proc(classIndex), nullptr, nullptr);
}
