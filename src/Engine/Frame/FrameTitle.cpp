// The non-client part: what a press, move and release on a frame's non-client elements do,
// and the per-frame title and hot-key texts. The pointer part calls the hooks with the
// frame under the pointer and the element found; a drag runs from the press to the
// release, and the pointer part keeps the non-client frame fixed while buttons are held.

#include "Engine/Frame/FrameTitle.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Text/Text.h"

namespace {

using namespace IFrame;

// A drag must go further than this (frame units, squared: 4 units) before it moves or
// resizes anything, so a click on a caption never nudges the window.
constexpr float FRAME_TITLE_DRAG_THRESHOLD_SQ = 16.0f;
// Resizing never makes a frame this narrow or less.
constexpr float FRAME_TITLE_MIN_SIDE = 10.0f;
// The content layer flags rebuilt when a decoded text arrives.
constexpr uint32_t FRAME_TITLE_REBUILD_FLAGS = 4;

struct TitleState {
    Frame* focus = nullptr;  // the non-client frame: the one that last got the enter
    uint32_t click = 0;      // element pressed, 0 none
    uint32_t track = 0;      // element under the pointer
    MathVec2 press = {0.0f, 0.0f};  // pointer at the press, fractions of the screen
    MathVec2 startOffset = {0.0f, 0.0f};
    MathVec2 startSize = {0.0f, 0.0f};
    bool dragStarted = false;
    uint32_t cursor = 0;  // the shared cursor index last chosen
};
TitleState s_title;

// One frame's texts: the coded text as given, and the decoded one once it arrived.
struct TitleText {
    std::u16string coded;
    std::u16string decoded;
    bool hasCoded = false;
    bool isDecoded = false;
};
struct TitleRecord {
    Frame* frame;
    TitleText hotkey;
    TitleText title;
};
std::map<Frame*, std::unique_ptr<TitleRecord>> s_records;

bool IsSizeElement(uint32_t e) { return e >= FRAME_ELEMENT_SIZE_TOPLEFT && e <= FRAME_ELEMENT_SIZE_LEFT; }
bool IsLeftSide(uint32_t e) {
    return e == FRAME_ELEMENT_SIZE_TOPLEFT || e == FRAME_ELEMENT_SIZE_BOTTOMLEFT || e == FRAME_ELEMENT_SIZE_LEFT;
}
bool IsRightSide(uint32_t e) {
    return e == FRAME_ELEMENT_SIZE_TOPRIGHT || e == FRAME_ELEMENT_SIZE_BOTTOMRIGHT || e == FRAME_ELEMENT_SIZE_RIGHT;
}
bool IsTopSide(uint32_t e) {
    return e == FRAME_ELEMENT_SIZE_TOPLEFT || e == FRAME_ELEMENT_SIZE_TOPRIGHT || e == FRAME_ELEMENT_SIZE_TOP;
}
bool IsBottomSide(uint32_t e) {
    return e == FRAME_ELEMENT_SIZE_BOTTOMRIGHT || e == FRAME_ELEMENT_SIZE_BOTTOMLEFT || e == FRAME_ELEMENT_SIZE_BOTTOM;
}

bool Alive(uint32_t id, Frame* frame) { return FrameFromIdOrNull(id) == frame; }

// Stores the pair and tells the non-client frame when either changed.
void Track(uint32_t click, uint32_t track, uint32_t source) {
    if (click == s_title.click && track == s_title.track) return;
    uint32_t changed = 0;
    if (click != s_title.click) changed |= (1u << s_title.click) | (1u << click);
    if (track != s_title.track) changed |= (1u << s_title.track) | (1u << track);
    s_title.click = click;
    s_title.track = track;
    if (!s_title.focus) return;
    FrameNonclientStateMsg msg = {source, changed, click, track};
    FrameSendRecord(s_title.focus, FRAME_MSG_NONCLIENT_STATE, &msg, nullptr);
}

void SelectCursor(uint32_t element) {
    uint32_t index = 0;
    switch (element) {
        case FRAME_ELEMENT_SIZE_TOPLEFT:
        case FRAME_ELEMENT_SIZE_BOTTOMRIGHT: index = 5; break;
        case FRAME_ELEMENT_SIZE_TOPRIGHT:
        case FRAME_ELEMENT_SIZE_BOTTOMLEFT: index = 4; break;
        case FRAME_ELEMENT_SIZE_TOP:
        case FRAME_ELEMENT_SIZE_BOTTOM: index = 3; break;
        case FRAME_ELEMENT_SIZE_RIGHT:
        case FRAME_ELEMENT_SIZE_LEFT: index = 2; break;
        default: break;
    }
    if (index == s_title.cursor) return;
    s_title.cursor = index;
    FrCursorSetSystemIndex(index);
}

// The pointer's motion since the press in frame units, y growing upwards.
MathVec2 Motion(const FramePointerEvt* evt) {
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    float x = std::clamp(evt->x, 0.0f, 1.0f), y = std::clamp(evt->y, 0.0f, 1.0f);
    return {(x - s_title.press.x) * screen.x, (y - s_title.press.y) * screen.y};
}

// False while the motion stays within the threshold; the first larger one starts the drag
// (state bit, then the begin message). False as well when the frame died of the message.
bool PassThreshold(Frame* frame, MathVec2 d, uint32_t state, uint32_t beginMsg) {
    if (s_title.dragStarted) return true;
    if (d.x * d.x + d.y * d.y <= FRAME_TITLE_DRAG_THRESHOLD_SQ) return false;
    s_title.dragStarted = true;
    uint32_t id = frame->msg.m_id;
    FrameSetState(frame, state, 0, 0);
    FrameSendRecord(frame, beginMsg, nullptr, nullptr);
    return Alive(id, frame);
}

void Resize(Frame* frame, uint32_t c, MathVec2 d) {
    if (!PassThreshold(frame, d, FRAME_STATE_SIZING, FRAME_MSG_SIZE_BEGIN)) return;
    float w = s_title.startSize.x, h = s_title.startSize.y;
    if (IsLeftSide(c)) w = s_title.startSize.x - d.x;
    if (IsRightSide(c)) w = s_title.startSize.x + d.x;
    if ((IsLeftSide(c) || IsRightSide(c)) && w <= FRAME_TITLE_MIN_SIDE) w = FRAME_TITLE_MIN_SIDE;
    if (IsTopSide(c)) h = s_title.startSize.y + d.y;
    if (IsBottomSide(c)) h = s_title.startSize.y - d.y;
    if ((IsTopSide(c) || IsBottomSide(c)) && h <= FRAME_TITLE_MIN_SIDE) h = FRAME_TITLE_MIN_SIDE;
    uint32_t id = frame->msg.m_id;
    MathVec2 minSize;
    FrameGetDefSize(&minSize, id);
    if (minSize.x != 0.0f) w = std::max(w, minSize.x);
    if (minSize.y != 0.0f) h = std::max(h, minSize.y);
    if (frame->rect.m_maxSize[0]) w = std::min(w, (float)frame->rect.m_maxSize[0]);
    if (frame->rect.m_maxSize[1]) h = std::min(h, (float)frame->rect.m_maxSize[1]);
    // The opposite edges stay where they were.
    MathVec2 offset = s_title.startOffset;
    if (IsLeftSide(c)) offset.x -= w - s_title.startSize.x;
    if (IsTopSide(c)) offset.y += s_title.startSize.y - h;
    FrameSetTopDownPos(frame, &offset);
    MathVec2 size = {w, h};
    FrameSetSize(id, &size);
}

void Move(Frame* frame, MathVec2 d) {
    if (!PassThreshold(frame, d, FRAME_STATE_MOVING, FRAME_MSG_MOVE_BEGIN)) return;
    // The offset is measured down from the parent's top edge.
    MathVec2 offset = {s_title.startOffset.x + d.x, s_title.startOffset.y - d.y};
    FrameSetTopDownPos(frame, &offset);
}

void EndDrag(Frame* frame, uint32_t state, uint32_t endMsg) {
    if (!s_title.dragStarted) return;
    s_title.dragStarted = false;
    FrameSetState(frame, 0, state, 0);
    FrameSendRecord(frame, endMsg, nullptr, nullptr);
}

// --- Texts -------------------------------------------------------------------------------------

TitleRecord* RecordOf(Frame* frame, bool create) {
    auto it = s_records.find(frame);
    if (it != s_records.end()) return it->second.get();
    if (!create) return nullptr;
    auto record = std::make_unique<TitleRecord>();
    record->frame = frame;
    TitleRecord* raw = record.get();
    s_records.emplace(frame, std::move(record));
    return raw;
}

void Deliver(TitleText* text, Frame* frame, const char16_t* decoded) {
    text->decoded = decoded;
    text->isDecoded = true;
    FrameInvalidateFlags(frame->msg.m_id, FRAME_TITLE_REBUILD_FLAGS);
}

void OnTitleDecoded(void* param, const char16_t* text) {
    TitleRecord* record = (TitleRecord*)param;
    Deliver(&record->title, record->frame, text);
}

void OnHotkeyDecoded(void* param, const char16_t* text) {
    TitleRecord* record = (TitleRecord*)param;
    Deliver(&record->hotkey, record->frame, text);
}

// A newer text replaces an older one still being decoded: only the latest may arrive.
void Decode(TitleRecord* record, TitleText* text, TextResultFunc func) {
    TextDecodeCancel(func, record);
    text->decoded.clear();
    text->isDecoded = false;
    std::u16string coded = text->coded;  // the answer may come before TextDecode returns
    TextDecode(coded.c_str(), func, record);
}

void SetText(uint32_t frameId, const char16_t* coded, bool title) {
    ASSERT_TEXT(coded, "text");
    TitleRecord* record = RecordOf(FrameFromId(frameId), true);
    TitleText* text = title ? &record->title : &record->hotkey;
    text->coded = coded;
    text->hasCoded = true;
    Decode(record, text, title ? OnTitleDecoded : OnHotkeyDecoded);
}

}  // namespace

void FrameSetTitle(uint32_t frameId, const char16_t* codedText) { SetText(frameId, codedText, true); }

void FrameSetHotkeyText(uint32_t frameId, const char16_t* codedText) { SetText(frameId, codedText, false); }

const char16_t* FrameGetTitle(uint32_t frameId) {
    TitleRecord* record = RecordOf(FrameFromId(frameId), false);
    if (!record) return u"";
    ASSERT_TEXT(record->title.hasCoded, "ptr->title.Count()");
    return record->title.isDecoded ? record->title.decoded.c_str() : u"";
}

const char16_t* FrameGetHotkeyText(uint32_t frameId) {
    TitleRecord* record = RecordOf(FrameFromId(frameId), false);
    if (!record || !record->hotkey.isDecoded) return u"";
    return record->hotkey.decoded.c_str();
}

namespace IFrame {

void FrameTitleOnUiScale() {
    // Titles depend on the scale (their font); hot-key texts do not.
    for (auto& [frame, record] : s_records)
        if (record->title.hasCoded) Decode(record.get(), &record->title, OnTitleDecoded);
}

void FrameTitleBarTeardown(Frame* frame) {
    ASSERT_TEXT(frame != s_title.focus, "this != s_focus");
    auto it = s_records.find(frame);
    if (it == s_records.end()) return;
    TextDecodeCancel(OnTitleDecoded, it->second.get());
    TextDecodeCancel(OnHotkeyDecoded, it->second.get());
    s_records.erase(it);
}

void FrameTitleBarEnter(Frame* frame) { s_title.focus = frame; }

void FrameTitleBarLeave() {
    Track(0, 0, 0);
    s_title.focus = nullptr;
}

void FrameTitleBarPress(const FramePointerEvt* evt, int32_t element) {
    Frame* frame = s_title.focus;
    if (!frame || evt->buttons != 1) return;  // the left button alone
    uint32_t e = (uint32_t)element;
    s_title.press = {evt->x, evt->y};
    s_title.dragStarted = false;
    if (IsSizeElement(e)) {
        FrameGetTopLeftOffset(&s_title.startOffset, frame);
        MathRectGetSize(&s_title.startSize, &frame->rect.m_outer);
        const FramePosition& p = frame->rect.m_position;
        if ((e == FRAME_ELEMENT_SIZE_TOP || e == FRAME_ELEMENT_SIZE_BOTTOM) && p.left == p.right) s_title.startSize.x = 0;
        if ((e == FRAME_ELEMENT_SIZE_RIGHT || e == FRAME_ELEMENT_SIZE_LEFT) && p.top == p.bottom) s_title.startSize.y = 0;
    } else if (e == FRAME_ELEMENT_CAPTION) {
        FrameGetTopLeftOffset(&s_title.startOffset, frame);
    } else if (e != FRAME_ELEMENT_CLOSE && e != FRAME_ELEMENT_TOGGLE) {
        return;
    }
    SelectCursor(e);
    Track(e, e, evt->source);
}

void FrameTitleBarMove(const FramePointerEvt* evt, int32_t element) {
    Frame* frame = s_title.focus;
    if (!frame) return;
    uint32_t e = (uint32_t)element, c = s_title.click;
    if (IsSizeElement(c)) {
        uint32_t id = frame->msg.m_id;
        Resize(frame, c, Motion(evt));
        if (Alive(id, frame)) Track(c, c, evt->source);
    } else if (c == FRAME_ELEMENT_CLOSE) {
        Track(FRAME_ELEMENT_CLOSE, e, evt->source);
    } else if (c == FRAME_ELEMENT_CAPTION) {
        uint32_t id = frame->msg.m_id;
        Move(frame, Motion(evt));
        if (Alive(id, frame)) Track(c, c, evt->source);
    } else if (c == 0) {
        SelectCursor(e);
        Track(0, e, evt->source);
    }
}

void FrameTitleBarRelease(const FramePointerEvt* evt, int32_t element) {
    Frame* frame = s_title.focus;
    if (!frame) return;
    uint32_t e = (uint32_t)element, c = s_title.click;
    uint32_t id = frame->msg.m_id;
    if (IsSizeElement(c)) {
        EndDrag(frame, FRAME_STATE_SIZING, FRAME_MSG_SIZE_END);
    } else if (c == FRAME_ELEMENT_CLOSE) {
        if (e == FRAME_ELEMENT_CLOSE && FrameCloseRecord(frame) && !Alive(id, frame)) return;
    } else if (c == FRAME_ELEMENT_CAPTION) {
        EndDrag(frame, FRAME_STATE_MOVING, FRAME_MSG_MOVE_END);
    } else if (c == FRAME_ELEMENT_TOGGLE) {
        FramePosition position;
        FrameGetPosition(id, &position);
        position.flags ^= FRAME_ANCHOR_KEEP_20;
        FrameSetPosition(id, &position);
        FrameNonclientToggleMsg msg = {id, (position.flags & FRAME_ANCHOR_KEEP_20) ? 1u : 0u};
        FrameSendRecord(frame, FRAME_MSG_NONCLIENT_TOGGLE, &msg, nullptr);
    }
    if (!Alive(id, frame)) return;
    s_title.dragStarted = false;
    SelectCursor(e);
    Track(0, e, evt->source);
}

}  // namespace IFrame
