/*
 * Lets the player type a character, guild or tag name under a chosen name mode and shows which
 * rules the text breaks. The parent control owns the mode list, edit, note, caption and count, and
 * adds a line for each rule of the current mode. A change of mode refreshes the rule lines and the
 * note before the text is checked; a change of text only checks it. The check hands its result out
 * as character marks, a count text and a state for each line, and stores the verdict for later
 * queries. The rule lines are small controls of their own, driven by messages and sharing one
 * image list.
 */
#include "Game/Ui/Pregame/UiNameCreator.h"

#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Net/GameLib/GmName.h"

// The territory comes from the server and the typed text from the player: neither indexes
// a table unchecked.

namespace {

constexpr uint32_t CHILD_STYLE = 0x300;
constexpr uint32_t EDIT_STYLE_NAME = 0x92E300, EDIT_STYLE_TAG = 0x922300;
constexpr uint32_t RULE_TEXT_STYLE = 0x20300;
// Mode m is listed under TEXT_MODE_FIRST + m, and its note is TEXT_NOTE_FIRST + m - 1, since mode
// 0 has no note.
constexpr uint32_t TEXT_CAPTION = 1165, TEXT_MODE_FIRST = 1166, TEXT_MODE_UNKNOWN = 100298, TEXT_NOTE_FIRST = 1175;
constexpr uint32_t TEXT_UNKNOWN_MODE_RULE = 3;
constexpr uint32_t TAG_RULE_FLAGS = 0x73;
// One past the last mode: the state of a rule line before it is told its mode.
constexpr uint32_t MODE_UNKNOWN = NAME_MODES;
constexpr uint32_t PLACE_FLAGS = 0x114;
constexpr float EDIT_WIDTH = 250.0f;
constexpr uint32_t RULE_PLACE_FLAGS = 0x86;
constexpr uint32_t IMAGE_KEPT = 1, IMAGE_BROKEN = 3;
constexpr uint32_t RULE_ART = 157942, RULE_ART_SIDE = 64, RULE_IMAGE_SIDE = 32;
constexpr uint32_t RULE_LIST_FORMAT = 0, RULE_LIST_TEX_OP = 7, RULE_LIST_LAYERS = 26, RULE_LIST_IMAGES = 4;

// One displayed rule: mask holds the rule flags it stands for, check is the number that picks its
// child code and its text.
struct RuleRow {
    uint32_t mask;
    uint32_t check;
};
// The masks do not overlap, and the row order is the order in which the lines appear, which is not
// the order of the check numbers. The last row folds two flags into one line.
constexpr RuleRow RULE_ROWS[UI_NAME_RULE_CHECKS] = {{0x01, 0}, {0x02, 1}, {0x04, 3}, {0x08, 4}, {0x40, 5}, {0x30, 2}};

// Shared by all rule lines; made and closed by the class load and unload messages of
// UiNameRuleLineProc.
HFrameImageList s_ruleImages = nullptr;

// Tags have one fixed set of rules whatever the mode; guild names go by the same flags as
// character names.
uint32_t RuleFlags(uint32_t mode, uint32_t type) {
    if (type == UI_NAME_CREATOR_TAG) return TAG_RULE_FLAGS;
    return mode < NAME_MODES ? GmNameGetRuleFlags(mode) : 0;
}

void Limits(uint32_t mode, uint32_t type, uint32_t* minimum, uint32_t* maximum) {
    if (type == UI_NAME_CREATOR_TAG) GmTagGetCharLimits(mode, minimum, maximum);
    else if (type == UI_NAME_CREATOR_GUILD) GmGuildNameGetCharLimits(mode, minimum, maximum);
    else GmNameGetCharLimits(mode, minimum, maximum);
}

class CNameCreator : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnEnable(void* p1) override;
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void OnMeasure(void* p1) override;
    uint32_t m_creatorType = UI_NAME_CREATOR_CHARACTER;
    // The verdict of the last Check, which answers UI_NAME_CREATOR_MSG_IS_VALID without checking
    // again.
    uint32_t m_nameIsValid = 0;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    uint32_t Mode() const;
    void RuleLines();
    void ModeNote();
    void Check();
    MathVec2 LayOut(float w, float h, bool measure);
};

void CNameCreator::OnCreate(void* p1, uint32_t) {
    // p1 points at the create parameter, and the value stored there is the type itself, not an
    // address. No p1 means a character name.
    const uint32_t type = p1 ? (uint32_t) * (const uintptr_t*)p1 : UI_NAME_CREATOR_CHARACTER;
    ASSERT_TEXT(type < UI_NAME_CREATOR_TYPES, "m_creatorType < NAME_CREATOR_TYPES");
    m_creatorType = type;
    const uint32_t frame = m_frameId;
    const uint32_t modes = FrameCreate(frame, CHILD_STYLE, UI_NAME_CREATOR_MODES, UiCtlDropListProc, nullptr, nullptr);
    FrameCreate(frame, type == UI_NAME_CREATOR_TAG ? EDIT_STYLE_TAG : EDIT_STYLE_NAME, UI_NAME_CREATOR_EDIT,
                UiCtlEditProc, nullptr, nullptr);
    FrameCreate(frame, CHILD_STYLE, UI_NAME_CREATOR_NOTE, CtlTextProc, nullptr, nullptr);
    FrameCreate(frame, CHILD_STYLE, UI_NAME_CREATOR_CAPTION, CtlTextProc, (void*)TextCode(TEXT_CAPTION), nullptr);
    FrameCreate(frame, CHILD_STYLE, UI_NAME_CREATOR_COUNT, CtlTextMlProc, nullptr, nullptr);
    uint32_t count = 0;
    const uint32_t* list = UiNameCreatorModes(NetGameClientGetAccountTerritory(), type, &count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t mode = list[i];
        CtlDropListAddItem(modes, TextCode(mode < NAME_MODES ? TEXT_MODE_FIRST + mode : TEXT_MODE_UNKNOWN), mode);
    }
    // The selection has to exist before the three calls at the end, because each of them asks
    // Mode(), which reads it from this list.
    FrameSendMsg(modes, CTL_DROP_LIST_MSG_SELECT, (void*)uintptr_t(0), nullptr);
    // With a single mode there is nothing to choose. The list is hidden but not destroyed, since
    // Mode() still reads its selection.
    if (count == 1) {
        FrameShow(modes, false);
        FrameShow(Child(UI_NAME_CREATOR_CAPTION), false);
    }
    // Must come before Check, which treats a missing rule line as fatal.
    RuleLines();
    ModeNote();
    Check();
}

uint32_t CNameCreator::Mode() const {
    const uint32_t modes = Child(UI_NAME_CREATOR_MODES);
    const int32_t item = CtlDropListGetSelection(modes);
    // The item's value is the mode; its position is not, as each territory lists its own modes.
    // With nothing selected the mode is English.
    const uint32_t mode = item >= 0 ? CtlDropListGetItemValue(modes, (uint32_t)item) : NAME_MODE_ENGLISH;
    ASSERT_TEXT(mode < NAME_MODES, "nameMode < NAME_MODES");
    return mode;
}

// Shows the lines that the current mode's rules need. Lines are created the first time a rule
// turns up and afterwards only hidden and shown again, so after a few mode changes some hidden
// ones may be present.
void CNameCreator::RuleLines() {
    for (uint32_t c = 0; c < UI_NAME_RULE_CHECKS; ++c)
        if (uint32_t line = Child(UI_NAME_CREATOR_RULE_FIRST + c)) FrameShow(line, false);
    const uint32_t mode = Mode();
    UiNameRuleCheck checks[UI_NAME_RULE_CHECKS];
    uint32_t count = 0;
    // The flag tables are the name services' own: a bit no row covers is a program error.
    ASSERT_TEXT(UiNameRuleWalk(RuleFlags(mode, m_creatorType), checks, &count), "consumedNameRuleFlags");
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t code = UI_NAME_CREATOR_RULE_FIRST + checks[i].check;
        uint32_t line = Child(code);
        if (line) {
            FrameShow(line, true);
            // A reused line has to be moved as well as shown: LayOut follows the child list, and a
            // line left at its old place could stand out of rule order beside newly created ones.
            FrameMoveChild(line, 1, 0);
        } else {
            // A local is enough here, because the line copies both fields in its OnCreate and
            // keeps no pointer to it.
            UiNameRuleLineParam param = {checks[i].check, m_creatorType};
            line = FrameCreate(m_frameId, CHILD_STYLE, code, UiNameRuleLineProc, &param, nullptr);
        }
        // New lines need this too: they start with the unknown mode and show a placeholder text
        // until told otherwise.
        FrameSendMsg(line, UI_NAME_RULE_MSG_SET_MODE, (void*)uintptr_t(mode), nullptr);
    }
    FrameInvalidateLayout(m_frameId);
    FrameRequestLayout(m_frameId);
}

void CNameCreator::ModeNote() {
    const uint32_t note = Child(UI_NAME_CREATOR_NOTE);
    const bool wasShown = FrameIsShown(note);
    const uint32_t mode = Mode();
    // Leaving out mode 0 also keeps the text number below from falling under the first note: mode
    // 1 gives 1175.
    const bool show = m_creatorType != UI_NAME_CREATOR_TAG && mode != 0;
    if (show) CtlTextSetCodedText(note, TextCode(TEXT_NOTE_FIRST + mode - 1));
    FrameShow(note, show);
    // A new layout is requested only when the note appears or goes, as that changes the space
    // taken above the rule lines.
    if (show != wasShown) {
        FrameInvalidateLayout(m_frameId);
        FrameRequestLayout(m_frameId);
    }
}

// Runs the text through the validator of the creator's type and spreads the result to the edit,
// the count and the rule lines. The rule lines must already match the current mode.
void CNameCreator::Check() {
    const uint32_t mode = Mode();
    const uint32_t edit = Child(UI_NAME_CREATOR_EDIT);
    // One element longer than the text limit, which leaves room for the terminator.
    char16_t text[UI_NAME_TEXT_CHARS + 1] = {};
    CtlEditGetText(edit, UI_NAME_TEXT_CHARS + 1, text);
    char16_t checked[UI_NAME_TEXT_CHARS] = {};
    uint32_t failed = 0, vacant = 0;
    if (m_creatorType == UI_NAME_CREATOR_TAG)
        GmNameValidateTag(checked, text, UI_NAME_TEXT_CHARS, mode, &failed, &vacant);
    else if (m_creatorType == UI_NAME_CREATOR_GUILD)
        GmNameValidateGuild(checked, text, UI_NAME_TEXT_CHARS, mode, &failed, &vacant);
    else GmNameValidateCharacter(checked, text, UI_NAME_TEXT_CHARS, mode, &failed, &vacant);
    // The marks are sized by the length the edit reports, not by the checked buffer;
    // UiNameCreatorMarks copes with a length beyond that buffer.
    const uint32_t length = CtlQueryMsg87(edit);
    std::vector<uint32_t> marks(length);
    UiNameCreatorMarks(checked, length, marks.data());
    CtlMsgPair pair = {length, (uintptr_t)marks.data()};
    FrameSendMsg(edit, CTL_EDIT_MSG_SET_CHAR_MARKS, &pair, nullptr);
    const uint32_t countText = UiNameCountText(failed, vacant);
    CtlTextMlSetCodedText(Child(UI_NAME_CREATOR_COUNT),
                          TextCodeFormat(countText, TEXT_PARAM_NUM1, vacant, TEXT_PARAM_END));
    UiNameRuleCheck checks[UI_NAME_RULE_CHECKS];
    uint32_t count = 0;
    // The result needs no test here: RuleLines has already asserted that the same flags are fully
    // covered.
    UiNameRuleWalk(RuleFlags(mode, m_creatorType), checks, &count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t line = Child(UI_NAME_CREATOR_RULE_FIRST + checks[i].check);
        ASSERT_TEXT(line, "childFrameId");
        // A line is valid when none of its own flags failed, so for the row with mask 0x30 either
        // flag alone is enough to break it.
        FrameSendMsg(line, UI_NAME_RULE_MSG_SET_VALID, (void*)uintptr_t((checks[i].bits & failed) == 0), nullptr);
    }
    // Counts each failed flag, even one that no displayed line stands for.
    m_nameIsValid = failed == 0;
}

void CNameCreator::OnEnable(void* p1) {
    const bool enable = p1 != nullptr;
    // Goes by child code; rules that have had no line so far give 0 and are passed over.
    for (uint32_t code = 0; code < UI_NAME_CREATOR_RULE_FIRST + UI_NAME_RULE_CHECKS; ++code)
        if (uint32_t child = Child(code)) FrameEnable(child, enable);
}

void CNameCreator::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m || m->notifyId != 7) return;
    if (m->childCode == UI_NAME_CREATOR_MODES) {
        // The rule lines are brought to the new mode first, because Check below sends to the lines
        // of that mode.
        RuleLines();
        ModeNote();
    } else if (m->childCode != UI_NAME_CREATOR_EDIT) {
        return;
    }
    Check();
    // Sent after Check, so a parent that asks for validity in answer gets the verdict on the new
    // text.
    FrameNotifyParent(m_frameId, UI_NAME_CREATOR_NOTIFY_CHANGED, nullptr, nullptr);
}

// Stacks the children from the top, each one using up part of rect. Measuring and placing share
// this one walk, so a change of order or gap applies to both. Only a measuring call fills
// occupied; when placing, the returned size stays zero. With a font height of 16 the gaps are 4
// below the mode list, 8 below the edit, 16 above the note and 8 above each rule.
MathVec2 CNameCreator::LayOut(float w, float h, bool measure) {
    const float fh = FrameGetFontHeight(m_frameId);
    MathRect rect = {0.0f, 0.0f, w, h};
    MathVec2 occupied = {0.0f, 0.0f};
    auto place = [&](uint32_t child, FrameMarginsParams* params) {
        if (measure) FrameMeasureMargins(child, PLACE_FLAGS, &rect, &occupied, params);
        else FrameSetMargins(child, PLACE_FLAGS, &rect, params);
    };
    auto inset = [&](float by) {
        if (measure) FrameInsetMarginsMeasure(by, FRAME_PLACE_TOP, &rect, &occupied);
        else FrameInsetMargins(by, FRAME_PLACE_TOP, &rect);
    };
    // The caption stands for the mode list too, since OnCreate hides the two together.
    if (FrameIsShown(Child(UI_NAME_CREATOR_CAPTION))) {
        place(Child(UI_NAME_CREATOR_CAPTION), nullptr);
        place(Child(UI_NAME_CREATOR_MODES), nullptr);
        inset(fh * 0.25f);
    }
    FrameMarginsParams edit = {FrameMarginsParams::INPUT_WIDTH, EDIT_WIDTH, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    place(Child(UI_NAME_CREATOR_EDIT), &edit);
    inset(fh * 0.5f);
    place(Child(UI_NAME_CREATOR_COUNT), nullptr);
    if (FrameIsShown(Child(UI_NAME_CREATOR_NOTE))) {
        inset(fh);
        place(Child(UI_NAME_CREATOR_NOTE), nullptr);
    }
    // In child-list order, which RuleLines keeps in rule-table order.
    for (uint32_t child = FrameGetRelated(m_frameId, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(m_frameId, FRAME_RELATION_CHILD_NEXT, child)) {
        const uint32_t code = FrameGetChildCode(child);
        // The child list also holds the fixed children placed above; only codes in the rule range
        // belong to this loop.
        if (code < UI_NAME_CREATOR_RULE_FIRST || code >= UI_NAME_CREATOR_RULE_FIRST + UI_NAME_RULE_CHECKS) continue;
        if (!FrameIsShown(child)) continue;
        inset(fh * 0.5f);
        place(child, nullptr);
    }
    return occupied;
}

void CNameCreator::OnSized(void* p1) {
    const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
    if (m && m->clientW > 0.0f && m->clientH > 0.0f) LayOut(m->clientW, m->clientH, false);
}

void CNameCreator::OnMeasure(void* p1) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
    if (m && m->result) *m->result = LayOut(m->availW, m->availH, true);
}

// One rule: an image as child 0 and a text as child 1. It starts out broken and without a mode,
// and the parent then sends the mode and validity. Both setters ignore a value that changes
// nothing; a real change rewrites the text.
class CNameRuleLine : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // Here p1 points at a pointer to the parameter block, unlike the parent control, whose
        // parameter is a plain number.
        const UiNameRuleLineParam* param = p1 ? *(const UiNameRuleLineParam* const*)p1 : nullptr;
        ASSERT_TEXT(param, "msg.createParam");
        ASSERT_TEXT(param->creatorType < UI_NAME_CREATOR_TYPES, "m_creatorType < NAME_CREATOR_TYPES");
        ASSERT_TEXT(param->check < UI_NAME_RULE_CHECKS, "m_rulesCheck < RULE_CHECKS");
        m_creatorType = param->creatorType;
        m_check = param->check;
        // Starts as broken to agree with m_valid, which begins false; SetValid(false) on a new
        // line does nothing and relies on this.
        CtlImageListImage image = {s_ruleImages, IMAGE_BROKEN};
        // Without an image list the child is still created, only with no image, so sizing and
        // measuring can count on child 0.
        FrameCreate(m_frameId, CHILD_STYLE, 0, CtlImageListProc, s_ruleImages ? &image : nullptr, nullptr);
        FrameCreate(m_frameId, RULE_TEXT_STYLE, 1, CtlTextProc, nullptr, nullptr);
        Update();
    }
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameSetMargins(FrameGetChild(m_frameId, 0), RULE_PLACE_FLAGS, &rect, nullptr);
        FrameSetMargins(FrameGetChild(m_frameId, 1), RULE_PLACE_FLAGS, &rect, nullptr);
    }
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathRect rect = {0.0f, 0.0f, m->availW, m->availH};
        MathVec2 occupied = {0.0f, 0.0f};
        // The same order and flags as in OnSized, image before text, so that the measured size
        // fits the later placement.
        FrameMeasureMargins(FrameGetChild(m_frameId, 0), RULE_PLACE_FLAGS, &rect, &occupied, nullptr);
        FrameMeasureMargins(FrameGetChild(m_frameId, 1), RULE_PLACE_FLAGS, &rect, &occupied, nullptr);
        *m->result = occupied;
    }
    void SetMode(uint32_t mode) {
        // NAME_MODES itself is let through, as it is the unknown mode.
        ASSERT_TEXT(mode <= NAME_MODES, "nameMode <= NAME_MODES");
        if (mode == m_nameMode) return;
        m_nameMode = mode;
        Update();
    }
    void SetValid(bool valid) {
        if (valid == m_valid) return;
        m_valid = valid;
        if (uint32_t image = FrameGetChild(m_frameId, 0))
            if (s_ruleImages) FrameSendMsg(image, CTL_IMAGE_LIST_MSG_SET_INDEX, (void*)uintptr_t(valid ? IMAGE_KEPT : IMAGE_BROKEN), nullptr);
        // The text changes along with the image, because a rule has separate wordings for broken
        // and kept.
        Update();
    }

private:
    void Update() {
        const uint32_t text = FrameGetChild(m_frameId, 1);
        // Has to come before the lookup below, as UiNameRuleText uses the mode as a table index
        // for check 3.
        if (m_nameMode >= NAME_MODES) {
            CtlTextSetCodedText(text, TextCode(TEXT_UNKNOWN_MODE_RULE));
            return;
        }
        const uint32_t id = UiNameRuleText(m_check, m_nameMode, m_valid, m_creatorType);
        if (!id) {
            CtlTextSetCodedText(text, u"");
            return;
        }
        uint32_t minimum = 0, maximum = 0;
        Limits(m_nameMode, m_creatorType, &minimum, &maximum);
        // Check 0 speaks of the maximum length and check 1 of the minimum. The other checks pass
        // 0xFFFFFFFF in place of a limit.
        const uint32_t arg = m_check == 0 ? maximum : m_check == 1 ? minimum : 0xFFFFFFFFu;
        CtlTextSetCodedText(text, TextCodeFormat(id, TEXT_PARAM_NUM1, arg, TEXT_PARAM_END));
    }

    uint32_t m_creatorType = 0;
    uint32_t m_check = 0;
    bool m_valid = false;
    uint32_t m_nameMode = MODE_UNKNOWN;
};

}  // namespace

const uint32_t* UiNameCreatorModes(uint32_t territory, uint32_t creatorType, uint32_t* count) {
    // An account territory the table lacks (the unknown one included) takes territory 0's.
    const int32_t row = territory < NET_TERRITORIES ? (int32_t)territory : 0;
    const uint32_t* modes =
        creatorType == UI_NAME_CREATOR_TAG ? GmNameGetModes2(row, count) : GmNameGetModes(row, count);
    // A list without entries is fatal here, so the creator can select item 0 without testing the
    // count.
    ASSERT_TEXT(modes && *count, "nameModeCount");
    return modes;
}

// Splits flags into displayed rules, in table order. The tag flags 0x73 give checks 0, 1, 5 and 2,
// the last with bits 0x30. Returns false when a flag has no row; out and count then hold the rules
// found up to that point.
bool UiNameRuleWalk(uint32_t flags, UiNameRuleCheck out[UI_NAME_RULE_CHECKS], uint32_t* count) {
    *count = 0;
    while (flags) {
        const RuleRow* row = nullptr;
        for (const RuleRow& r : RULE_ROWS)
            if (r.mask & flags) {
                row = &r;
                break;
            }
        if (!row) return false;
        out[(*count)++] = {row->check, row->mask & flags};
        // Clears the row's whole mask, so a row matches at most once. That ends the loop and keeps
        // the output within UI_NAME_RULE_CHECKS entries.
        flags &= ~row->mask;
    }
    return true;
}

// Text numbers come in pairs, broken first and kept right after it, so v is simply added. Returns
// 0 where there is no text, which the rule line shows as blank. The mode must be below NAME_MODES.
uint32_t UiNameRuleText(uint32_t check, uint32_t mode, bool valid, uint32_t creatorType) {
    const uint32_t v = valid ? 1 : 0;
    switch (check) {
        case 0: return 1179 + v;
        case 1: return 1181 + v;
        case 2:
            // Korean tags have a pair of their own. Otherwise each mode takes two numbers: mode 2
            // gives 1197 when broken and 1198 when kept.
            if (mode == NAME_MODE_KOREAN && creatorType == UI_NAME_CREATOR_TAG) return 1203 + v;
            return 1193 + 2 * mode + v;
        case 3: {
            // Zero marks a mode without a text for this check. Mode 1 gives 1185, or 1186 when
            // kept.
            static const uint32_t TEXTS[NAME_MODES] = {18430, 1185, 0, 1187, 1189};
            if (!TEXTS[mode]) {
                LogMsgA(LOG_ERROR, "UiNameCreator: mode %u has no text for rule check 3", mode);
                return 0;
            }
            return TEXTS[mode] + v;
        }
        case 4: return 1191 + v;
        case 5: return 1205 + v;
    }
    return 0;
}

// Sets a 1 for each character to be marked: a '#' in checked, and everything from its end onwards.
// For checked "Ab#d" and length 6 the marks are 0, 0, 1, 0, 1, 1.
void UiNameCreatorMarks(const char16_t* checked, uint32_t length, uint32_t* marks) {
    bool ended = false;
    for (uint32_t i = 0; i < length; ++i) {
        // The index is tested before the read, because checked holds UI_NAME_TEXT_CHARS elements
        // and need not be terminated. Once ended is set, checked is not read again.
        if (!ended && (i >= UI_NAME_TEXT_CHARS || !checked[i])) ended = true;
        marks[i] = ended || checked[i] == u'#' ? 1 : 0;
    }
}

uint32_t UiNameCountText(uint32_t failedFlags, uint32_t vacant) {
    // Too many characters takes precedence over whatever vacant says.
    if (failedFlags & NAME_RULE_FLAG_MAXIMUM_CHARS) return 1173;
    return vacant ? 1171 : 1172;
}

void UiNameCreatorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= UI_NAME_CREATOR_MSG_GET_TEXT && hdr->msgId <= UI_NAME_CREATOR_MSG_DROP_FOCUS) {
        // Without an instance these messages are dropped and p2 is left as it was, so a caller
        // should set its result variable beforehand.
        CNameCreator* c = hdr->param && *hdr->param ? (CNameCreator*)UiCtlInstanceGet(hdr) : nullptr;
        if (!c) return;
        const uint32_t edit = FrameGetChild(hdr->frameId, UI_NAME_CREATOR_EDIT);
        switch (hdr->msgId) {
            case UI_NAME_CREATOR_MSG_GET_TEXT:
                ASSERT_TEXT(p2, "dest");
                // p1 carries the size of the destination in characters and p2 the destination.
                CtlEditGetText(edit, (uint32_t)(uintptr_t)p1, (char16_t*)p2);
                return;
            case UI_NAME_CREATOR_MSG_GET_LENGTH:
                ASSERT_TEXT(p2, "textLen");
                *(uint32_t*)p2 = CtlQueryMsg87(edit);
                return;
            case UI_NAME_CREATOR_MSG_IS_VALID:
                ASSERT_TEXT(p2, "nameIsValid");
                *(uint32_t*)p2 = c->m_nameIsValid;
                return;
            default:
                // Drops the focus only if this edit holds it; a focus elsewhere is left alone.
                if (edit && FrameGetKeyFocus() == edit) FrameSetKeyFocus(0);
                return;
        }
    }
    // The creator does not keep the key focus: on gaining it, it passes it to the edit.
    if (hdr->msgId == FRAME_MSG_KEY_FOCUS && p1) {
        FrameSetKeyFocus(FrameGetChild(hdr->frameId, UI_NAME_CREATOR_EDIT));
        return;
    }
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        // The default handling runs first, so the size that OnMeasure writes is the one that
        // stands.
        FrameDefProc(hdr, p1, p2);
        if (hdr->param && *hdr->param) UiCtlInstanceGet(hdr)->OnMeasure(p1);
        return;
    }
    UiCtlInstance<CNameCreator>(hdr, p1, p2);
}

void UiNameRuleLineProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            // Loads and unloads must alternate: a second load without an unload between would lose
            // the first list's handle.
            ASSERT_TEXT(!s_ruleImages, "!sm_imageList");
            s_ruleImages = FrameImageListCreate(RULE_LIST_FORMAT, RULE_LIST_TEX_OP, RULE_LIST_LAYERS,
                                                {RULE_IMAGE_SIDE, RULE_IMAGE_SIDE}, {RULE_ART_SIDE, RULE_ART_SIDE},
                                                UiArtPath(RULE_ART).path, RULE_LIST_IMAGES);
            return;
        case FRAME_MSG_CLASS_UNLOAD:
            ASSERT_TEXT(s_ruleImages, "sm_imageList");
            HandleClose(HandleOf(s_ruleImages));
            s_ruleImages = nullptr;
            return;
        case UI_NAME_RULE_MSG_SET_MODE:
        case UI_NAME_RULE_MSG_SET_VALID:
            // Mode and validity sent to a line without an instance are ignored.
            if (CNameRuleLine* line = hdr->param && *hdr->param ? (CNameRuleLine*)UiCtlInstanceGet(hdr) : nullptr) {
                if (hdr->msgId == UI_NAME_RULE_MSG_SET_MODE) line->SetMode((uint32_t)(uintptr_t)p1);
                else line->SetValid(p1 != nullptr);
            }
            return;
        case FRAME_MSG_MEASURE:
            FrameDefProc(hdr, p1, p2);
            if (hdr->param && *hdr->param) UiCtlInstanceGet(hdr)->OnMeasure(p1);
            return;
    }
    UiCtlInstance<CNameRuleLine>(hdr, p1, p2);
}
