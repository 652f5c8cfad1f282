/*
 * Builds two frame procedures, one showing eight skill rows and one showing a toggle above an
 * attached panel. A pane starts with agent 0 and shows placeholder text until
 * GM_DECK_MSG_SET_AGENT names an agent; after that, subscribed messages make it read the values
 * again through IGmDeck. Each pane allocates its state on create and keeps the pointer in the
 * frame's param slot, so the handlers test for null before using it. Skill rows get their content
 * first and their rectangles later, when the invalidated layout brings a sized message.
 */
#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmDeckBuilder.h"
#include "Game/Ui/Game/GmDeckReads.h"
#include "Game/Ui/Game/GmSkDlg.h"
#include "Game/Ui/Game/GmSkHelpers.h"

// Two panes of the deck builder: the description of the agent's eight bar skills, one row
// each, and the attribute pane with its toggle showing the points left to spend.

namespace {

// Icons take child codes 0 to 7 and texts 8 to 15, so slot 3 owns children 3 and 11. TEXT_LITERAL
// is also 8, but it is a text id and has no tie to the child codes.
constexpr uint32_t BAR_SLOTS = 8, TEXT_FIRST = 8, TEXT_LITERAL = 8;
constexpr uint32_t TEXT_SKILL = 58889, TEXT_EMPTY = 58888, TEXT_EMPTY_CHAPTER_FIVE = 78940;
constexpr uint32_t TEXT_ATTRIB_TOGGLE = 57737, TEXT_UNKNOWN = 3;
constexpr uint32_t UI_MSG_AGENT_ATTRIBS = 0x10000030, UI_MSG_SKILL_BAR_SKILLS = 0x10000065;
constexpr uint32_t PANEL_STYLE = 0x1300, TOGGLE_STYLE = 0x300 | CTL_BTN_STYLE_TOGGLE;
constexpr uint32_t TEXT_NOTIFY_CLICK = 8;

struct Info {
    uint32_t frame;
    uint32_t agent;
};

// Row geometry: the icon side a = 3f + 4 and the gap g = f / 4 for the font height f.
struct Rows {
    // With f = 16 the icon side is 52 and the gap between icon and text is 4. The space between
    // rows is f itself.
    float f, a, g;
};
Rows RowsOf(uint32_t frame) {
    const float f = FrameGetFontHeight(frame);
    return {f, 3.0f * f + 4.0f, f / 4.0f};
}

void AppendLiteral(Array<char16_t>* out, const char16_t* markup) {
    TextAppendFormat(out, TEXT_LITERAL, TEXT_PARAM_STR1, markup, TEXT_PARAM_END);
}

// A skill's row: its name as a label and its description; an empty position says so. The
// whole row is greyed.
void RowText(Array<char16_t>* out, uint32_t agent, uint32_t skill, bool chapterFive) {
    // Opened before the branch and closed after it, so the grey covers the skill text and the
    // empty text alike.
    AppendLiteral(out, u"<c=#B0B0B0>");
    // Skill 0 and an id without a table row both give null, and both end in the empty-position
    // text.
    const ConstSkill* row = skill ? ConstSkillGet(skill) : nullptr;
    if (row) {
        Array<char16_t> name, description, body;
        AppendLiteral(&name, u"<c=@Label>");
        TextAppend(&name, row->nameText);
        AppendLiteral(&name, u"</c>");
        // With an agent, the description is worked out at that agent's level in the skill's
        // attribute; without one, it covers the range of levels.
        TextAppendCoded(&description, agent ? GmSkGetDescriptionAtLevel(skill, GmSkGetAttributeLevel(skill, agent))
                                            : GmSkGetDescriptionRange(skill));
        TextCodeFormatToBuffer(&body, TEXT_SKILL, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_CODED2,
                               description.Ptr(), TEXT_PARAM_END);
        TextAppendCoded(out, body.Ptr());
    } else {
        TextAppend(out, chapterFive ? TEXT_EMPTY_CHAPTER_FIVE : TEXT_EMPTY);
    }
    AppendLiteral(out, u"</c>");
}

// Rereads all eight slots instead of tracking which one changed. The sixteen children must already
// exist, which is why the create handler calls this after its loop.
void FillInfo(const Info& info) {
    const bool chapterFive = IGmDeck::ReadChapterFive();
    // Counts from 7 down to 0: the test sees the old value and the body the decremented one, so
    // the unsigned counter never enters the body wrapped.
    for (uint32_t slot = BAR_SLOTS; slot-- > 0;) {
        const uint32_t skill = info.agent ? IGmDeck::ReadBarSkill(info.agent, slot) : 0;
        const uint32_t image = FrameGetChild(info.frame, slot);
        FrameSendMsg(image, GM_CTL_SK_IMAGE_MSG_SET_AGENT, (void*)(uintptr_t)info.agent, nullptr);
        FrameSendMsg(image, GM_CTL_SK_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
        Array<char16_t> text;
        RowText(&text, info.agent, skill, chapterFive);
        CtlTextMlSetCodedText(FrameGetChild(info.frame, TEXT_FIRST + slot), text.Ptr());
    }
    // New descriptions can differ in height, and one taller row shifts the rows after it, so the
    // whole stack has to be placed again.
    FrameInvalidateLayout(info.frame);
}

// Stacks the rows from y = clientH toward y = 0, slot 0 first. A row is as tall as the larger of
// its icon and its text, and both are aligned to the row's top edge.
void LayoutInfo(uint32_t frame, const FrameSizedMsg& m) {
    const Rows r = RowsOf(frame);
    float top = m.clientH;
    for (uint32_t i = 0; i < BAR_SLOTS; ++i) {
        const uint32_t image = FrameGetChild(frame, i), text = FrameGetChild(frame, TEXT_FIRST + i);
        // The text gets what the icon and gap leave: 300 wide with f = 16 gives 300 - 52 - 4 =
        // 244. The clamp keeps a very narrow pane from asking for a negative width.
        const MathVec2 avail = {std::max(0.0f, m.clientW - r.a - r.g), 0.0f};
        MathVec2 textSize = {};
        FrameGetDesiredSize(&textSize, text, &avail);
        const MathVec2 imageAt = {0.0f, top - r.a}, imageSize = {r.a, r.a};
        FrameSetRect(image, &imageAt, &imageSize);
        const MathVec2 textAt = {r.a + r.g, top - textSize.y}, textRect = {avail.x, textSize.y};
        FrameSetRect(text, &textAt, &textRect);
        top -= std::max(r.a, textSize.y) + r.f;
    }
}

// Must use the same text width and row height rule as LayoutInfo, or the rows would not fit the
// height reported here. For f = 16 and texts no taller than the icons, that is 7 * 16 + 8 * 52 =
// 528, which puts the last row's lower edge at 0.
void MeasureInfo(uint32_t frame, const FrameMeasureMsg& m) {
    const Rows r = RowsOf(frame);
    // Eight rows have seven spaces between them; the one LayoutInfo subtracts after the last row
    // is not used.
    float height = (BAR_SLOTS - 1) * r.f;
    const MathVec2 avail = {std::max(0.0f, m.availW - r.a - r.g), 0.0f};
    for (uint32_t i = 0; i < BAR_SLOTS; ++i) {
        MathVec2 textSize = {};
        FrameGetDesiredSize(&textSize, FrameGetChild(frame, TEXT_FIRST + i), &avail);
        height += std::max(r.a, textSize.y);
    }
    *m.result = {m.availW, height};
}

struct Attrib {
    uint32_t frame;
    uint32_t agent;
};

// Read once, when an attribute pane is created. Setting it later leaves existing panes with the
// procedure they started with.
FrameProc s_attributePanel;

void RefreshToggle(const Attrib& a) {
    const uint32_t toggle = FrameGetChild(a.frame, GM_DECK_ATTRIB_CHILD_TOGGLE);
    const char16_t* label =
        a.agent ? TextCodeFormat(TEXT_ATTRIB_TOGGLE, TEXT_PARAM_NUM1, (uint32_t)IGmDeck::ReadAttribPoints(a.agent),
                                 TEXT_PARAM_NUM2, IGmDeck::ReadAttribStateValue(a.agent), TEXT_PARAM_END)
                : TextCode(TEXT_UNKNOWN);
    FrameSendMsg(toggle, CTL_BTN_MSG_SET_CODED_TEXT, (void*)label, nullptr);
}

// The toggle takes the full width at its natural height, ending at clientH, and the panel sits
// directly against it. With clientH 300, a toggle 20 high and a panel 100 high, the toggle starts
// at y = 280 and the panel at 180.
void LayoutAttrib(uint32_t frame, const FrameSizedMsg& m) {
    const uint32_t toggle = FrameGetChild(frame, GM_DECK_ATTRIB_CHILD_TOGGLE);
    MathVec2 size = {};
    FrameGetNaturalSize(&size, toggle);
    const MathVec2 at = {0.0f, m.clientH - size.y}, wide = {m.clientW, size.y};
    FrameSetRect(toggle, &at, &wide);
    const uint32_t panel = FrameGetChild(frame, GM_DECK_ATTRIB_CHILD_PANEL);
    // A hidden panel keeps its old rectangle, so showing it must be followed by a new layout pass.
    if (!FrameIsShown(panel)) return;
    const MathVec2 room = {m.clientW, std::max(0.0f, at.y)};
    MathVec2 panelSize = {};
    FrameGetDesiredSize(&panelSize, panel, &room);
    const MathVec2 panelAt = {0.0f, at.y - panelSize.y};
    FrameSetRect(panel, &panelAt, &panelSize);
}

}  // namespace

void GmDeckBarInfoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Info* info = hdr->param ? (Info*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            info = new Info{hdr->frameId, 0};
            *hdr->param = (uintptr_t)info;
            for (uint32_t i = 0; i < BAR_SLOTS; ++i) {
                FrameCreate(hdr->frameId, 0, i, GmCtlSkImageProc, nullptr, nullptr);
                FrameCreate(hdr->frameId, 0, TEXT_FIRST + i, CtlTextMlProc, nullptr, nullptr);
            }
            FillInfo(*info);
            // The cast gives the braced list a single element type, without which the loop could
            // not deduce it.
            for (uint32_t msg : {UI_MSG_AGENT_ATTRIBS, (uint32_t)UI_MSG_SKILL_BAR_REFRESH, UI_MSG_SKILL_BAR_SKILLS,
                                 UI_MSG_PREF_FLAG_CHANGED})
                FrameSubscribeMsg(hdr->frameId, msg);
            break;
        case FRAME_MSG_DESTROY:
            delete info;
            // Clearing the slot makes any later message see a null state instead of the deleted
            // one.
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_SIZED:
            if (info && p1) LayoutInfo(hdr->frameId, *(const FrameSizedMsg*)p1);
            return;
        case FRAME_MSG_MEASURE:
            if (info && p1) {
                MeasureInfo(hdr->frameId, *(const FrameMeasureMsg*)p1);
                return;
            }
            break;
        case FRAME_MSG_NOTIFY:
            if (info && p1) {
                const FrameNotifyMsg& n = *(const FrameNotifyMsg*)p1;
                // Codes from 8 up are the texts, so notifications from the icons do not switch the
                // preference.
                if (n.childCode >= TEXT_FIRST && n.notifyId == TEXT_NOTIFY_CLICK && (uintptr_t)n.p1 == 1)
                    PrSetFlag(GM_DECK_PREF_LIST_VIEW, 1);
                return;
            }
            break;
        case GM_DECK_MSG_SET_AGENT:
            if (info) {
                info->agent = (uint32_t)(uintptr_t)p1;
                FillInfo(*info);
            }
            return;
        case UI_MSG_AGENT_ATTRIBS:
        case UI_MSG_SKILL_BAR_REFRESH:
        case UI_MSG_SKILL_BAR_SKILLS:
        case UI_MSG_PREF_FLAG_CHANGED:
            // Refills on any of these messages without checking which agent or preference it
            // concerns.
            if (info) FillInfo(*info);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmDeckAttribPaneProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Attrib* a = hdr->param ? (Attrib*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            a = new Attrib{hdr->frameId, 0};
            *hdr->param = (uintptr_t)a;
            const uint32_t panel = FrameCreate(hdr->frameId, PANEL_STYLE, GM_DECK_ATTRIB_CHILD_PANEL,
                                               s_attributePanel ? s_attributePanel : FrameDefProc, nullptr, nullptr);
            const uint32_t toggle =
                FrameCreate(hdr->frameId, TOGGLE_STYLE, GM_DECK_ATTRIB_CHILD_TOGGLE, CtlBtnProc, nullptr, nullptr);
            // The saved preference sets both the button and the panel, so the two agree from the
            // start; the click handler below keeps all three in step.
            const bool shown = PrGetFlag(GM_DECK_PREF_ATTRIBUTES) != 0;
            FrameSendMsg(toggle, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)shown, nullptr);
            FrameShow(panel, shown);
            RefreshToggle(*a);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_ATTRIB_POINTS_CHANGED);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_ATTRIB_STATE_VALUE_CHANGED);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete a;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_SIZED:
            if (a && p1) LayoutAttrib(hdr->frameId, *(const FrameSizedMsg*)p1);
            return;
        case FRAME_MSG_NOTIFY:
            if (a && p1) {
                const FrameNotifyMsg& n = *(const FrameNotifyMsg*)p1;
                if (n.childCode == GM_DECK_ATTRIB_CHILD_TOGGLE && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
                    uint32_t checked = 0;
                    // The new state is asked of the button itself, then saved and applied to the
                    // panel.
                    FrameSendMsg(n.frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
                    PrSetFlag(GM_DECK_PREF_ATTRIBUTES, checked);
                    FrameShow(FrameGetChild(hdr->frameId, GM_DECK_ATTRIB_CHILD_PANEL), checked != 0);
                    FrameInvalidateLayout(hdr->frameId);
                }
                return;
            }
            break;
        case GM_DECK_MSG_SET_AGENT:
            // A repeated agent is ignored; a new one is stored before the label is rebuilt, since
            // RefreshToggle reads it from the state, and is then passed on to the panel.
            if (a && (uint32_t)(uintptr_t)p1 != a->agent) {
                a->agent = (uint32_t)(uintptr_t)p1;
                RefreshToggle(*a);
                FrameSendMsg(FrameGetChild(hdr->frameId, GM_DECK_ATTRIB_CHILD_PANEL), GM_DECK_MSG_SET_AGENT, p1,
                             nullptr);
            }
            return;
        case UI_MSG_ATTRIB_POINTS_CHANGED:
        case UI_MSG_ATTRIB_STATE_VALUE_CHANGED:
            // The payload begins with the agent id, so changes to other agents are skipped, as is
            // everything while no agent is set.
            if (a && p1 && a->agent && *(const uint32_t*)p1 == a->agent) RefreshToggle(*a);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmDeckSetAttributePanelProc(FrameProc proc) { s_attributePanel = proc; }
