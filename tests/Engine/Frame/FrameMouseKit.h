// What the pointer and tooltip tests share: the frame system on its driver, frames placed by
// a layout pass, the event loop's pointer events at points in frame units, and a call log in
// which every class "A" to "J" writes the pointer messages it gets with what they carry:
// "B down 0 over 1", "B focus 1", "C drag end 7", ...
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "Engine/Event/EventInput.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"

class CPointerKit {
public:
    CPointerKit() {
        // The harness's own lines say only the message's name; ours say more.
        m_h.Frames().LogOnly({FRAME_MSG_EX});
    }

    CFrameDriverHarness& H() { return m_h; }

    // A frame of class cls (its letter names it in the log) at {x0, y0, x1, y1} of its
    // parent's client area (0: the root), laid out at once.
    uint32_t Make(int cls, uint32_t parent, MathRect r, uint32_t style = 0) {
        uint32_t id = FrameCreate(parent, style, 0, CFrameHarness::Proc(cls), nullptr, nullptr);
        Watch(cls);
        MathVec2 off = {r.x0, r.y0}, size = {r.x1 - r.x0, r.y1 - r.y0};
        FrameSetRect(id, &off, &size);
        FrameLayoutRun();
        return id;
    }
    // Runs after the class logged msgId (in place of passing it on).
    void Also(int cls, uint32_t msgId, std::function<void(const FrameMsgHdr*, void*, void*)> then) {
        m_also[cls][msgId] = std::move(then);
    }
    // What the class answers FRAME_MSG_DRAG_OVER with (0: it refuses the drop).
    void Accept(int cls, int32_t result) { m_accept[cls] = result; }

    // The event loop's pointer events, at points in frame units.
    void Move(float x, float y) { Send(EVENT_MOUSE_MOVE, FRAME_BUTTON_NONE, 0, x, y); }
    void Press(uint32_t button, float x, float y, bool doubleClick = false) {
        m_buttons |= 1u << button;
        FrameEventSetButtons(m_buttons);
        Send(EVENT_BUTTON_DOWN, button, doubleClick ? 1 : 0, x, y);
    }
    void Release(uint32_t button, float x, float y) {
        m_buttons &= ~(1u << button);
        FrameEventSetButtons(m_buttons);
        Send(EVENT_BUTTON_UP, button, 0, x, y);
    }
    void Click(float x, float y) {
        Press(FRAME_BUTTON_LEFT, x, y);
        Release(FRAME_BUTTON_LEFT, x, y);
    }
    // Relative motion while the pointer is captured, as fractions of the screen.
    void Look(float dx, float dy) {
        EventMouse m = {FRAME_BUTTON_NONE, 0, dx, dy, m_buttons, 0};
        FrameEventPost(EVENT_MOUSE_RELATIVE, &m, sizeof(m));
    }
    void Wheel(float delta) {
        EventWheel w = {delta, 0, 0.5f, 0.5f, m_buttons, 0};
        FrameEventPost(EVENT_WHEEL, &w, sizeof(w));
    }

    // The log since the last call, one entry a line.
    std::string Take() { return m_h.Frames().Take(); }

private:
    void Send(uint32_t id, uint32_t button, uint32_t extra, float x, float y) {
        MathVec2 screen;
        FrameGetScreenSize(&screen);
        EventMouse m = {button, extra, x / screen.x, y / screen.y, m_buttons, 0};
        FrameEventPost(id, &m, sizeof(m));
    }

    static std::string Num(float v) {
        char text[32];
        snprintf(text, sizeof(text), "%g", v);
        return text;
    }

    void Watch(int cls) {
        if (m_watched[cls]) return;
        m_watched[cls] = true;
        std::string who(1, (char)('A' + cls));
        auto log = [this, cls, who](uint32_t msgId, std::function<std::string(const FrameMsgHdr*, void*)> say) {
            m_h.Frames().On(cls, msgId, [this, cls, who, say](const FrameMsgHdr* hdr, void* p1, void* p2) {
                CallLogAdd(who + " " + say(hdr, p1));
                auto at = m_also[cls].find(hdr->msgId);
                if (at != m_also[cls].end()) {
                    auto then = at->second;  // copied: it may replace itself
                    then(hdr, p1, p2);
                } else {
                    FrameDefProc(hdr, p1, p2);
                }
            });
        };
        auto mouse = [](const char* what) {
            return [what](const FrameMsgHdr*, void* p1) {
                const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
                std::string text = what;
                if (m->button != FRAME_BUTTON_NONE) text += " " + std::to_string(m->button);
                return text + " over " + std::to_string(m->over);
            };
        };
        log(FRAME_MSG_MOUSE_DOWN, mouse("down"));
        log(FRAME_MSG_MOUSE_UP, mouse("up"));
        log(FRAME_MSG_MOUSE_MOVE, mouse("move"));
        log(FRAME_MSG_MOUSE_LOOK, mouse("look"));
        log(FRAME_MSG_KEY_DOWN,
            [](const FrameMsgHdr*, void* p1) { return "key down " + std::to_string(*(uint32_t*)p1); });
        log(FRAME_MSG_KEY_UP, [](const FrameMsgHdr*, void* p1) { return "key up " + std::to_string(*(uint32_t*)p1); });
        log(FRAME_MSG_MOUSE_FOCUS,
            [](const FrameMsgHdr*, void* p1) { return "focus " + std::to_string((uintptr_t)p1); });
        log(FRAME_MSG_MOUSE_WHEEL,
            [](const FrameMsgHdr*, void* p1) { return "wheel " + Num(((const FrameMouseMsg*)p1)->delta); });
        log(FRAME_MSG_DRAG_TARGET,
            [](const FrameMsgHdr*, void* p1) { return "target " + std::to_string((uintptr_t)p1); });
        log(FRAME_MSG_DRAG_MOVE, [](const FrameMsgHdr*, void* p1) {
            return "drag move " + std::to_string(((const FrameDragMsg*)p1)->result);
        });
        log(FRAME_MSG_DRAG_END, [](const FrameMsgHdr*, void* p1) {
            return "drag end " + std::to_string(((const FrameDragMsg*)p1)->result);
        });
        log(FRAME_MSG_DRAG_OVER, [this, cls](const FrameMsgHdr*, void* p1) {
            const FrameDragMsg* d = (const FrameDragMsg*)p1;
            if (m_accept[cls]) *d->resultOut = m_accept[cls];
            return std::string("drag over");
        });
        log(FRAME_MSG_DROP, [](const FrameMsgHdr*, void* p1) {
            const FrameDragMsg* d = (const FrameDragMsg*)p1;
            return "drop " + std::to_string(d->value) + " " + std::to_string(*d->resultOut);
        });
        log(FRAME_MSG_NOTIFY_SELF, [](const FrameMsgHdr*, void* p1) {
            return "notify " + std::to_string(((const FrameNotifyMsg*)p1)->notifyId);
        });
    }

    uint32_t m_buttons = 0;
    bool m_watched[FRAME_TEST_CLASSES] = {};
    std::map<uint32_t, std::function<void(const FrameMsgHdr*, void*, void*)>> m_also[FRAME_TEST_CLASSES];
    int32_t m_accept[FRAME_TEST_CLASSES] = {};
    // Last, so that it goes first: the frames it destroys still reach the reactions above.
    CFrameDriverHarness m_h;
};
