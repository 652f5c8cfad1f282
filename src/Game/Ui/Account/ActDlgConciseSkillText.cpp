/*
 * Builds a dialog from a question, two example texts and two buttons, and turns a click into a
 * stored choice. OnMeasure reports the size the children need, and OnSized stacks them inside the
 * size that was granted; both count the same gaps, so a change to one layout has to be made in the
 * other too. OnNotify writes the preference flags, tells the parent and removes the frame. The
 * proc near the end feeds the class its messages and handles class creation and measuring itself.
 */
#include <algorithm>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/UiScreens.h"

// The offer made once after a login: the player sees one skill's description in its concise
// and its full wording and chooses which the game shows from now on. Either answer ends the
// offer for the account.

namespace {

constexpr uint32_t OFFER_SKILL = 345;  // the example
constexpr uint32_t PREF_FLAG_OFFER_PENDING = 37;
constexpr uint32_t PREF_FLAG_CONCISE = 50;
constexpr uint32_t TEXT_USE_CONCISE = 81865, TEXT_KEEP_FULL = 81866, TEXT_QUESTION = 81867;
constexpr uint32_t TEXT_CONCISE_EXAMPLE = 81868, TEXT_FULL_EXAMPLE = 81869;
constexpr uint32_t BUTTON_STYLE = 0x40300, TEXT_STYLE = 0x300;
constexpr uint32_t PLACE_TEXT = FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT;  // 304
constexpr uint32_t PLACE_BUTTON = FRAME_PLACE_TOP | FRAME_PLACE_CENTER | FRAME_PLACE_CONSUME_HEIGHT;    // 274
constexpr float TEXT_MIN_WIDTH = 400.0f;
// Passed as the available width or height where a child should report its natural size.
constexpr float UNBOUNDED = 10000.0f;
constexpr uint32_t CLASS_FLAGS = 0x30;

class CActDlgConciseSkillTextOffer : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void OnMeasure(void* p1) override;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
};

// The text id and the wording have to agree, as nothing here ties them together. A skill without a
// description gives the empty text, so the format gets a string for its second parameter in either
// case.
const char16_t* Example(uint32_t textId, const char16_t* name, bool concise) {
    const char16_t* description = GmApiSkillConciseText(OFFER_SKILL, concise);
    return TextCodeFormat(textId, TEXT_PARAM_CODED1, name, TEXT_PARAM_CODED2,
                          description ? description : TextCode(TEXT_ID_EMPTY), TEXT_PARAM_END);
}

void CActDlgConciseSkillTextOffer::OnCreate(void*, uint32_t) {
    const uint32_t frame = m_frameId;
    const char16_t* name = TextCode(ConstSkillGet(OFFER_SKILL)->nameText);
    FrameCreate(frame, BUTTON_STYLE, ACT_CONCISE_OFFER_BTN_CONCISE, UiCtlBtnProc, (void*)TextCode(TEXT_USE_CONCISE),
                nullptr);
    FrameCreate(frame, BUTTON_STYLE, ACT_CONCISE_OFFER_BTN_FULL, UiCtlBtnProc, (void*)TextCode(TEXT_KEEP_FULL), nullptr);
    FrameCreate(frame, TEXT_STYLE, ACT_CONCISE_OFFER_QUESTION, CtlTextMlProc, (void*)TextCode(TEXT_QUESTION), nullptr);
    FrameCreate(frame, TEXT_STYLE, ACT_CONCISE_OFFER_CONCISE, CtlTextMlProc,
                (void*)Example(TEXT_CONCISE_EXAMPLE, name, true), nullptr);
    FrameCreate(frame, TEXT_STYLE, ACT_CONCISE_OFFER_FULL, CtlTextMlProc, (void*)Example(TEXT_FULL_EXAMPLE, name, false),
                nullptr);
}

void CActDlgConciseSkillTextOffer::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    // Other notifications and other children leave before a flag is touched, so below this check a
    // choice that is not concise is certainly the full one.
    if (!m || m->notifyId != CTL_BTN_NOTIFY_CLICK) return;
    const bool concise = m->childCode == ACT_CONCISE_OFFER_BTN_CONCISE;
    if (!concise && m->childCode != ACT_CONCISE_OFFER_BTN_FULL) return;
    // Both flags are stored before the parent hears of the choice, so it finds them up to date
    // when it reacts.
    PrSetFlag(PREF_FLAG_CONCISE, concise ? 1 : 0);
    PrSetFlag(PREF_FLAG_OFFER_PENDING, 0);
    // The id is copied because the parent may destroy this frame, and the object with it, during
    // the notification; no member may be read after that call.
    const uint32_t frame = m_frameId;
    FrameNotifyParent(frame, concise ? ACT_CONCISE_OFFER_NOTIFY_CONCISE : ACT_CONCISE_OFFER_NOTIFY_FULL, nullptr,
                      nullptr);
    // The parent may have ended the offer on its notification.
    if (FrameIsValid(frame) && !FrameIsDestroying(frame)) FrameDestroy(frame);
}

// One below the other: the question, the full example, keep full, the concise example, use
// concise.
void CActDlgConciseSkillTextOffer::OnSized(void* p1) {
    const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
    if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
    const float line = FrameGetFontHeight(m_frameId);
    // The rect is the space still free. Each placement takes its child's height off the top, so
    // the order of these calls is the order on screen.
    MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
    FrameSetMargins(Child(ACT_CONCISE_OFFER_QUESTION), PLACE_TEXT, &rect, nullptr);
    // The gaps are 2, 1, 2 and 1 lines, the six lines that OnMeasure adds. With a line height of
    // 16 that is 32 + 16 + 32 + 16 = 96.
    FrameInsetMargins(line * 2.0f, FRAME_PLACE_TOP, &rect);
    FrameSetMargins(Child(ACT_CONCISE_OFFER_FULL), PLACE_TEXT, &rect, nullptr);
    FrameInsetMargins(line, FRAME_PLACE_TOP, &rect);
    FrameSetMargins(Child(ACT_CONCISE_OFFER_BTN_FULL), PLACE_BUTTON, &rect, nullptr);
    FrameInsetMargins(line * 2.0f, FRAME_PLACE_TOP, &rect);
    FrameSetMargins(Child(ACT_CONCISE_OFFER_CONCISE), PLACE_TEXT, &rect, nullptr);
    FrameInsetMargins(line, FRAME_PLACE_TOP, &rect);
    FrameSetMargins(Child(ACT_CONCISE_OFFER_BTN_CONCISE), PLACE_BUTTON, &rect, nullptr);
}

// The buttons at their own width, the texts as wide as the wider button or 400.
void CActDlgConciseSkillTextOffer::OnMeasure(void* p1) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
    if (!m || !m->result) return;
    // A missing child keeps the zero size and so adds nothing to the sums below.
    auto measure = [](uint32_t child, float width) {
        MathVec2 size = {0.0f, 0.0f};
        FrameMeasureMsg ask = {width, UNBOUNDED, &size};
        if (child) FrameSendMsg(child, FRAME_MSG_MEASURE, &ask, nullptr);
        return size;
    };
    const MathVec2 concise = measure(Child(ACT_CONCISE_OFFER_BTN_CONCISE), UNBOUNDED);
    const MathVec2 full = measure(Child(ACT_CONCISE_OFFER_BTN_FULL), UNBOUNDED);
    // The buttons are measured first because their width decides where the texts wrap: buttons of
    // 180 and 430 give texts 430 wide, buttons of 180 and 220 give 400.
    const float width = std::max({TEXT_MIN_WIDTH, concise.x, full.x});
    const MathVec2 question = measure(Child(ACT_CONCISE_OFFER_QUESTION), width);
    const MathVec2 conciseText = measure(Child(ACT_CONCISE_OFFER_CONCISE), width);
    const MathVec2 fullText = measure(Child(ACT_CONCISE_OFFER_FULL), width);
    // The reported width is that of the widest child as measured, not the wrap width itself, so it
    // can be below 400 when the texts report less.
    const float line = FrameGetFontHeight(m_frameId);
    *m->result = {std::max({concise.x, full.x, question.x, conciseText.x, fullText.x}),
                  concise.y + full.y + question.y + conciseText.y + fullText.y + line * 6.0f};
}

}  // namespace

void ActDlgConciseSkillTextOfferProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            // The flags are added to those already set, which stay.
            if (m && m->baseFlags) *m->baseFlags |= CLASS_FLAGS;
            return;
        }
        case FRAME_MSG_MEASURE:
            // The default handling runs first, so the size from OnMeasure is the one that stands.
            // Without an instance in the param there is nothing to ask and the default result
            // remains.
            FrameDefProc(hdr, p1, p2);
            if (hdr->param && *hdr->param) UiCtlInstanceGet(hdr)->OnMeasure(p1);
            return;
        default: break;
    }
    UiCtlInstance<CActDlgConciseSkillTextOffer>(hdr, p1, p2);
}

void ActDlgConciseSkillTextOffer(uint32_t parent, uint32_t childCode) {
    // The dialog class can be pushed only once the frame exists, as the push needs its id. The id
    // is not returned; a caller reaches the dialog through the parent and the child code.
    uint32_t dialog = FrameCreate(parent, 0, childCode, ActDlgConciseSkillTextOfferProc, nullptr, nullptr);
    FramePushClass(dialog, UiCtlDlgProc, 0);
}
