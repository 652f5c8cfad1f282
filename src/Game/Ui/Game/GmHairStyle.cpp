// The stylist window: its choices, their setters and ranges, the cost line and the request.
#include "Game/Ui/Game/GmHairStyle.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/ConstChar.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Ui.h"

namespace {

constexpr uint32_t TEXT_APPLY = 87740, TEXT_CANCEL = 24, TEXT_RANDOM = 34, TEXT_COLOR = 84435, TEXT_STYLE = 84434,
                   TEXT_SCALE = 84438, TEXT_SKIN = 84437, TEXT_FACE = 84436, TEXT_INFO = 87540,
                   TEXT_INFO_NO_USES = 87739, TEXT_GENDER = 84439, TEXT_HELM = 84440, TEXT_YES = 25, TEXT_NO = 26,
                   TEXT_OK = 23;
constexpr uint32_t APPLY_STYLE = 0x40000, PREVIEW_STYLE = 0x1040, CHECK_STYLE = 0x10100;
constexpr uint32_t CONFIRM_STYLE = 0x254000, NOTICE_STYLE = 0x88000;
constexpr int32_t SIZE_MAX_INDEX = 15;
constexpr uint32_t SIZE_BIAS = 8, SIZE_MASK = 15;

// The appearance kinds whose counts the chapters give, by the choice they bound.
constexpr uint32_t KIND_FACE = 0, KIND_HAIR_COLOR = 1, KIND_HAIR_STYLE = 2, KIND_SKIN = 7;
constexpr uint32_t CHAPTERS = 3;

// These index the window's own arrays and are not appearance field numbers: SKIN is 3 here, while
// GM_HAIR_FIELD_SKIN_COLOR is 7 and field 3 is the profession. SIZE stands last so that loops
// below SIZE cover just the four picker choices.
enum Field : uint32_t { FACE, HAIR_COLOR, HAIR_STYLE, SKIN, SIZE, FIELDS };

struct FieldRow {
    uint32_t previewMsg;
    uint32_t child;  // the picker or the slider
};
// The rows stand in the order of Field, because Set uses one number to index this table, value and
// max.
constexpr FieldRow FIELD_ROWS[FIELDS] = {
    {GM_HAIR_PREVIEW_MSG_FACE, GM_HAIR_CHILD_FACE_PICKER},
    {GM_HAIR_PREVIEW_MSG_HAIR_COLOR, GM_HAIR_CHILD_COLOR_PICKER},
    {GM_HAIR_PREVIEW_MSG_HAIR_STYLE, GM_HAIR_CHILD_STYLE_PICKER},
    {GM_HAIR_PREVIEW_MSG_SKIN_COLOR, GM_HAIR_CHILD_SKIN_PICKER},
    {GM_HAIR_PREVIEW_MSG_SIZE, GM_HAIR_CHILD_SIZE_SLIDER},
};

// The window's state, kept through the frame's param slot from create to destroy. value holds -1
// until Set stores a choice, max is the largest index allowed and not a count, and sexToggle is
// relative to the player's sex, 1 meaning the other one.
struct Window {
    uint32_t frameId;
    int32_t value[FIELDS];
    uint32_t sexToggle;
    int32_t max[FIELDS];
};

Window* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Window*)*hdr->param : nullptr; }

// Read afresh on each call, so comparing and composing work from the player's current appearance
// and not from the one the window opened with.
uint32_t PlayerAppearance() {
    CpsSummary summary = {};
    CpsPlayerGetSummary(nullptr, &summary);
    return summary.appearance;
}

uint32_t Field(uint32_t appearance, uint32_t field) { return CharCliAppearanceUnpack(field, appearance); }

// A kind's choices over the three chapters; a profession the tables do not have (the
// appearance is the server's) has none.
uint32_t Count(uint32_t kind, uint32_t profession, uint32_t sex) {
    // Profession 0, a profession past the table or a sex above 1 ends here, before it can reach
    // the per-chapter lookup.
    if (!profession || profession >= CHAR_PROFESSIONS || sex > 1) return 0;
    uint32_t n = 0;
    for (uint32_t chapter = 0; chapter < CHAPTERS; ++chapter) n += ConstCharGetAppearanceCount(kind, chapter, profession, sex);
    return n;
}

// The sex the choices are made for. The toggle turns 0 into 1 and any other value into 0, the same
// rule SendBase and GmHairStyleComposeAppearance follow, so limits, figures and request agree.
uint32_t Sex(const Window& w) {
    const uint32_t sex = Field(PlayerAppearance(), GM_HAIR_FIELD_SEX);
    return w.sexToggle ? (sex == 0 ? 1 : 0) : sex;
}

// Turns counts into largest indexes: 12 choices give 11, and a kind without choices gives 0,
// leaving index 0 as its one allowed value. It reads sexToggle through Sex, so the toggle must be
// set first. The children learn the result from SendMaxima, and stored values are fitted to it by
// Set.
void ComputeMaxima(Window& w) {
    const uint32_t profession = Field(PlayerAppearance(), GM_HAIR_FIELD_PROFESSION);
    if (!profession || profession >= CHAR_PROFESSIONS)
        LogMsg(LOG_ERROR, u"GmHairStyle: the player's profession %u has no appearance choices", profession);
    const uint32_t sex = Sex(w);
    const uint32_t kinds[SIZE] = {KIND_FACE, KIND_HAIR_COLOR, KIND_HAIR_STYLE, KIND_SKIN};
    for (uint32_t f = 0; f < SIZE; ++f) {
        const uint32_t n = Count(kinds[f], profession, sex);
        w.max[f] = n ? (int32_t)n - 1 : 0;
    }
    w.max[SIZE] = SIZE_MAX_INDEX;
}

// Brings a value into range, stores it, then tells both the preview and the choice's own control.
// With a max of 7, 8 wraps to 0, 9 or more becomes 7, and a negative value becomes 0. The maxima
// must be computed before the first call.
void Set(Window& w, uint32_t field, int32_t value) {
    // An unchanged size is dropped before anything is sent, so a slider notice repeating the
    // current value goes no further.
    if (field == SIZE && value == w.value[SIZE]) return;
    if (value == w.max[field] + 1) value = 0;
    else if (value > w.max[field]) value = w.max[field];
    else if (value < 0) value = 0;
    w.value[field] = value;
    const uint32_t f = w.frameId;
    FrameSendMsg(FrameGetChild(f, GM_HAIR_CHILD_PREVIEW), FIELD_ROWS[field].previewMsg, (void*)(uintptr_t)value, nullptr);
    const uint32_t child = FrameGetChild(f, FIELD_ROWS[field].child);
    if (field == SIZE) FrameSendMsg(child, CTL_SLIDER_MSG_SET_VALUE, (void*)(intptr_t)value, nullptr);
    else FrameSendMsg(child, GM_HAIR_PICKER_MSG_SELECT, (void*)(uintptr_t)value, nullptr);
}

// Runs the stored values through Set again after the maxima changed, which selects them in the
// rebuilt pickers and fits them to the new range. If a max falls from 9 to 6, a value of 9 becomes
// 6 and a value of 7 becomes 0.
void SetAll(Window& w) {
    for (uint32_t f = 0; f < FIELDS; ++f) {
        const int32_t v = w.value[f];
        if (f == SIZE) w.value[f] = -1;  // re-sent even when it stays
        Set(w, f, v);
    }
}

GmHairStyleChoice Choice(const Window& w) {
    return {w.value[FACE], w.value[HAIR_COLOR], w.value[HAIR_STYLE], w.value[SKIN], w.value[SIZE]};
}

bool Checked(uint32_t f, uint32_t child) {
    uint32_t checked = 0;
    FrameSendMsg(FrameGetChild(f, child), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    return checked != 0;
}

// Tells whether there is something to apply. A checked gender box is enough; otherwise the picker
// values and the size are compared with the player's fields. The size is compared on the window's
// scale, where a field of 8 counts as 0, 0 as 8 and 7 as 15.
bool Pending(const Window& w) {
    if (Checked(w.frameId, GM_HAIR_CHILD_GENDER)) return true;
    const uint32_t a = PlayerAppearance();
    const uint32_t fields[SIZE] = {GM_HAIR_FIELD_FACE, GM_HAIR_FIELD_HAIR_COLOR, GM_HAIR_FIELD_HAIR_STYLE,
                                   GM_HAIR_FIELD_SKIN_COLOR};
    for (uint32_t f = 0; f < SIZE; ++f)
        if (w.value[f] != (int32_t)Field(a, fields[f])) return true;
    return w.value[SIZE] != (int32_t)((Field(a, GM_HAIR_FIELD_SIZE) - SIZE_BIAS) & SIZE_MASK);
}

bool StyleUsesLeft() { return AcctCliFeatureGetRemaining(GM_HAIR_FEATURE_STYLE) != 0; }
bool MakeoverUsesLeft() { return AcctCliFeatureGetRemaining(GM_HAIR_FEATURE_MAKEOVER) != 0; }

// The service a change uses: a sex change, or a style without uses left, takes a makeover.
bool UsesMakeover(const Window& w) { return Checked(w.frameId, GM_HAIR_CHILD_GENDER) || !StyleUsesLeft(); }

// Shows the cost line and enables Apply only while something is pending. The makeover text goes
// with a checked gender box, or with no style uses but some makeover uses; with neither kind left
// and the box clear, the plain cost text is shown.
void UpdateCost(const Window& w) {
    const uint32_t f = w.frameId;
    const bool pending = Pending(w);
    const uint32_t cost = FrameGetChild(f, GM_HAIR_CHILD_COST);
    if (pending) {
        const bool makeover =
            Checked(f, GM_HAIR_CHILD_GENDER) || (!StyleUsesLeft() && MakeoverUsesLeft());
        CtlTextMlSetCodedText(cost, TextCode(makeover ? GM_HAIR_TEXT_COST_MAKEOVER : GM_HAIR_TEXT_COST));
    }
    FrameShow(cost, pending);
    FrameEnable(FrameGetChild(f, GM_HAIR_CHILD_APPLY), pending);
}

// Gives the pickers the appearance their figures start from, with the sex turned over while the
// toggle is on. The loop relies on the four pickers having consecutive child codes, 14 to 17, and
// stops before the slider at 18.
void SendBase(const Window& w) {
    uint32_t base = PlayerAppearance();
    if (w.sexToggle) {
        const uint32_t sex = Field(base, GM_HAIR_FIELD_SEX);
        // Packing all ones yields the field's mask, so the old sex is cleared before the new one
        // is put in.
        base = (base & ~CharCliAppearancePack(GM_HAIR_FIELD_SEX, 0xFFFFFFFFu)) |
               CharCliAppearancePack(GM_HAIR_FIELD_SEX, sex == 0 ? 1 : 0);
    }
    for (uint32_t child = GM_HAIR_CHILD_STYLE_PICKER; child <= GM_HAIR_CHILD_SKIN_PICKER; ++child)
        FrameSendMsg(FrameGetChild(w.frameId, child), GM_HAIR_PICKER_MSG_SET_BASE, (void*)(uintptr_t)base, nullptr);
}

// A picker rebuilds its items on this message and draws them from the base it holds at that time,
// so both callers send the base afterwards to have them drawn from the right one.
void SendMaxima(const Window& w) {
    const uint32_t pickers[SIZE] = {GM_HAIR_CHILD_FACE_PICKER, GM_HAIR_CHILD_COLOR_PICKER, GM_HAIR_CHILD_STYLE_PICKER,
                                    GM_HAIR_CHILD_SKIN_PICKER};
    for (uint32_t f = 0; f < SIZE; ++f)
        FrameSendMsg(FrameGetChild(w.frameId, pickers[f]), GM_HAIR_PICKER_MSG_SET_MAX, (void*)(uintptr_t)w.max[f],
                     nullptr);
}

void Refresh(const Window& w) {
    for (uint32_t child = GM_HAIR_CHILD_STYLE_PICKER; child <= GM_HAIR_CHILD_SKIN_PICKER; ++child)
        FrameSendMsg(FrameGetChild(w.frameId, child), GM_HAIR_PICKER_MSG_REFRESH, nullptr, nullptr);
}

// The order matters: the toggle is stored first because ComputeMaxima and SendBase read it, and
// the pickers get their new limits before SetAll selects in them. The preview is told of the
// toggle separately, since it composes its own look.
void Gender(Window& w) {
    w.sexToggle = Checked(w.frameId, GM_HAIR_CHILD_GENDER) ? 1 : 0;
    FrameSendMsg(FrameGetChild(w.frameId, GM_HAIR_CHILD_PREVIEW), GM_HAIR_PREVIEW_MSG_SEX, (void*)(uintptr_t)w.sexToggle,
                 nullptr);
    ComputeMaxima(w);
    SendMaxima(w);
    SetAll(w);
    UpdateCost(w);
    SendBase(w);
}

// Draws each picker choice from the count that ComputeMaxima also uses, so the index is already in
// range: with 12 choices the remainder is 0 to 11. A kind without choices keeps its value, and
// neither size nor sex is drawn.
void Randomize(Window& w) {
    const uint32_t profession = Field(PlayerAppearance(), GM_HAIR_FIELD_PROFESSION);
    const uint32_t sex = Sex(w);
    const uint32_t kinds[SIZE] = {KIND_FACE, KIND_HAIR_COLOR, KIND_HAIR_STYLE, KIND_SKIN};
    for (uint32_t f = 0; f < SIZE; ++f)
        if (const uint32_t n = Count(kinds[f], profession, sex)) Set(w, f, (int32_t)(RandUnsigned() % n));
}

// Only opens a box; the change goes out from Send once the box reports yes. The uses checked are
// those of the service needed: with the gender box checked, 3 style uses and no makeover use lead
// to the notice, while with it clear, no style use and 2 makeover uses lead to the makeover
// question. A game master is asked even without uses.
void Apply(const Window& w) {
    const bool makeover = UsesMakeover(w);
    const bool usesLeft = makeover ? MakeoverUsesLeft() : StyleUsesLeft();
    const uint32_t f = w.frameId;
    if (usesLeft || MissionCliIsGameMaster()) {
        const uint32_t box = FrameCreate(f, CONFIRM_STYLE, GM_HAIR_CHILD_CONFIRM, UiCtlMsgBoxProc,
                                         (void*)TextCode(makeover ? GM_HAIR_TEXT_ASK_MAKEOVER : GM_HAIR_TEXT_ASK), nullptr);
        FramePushClass(box, UiCtlDlgProc, 0);
        FrameSendMsg(box, DLG_MSG_SET_YES_TEXT, (void*)TextCode(TEXT_YES), nullptr);
        FrameSendMsg(box, DLG_MSG_SET_NO_TEXT, (void*)TextCode(TEXT_NO), nullptr);
        return;
    }
    const uint32_t box =
        FrameCreate(f, NOTICE_STYLE, GM_HAIR_CHILD_CONFIRM, UiCtlMsgBoxProc, (void*)TextCode(GM_HAIR_TEXT_NO_USES), nullptr);
    FramePushClass(box, UiCtlDlgProc, 0);
    FrameSendMsg(box, DLG_MSG_SET_OK_TEXT, (void*)TextCode(TEXT_OK), nullptr);
}

// Composes from the appearance of this moment, so fields the window does not handle keep their
// current values. Destroying the frame comes last because the destroy handler deletes the record
// behind w, and nothing may read w after that.
void Send(const Window& w) {
    CharCliChangeAppearance(GmHairStyleComposeAppearance(PlayerAppearance(), Choice(w), w.sexToggle != 0));
    UiPlaySound(UiArtPath(GM_HAIR_SOUND_APPLY).path, false);
    FrameDestroy(w.frameId);
}

// The children are created before the form is applied and before messages look them up by code.
// The maxima are then computed before Set clamps the starting values, and the closing Refresh
// scrolls each picker to its selected item.
void Create(Window& w) {
    const uint32_t f = w.frameId;
    FrameCreate(f, APPLY_STYLE, GM_HAIR_CHILD_APPLY, UiCtlBtnProc, (void*)TextCode(TEXT_APPLY), u"Apply");
    FrameCreate(f, 0, GM_HAIR_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), u"Cancel");
    FrameCreate(f, 0, GM_HAIR_CHILD_RANDOM, UiCtlBtnProc, (void*)TextCode(TEXT_RANDOM), u"Random");
    FrameCreate(f, PREVIEW_STYLE, GM_HAIR_CHILD_PREVIEW, GmHairStylePreviewProc, nullptr, u"Preview");
    struct Label {
        uint32_t child, text;
        const char16_t* name;
    };
    const Label labels[] = {{GM_HAIR_CHILD_COLOR_LABEL, TEXT_COLOR, u"ColorLabel"},
                            {GM_HAIR_CHILD_STYLE_LABEL, TEXT_STYLE, u"StyleLabel"},
                            {GM_HAIR_CHILD_SCALE_LABEL, TEXT_SCALE, u"ScaleLabel"},
                            {GM_HAIR_CHILD_SKIN_COLOR_LABEL, TEXT_SKIN, u"SkinColorLabel"},
                            {GM_HAIR_CHILD_FACE_LABEL, TEXT_FACE, u"FaceLabel"}};
    for (const Label& l : labels) FrameCreate(f, 0, l.child, CtlTextProc, (void*)TextCode(l.text), l.name);
    const uint32_t style = AcctCliFeatureGetRemaining(GM_HAIR_FEATURE_STYLE);
    const uint32_t makeover = AcctCliFeatureGetRemaining(GM_HAIR_FEATURE_MAKEOVER);
    const uint32_t info = FrameCreate(f, 0, GM_HAIR_CHILD_INFO, CtlTextMlProc, nullptr, u"InfoText");
    CtlTextMlSetCodedText(info, TextCodeFormat(style || makeover ? TEXT_INFO : TEXT_INFO_NO_USES, TEXT_PARAM_NUM1, style,
                                               TEXT_PARAM_NUM2, makeover, TEXT_PARAM_END));
    const uint32_t cost = FrameCreate(f, 0, GM_HAIR_CHILD_COST, CtlTextMlProc, nullptr, u"CostText");
    FrameShow(cost, false);
    FrameCreate(f, CHECK_STYLE, GM_HAIR_CHILD_GENDER, UiCtlBtnProc, (void*)TextCode(TEXT_GENDER), u"CheckboxGender");
    FrameCreate(f, CHECK_STYLE, GM_HAIR_CHILD_HELM, UiCtlBtnProc, (void*)TextCode(TEXT_HELM), u"CheckboxHelm");
    struct Picker {
        uint32_t child, kind;
        const char16_t* name;
    };
    const Picker pickers[] = {{GM_HAIR_CHILD_STYLE_PICKER, GM_HAIR_FIELD_HAIR_STYLE, u"HairStylePicker"},
                              {GM_HAIR_CHILD_COLOR_PICKER, GM_HAIR_FIELD_HAIR_COLOR, u"HairColorPicker"},
                              {GM_HAIR_CHILD_FACE_PICKER, GM_HAIR_FIELD_FACE, u"FacePicker"},
                              {GM_HAIR_CHILD_SKIN_PICKER, GM_HAIR_FIELD_SKIN_COLOR, u"SkinColorPicker"}};
    for (const Picker& p : pickers) {
        const uint32_t picker = FrameCreate(f, 0, p.child, GmHairStylePickerProc, nullptr, p.name);
        // Until this message a picker varies the face, so each is told its field before SendMaxima
        // makes it build items.
        FrameSendMsg(picker, GM_HAIR_PICKER_MSG_SET_KIND, (void*)(uintptr_t)p.kind, nullptr);
    }
    const CtlSliderRange range = {0, SIZE_MAX_INDEX};
    FrameCreate(f, 0, GM_HAIR_CHILD_SIZE_SLIDER, UiCtlSliderProc, (void*)&range, u"SizeSlider");
    FrameApplyForm(f, u"GmView-Hair");

    const uint32_t a = PlayerAppearance();
    // Taking 8 off modulo 16 turns the size field into the slider's scale, and
    // GmHairStyleComposeAppearance does the same on the way back, since doing it twice restores
    // the start: 3 becomes 11, then 3 again.
    const int32_t start[FIELDS] = {(int32_t)Field(a, GM_HAIR_FIELD_FACE), (int32_t)Field(a, GM_HAIR_FIELD_HAIR_COLOR),
                                   (int32_t)Field(a, GM_HAIR_FIELD_HAIR_STYLE), (int32_t)Field(a, GM_HAIR_FIELD_SKIN_COLOR),
                                   (int32_t)((Field(a, GM_HAIR_FIELD_SIZE) - SIZE_BIAS) & SIZE_MASK)};
    FrameSendMsg(FrameGetChild(f, GM_HAIR_CHILD_GENDER), CTL_BTN_MSG_SET_CHECKED, nullptr, nullptr);
    FrameSendMsg(FrameGetChild(f, GM_HAIR_CHILD_PREVIEW), GM_HAIR_PREVIEW_MSG_SEX, nullptr, nullptr);
    ComputeMaxima(w);
    SendMaxima(w);
    SendBase(w);
    for (uint32_t field = 0; field < FIELDS; ++field) Set(w, field, start[field]);
    UpdateCost(w);
    Refresh(w);
}

// Cases that break go on to UpdateCost because a choice may have changed; Gender updates the cost
// itself. Cancel and a confirmed send must return instead, as UpdateCost would read a record whose
// window has been destroyed.
void OnNotify(Window& w, const FrameNotifyMsg& n) {
    const int32_t value = (int32_t)(intptr_t)n.p1;
    switch (n.childCode) {
    case GM_HAIR_CHILD_APPLY:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICK) Apply(w);
        return;
    case GM_HAIR_CHILD_CANCEL:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICK) FrameDestroy(w.frameId);
        return;
    case GM_HAIR_CHILD_CONFIRM:
        if (n.notifyId == DLG_MSG_NOTIFY_YES) Send(w);
        return;
    case GM_HAIR_CHILD_RANDOM:
        if (n.notifyId != CTL_BTN_NOTIFY_CLICK) return;
        Randomize(w);
        break;
    case GM_HAIR_CHILD_GENDER:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICK) Gender(w);
        return;
    case GM_HAIR_CHILD_HELM:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICK)
            FrameSendMsg(FrameGetChild(w.frameId, GM_HAIR_CHILD_PREVIEW), GM_HAIR_PREVIEW_MSG_HELM,
                         (void*)(uintptr_t)Checked(w.frameId, GM_HAIR_CHILD_HELM), nullptr);
        return;
    case GM_HAIR_CHILD_STYLE_PICKER: if (n.notifyId == GM_HAIR_PICKER_NOTIFY_CHOSEN) Set(w, HAIR_STYLE, value); break;
    case GM_HAIR_CHILD_COLOR_PICKER: if (n.notifyId == GM_HAIR_PICKER_NOTIFY_CHOSEN) Set(w, HAIR_COLOR, value); break;
    case GM_HAIR_CHILD_FACE_PICKER: if (n.notifyId == GM_HAIR_PICKER_NOTIFY_CHOSEN) Set(w, FACE, value); break;
    case GM_HAIR_CHILD_SKIN_PICKER: if (n.notifyId == GM_HAIR_PICKER_NOTIFY_CHOSEN) Set(w, SKIN, value); break;
    case GM_HAIR_CHILD_SIZE_SLIDER:
        if (n.notifyId == CTL_SLIDER_NOTIFY_CHANGE || n.notifyId == CTL_SLIDER_NOTIFY_RELEASE) Set(w, SIZE, value);
        break;
    default: return;
    }
    UpdateCost(w);
}

// The rows in order; the first match wins.
struct FixRow {
    uint32_t profession, sex, styleFirst, styleLast, replacement;
};
// Both ends of a range belong to it: for profession 3 and sex 0, styles 4 to 8 become 3, while
// style 9 matches no row and stays.
constexpr FixRow FIX_ROWS[] = {
    {4, 0, 19, 19, 15}, {3, 0, 0, 0, 3},   {3, 0, 4, 8, 3},   {3, 0, 17, 19, 3}, {3, 1, 4, 4, 3},
    {1, 0, 0, 1, 3},    {1, 0, 21, 21, 3}, {1, 1, 20, 20, 10}, {2, 0, 17, 17, 4}, {2, 0, 20, 20, 4},
    {2, 1, 22, 22, 2},  {10, 0, 1, 1, 0},  {10, 1, 6, 6, 3},  {8, 0, 2, 2, 3},   {9, 0, 3, 3, 2},
};

}  // namespace

uint32_t GmHairStyleFixHairForColor(uint32_t profession, uint32_t sex, uint32_t hairStyle) {
    for (const FixRow& row : FIX_ROWS)
        if (row.profession == profession && row.sex == sex && hairStyle >= row.styleFirst && hairStyle <= row.styleLast)
            return row.replacement;
    return hairStyle;
}

// Replaces just the fields whose choice is in range, so -1 or an index too large for its field
// leaves the base's own value. The toggle flips whatever sex the base has, so the base must be the
// player's own and not one already turned.
uint32_t GmHairStyleComposeAppearance(uint32_t base, const GmHairStyleChoice& choice, bool toggleSex) {
    auto put = [&base](uint32_t field, uint32_t value) {
        base = (base & ~CharCliAppearancePack(field, 0xFFFFFFFFu)) | CharCliAppearancePack(field, value);
    };
    if (choice.hairStyle >= 0 && choice.hairStyle < 64) put(GM_HAIR_FIELD_HAIR_STYLE, (uint32_t)choice.hairStyle);
    if (choice.hairColor >= 0 && choice.hairColor < 32) put(GM_HAIR_FIELD_HAIR_COLOR, (uint32_t)choice.hairColor);
    if (choice.skinColor >= 0 && choice.skinColor < 32) put(GM_HAIR_FIELD_SKIN_COLOR, (uint32_t)choice.skinColor);
    if (choice.face >= 0 && choice.face < 32) put(GM_HAIR_FIELD_FACE, (uint32_t)choice.face);
    if (choice.size >= 0 && choice.size < 16) put(GM_HAIR_FIELD_SIZE, ((uint32_t)choice.size - SIZE_BIAS) & SIZE_MASK);
    if (toggleSex) put(GM_HAIR_FIELD_SEX, CharCliAppearanceUnpack(GM_HAIR_FIELD_SEX, base) == 0 ? 1 : 0);
    return base;
}

void GmHairStyleProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Window* w = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!w, "!*hdr.param");
        // The record goes into the slot before Create runs, so a notice from a child still being
        // set up finds it.
        w = new Window{hdr->frameId, {-1, -1, -1, -1, -1}, 0, {}};
        *hdr->param = (uintptr_t)w;
        Create(*w);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete w;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_NOTIFY:
        if (w && p1) {
            // Returns at once without touching w or calling FrameDefProc, because OnNotify may
            // have destroyed the window.
            OnNotify(*w, *(const FrameNotifyMsg*)p1);
            return;
        }
        break;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
