// The titles and hot-key texts of frames, decoded through the text service, and the
// non-client frame that the pointer hooks (FrameTitleBar.cpp) keep. A frame's teardown
// reaches only this file.

#include "Engine/Frame/FrameTitle.h"

#include <map>
#include <memory>
#include <string>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTitleInternal.h"
#include "Engine/Text/Text.h"

namespace {

using namespace IFrame;

// The content layers rebuilt when a decoded text arrives: those the texts are drawn on, 2
// (title strips) and 3 (dialog titles, titled sections' hot-key texts). A text that arrives
// after the frame's first build shows only once its own layer is built again.
constexpr uint32_t FRAME_TITLE_REBUILD_FLAGS = 1u << 2 | 1u << 3;

Frame* s_focus = nullptr;  // the non-client frame: the one that last got the enter
uint32_t s_click = 0;      // element pressed, 0 none
uint32_t s_track = 0;      // element under the pointer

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

Frame* FrameTitleGetFocus() { return s_focus; }
uint32_t FrameTitleGetClick() { return s_click; }

void FrameTitleTrack(uint32_t click, uint32_t track, uint32_t source) {
    if (click == s_click && track == s_track) return;
    uint32_t changed = 0;
    if (click != s_click) changed |= (1u << s_click) | (1u << click);
    if (track != s_track) changed |= (1u << s_track) | (1u << track);
    s_click = click;
    s_track = track;
    if (!s_focus) return;
    FrameNonclientStateMsg msg = {source, changed, click, track};
    FrameSendRecord(s_focus, FRAME_MSG_NONCLIENT_STATE, &msg, nullptr);
}

void FrameTitleBarEnter(Frame* frame) { s_focus = frame; }

void FrameTitleBarLeave() {
    FrameTitleTrack(0, 0, 0);
    s_focus = nullptr;
}

void FrameTitleOnUiScale() {
    // Titles depend on the scale (their font); hot-key texts do not.
    for (auto& [frame, record] : s_records)
        if (record->title.hasCoded) Decode(record.get(), &record->title, OnTitleDecoded);
}

void FrameTitleBarTeardown(Frame* frame) {
    ASSERT_TEXT(frame != s_focus, "this != s_focus");
    auto it = s_records.find(frame);
    if (it == s_records.end()) return;
    TextDecodeCancel(OnTitleDecoded, it->second.get());
    TextDecodeCancel(OnHotkeyDecoded, it->second.get());
    s_records.erase(it);
}

}  // namespace IFrame
