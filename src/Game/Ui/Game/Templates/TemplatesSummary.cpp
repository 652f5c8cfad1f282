// The summary frame: title, sub-summary of the active type, read error line and code button;
// and the template tooltip around a passive summary.
#include "Game/Ui/Game/Templates/TemplatesSummary.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/Templates/TemplatesHelpers.h"
#include "Game/Ui/Game/Templates/TemplatesReads.h"
#include "Game/Ui/Game/Templates/TemplatesStorageMenu.h"

using namespace ITemplatesReads;

namespace {

// Shows one template as a column of child frames that are created and destroyed as needed: title,
// a sub-summary for the active type, an error line and a code button. The content comes either
// from the store by id or from a record sent directly; both end in Refresh, which passes agent and
// data to the sub-summary and rebuilds the text lines. SetType keeps the active type and the
// sub-summary frame in step and must run before the data is sent. Measure and Layout walk the same
// child order, so the measured height matches the placement. The tooltip wraps a passive summary
// and gives it the agent before the template id.
constexpr uint32_t TYPE_NONE = ACCOUNT_TEMPLATE_TYPES;
constexpr uint32_t TEXT_LITERAL = 8, TEXT_CODE_BUTTON = 59953;
constexpr uint32_t TEXT_NO_CODE = 47349, TEXT_UNREADABLE = 47350, TEXT_NO_FILE = 47351;
constexpr uint32_t TITLE_TEXT_STYLE = 7, TITLE_COLOR = 0xFFFFEAB8;
constexpr uint32_t SUB_STYLE = 0x300, SUB_PASSIVE_STYLE = 0x1300;
constexpr uint32_t PASSIVE_EQUIP_MIN_WIDTH = 400;
constexpr float SUB_GAP = 2.0f, LINE_GAP = 6.0f;

// A non-zero templateId means the content comes from the store; with 0 it is whatever was last
// given directly. The type field names the sub-summary frame that exists now and changes only in
// SetType.
struct Summary {
    explicit Summary(uint32_t frame) : frameId(frame) {}
    uint32_t frameId;
    uint32_t agentId = 0;
    uint32_t type = TYPE_NONE;
    // Both records stay allocated, and type tells which one is current. The sub-summary and the
    // code button read from here, not from the sender's copy.
    AccountTemplateDataEquip equip = {};
    AccountTemplateDataSkill skill = {};
    uint32_t templateId = 0;
    // Replaces the stored template's name when not empty; the caption in turn replaces both.
    std::u16string title;    // plain, from TEMPLATES_SUMMARY_MSG_SET_TITLE
    std::u16string caption;  // coded
    // Looked at only while templateId is 0.
    uint32_t dataError = 0;  // text of data given directly that is out of range
};

Summary* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Summary*)*hdr->param : nullptr; }

bool Passive(const Summary& s) { return FrameTestStyles(s.frameId, TEMPLATES_SUMMARY_STYLE_PASSIVE) != 0; }

// Child code 0 belongs to the code button, so a type's sub-summary sits at type + 1. Returns 0
// when no type is active.
uint32_t Sub(const Summary& s) { return s.type == TYPE_NONE ? 0 : FrameGetChild(s.frameId, s.type + 1); }

// A newly created sub-summary has neither agent nor data, so Refresh has to follow.
void SetType(Summary& s, uint32_t type) {
    if (s.type == type) return;
    // Sub works out the child code from s.type, so the old frame must go before the type is
    // overwritten.
    if (const uint32_t old = Sub(s)) FrameDestroy(old);
    s.type = type;
    // The passive style 0x1300 carries the 0x1000 bit, which the equipment sub-summary tests to
    // turn off its mouse input.
    if (type != TYPE_NONE)
        FrameCreate(s.frameId, Passive(s) ? SUB_PASSIVE_STYLE : SUB_STYLE, type + 1,
                    type == ACCOUNT_TEMPLATE_TYPE_SKILL ? TemplatesSummarySkillsProc : TemplatesSummaryEquipmentProc,
                    nullptr, nullptr);
    // The button exists only while a type is active. A change from one type to the other keeps it,
    // since a click encodes whatever is current.
    if (!FrameTestStyles(s.frameId, TEMPLATES_SUMMARY_STYLE_CODE_BUTTON)) return;
    const uint32_t button = FrameGetChild(s.frameId, TEMPLATES_SUMMARY_CHILD_CODE);
    if (type == TYPE_NONE && button) FrameDestroy(button);
    if (type != TYPE_NONE && !button)
        FrameCreate(s.frameId, UI_CTL_BTN_STYLE_ART, TEMPLATES_SUMMARY_CHILD_CODE, UiCtlBtnProc,
                    (void*)TextCode(TEXT_CODE_BUTTON), nullptr);
}

// A child line that exists only while it has text.
uint32_t Line(const Summary& s, uint32_t code, bool wanted, FrameProc proc) {
    uint32_t frame = FrameGetChild(s.frameId, code);
    // Returning 0 for an unwanted line lets callers set the text only if they get a frame.
    if (!wanted) {
        if (frame) FrameDestroy(frame);
        return 0;
    }
    if (!frame) {
        frame = FrameCreate(s.frameId, 0, code, proc, nullptr, nullptr);
        // Lines are created long after the summary's own create message, so each new one must have
        // its mouse input turned off here.
        if (Passive(s)) FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
    }
    return frame;
}

// Rebuilds everything shown from the fields of s. For a stored template it reads the record again
// and may change the type; for direct data it leaves the type as ShowData set it.
void Refresh(Summary& s) {
    std::u16string title;
    uint32_t error = 0;
    if (s.templateId) {
        const char16_t* name = ReadTemplateName(s.templateId);
        title = name ? name : u"";
        const uint32_t type = ReadTemplateType(s.templateId);
        // Starts at 3, so a template whose type is neither skill nor equipment, for which no read
        // runs, is reported as having no code.
        uint32_t readError = 3;
        bool read = false;
        if (type == ACCOUNT_TEMPLATE_TYPE_SKILL)
            read = ReadTemplateSkills(s.templateId, &s.skill, &readError) && TemplatesSkillsIsValid(s.skill);
        else if (type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
            read = ReadTemplateEquipment(s.templateId, &s.equip, &readError) && TemplatesEquipmentIsValid(s.equip);
        // A record out of range reads as a file without a valid code.
        if (read) SetType(s, type);
        else {
            // 2 gives the missing file text, 3 and 0 the missing code text, and any other value,
            // such as 1, the unreadable text.
            error = readError == 2 ? TEXT_NO_FILE : readError == 3 || readError == 0 ? TEXT_NO_CODE : TEXT_UNREADABLE;
            SetType(s, TYPE_NONE);
        }
    } else if (s.dataError) {
        error = s.dataError;
    }
    if (!s.title.empty()) title = s.title;
    if (const uint32_t sub = Sub(s)) {
        // The agent goes first: an equipment sub-summary without data just stores it, then works
        // out its profession line once when the data arrives.
        FrameSendMsg(sub, TEMPLATES_SUB_MSG_SET_AGENT, (void*)(uintptr_t)s.agentId, nullptr);
        FrameSendMsg(sub, TEMPLATES_SUB_MSG_SET_DATA,
                     s.type == ACCOUNT_TEMPLATE_TYPE_SKILL ? (void*)&s.skill : (void*)&s.equip, nullptr);
    }
    if (const uint32_t line = Line(s, TEMPLATES_SUMMARY_CHILD_ERROR, error != 0, CtlTextMlProc))
        CtlTextMlSetCodedText(line, TextCode(error));
    // The line goes away when there is neither a caption nor a title, so an untitled summary keeps
    // no empty row.
    const bool titled = !s.caption.empty() || !title.empty();
    if (const uint32_t line = Line(s, TEMPLATES_SUMMARY_CHILD_TITLE, titled, CtlTextProc)) {
        // Style and colour are set on every refresh because the line may have just been created.
        FrameSetTextStyle(line, TITLE_TEXT_STYLE);
        uint32_t color = TITLE_COLOR;
        FrameSendMsg(line, CTL_TEXT_MSG_SET_COLOR, &color, nullptr);
        // The caption is already coded and is used as it is; a plain title must first be wrapped
        // as a literal.
        CtlTextSetCodedText(line, !s.caption.empty() ? s.caption.c_str()
                                                     : TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, title.c_str(),
                                                                      TEXT_PARAM_END));
    }
    // Lines may have come, gone or changed their text, so the old sizes no longer hold.
    FrameInvalidateLayout(s.frameId);
}

// Data given directly: shown when it lies inside the tables, else reported like a file
// without a valid code.
template <typename Data>
void ShowData(Summary& s, uint32_t type, const Data* data, Data* slot, bool valid) {
    ASSERT_TEXT(data, "data");
    // With the id at 0, Refresh takes the direct data branch and change notices from the store no
    // longer apply.
    s.templateId = 0;
    *slot = *data;
    s.dataError = valid ? 0 : TEXT_NO_CODE;
    // Refresh does not touch the type for direct data, so it must be settled first.
    SetType(s, valid ? type : TYPE_NONE);
    Refresh(s);
}

// Encodes the record on display, not an agent's current build, which is why the request carries
// agent 0.
void OpenCode(const Summary& s) {
    ASSERT_TEXT(s.type != TYPE_NONE, "ACCOUNT_TEMPLATE_TYPES != m_activeSummaryType");
    // Both arrays back the pointers in the request and must live until the broadcast returns.
    Array<char16_t> code;
    if (s.type == ACCOUNT_TEMPLATE_TYPE_SKILL) AcctTemplateEncodeSkillsText(s.skill, &code);
    else AcctTemplateEncodeEquipment(s.equip, &code);
    Array<char16_t> title;
    // Taken from the line itself, so the code window gets the text on display, whether it came
    // from a caption, a set title or the stored name.
    if (const uint32_t line = FrameGetChild(s.frameId, TEMPLATES_SUMMARY_CHILD_TITLE)) CtlTextGetText(line, &title);
    TemplatesOpenCode request = {0, s.type, code.Ptr(), title.Count() ? title.Ptr() : u""};
    FrameBroadcastMsg(UI_MSG_TEMPLATES_OPEN_CODE, &request, nullptr);
}

// Top to bottom: title, sub-summary, error line, code button.
const uint32_t ORDER[] = {TEMPLATES_SUMMARY_CHILD_TITLE, TEMPLATES_SUMMARY_CHILD_SKILLS, TEMPLATES_SUMMARY_CHILD_EQUIP,
                          TEMPLATES_SUMMARY_CHILD_ERROR, TEMPLATES_SUMMARY_CHILD_CODE};

float Gap(uint32_t code) {
    return code == TEMPLATES_SUMMARY_CHILD_SKILLS || code == TEMPLATES_SUMMARY_CHILD_EQUIP ? SUB_GAP : LINE_GAP;
}

// Width is the widest child, height the sum plus a gap before each child but the first. Title 20,
// skills 60 and button 24 high give 20 + (60 + 2) + (24 + 6) = 112.
MathVec2 Measure(const Summary& s, float availW) {
    MathVec2 total = {0.0f, 0.0f};
    bool first = true;
    for (uint32_t code : ORDER) {
        const uint32_t child = FrameGetChild(s.frameId, code);
        if (!child) continue;
        MathVec2 size{};
        const MathVec2 limit = {availW, 0.0f};
        FrameGetDesiredSize(&size, child, &limit);
        total.x = std::max(total.x, size.x);
        total.y += size.y + (first ? 0.0f : Gap(code));
        first = false;
    }
    // The minimum is applied before the cap, so a tooltip with only 300 available stays at 300
    // instead of 400.
    if (Passive(s) && s.type == ACCOUNT_TEMPLATE_TYPE_EQUIP) total.x = std::max(total.x, (float)PASSIVE_EQUIP_MIN_WIDTH);
    total.x = std::min(total.x, availW);
    return total;
}

void Layout(const Summary& s, const FrameSizedMsg& sized) {
    // Positions count up from the bottom edge, so the column starts at the client height and works
    // down. With 112 and children of 20, 60 and 24 the lower edges are 92, 30 and 0.
    float top = sized.clientH;
    bool first = true;
    for (uint32_t code : ORDER) {
        const uint32_t child = FrameGetChild(s.frameId, code);
        if (!child) continue;
        MathVec2 size{};
        const MathVec2 limit = {sized.clientW, 0.0f};
        FrameGetDesiredSize(&size, child, &limit);
        // The button keeps its own width; the other children take the full client width.
        if (code != TEMPLATES_SUMMARY_CHILD_CODE) size.x = sized.clientW;
        top -= size.y + (first ? 0.0f : Gap(code));
        first = false;
        // In a frame too short for its content the lowest children stop at the bottom edge instead
        // of going below it.
        const MathVec2 at = {0.0f, std::max(top, 0.0f)};
        FrameSetRect(child, &at, &size);
    }
}

}  // namespace

const char16_t* TemplatesSummaryWarnText(const char16_t* codedText) {
    const std::u16string inner = codedText;  // the scratch buffer is reused below
    // The tags are added as literals around the coded text, so the result belongs in a control
    // that reads markup, such as CtlTextMl.
    const char16_t* text = TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, u"<c=@Warning>", TEXT_PARAM_END);
    text = TextConcatCoded(text, inner.c_str());
    return TextConcatFormat(text, TEXT_LITERAL, TEXT_PARAM_STR1, u"</c>", TEXT_PARAM_END);
}

void TemplatesSummaryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Summary* s = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // A passive summary takes no mouse input, so a code button in it could not be clicked.
            ASSERT_TEXT(!(hdr->style & TEMPLATES_SUMMARY_STYLE_PASSIVE) ||
                            !(hdr->style & TEMPLATES_SUMMARY_STYLE_CODE_BUTTON),
                        "!FrameTestStyles(m_frameId, TEMPLATES_SUMMARY_STYLE_CODE_BUTTON)");
            s = new Summary(hdr->frameId);
            *hdr->param = (uintptr_t)s;
            if (hdr->style & TEMPLATES_SUMMARY_STYLE_PASSIVE) FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_TEMPLATE_CHANGED);
            break;
        case FRAME_MSG_DESTROY:
            delete s;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_SIZED:
            if (s) Layout(*s, *(const FrameSizedMsg*)p1);
            break;
        case FRAME_MSG_MEASURE: {
            ASSERT_TEXT(s, "ptr");
            const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
            *measure->result = Measure(*s, measure->availW);
            return;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            if (s && note->childCode == TEMPLATES_SUMMARY_CHILD_CODE && note->notifyId == CTL_BTN_NOTIFY_CLICK) {
                OpenCode(*s);
                return;
            }
            break;
        }
        case UI_MSG_TEMPLATE_CHANGED:
            // The id is checked for non-zero first, since directly given data also has templateId
            // 0 and is not tied to the store.
            if (s && s->templateId && (uint32_t)(uintptr_t)p1 == s->templateId) Refresh(*s);
            return;
        case TEMPLATES_SUMMARY_MSG_SET_CAPTION: {
            ASSERT_TEXT(s, "ptr");
            const std::u16string caption = p1 ? (const char16_t*)p1 : u"";
            // An unchanged caption ends here and spares the children a rebuild.
            if (caption == s->caption) return;
            s->caption = caption;
            Refresh(*s);
            return;
        }
        case TEMPLATES_SUMMARY_MSG_SET_TITLE:
            ASSERT_TEXT(s, "ptr");
            // Takes effect at the next Refresh, so send it before the message that shows the
            // content. Showing the same stored id again returns early and does not bring it up.
            s->title = p1 ? (const char16_t*)p1 : u"";
            return;
        case TEMPLATES_SUMMARY_MSG_SET_AGENT:
            ASSERT_TEXT(s, "ptr");
            if (s->agentId == (uint32_t)(uintptr_t)p1) return;
            s->agentId = (uint32_t)(uintptr_t)p1;
            Refresh(*s);
            return;
        case TEMPLATES_SUMMARY_MSG_SHOW_EQUIP:
            ASSERT_TEXT(s, "ptr");
            // The pointer is tested before the record is checked, so a null p1 reaches the
            // assertion in ShowData without being read.
            ShowData(*s, ACCOUNT_TEMPLATE_TYPE_EQUIP, (const AccountTemplateDataEquip*)p1, &s->equip,
                     p1 && TemplatesEquipmentIsValid(*(const AccountTemplateDataEquip*)p1));
            return;
        case TEMPLATES_SUMMARY_MSG_SHOW_SKILLS:
            ASSERT_TEXT(s, "ptr");
            ShowData(*s, ACCOUNT_TEMPLATE_TYPE_SKILL, (const AccountTemplateDataSkill*)p1, &s->skill,
                     p1 && TemplatesSkillsIsValid(*(const AccountTemplateDataSkill*)p1));
            return;
        case TEMPLATES_SUMMARY_MSG_SHOW_STORED: {
            ASSERT_TEXT(s, "ptr");
            const uint32_t id = (uint32_t)(uintptr_t)p1;
            // An id of 0 is let through while a type is shown: direct data also has templateId 0,
            // and this is how it is cleared.
            if (id == s->templateId && (id || s->type == TYPE_NONE)) return;
            s->templateId = id;
            s->dataError = 0;
            // Refresh does not remove the sub-summary when there is no id, so it has to happen
            // here.
            if (!id) SetType(*s, TYPE_NONE);
            Refresh(*s);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void TemplatesTipProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // p1 points to the create parameter, which is itself a pointer, hence the double step.
            const TemplatesTipCreate* create = p1 ? *(const TemplatesTipCreate* const*)p1 : nullptr;
            ASSERT_TEXT(create && create->templateId, "createParam.templateId");
            FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
            FramePushClass(hdr->frameId, UiCtlTipProc, 0);
            const uint32_t summary = FrameCreate(hdr->frameId, TEMPLATES_SUMMARY_STYLE_PASSIVE, 0, TemplatesSummaryProc,
                                                 nullptr, nullptr);
            // Sent before the id so that the first fill already judges professions against the
            // right agent.
            FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SET_AGENT, (void*)(uintptr_t)create->agentId, nullptr);
            FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SHOW_STORED, (void*)(uintptr_t)create->templateId, nullptr);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
            const MathVec2 limit = {measure->availW, measure->availH};
            // The tip's content size is exactly what its summary asks for under the same limits.
            FrameGetDesiredSize(measure->result, FrameGetChild(hdr->frameId, 0), &limit);
            return;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            const MathVec2 at = {0.0f, 0.0f}, size = {sized->clientW, sized->clientH};
            if (const uint32_t summary = FrameGetChild(hdr->frameId, 0)) FrameSetRect(summary, &at, &size);
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
