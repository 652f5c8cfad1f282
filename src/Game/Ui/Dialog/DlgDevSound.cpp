// The sound fall-off tuner: four sliders for the distance model of positional sound, and one
// slider per sound group whose level it only shows.
#include <cstdarg>
#include <cstdio>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Dialog/DlgDev.h"

namespace {

constexpr uint32_t DEV_SOUND_ADDED_STYLE = 0x20;
constexpr uint32_t DEV_SOUND_FIRST_LABEL_STYLE = 0x120000, DEV_SOUND_TEXT_STYLE = 0x20000;
constexpr uint32_t DEV_TEXT_LITERAL = 8;  // shows its one string parameter unchanged
constexpr uint32_t DEV_SOUND_NOTIFY_CHANGED = 8;
// The width is where the value column ends, 340 + 64. The height holds the groups, 144 + 23 * 24 =
// 696, and one more row of 24.
constexpr int32_t DEV_SOUND_W = 404, DEV_SOUND_H = 720;
// The columns touch: 20 + 64 = 84 and 84 + 256 = 340. A change to one width has to move the
// columns to its right.
constexpr int32_t DEV_ROW_H = 24, DEV_LABEL_X = 20, DEV_LABEL_W = 64, DEV_SLIDER_X = 84, DEV_SLIDER_W = 256,
                  DEV_VALUE_X = 340, DEV_VALUE_W = 64, DEV_GROUPS_Y = 144;
// Counts characters without the terminator; the buffers add one for it.
constexpr uint32_t DEV_VALUE_CHARS = 64;
constexpr float DEV_FEET_TO_UNITS = 12.0f;
constexpr int32_t DEV_GROUP_MIN = -4000, DEV_GROUP_MAX = 0;

// A slider's name and range, in the setting's own whole-number unit: FallOff's 0 to 300 are
// hundredths, so 0.00 to 3.00.
struct Setting {
    const char16_t* label;
    int32_t min, max;
};
// The order must match SettingValue, as both are indexed by the same row number.
constexpr Setting DEV_SETTINGS[4] = {
    {u"FallOff", 0, 300}, {u"MinDist", 0, 100}, {u"MaxDist", 1, 1000}, {u"DefDist", 1, 500}};

// The hash is worked out from the name each time the tuner opens, so the table starts with 0
// there.
struct Group {
    const char16_t* name;
    uint32_t hash;
    int32_t value;
};

// Process lifetime: the tuner shows and edits these; reopening keeps the four settings.
uint32_t s_falloff = 150;
// A percentage of s_defaultDist: 30 percent of 40 feet is 12 feet.
uint32_t s_minDistPercent = 30;
uint32_t s_maxDistPercent = 400;
uint32_t s_defaultDist = 40;
Group s_groups[DLG_DEV_SOUND_GROUPS] = {
    {u"default", 0, 0}, {u"fires", 0, 0},   {u"watfall", 0, 0}, {u"shrine", 0, 0}, {u"skillb", 0, 0},
    {u"skills", 0, 0},  {u"skillw", 0, 0},  {u"axehit", 0, 0},  {u"hamhit", 0, 0}, {u"swohit", 0, 0},
    {u"arrhit", 0, 0},  {u"maghit", 0, 0},  {u"woosh", 0, 0},   {u"plyvoc", 0, 0}, {u"monvoc", 0, 0},
    {u"ambloop", 0, 0}, {u"ambone", 0, 0},  {u"feet", 0, 0},    {u"chamhit", 0, 0}, {u"caxehit", 0, 0},
    {u"cmaghit", 0, 0}, {u"carrhit", 0, 0}, {u"speech", 0, 0}};
// Counts the open tuners; it may only go from 0 to 1 and back.
uint32_t s_instance;

// The index is a row number from 0 to 3 and is not checked.
uint32_t* SettingValue(uint32_t index) {
    static uint32_t* const VALUES[4] = {&s_falloff, &s_minDistPercent, &s_maxDistPercent, &s_defaultDist};
    return VALUES[index];
}

// A fixed string shown through text 8.
void SetLiteral(uint32_t frameId, const char16_t* text) {
    Array<char16_t> coded;
    TextCodeFormatToBuffer(&coded, DEV_TEXT_LITERAL, TEXT_PARAM_STR1, text, TEXT_PARAM_END);
    CtlTextSetCodedText(frameId, coded.Ptr());
}

void SetFormatted(uint32_t frameId, const char* format, ...) {
    char narrow[DEV_VALUE_CHARS + 1];
    va_list args;
    va_start(args, format);
    // Cuts longer output at 64 characters and still terminates it, which the copy loop relies on.
    vsnprintf(narrow, sizeof(narrow), format, args);
    va_end(args);
    char16_t wide[DEV_VALUE_CHARS + 1];
    uint32_t i = 0;
    // Widens byte by byte, so it suits plain ASCII only. The unsigned step keeps a byte above 127
    // from being sign-extended.
    for (; narrow[i] && i < DEV_VALUE_CHARS; ++i) wide[i] = (char16_t)(unsigned char)narrow[i];
    wide[i] = 0;
    SetLiteral(frameId, wide);
}

uint32_t Text(uint32_t parent, uint32_t code, uint32_t style) {
    return FrameCreate(parent, style, code, CtlTextProc, nullptr, nullptr);
}

// Reads the stored settings, so a new value must be stored before this runs. The starting values
// give 30 * 40 / 100 = 12.00 and 400 * 40 / 100 = 160.00. The largest product the sliders allow,
// 1000 * 500, fits easily.
void RefreshDerived(uint32_t frameId) {
    const float minDist = (float)(s_minDistPercent * s_defaultDist) / 100.0f;
    const float maxDist = (float)(s_maxDistPercent * s_defaultDist) / 100.0f;
    if (uint32_t t = FrameGetChild(frameId, DLG_DEV_SOUND_CHILD_MIN_DIST))
        SetFormatted(t, "DefMinDist: %.2f'", (double)minDist);
    if (uint32_t t = FrameGetChild(frameId, DLG_DEV_SOUND_CHILD_MAX_DIST))
        SetFormatted(t, "DefMaxDist: %.2f'", (double)maxDist);
}

void RefreshValue(uint32_t frameId, uint32_t code, int32_t value) {
    const uint32_t text = FrameGetChild(frameId, code);
    if (!text) return;
    // The child code picks the unit: 150 in code 2 shows as 1.50, 30 in code 5 as 30%, 40 in code
    // 11 as 40', and group levels as plain signed numbers.
    if (code == 2) SetFormatted(text, "%.2f", (double)((float)value / 100.0f));
    else if (code == 5 || code == 8) SetFormatted(text, "%u%%", (uint32_t)value);
    else if (code == 11) SetFormatted(text, "%u'", (uint32_t)value);
    else SetFormatted(text, "%d", value);
    // The fall-off, code 2, plays no part in the two distances, so it is left out.
    if (code == 5 || code == 8 || code == 11) RefreshDerived(frameId);
}

// Fills the array exactly: 4 * 3 setting controls, 2 distances and 23 * 3 group controls make 83.
// Another control needs a larger DLG_DEV_SOUND_CONTROLS.
void DefineForm(uint32_t frameId) {
    FrameFormControl controls[DLG_DEV_SOUND_CONTROLS] = {};
    uint32_t n = 0;
    auto row = [&](uint32_t firstCode, int32_t y) {
        controls[n++] = {firstCode, DEV_LABEL_X, y, DEV_LABEL_W, DEV_ROW_H, 0, 0, 0};
        controls[n++] = {firstCode + 1, DEV_SLIDER_X, y, DEV_SLIDER_W, DEV_ROW_H, 0, 0, 0};
        controls[n++] = {firstCode + 2, DEV_VALUE_X, y, DEV_VALUE_W, DEV_ROW_H, 0, 0, 0};
    };
    // The settings sit at y 24, 48, 72 and 96, which leaves 120 for the distances and 144 for the
    // first group.
    for (uint32_t i = 0; i < 4; ++i) row(3 * i, DEV_ROW_H * (int32_t)(i + 1));
    controls[n++] = {DLG_DEV_SOUND_CHILD_MIN_DIST, 20, 120, 192, DEV_ROW_H, 0, 0, 0};
    controls[n++] = {DLG_DEV_SOUND_CHILD_MAX_DIST, 212, 120, 192, DEV_ROW_H, 0, 0, 0};
    for (uint32_t k = 0; k < DLG_DEV_SOUND_GROUPS; ++k)
        row(DLG_DEV_SOUND_CHILD_GROUPS + 3 * k, DEV_GROUPS_Y + DEV_ROW_H * (int32_t)k);
    const MathVec2 origin = {0, 0}, size = {(float)DEV_SOUND_W, (float)DEV_SOUND_H};
    FrameSetRect(frameId, &origin, &size);
    FrameDefineForm(frameId, u"GmView-DlgDevSound", DEV_SOUND_W, DEV_SOUND_H, n, controls);
}

// Works in passes: all children first, then the form that places them by child code, then ranges
// and values, which look the sliders up again by code.
void Create(uint32_t frameId) {
    // The count is raised inside the asserted expression, so that expression has to be evaluated
    // for the pairing with destruction to hold.
    ASSERT_TEXT(!s_instance++, "!s_instance++");
    Array<char16_t> title;
    FrameSetTitle(frameId, TextCodeFormatToBuffer(&title, DEV_TEXT_LITERAL, TEXT_PARAM_STR1, u"DlgDevSound",
                                                  TEXT_PARAM_END));
    for (uint32_t i = 0; i < 4; ++i) {
        SetLiteral(Text(frameId, 3 * i, i ? DEV_SOUND_TEXT_STYLE : DEV_SOUND_FIRST_LABEL_STYLE), DEV_SETTINGS[i].label);
        FrameCreate(frameId, 0, 3 * i + 1, UiCtlSliderProc, nullptr, nullptr);
        Text(frameId, 3 * i + 2, DEV_SOUND_TEXT_STYLE);
    }
    Text(frameId, DLG_DEV_SOUND_CHILD_MIN_DIST, DEV_SOUND_TEXT_STYLE);
    Text(frameId, DLG_DEV_SOUND_CHILD_MAX_DIST, DEV_SOUND_TEXT_STYLE);
    for (uint32_t k = 0; k < DLG_DEV_SOUND_GROUPS; ++k) {
        const uint32_t code = DLG_DEV_SOUND_CHILD_GROUPS + 3 * k;
        SetLiteral(Text(frameId, code, DEV_SOUND_TEXT_STYLE), s_groups[k].name);
        FrameCreate(frameId, 0, code + 1, UiCtlSliderProc, nullptr, nullptr);
        Text(frameId, code + 2, DEV_SOUND_TEXT_STYLE);
    }
    DefineForm(frameId);
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t slider = FrameGetChild(frameId, 3 * i + 1);
        // The range goes in before the value, so the value is set against its own limits.
        CtlSliderSetRange(slider, DEV_SETTINGS[i].min, DEV_SETTINGS[i].max);
        FrameSendMsg(slider, CTL_SLIDER_MSG_SET_VALUE, (void*)(uintptr_t)*SettingValue(i), nullptr);
        RefreshValue(frameId, 3 * i + 2, (int32_t)*SettingValue(i));
    }
    for (uint32_t k = 0; k < DLG_DEV_SOUND_GROUPS; ++k) {
        const uint32_t code = DLG_DEV_SOUND_CHILD_GROUPS + 3 * k;
        s_groups[k].hash = StrHash(s_groups[k].name);
        // Unlike the four settings, the group levels start again at 0, the top of their range, on
        // every opening.
        s_groups[k].value = 0;
        const uint32_t slider = FrameGetChild(frameId, code + 1);
        CtlSliderSetRange(slider, DEV_GROUP_MIN, DEV_GROUP_MAX);
        FrameSendMsg(slider, CTL_SLIDER_MSG_SET_VALUE, (void*)(uintptr_t)0, nullptr);
        RefreshValue(frameId, code + 2, 0);
    }
}

void Notify(uint32_t frameId, const FrameNotifyMsg* n) {
    if (n->notifyId != DEV_SOUND_NOTIFY_CHANGED) return;
    const uint32_t code = n->childCode;
    const int32_t value = (int32_t)(intptr_t)n->p1;
    // Group sliders are the codes 15, 18 and so on up to 81. Code 18 gives (18 - 14) % 3 = 1, so
    // it is a slider, and (18 - 14) / 3 = 1, so it belongs to group 1, "fires".
    if (code >= DLG_DEV_SOUND_CHILD_GROUPS + 1 && code < DLG_DEV_SOUND_CONTROLS &&
        (code - DLG_DEV_SOUND_CHILD_GROUPS) % 3 == 1) {
        s_groups[(code - DLG_DEV_SOUND_CHILD_GROUPS) / 3].value = value;
        RefreshValue(frameId, code + 1, value);
        return;
    }
    // The setting sliders are 3 * i + 1, so dividing by 3 gives the row: code 7 is row 2, the
    // maximum distance.
    if (code == 1 || code == 4 || code == 7 || code == 10) {
        *SettingValue(code / 3) = (uint32_t)value;
        RefreshValue(frameId, code + 1, value);
        // All four values go out together, whichever slider moved. The starting values are sent as
        // 1.5, 0.3, 4.0 and 40 * 12 = 480.
        SndSet3dSettings((float)s_falloff / 100.0f, (float)s_minDistPercent / 100.0f, (float)s_maxDistPercent / 100.0f,
                         (float)s_defaultDist * DEV_FEET_TO_UNITS);
    }
}

}  // namespace

// Works with no tuner open too, since the settings outlive the window; the values are in slider
// units, not those sent to the sound engine.
DlgDevFalloff DlgDevSoundGetFalloff() { return {s_falloff, s_minDistPercent, s_maxDistPercent, s_defaultDist}; }

void DlgDevSoundProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            // The style bit is added to those already there, and the message still goes on to
            // FrameDefProc below.
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            *m->style |= DEV_SOUND_ADDED_STYLE;
            *m->baseProc = UiCtlTipProc;
            break;
        }
        case FRAME_MSG_CREATE: Create(hdr->frameId); break;
        // Brings the count back to 0, without which the next opening would fail its assertion.
        case FRAME_MSG_DESTROY: ASSERT_TEXT(!--s_instance, "!--s_instance"); break;
        case FRAME_MSG_NOTIFY:
            Notify(hdr->frameId, (const FrameNotifyMsg*)p1);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
