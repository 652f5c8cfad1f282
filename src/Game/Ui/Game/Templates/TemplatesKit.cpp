// The template windows' shared pieces.
#include "Game/Ui/Game/Templates/TemplatesKit.h"

#include <algorithm>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlTip.h"

namespace {

// Shared pieces of the template windows: thin wrappers that query the browser list by message,
// small text helpers, and a layout that measures children and places them from the bottom edge up.
// Child codes become frame ids through Child, and an absent part becomes 0, which Desired measures
// as empty and Put ignores, so the layout needs few tests of its own. No state is kept here;
// everything is read from the frames at each call.
constexpr uint32_t NOTICE_STYLE = 0x24080, NOTICE_COLOR = 0xFFFC423B;
constexpr float BUTTON_MIN_WIDTH = 100.0f;
constexpr float LIST_MIN_WIDTH = 220.0f, LIST_MIN_HEIGHT = 260.0f, BUTTON_ROW = 4.0f * BUTTON_MIN_WIDTH;

MathVec2 Desired(uint32_t frame, float width) {
    MathVec2 size{};
    const MathVec2 limit = {width, 0.0f};
    if (frame) FrameGetDesiredSize(&size, frame, &limit);
    return size;
}

// Negative sizes become 0: in a window shorter than its button rows, height - bottom in
// TemplatesKitLayout falls below zero.
void Put(uint32_t frame, float x, float y, float w, float h) {
    if (!frame) return;
    const MathVec2 at = {x, y}, size = {std::max(w, 0.0f), std::max(h, 0.0f)};
    FrameSetRect(frame, &at, &size);
}

uint32_t Child(uint32_t frame, uint32_t code) { return code == ~0u ? 0 : FrameGetChild(frame, code); }

}  // namespace

uint32_t TemplatesKitButton(uint32_t parent, uint32_t style, uint32_t code, uint32_t textId) {
    return FrameCreate(parent, style, code, UiCtlBtnProc, (void*)TextCode(textId), nullptr);
}

void TemplatesKitLabel(uint32_t button, uint32_t textId) { CtlBtnSetText(button, TextCode(textId)); }

void TemplatesKitClick(uint32_t button) {
    if (button && FrameIsEnabled(button)) CtlSendMsg85(button);
}

// The preset {0, 1} means nothing is selected, the same answer the list gives, so it also stands
// when the message goes unanswered.
TemplatesListSelection TemplatesKitSelection(uint32_t list) {
    TemplatesListSelection s = {0, 1};
    FrameSendMsg(list, TEMPLATES_LIST_MSG_GET_SELECTION, nullptr, &s);
    return s;
}

std::u16string TemplatesKitPath(uint32_t list) {
    char16_t path[TEMPLATES_PATH_CHARS] = {};
    FrameSendMsg(list, TEMPLATES_LIST_MSG_GET_PATH, nullptr, path);
    return path;
}

// Drops the folder's leading backslash: "\a\b\" and "x" give "a\b\x". The name is written even
// when the answer is false, and the strict comparison leaves room for the terminator.
bool TemplatesKitJoin(const std::u16string& path, const std::u16string& typed, std::u16string* name) {
    *name = path.substr(path.empty() ? 0 : 1) + typed;
    return name->size() < TEMPLATES_PATH_CHARS;
}

// Only the id counts, so {0, 1} for no selection gives the same text as the ".." row.
uint32_t TemplatesKitOpenText(const TemplatesListSelection& s) {
    return s.id ? TEMPLATES_TEXT_OPEN : TEMPLATES_TEXT_UP;
}

std::u16string TemplatesKitEditText(uint32_t edit) {
    char16_t text[TEMPLATES_PATH_CHARS] = {};
    if (edit) CtlEditGetText(edit, TEMPLATES_PATH_CHARS, text);
    return text;
}

const char16_t* TemplatesKitLiteral(const std::u16string& text) {
    return TextCodeFormat(TEMPLATES_TEXT_LITERAL, TEXT_PARAM_STR1, text.c_str(), TEXT_PARAM_END);
}

void TemplatesKitHeroNotice(uint32_t parent, uint32_t code, const char16_t* codedText) {
    // A notice already there stays as it is, so a second call with another text changes nothing.
    if (FrameGetChild(parent, code)) return;
    const uint32_t notice = FrameCreate(parent, NOTICE_STYLE, code, CtlTextProc, (void*)codedText, nullptr);
    FramePushClass(notice, UiCtlTipProc, 0);
    FrameSetMouseFlags(notice, 0x11, 0);
    FrameSetDepthLayer(notice, 1);
    uint32_t color = NOTICE_COLOR;
    FrameSendMsg(notice, CTL_TEXT_MSG_SET_COLOR, &color, nullptr);
}

// y runs upward from the bottom edge. With a gap of 8, two shown left buttons that want 80 and 130
// land at x 0 (width 100, the minimum) and x 108 (width 130).
void TemplatesKitLayout(uint32_t frame, const TemplatesKitParts& parts, float width, float height) {
    const float gap = FrameGetFontHeight(frame) / 2.0f;
    float rowHeight = 0.0f, x = 0.0f;
    for (uint32_t i = 0; i < parts.leftCount; ++i) {
        const uint32_t button = Child(frame, parts.left[i]);
        // A hidden left button takes no room and the later ones close up; the right button is
        // placed whether shown or not.
        if (!button || !FrameIsShown(button)) continue;
        const MathVec2 size = Desired(button, width);
        const float w = std::max(size.x, BUTTON_MIN_WIDTH);
        Put(button, x, 0.0f, w, size.y);
        x += w + gap;
        rowHeight = std::max(rowHeight, size.y);
    }
    if (const uint32_t right = Child(frame, parts.right)) {
        const MathVec2 size = Desired(right, width);
        const float w = std::max(size.x, BUTTON_MIN_WIDTH);
        Put(right, width - w, 0.0f, w, size.y);
        rowHeight = std::max(rowHeight, size.y);
    }
    float bottom = rowHeight + gap;
    const uint32_t label = Child(frame, parts.label), box = Child(frame, parts.box);
    // The label is placed only together with a box. Both are centred on the taller one: a label of
    // 12 beside a box of 20 is raised by 4.
    if (box) {
        const MathVec2 labelSize = Desired(label, width);
        const MathVec2 boxSize = Desired(box, width);
        const float row = std::max(labelSize.y, boxSize.y);
        Put(label, 0.0f, bottom + (row - labelSize.y) / 2.0f, labelSize.x, labelSize.y);
        const float left = label ? labelSize.x + gap : 0.0f;
        Put(box, left, bottom + (row - boxSize.y) / 2.0f, width - left, boxSize.y);
        bottom += row + gap;
    }
    float listWidth = width;
    if (const uint32_t summary = Child(frame, parts.summary)) {
        // The summary is measured against half the width, and the list gets what is left: at width
        // 600 and gap 8, a summary of 220 starts at x 380 and the list is 372 wide.
        const MathVec2 size = Desired(summary, width / 2.0f);
        Put(summary, width - size.x, bottom, size.x, height - bottom);
        listWidth = width - size.x - gap;
    }
    Put(Child(frame, parts.list), 0.0f, bottom, listWidth, height - bottom);
    // The notice lies over the top of the list and summary and does not shrink them.
    if (const uint32_t notice = Child(frame, parts.notice)) {
        const MathVec2 size = Desired(notice, width);
        Put(notice, 0.0f, height - size.y, width, size.y);
    }
}

void TemplatesKitDefaultSize(uint32_t frame, uint32_t summaryCode) {
    // The huge limit lets the summary report its width without being held to a window's size.
    const MathVec2 summary = Desired(FrameGetChild(frame, summaryCode), 1.0e6f);
    const float gap = FrameGetFontHeight(frame) / 2.0f;
    // With a gap of 8 and a summary of 250 by 300, the width is max(424, 478) = 478 and the height
    // 300 + 32 + 40 = 372.
    const float width = std::max(BUTTON_ROW + 3.0f * gap, LIST_MIN_WIDTH + gap + summary.x);
    const float height = std::max(LIST_MIN_HEIGHT, summary.y) + 4.0f * gap + 40.0f;
    FrameSetDefSize(frame, (uint32_t)width, (uint32_t)height);
}
