/*
 * Shows one step or objective as a text with an optional bullet, and cuts a coded string of
 * several steps into single ones. QuestTaskReadStep is called repeatedly with the same cursor and
 * yields a step and its completed state each time. The row takes such a text and state at
 * creation, and later changes arrive as messages through QuestTaskProc. Both routes use the same
 * SetText and SetDone.
 */
#include "Game/Ui/Game/Quest/QuestTask.h"

#include "Base/Rtl/Err.h"
#include "Base/Services/TokenTable.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlStat.h"

namespace {

constexpr uint32_t TOKEN_OPEN = 0, TOKEN_COMPLETED = 1;
constexpr uint32_t TASK_STYLE = 768, ROW_GAMEPAD_FLAGS = 48;
constexpr uint32_t COLOR_DONE = 0xFFA0A0A0, COLOR_OPEN = 0xFFF0F0F0;
constexpr uint32_t FLAGS_DONE = 128, FLAGS_OPEN = 0;
constexpr uint32_t PLACE_BULLET = 0x94, PLACE_TEXT = 0x6, MEASURE_TEXT = 0x86;

// Built on the first call and kept, so later calls only return it.
const TokenTable* StepTokens() {
    static const TokenItem ITEMS[] = {{u"{s}", TOKEN_OPEN}, {u"{sc}", TOKEN_COMPLETED}};
    static TokenTable s_table;
    static bool s_built = false;
    if (!s_built) {
        TokenTableBuild(&s_table, 2, ITEMS);
        s_built = true;
    }
    return &s_table;
}

class CQuestTask : public UiCtl {
public:
    // The children come first because SetText and SetDone look them up by code; a bullet made
    // after SetDone would miss its state.
    void OnCreate(void* p1, uint32_t) override {
        const QuestTaskCreate* create = p1 ? *(const QuestTaskCreate* const*)p1 : nullptr;
        ASSERT_TEXT(create, "msg.createParam");
        FrameCreate(m_frameId, TASK_STYLE, QUEST_TASK_CHILD_TEXT, CtlTextMlProc, nullptr, u"Text");
        if (!FrameTestStyles(m_frameId, QUEST_TASK_STYLE_NO_BULLET))
            FrameCreate(m_frameId, 0, QUEST_TASK_CHILD_BULLET, UiCtlBulletProc, nullptr, u"Bullet");
        FrameSetGamepadFlags(m_frameId, 0, ROW_GAMEPAD_FLAGS);
        SetText(create->codedText);
        SetDone(create->completed);
    }
    void OnGetInsets(void* p2) override {
        if (p2) *(MathRect*)p2 = {0.0f, 1.0f, 0.0f, 1.0f};
    }
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        // Rows created with the no-bullet style lack this child, so each use of it tests for 0.
        if (uint32_t bullet = FrameGetChild(m_frameId, QUEST_TASK_CHILD_BULLET))
            FrameSetMargins(bullet, PLACE_BULLET, &rect, nullptr);
        FrameSetMargins(Text(), PLACE_TEXT, &rect, nullptr);
    }
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathRect rect = {0.0f, 0.0f, m->availW, m->availH};
        // One total is handed to both measurements, starting from zero in case there is no bullet.
        MathVec2 occupied = {0.0f, 0.0f};
        if (uint32_t bullet = FrameGetChild(m_frameId, QUEST_TASK_CHILD_BULLET))
            FrameMeasureMargins(bullet, PLACE_BULLET, &rect, &occupied, nullptr);
        FrameMeasureMargins(Text(), MEASURE_TEXT, &rect, &occupied, nullptr);
        *m->result = occupied;
    }

    // Colour, text flags and bullet change together, in both directions, so a row can also go back
    // to open.
    void SetDone(uint32_t done) {
        CtlTextMlSetColor(Text(), done ? &COLOR_DONE : &COLOR_OPEN);
        CtlTextMlSetFlags(Text(), done ? FLAGS_DONE : FLAGS_OPEN);
        if (uint32_t bullet = FrameGetChild(m_frameId, QUEST_TASK_CHILD_BULLET)) FrameSendMsg(bullet, UI_CTL_BULLET_MSG_SET_STATE, (void*)(uintptr_t)done, nullptr);
    }
    void SetText(const char16_t* coded) {
        ASSERT_TEXT(coded && coded[0], "codedText && codedText[0]");
        CtlTextMlSetCodedText(Text(), coded);
    }

private:
    uint32_t Text() const { return FrameGetChild(m_frameId, QUEST_TASK_CHILD_TEXT); }
};

}  // namespace

// From "{sc}Talk{s}Go" the first call gives "Talk", completed, and leaves the cursor at "{s}"; the
// second gives "Go", open; the third returns false. Text without a known token in front counts as
// open.
bool QuestTaskReadStep(const char16_t** cursor, Array<char16_t>* step, bool* completed) {
    const char16_t* at = *cursor;
    if (!at || !*at) return false;
    uint32_t value = TOKEN_VALUE_NONE;
    *completed = TokenTableMatch(StepTokens(), &at, &value) && value == TOKEN_COMPLETED;
    // A token with no text after it is no step. The cursor still moves to the end, so a further
    // call stops at once.
    if (!*at) {
        *cursor = at;
        return false;
    }
    // The search starts one past the first character, so an unrecognised brace there stays in the
    // text and every step takes at least one character.
    const char16_t* end = at + 1;
    while (*end && *end != u'{') ++end;
    const uint32_t count = (uint32_t)(end - at);
    // One more than the text for the terminator: "Talk" needs 5.
    step->SetCount(count + 1);
    for (uint32_t i = 0; i < count; ++i) (*step)[i] = at[i];
    (*step)[count] = 0;
    *cursor = end;
    return true;
}

void QuestTaskProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CQuestTask>(hdr, p1, p2);
    if (!hdr->param || !*hdr->param) return;
    CQuestTask* task = static_cast<CQuestTask*>((UiCtl*)*hdr->param);
    // Any non-null p1 counts as done and is reduced to 1, the value that also goes to the bullet.
    if (hdr->msgId == QUEST_TASK_MSG_SET_DONE) task->SetDone(p1 ? 1 : 0);
    else if (hdr->msgId == QUEST_TASK_MSG_SET_TEXT) task->SetText((const char16_t*)p1);
}
