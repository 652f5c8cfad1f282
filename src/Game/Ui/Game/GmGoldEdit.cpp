// The gold edit: platinum and gold boxes with spinners, a value kept between a minimum and a
// maximum that a tracking style recomputes from the purses.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/GmGold.h"
#include "Game/Ui/Game/GmGoldArt.h"

namespace {

constexpr uint32_t TEXT_GOLD = 765, TEXT_PLATINUM = 766;
// Digits each box accepts, without the terminator. The gold box takes four although its remainder
// needs three, so typing 1500 is possible and carries into platinum.
constexpr uint32_t GOLD_CHARS = 4, PLATINUM_CHARS = 5;
constexpr uint32_t ICON_MOUSE_FLAGS = 16;
constexpr uint32_t SPINNER_STYLE = 0x8000;
constexpr uint32_t EDIT_STYLE = CTL_EDIT_STYLE_NUMERIC;

// Holds one amount and shows it as two boxes. Typing, spinner steps and purse changes go through
// SetNotifying, which tells the parent; the owner's setters write the value directly and stay
// silent.
class CGoldEdit : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override;
    void OnEnable(void* p1) override;
    void OnNotify(void* p1) override;

    void Message(uint32_t msgId, void* p1, void* p2);

private:
    uint32_t Style() const { return FrameTestStyles(m_frameId, 0xFFFFFFFF); }
    // The minimum is applied last and so wins when the limits cross: with a maximum of 50 and a
    // minimum of 100 the result is 100.
    uint32_t Clamp(uint32_t value) const { return std::max(std::min(value, m_max), m_min); }
    void Refresh(bool force);
    void Track(bool on);
    void Recompute();
    void Input(uint32_t childCode);
    void Step(int32_t step);
    void SetNotifying(uint32_t value);

    uint32_t m_value = 0;
    // Starts at 0, so without a tracking style the owner must send GOLD_EDIT_MSG_SET_MAX before a
    // value: setting 500 first would be clamped to 0.
    uint32_t m_max = 0;
    uint32_t m_min = 0;
};

// The unsigned base-10 number at the start of a text: digits until the first other
// character, nothing is 0; past 32 bits it stays above every maximum.
uint64_t ParseDecimal(const char16_t* text) {
    uint64_t value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        value = value * 10 + (uint64_t)(*text - u'0');
        // Stopping here keeps the 64-bit product from overflowing on long input. The returned 2^32
        // still fits after Input multiplies it by 1000, and is refused there.
        if (value > 0xFFFFFFFFull) return 0x100000000ull;
    }
    return value;
}

// Writes a box only when its number changed, comparing with the number last stored in the frame's
// user data, not with the text on screen. The force flag is for when the text may differ from that
// number.
void SetBox(uint32_t box, uint32_t number, uint32_t chars, bool force) {
    if (!box) return;
    if (!force && FrameGetUserData(box) == number) return;
    FrameSetUserData(box, number);
    char digits[8];
    const int written = snprintf(digits, chars + 1, "%u", number);
    // The number must fit its box: five platinum digits allow values up to 99999999.
    ASSERT_TEXT(written >= 0 && (uint32_t)written <= chars, "charsWritten != (unsigned)-1");
    char16_t text[8] = {};
    for (int i = 0; i < written; ++i) text[i] = (char16_t)digits[i];
    CtlEditSetText(box, text);
}

void CGoldEdit::Refresh(bool force) {
    SetBox(FrameGetChild(m_frameId, GOLD_EDIT_CHILD_EDIT_PLAT), m_value / GOLD_PLATINUM, PLATINUM_CHARS, force);
    SetBox(FrameGetChild(m_frameId, GOLD_EDIT_CHILD_EDIT_GOLD), m_value % GOLD_PLATINUM, GOLD_CHARS, force);
}

// The value is stored before the boxes are refreshed and before the parent hears of it, so a
// parent that asks back gets the new one. An unchanged value sends nothing.
void CGoldEdit::SetNotifying(uint32_t value) {
    const uint32_t old = m_value;
    m_value = value;
    Refresh(false);
    if (m_value != old) FrameNotifyParent(m_frameId, GOLD_EDIT_NOTIFY_VALUE, (void*)(uintptr_t)m_value, nullptr);
}

void CGoldEdit::Track(bool on) {
    const uint32_t style = Style();
    if (!(style & GOLD_EDIT_STYLE_TRACKING)) return;
    // Deposit and withdrawal limits depend on both purses; the carried style needs only the
    // carried one.
    const bool storage = style & (GOLD_EDIT_STYLE_DEPOSIT | GOLD_EDIT_STYLE_WITHDRAW);
    if (on) {
        FrameSubscribeMsg(m_frameId, UI_MSG_GOLD_CARRIED);
        if (storage) FrameSubscribeMsg(m_frameId, UI_MSG_GOLD_STORAGE);
    } else {
        FrameUnsubscribeMsg(m_frameId, UI_MSG_GOLD_CARRIED);
        if (storage) FrameUnsubscribeMsg(m_frameId, UI_MSG_GOLD_STORAGE);
    }
}

// Takes the maximum from the purses by style, deposit first, then withdrawal, then carried.
// Without a tracking style the owner's maximum stands.
void CGoldEdit::Recompute() {
    const uint32_t style = Style();
    uint32_t max;
    if (style & GOLD_EDIT_STYLE_DEPOSIT) {
        max = GmGoldGetMaxDeposit();
    } else if (style & GOLD_EDIT_STYLE_WITHDRAW) {
        max = GmGoldGetMaxWithdraw();
    } else if (style & GOLD_EDIT_STYLE_CARRIED) {
        max = ItemCliGetGold();
    } else {
        return;
    }
    // Purse changes that leave the limit alone end here, without any notification.
    if (max == m_max) return;
    m_max = max;
    SetNotifying(Clamp(m_value));
    // The parent hears of the value first, then the maximum, and last that the maximum fell below
    // the minimum; in that case the clamped value equals the minimum and lies above the maximum.
    FrameNotifyParent(m_frameId, GOLD_EDIT_NOTIFY_MAX, (void*)(uintptr_t)m_max, nullptr);
    if (m_max < m_min) FrameNotifyParent(m_frameId, GOLD_EDIT_NOTIFY_BELOW_MIN, nullptr, nullptr);
}

// Replaces one part of the value and keeps the other. From 2300, typing 5 as platinum gives 5300
// and typing 45 as gold gives 2045; typing 1500 as gold gives 3500, shown as 3 and 500. An emptied
// box counts as 0.
void CGoldEdit::Input(uint32_t childCode) {
    const uint32_t box = FrameGetChild(m_frameId, childCode);
    std::vector<char16_t> text(CtlQueryMsg87(box) + 1, u'\0');
    CtlEditGetText(box, (uint32_t)text.size(), text.data());
    const uint64_t parsed = ParseDecimal(text.data());
    const uint64_t wanted = childCode == GOLD_EDIT_CHILD_EDIT_PLAT
                                ? parsed * GOLD_PLATINUM + m_value % GOLD_PLATINUM
                                : parsed + (uint64_t)(m_value / GOLD_PLATINUM) * GOLD_PLATINUM;
    // Input outside the limits is refused, not clamped. The refresh is forced because the stored
    // numbers still match the value while the typed text does not.
    if (wanted > 0xFFFFFFFFull || Clamp((uint32_t)wanted) != wanted) {
        // Refused: both boxes show the value again.
        Refresh(true);
        return;
    }
    SetNotifying((uint32_t)wanted);
}

// The second clamp matters for a downward step larger than the value, where GmGoldEditStep returns
// early without applying the limits.
void CGoldEdit::Step(int32_t step) {
    SetNotifying(Clamp(GmGoldEditStep(m_value, step, m_min, m_max)));
}

void CGoldEdit::OnCreate(void*, uint32_t) {
    const uint32_t gold = FrameCreate(m_frameId, EDIT_STYLE, GOLD_EDIT_CHILD_EDIT_GOLD, UiCtlEditProc, nullptr, u"EditGold");
    CtlSendMsg89(gold, GOLD_CHARS + 1);  // the edit counts the terminator
    const uint32_t plat = FrameCreate(m_frameId, EDIT_STYLE, GOLD_EDIT_CHILD_EDIT_PLAT, UiCtlEditProc, nullptr, u"EditPlat");
    CtlSendMsg89(plat, PLATINUM_CHARS + 1);
    for (uint32_t code : {GOLD_EDIT_CHILD_SPIN_GOLD, GOLD_EDIT_CHILD_SPIN_PLAT}) {
        const uint32_t spin = FrameCreate(m_frameId, SPINNER_STYLE, code, UiCtlScrollProc, nullptr,
                                          code == GOLD_EDIT_CHILD_SPIN_GOLD ? u"SpinGold" : u"SpinPlat");
        CtlScrollSetRange(spin, 0, 1);
    }
    HFrameImageList list = GmGoldArtCreateList();
    for (uint32_t code : {GOLD_EDIT_CHILD_ICON_GOLD, GOLD_EDIT_CHILD_ICON_PLAT}) {
        const bool isGold = code == GOLD_EDIT_CHILD_ICON_GOLD;
        CtlImageListImage image = {list, isGold ? GOLD_ART_IMAGE_GOLD : GOLD_ART_IMAGE_PLATINUM};
        const uint32_t icon = FrameCreate(m_frameId, 0, code, CtlImageListProc, &image, isGold ? u"IconGold" : u"IconPlat");
        FrameSetMouseFlags(icon, ICON_MOUSE_FLAGS, 0);
    }
    HandleClose(HandleOf(list));
    // The form is applied once all the named children exist.
    FrameApplyForm(m_frameId, u"GmGoldEdit");
    for (uint32_t code : {GOLD_EDIT_CHILD_ICON_GOLD, GOLD_EDIT_CHILD_ICON_PLAT}) {
        const char16_t* tip = TextCode(code == GOLD_EDIT_CHILD_ICON_GOLD ? TEXT_GOLD : TEXT_PLATINUM);
        FrameSetTip(FrameGetChild(m_frameId, code), 0, UiTipProc, tip, StrBytes(tip));
    }
    if (Style() & GOLD_EDIT_STYLE_TRACKING) {
        Track(true);
        // Subscribing alone sets no limit, so the first maximum is computed here.
        Recompute();
    }
    // Forced, because a stored number that already equals the value would leave the box text
    // unwritten.
    Refresh(true);
}

// On disabling, gives up the key focus, but only if one of this edit's own boxes holds it.
void CGoldEdit::OnEnable(void* p1) {
    if (p1) return;
    const uint32_t focus = FrameGetKeyFocus();
    if (focus && (focus == FrameGetChild(m_frameId, GOLD_EDIT_CHILD_EDIT_GOLD) ||
                  focus == FrameGetChild(m_frameId, GOLD_EDIT_CHILD_EDIT_PLAT)))
        FrameSetKeyFocus(0);
}

void CGoldEdit::OnNotify(void* p1) {
    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
    if (!n) return;
    switch (n->childCode) {
    case GOLD_EDIT_CHILD_EDIT_GOLD:
    case GOLD_EDIT_CHILD_EDIT_PLAT:
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) Input(n->childCode);
        if (n->notifyId == CTL_EDIT_NOTIFY_ENTER || n->notifyId == CTL_EDIT_NOTIFY_ESCAPE) FrameSetKeyFocus(0);
        break;
    case GOLD_EDIT_CHILD_SPIN_GOLD:
    case GOLD_EDIT_CHILD_SPIN_PLAT: {
        const int32_t unit = n->childCode == GOLD_EDIT_CHILD_SPIN_GOLD ? 1 : (int32_t)GOLD_PLATINUM;
        // A line increment lowers the value and a decrement raises it, by 1 for gold and 1000 for
        // platinum.
        if (n->notifyId == CTL_SCROLL_NOTIFY_LINE_INC) Step(-unit);
        if (n->notifyId == CTL_SCROLL_NOTIFY_LINE_DEC) Step(unit);
        break;
    }
    default: break;
    }
}

// The owner's messages never notify it back.
void CGoldEdit::Message(uint32_t msgId, void* p1, void* p2) {
    switch (msgId) {
    case GOLD_EDIT_MSG_TRACK: Track(p1 != nullptr); break;
    case GOLD_EDIT_MSG_GET_VALUE:
        if (p2) *(uint32_t*)p2 = m_value;
        break;
    case GOLD_EDIT_MSG_GET_MAX:
        if (p2) *(uint32_t*)p2 = m_max;
        break;
    case GOLD_EDIT_MSG_SET_VALUE:
        m_value = Clamp((uint32_t)(uintptr_t)p1);
        Refresh(false);
        break;
    case GOLD_EDIT_MSG_SET_TO_MAX:
        // Written with the minimum so that crossed limits give the same result as Clamp.
        m_value = std::max(m_max, m_min);
        Refresh(false);
        break;
    case GOLD_EDIT_MSG_SET_MAX:
        m_max = (uint32_t)(uintptr_t)p1;
        m_value = Clamp(m_value);
        Refresh(false);
        break;
    case GOLD_EDIT_MSG_SET_MIN:
        m_min = (uint32_t)(uintptr_t)p1;
        m_value = Clamp(m_value);
        Refresh(false);
        break;
    case UI_MSG_GOLD_CARRIED:
    // Unlike the setters above, this path does notify the parent when the limit or the value
    // changes.
    case UI_MSG_GOLD_STORAGE: Recompute(); break;
    default: break;
    }
}

}  // namespace

uint32_t GmGoldEditStep(uint32_t value, int32_t step, uint32_t minimum, uint32_t maximum) {
    // Unsigned addition is right for both signs: 2300 with a step of -1000 wraps round to 1300.
    const uint32_t sum = value + (uint32_t)step;
    uint32_t result;
    if (step >= 0) {
        // A sum below the start means it passed 32 bits: 4294967000 + 1000 wraps to 704, so the
        // maximum is taken instead.
        result = sum < value ? maximum : std::min(sum, maximum);
    } else {
        // From 500 a step of -1000 leaves 500. Widening before the negation keeps the most
        // negative step defined.
        if ((uint32_t)-(int64_t)step > value) return value;
        result = std::min(sum, maximum);
    }
    return std::max(result, minimum);
}

void GmGoldEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CGoldEdit>(hdr, p1, p2);
    // The shared control code has already run. Only the edit's own messages and the two purse
    // messages go on to Message.
    if (hdr->msgId < FRAME_MSG_EX && hdr->msgId != UI_MSG_GOLD_CARRIED && hdr->msgId != UI_MSG_GOLD_STORAGE) return;
    // The slot is checked after that call, since it may hold no instance. It stores a UiCtl
    // pointer, so the cast goes through that base first.
    if (hdr->param && *hdr->param) static_cast<CGoldEdit*>((UiCtl*)*hdr->param)->Message(hdr->msgId, p1, p2);
}
