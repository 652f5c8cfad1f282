/*
 * Creates an edit box under a parent frame whose notify handler adds each notification to a
 * string, then plays the user's part. Characters go straight to the edit as frame records, while
 * keys are posted to the harness as events, down and then up. The tests read back the text and the
 * collected notes.
 */
#include "support/CtlEditKit.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EvtRec.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameContentKit.h"
#include "support/CallLog.h"
#include "support/fakes/FakeEvtRecSecret.h"

namespace EditKit {

int32_t SecretEntriesOpen() { return FakeEvtRecSecretEntriesOpen(); }

std::string Utf8(const char16_t* text) { return CallLogUtf8(text); }

Edit::Edit(uint32_t style, bool focus, FrameProc proc) {
    FrameKit::PlaceRoot();
    h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
        static const char* const NAMES[] = {"changed", "gained", "lost", "enter", "escape", "tab"};
        uint32_t id = ((const FrameNotifyMsg*)p1)->notifyId;
        // The table starts at notify id 7, so 7 adds "changed " and 12 adds "tab "; ids outside
        // the range leave no note.
        if (id >= CTL_EDIT_NOTIFY_CHANGED && id <= CTL_EDIT_NOTIFY_TAB) notes += std::string(NAMES[id - 7]) + " ";
    });
    parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(PARENT), nullptr, nullptr);
    FrameKit::Place(parent, {0, 0, 600, 400});
    edit = FrameCreate(parent, style, 0, proc, nullptr, nullptr);
    FrameKit::Place(edit, {10, 10, 210, 40});
    if (focus) FrameSetKeyFocus(edit);
    // Creating and focusing the edit can notify the parent too, so notes from the setup are
    // dropped here.
    notes.clear();
}

void Edit::Type(const char16_t* text) {
    for (; *text; ++text) {
        FrameCharMsg msg = {*text, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(edit), FRAME_MSG_CHAR, &msg, nullptr);
    }
}

void Edit::Key(uint32_t key, uint32_t modifiers) {
    h.Post(EVENT_KEY_DOWN, {key, 0, modifiers});
    h.Post(EVENT_KEY_UP, {key, 0, modifiers});
}

std::string Edit::Text() {
    char16_t buffer[256];
    CtlEditGetText(edit, 256, buffer);
    return Utf8(buffer);
}

std::string Edit::Mark(char16_t marker) {
    // Nothing takes the marker out again, so later reads of the text still hold it.
    const char16_t text[2] = {marker, 0};
    Type(text);
    return Text();
}

std::string Edit::TakeNotes() {
    std::string out = notes;
    notes.clear();
    return out;
}

CFakeKeyboard::CFakeKeyboard() { OsInputAddProvider(this, 0); }
CFakeKeyboard::~CFakeKeyboard() { OsInputRemoveProvider(this); }
uint32_t CFakeKeyboard::OskShow(const OsInputRect* rect) {
    ++shows;
    last = *rect;
    return 1;
}

}  // namespace EditKit
