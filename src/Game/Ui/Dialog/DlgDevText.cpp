// The text style sheet: a sample and the properties of every text style, then a sample of
// each named colour of the text mark-up; and the game view's developer commands that open
// the tool windows.
#include <cstdarg>
#include <cstdio>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstFont.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Dialog/DlgDev.h"
#include "Game/Ui/UiScreens.h"

namespace {

// Bits that DlgDevTextProc adds to the window's own style while its class is being created.
constexpr uint32_t DEV_TEXT_ADDED_STYLE = 0x20;
constexpr uint32_t DEV_TEXT_LITERAL = 8;
constexpr uint32_t DEV_TEXT_SAMPLE = 41;  // the string files' sample sentence
constexpr uint32_t DEV_TEXT_VIEW_STYLE = 0x20380;
constexpr uint32_t DEV_TEXT_DESCRIPTION_COLOR = 0xFFC7F0FE;
constexpr uint32_t DEV_TEXT_COLOR_STYLE = 9;
constexpr uint32_t DEV_TEXT_DLG_FLAGS = 0x59;  // close button, corner grip, title band
constexpr uint32_t DEV_SOUND_DLG_FLAGS = 0x41;  // close button, title band
constexpr uint32_t DEV_SOUND_STYLE = 0x20;
constexpr uint32_t DEV_COLOR_CHARS = 128;

// Indexed by text style number. A question mark stands for a style that has no name here, and
// DlgDevTextDescribe falls back to the same mark for numbers past the table.
constexpr const char* DEV_STYLE_NAMES[CONST_TEXT_STYLES] = {
    "BODY",   "BODY_EMPHASIS", "BODY_DEEMPHASIS", "CONTROL",     "CONTROL_DISABLED",
    "CONTROL_HIGHLIGHT", "TITLEBAR", "HEADER_1", "HEADER_2", "BANNER_SUB", "BANNER", "CINECAPTION", "?", "?", "?"};
// Indexed by font number, which is not the style number: TITLEBAR is font 2 here but style 6
// above.
constexpr const char* DEV_FONT_NAMES[8] = {"BODY",     "BODY_EMPHASIS", "TITLEBAR", "HEADER_1",
                                           "HEADER_2", "CINECAPTION",   "BANNER_SUB", "BANNER"};
// One flag of a text style and the words shown for it. DlgDevTextEffects clears the bits one entry
// at a time.
struct Effect {
    uint32_t bit;
    const char* name;
};
// The order here is the order in which the names are printed.
constexpr Effect DEV_EFFECTS[] = {{0x1, "Bold"},     {0x2, "Hotkey"},         {0x4, "Inverse"},
                                  {0x8, "Outline"},  {0x10, "Shadow"},        {0x20, "Shadow Inverse"},
                                  {0x40, "Shadow Soft"}, {0x80, "Strikeout"}, {0x100, "Underline"}};
// Each name is used twice by CreateSheet, as the argument of the colour tag and as the visible
// sample text.
constexpr const char16_t* DEV_COLOR_NAMES[] = {
    u"@CinName",   u"@ItemCommon", u"@ItemEnhance", u"@ItemUncommon", u"@ItemRare",
    u"@ItemUnique", u"@ItemDull",   u"@ItemBasic",   u"@ItemBonus",    u"@ItemAssign",
    u"@ItemCustom", u"@ItemRestrict", u"@Label",    u"@Quest",        u"@Warning"};

// Formats into a fixed buffer and appends the result widened byte by byte, so anything past 255
// characters is cut. The cast through unsigned char keeps bytes above 0x7F from being
// sign-extended into wrong code units.
void Append(std::u16string* out, const char* format, ...) {
    char narrow[256];
    va_list args;
    va_start(args, format);
    vsnprintf(narrow, sizeof(narrow), format, args);
    va_end(args);
    for (const char* c = narrow; *c; ++c) out->push_back((char16_t)(unsigned char)*c);
}

// A fixed string shown through text 8, as it stands.
const char16_t* Literal(Array<char16_t>* coded, const char16_t* text) {
    // The caller owns the buffer, so one array can serve many calls as long as each result is
    // handed on before the next call reuses it.
    return TextCodeFormatToBuffer(coded, DEV_TEXT_LITERAL, TEXT_PARAM_STR1, text, TEXT_PARAM_END);
}

// Builds the window's content on FRAME_MSG_CREATE: a view under child code 0, a frame list as its
// page, then the items. The measure case of DlgDevTextProc finds the view again by that code 0.
void CreateSheet(uint32_t frameId) {
    CtlViewFrameDesc page = {0, CtlFrameListProc, nullptr};
    const uint32_t view = FrameCreate(frameId, DEV_TEXT_VIEW_STYLE, 0, UiCtlViewProc, &page, nullptr);
    const uint32_t list = CtlViewGetPage(view);
    // Runs on through both loops so that no two items share a code: style s takes 2s for its
    // sample and 2s + 1 for its description, and the colours follow after the last style.
    uint32_t code = 0;
    Array<char16_t> coded;
    for (uint32_t style = 0; style < CONST_TEXT_STYLES; ++style) {
        const uint32_t sample = CtlFrameListAddItem(list, 0, code++, CtlTextProc, nullptr);
        // The sample is drawn in the style it demonstrates, while the description below it keeps
        // the control's default style and only changes colour.
        FrameSetTextStyle(sample, style);
        CtlTextSetCodedText(sample, TextCode(DEV_TEXT_SAMPLE));
        const uint32_t about = CtlFrameListAddItem(list, 0, code++, CtlTextProc, nullptr);
        FrameSendMsg(about, CTL_TEXT_MSG_SET_COLOR, (void*)&DEV_TEXT_DESCRIPTION_COLOR, nullptr);
        CtlTextSetCodedText(about, Literal(&coded, DlgDevTextDescribe(style).c_str()));
    }
    for (const char16_t* name : DEV_COLOR_NAMES) {
        std::u16string markup = u"<c=";
        markup += name;
        markup += u">";
        markup += name;
        markup += u"</c>";
        // The longest names have 13 characters, which gives 3 + 13 + 1 + 13 + 4 = 34, so the limit
        // does not touch the present list. A name long enough to reach it would lose its closing
        // tag first.
        if (markup.size() > DEV_COLOR_CHARS) markup.resize(DEV_COLOR_CHARS);
        const uint32_t item = CtlFrameListAddItem(list, 0, code++, CtlTextMlProc, nullptr);
        FrameSetTextStyle(item, DEV_TEXT_COLOR_STYLE);
        CtlTextMlSetCodedText(item, Literal(&coded, markup.c_str()));
    }
    FramePushClass(frameId, UiCtlDlgProc, DEV_TEXT_DLG_FLAGS);
    FrameSetTitle(frameId, Literal(&coded, u"DlgDevText"));
}

}  // namespace

// Builds the effects line by removing each known bit from a copy of the flags. 0x11 gives "0x11
// (Bold, Shadow)", 0x201 gives "0x201 (Bold, ?)", and 0 gives just the number without brackets.
std::u16string DlgDevTextEffects(uint32_t effects) {
    std::u16string out;
    Append(&out, "    * Effects: %#x", effects);
    if (!effects) return out;
    Append(&out, " (");
    // Holds the bits not yet named. When it reaches zero the current name is the last one, which
    // decides between a closing bracket and a comma.
    uint32_t left = effects;
    for (const Effect& e : DEV_EFFECTS) {
        if (!(left & e.bit)) continue;
        left &= ~e.bit;
        if (!left) {
            Append(&out, "%s)", e.name);
            return out;
        }
        Append(&out, "%s, ", e.name);
    }
    // Reached only when bits outside the table remain, so the question mark stands for all of them
    // together.
    Append(&out, "?)");
    return out;
}

// Collects the description from two sources: font, flags and colour come from the style's constant
// record, the height from the frame system by style number. CreateSheet shows the result under the
// matching sample.
std::u16string DlgDevTextDescribe(uint32_t style) {
    const ConstTextStyle* s = ConstTxtStyleGet(style);
    std::u16string out;
    const char* styleName = style < CONST_TEXT_STYLES ? DEV_STYLE_NAMES[style] : "?";
    const char* fontName = s->font < 8 ? DEV_FONT_NAMES[s->font] : "?";
    Append(&out, "    * Style: %s (%d)\n    * Font: %s (%d)\n", styleName, (int)style, fontName, (int)s->font);
    out += DlgDevTextEffects(s->flags);
    Append(&out, "\n");
    Append(&out, "    * Color (RGB): 0x%X%X%X (%u, %u, %u)\n", s->red, s->green, s->blue, s->red, s->green, s->blue);
    Append(&out, "    * Height: %.1f\n\n", (double)FrameTextStyleGetHeight(style));
    return out;
}

void DlgDevTextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        // The bits are added with OR, so those the creator passed stay set.
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->style |= DEV_TEXT_ADDED_STYLE; return;
        case FRAME_MSG_CREATE: CreateSheet(hdr->frameId); return;
        // The window wants whatever size its view wants within the space offered. Without a view
        // or a place for the result, nothing is written.
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            const uint32_t view = FrameGetChild(hdr->frameId, 0);
            if (view && m->result) {
                const MathVec2 max = {m->availW, m->availH};
                FrameGetDesiredSize(m->result, view, &max);
            }
            return;
        }
        default: break;
    }
    // Everything else is the frame system's.
    FrameDefProc(hdr, p1, p2);
}

// The two commands behave differently when repeated: the sound window is toggled, so a second
// command closes it, while the text window stays open and the command does nothing. Both are
// looked up by child code under the game view, which keeps each to a single window.
void DlgDevRunCommand(uint32_t gameView, uint32_t command) {
    if (command == DLG_DEV_COMMAND_SOUND) {
        if (const uint32_t open = FrameGetChild(gameView, DLG_DEV_CHILD_SOUND)) {
            FrameDestroy(open);
            return;
        }
        const uint32_t tuner =
            FrameCreate(gameView, DEV_SOUND_STYLE, DLG_DEV_CHILD_SOUND, DlgDevSoundProc, nullptr, nullptr);
        FramePushClass(tuner, UiCtlDlgProc, DEV_SOUND_DLG_FLAGS);
    } else if (command == DLG_DEV_COMMAND_TEXT) {
        if (FrameGetChild(gameView, DLG_DEV_CHILD_TEXT)) return;
        FrameCreate(gameView, 0, DLG_DEV_CHILD_TEXT, DlgDevTextProc, nullptr, u"DevText");
        // The form is applied to the game view, not to the new window, and only once the window
        // exists among its children.
        FrameApplyForm(gameView, u"GmView-Dialog");
    }
}
