// The game's tooltips, handed to the frame system's tip mechanism (FrameSetTip): UiTipProc
// shows a fixed coded text; UiTipFactoryProc shows the text of a source object that a factory
// makes each time the tip shows, and fetches it again whenever the source says so. Both are
// drawn by the game tip panel (UiCtlTipProc). Interactive thread only.
//
// Outside text (names, item texts) never becomes markup: a tip showing it takes the style
// UI_TIP_STYLE_PLAIN (its parameter is then the text itself, not coded), and a source
// showing it answers IsPlainText.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Frame/Frame.h"

// FrameSetTip (frame, style, UiTipProc, coded text, its bytes with the terminator).
void UiTipProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// FrameSetTip (frame, style, UiTipFactoryProc, &UiTipFactoryParam, sizeof).
void UiTipFactoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Tip styles: the widest the text may run.
constexpr uint32_t UI_TIP_STYLE_NARROW = 0x1000;  // 200 units
constexpr uint32_t UI_TIP_STYLE_WIDE = 0x2000;    // 600 units; otherwise 400
constexpr uint32_t UI_TIP_STYLE_PLAIN = 0x4000;   // UiTipProc's parameter is literal text
// The coded text resolves to outside text as a whole (a party's name from the server): its
// display text is shown as it stands, never read as markup.
constexpr uint32_t UI_TIP_STYLE_QUOTED = 0x8000;
constexpr float UI_TIP_WIDTH_NARROW = 200.0f, UI_TIP_WIDTH_WIDE = 600.0f, UI_TIP_WIDTH = 400.0f;

// What a factory returns; the tip owns it from the tip's creation to its destruction.
class UiTipSource {
public:
    virtual ~UiTipSource() = default;
    // The text to show: coded, or literal when IsPlainText.
    virtual const char16_t* GetText() = 0;
    // Every message of the tip frame the tip does not handle itself, and the notifications it
    // subscribed to: non-zero when the text must be fetched again.
    virtual uint32_t OnMessage(const FrameMsgHdr* hdr, void* p1, void* p2) = 0;
    // Appends the notification codes the tip frame subscribes to (the array starts empty).
    virtual void GetMessages(Array<uint32_t>* codes) = 0;
    virtual bool IsPlainText() const { return false; }
};

struct UiTipFactoryParam;
using UiTipFactory = UiTipSource* (*)(const UiTipFactoryParam* param);
struct UiTipFactoryParam {
    UiTipFactory factory;  // fatal "createParam.factory" when null
    uintptr_t context;
};
