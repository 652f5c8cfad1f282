// What the edit-box tests share: an edit under a recording parent that logs the edit's
// notifications, typing and key presses as the player makes them, the text read back, and
// link-time stand-ins for the edit's neighbours: a clipboard in memory, the recorder's
// secret-entry switch as a counter and an on-screen keyboard provider.
#pragma once

#include <cstdint>
#include <string>

#include "Base/Os/Win32/OsInput.h"
#include "Engine/Controls/CtlEdit.h"
#include "support/FrameDriverHarness.h"

namespace EditKit {

constexpr int PARENT = 0;  // the parent's recording class
constexpr int ON_TOP = 1;  // a class pushed on the edit: subclass answers and the drawn text

// An edit of the style (the engine's, or of a class on it) as the only child of a recording
// parent, placed and focused when asked. notes collects the notifications as "changed
// enter ..." in order.
struct Edit {
    CFrameDriverHarness h;
    uint32_t parent = 0;
    uint32_t edit = 0;
    std::string notes;

    explicit Edit(uint32_t style, bool focus = true, FrameProc proc = CtlEditProc);
    void Type(const char16_t* text);  // characters, as FRAME_MSG_CHAR
    void Key(uint32_t key, uint32_t modifiers = 0);  // pressed and released
    std::string Text();               // through CtlEditGetText
    // Where the cursor is and what is selected, as a player sees it: a marker typed there
    // (replacing the selection), then the text.
    std::string Mark(char16_t marker = u'|');
    std::string TakeNotes();
};

std::string Utf8(const char16_t* text);

// The clipboard in memory (CtlEditFakeClipboard.cpp): what OsClipboardSetText last put
// there; empty at the start.
void ClipboardSet(const char16_t* text);
std::u16string ClipboardGet();
uint32_t ClipboardWrites();  // calls of OsClipboardSetText since the last ClipboardSet

// Secret entries open now (begin minus end).
int32_t SecretEntriesOpen();

// An on-screen keyboard that says it showed; added while it lives.
class CFakeKeyboard : public COsInputProvider {
public:
    CFakeKeyboard();
    ~CFakeKeyboard();
    CFakeKeyboard(const CFakeKeyboard&) = delete;
    CFakeKeyboard& operator=(const CFakeKeyboard&) = delete;
    void Broadcast(OsInputSink, void*) override {}
    bool SupportsOsk() override { return true; }
    uint32_t OskShow(const OsInputRect* rect) override;
    void OskHide() override { ++hides; }
    uint32_t shows = 0, hides = 0;
    OsInputRect last = {};
};

}  // namespace EditKit
