/*
 * Shows one character's summary as a column of text lines with a row of status icons beside the
 * name. Refresh looks the name up in the client's character list, decodes the summary, caches the
 * values that Answer later returns and fills the child controls; an unusable summary leaves the
 * name and a single replacement line. LayOut serves both measuring and placing, so the two agree
 * on spacing. UiChInfoProc handles the panel's own messages before the general control handling,
 * and UiChInfoBackProc separately draws the backdrop.
 */
#include "Game/Ui/Pregame/UiChInfo.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstMission.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlModeIcon.h"
#include "Game/Ui/UiChSummary.h"

namespace {

constexpr uint32_t NAME_TEXT_STYLE = 8, TEXT_STYLE = 0x300;
constexpr uint32_t ICON_PARAM = 4;
constexpr uint32_t TEXT_NAME = 8, TEXT_NO_PROFESSION = 3, TEXT_INVALID = 460, TEXT_LOCATION = 455,
                   TEXT_LOCATION_RECORD = 511, TEXT_PVE = 456, TEXT_PVP = 457, TEXT_LEVEL = 458, TEXT_TWO_PROFESSIONS = 767;
// Handed to TextConcat along with a line's text, chosen by the sex stored in the appearance.
constexpr uint32_t TEXT_SUFFIX_MALE = 11, TEXT_SUFFIX_FEMALE = 10;
constexpr uint32_t APPEARANCE_SEX = 6, APPEARANCE_PROFESSION = 3;
constexpr uint32_t STATE_PVP = 0x1, STATE_VALID = 0x2, STATE_FLAG14 = 0x4;
constexpr uint32_t ICON_KEPT = 0x4;
constexpr uint32_t LAST_CAMPAIGN = 5;
constexpr float LEFT_INSET = 15.0f, MIN_WIDTH = 256.0f, MIN_HEIGHT = 140.0f;
constexpr uint32_t PLACE_FLAGS = 276;
constexpr uint32_t BACK_ART = 296984, BACK_ART_SIDE = 128, BACK_TEX_OP = 7, BACK_FLAGS = 18, BACK_LAYER = 1;
constexpr float BACK_REACH = 36.0f;
// Created, and laid out, in this order.
constexpr uint32_t TEXT_CHILDREN[] = {UI_CH_INFO_NAME,     UI_CH_INFO_PROFESSIONS, UI_CH_INFO_KIND,   UI_CH_INFO_CAMPAIGN,
                                      UI_CH_INFO_LEVEL,    UI_CH_INFO_LOCATION,    UI_CH_INFO_INVALID};

class CChInfo : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnSized(void* p1) override;
    void OnMeasure(void* p1) override;
    void Refresh(const char16_t* name);
    uint32_t Answer(uint32_t msg) const;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void SetText(uint32_t code, const char16_t* coded) { CtlTextSetCodedText(Child(code), coded); }
    void ShowLines(bool usable);
    MathVec2 LayOut(float w, float h, bool measure);

    char16_t m_characterName[NET_CHARACTER_NAME_CHARS + 1] = {};
    // Starts at -1, which Answer returns as 0xFFFFFFFF, the same value an unusable summary gives.
    int32_t m_chapter = -1;
    uint32_t m_state = 0;
    uint32_t m_profPrimary = UI_CH_INFO_NO_PROFESSION;
    uint32_t m_profSecondary = UI_CH_INFO_NO_PROFESSION;
    // Bit i belongs to the child UI_CH_INFO_ICON_FIRST + i; LayOut reads the same bits to decide
    // which icons get a place.
    uint32_t m_icons = 0;
};

// The children must exist before Refresh runs, since it sends texts and icon states to them by
// child code.
void CChInfo::OnCreate(void* p1, uint32_t) {
    for (uint32_t code : TEXT_CHILDREN) {
        const uint32_t text = FrameCreate(m_frameId, code == UI_CH_INFO_INVALID ? 0 : TEXT_STYLE, code, CtlTextProc,
                                          nullptr, nullptr);
        if (code == UI_CH_INFO_NAME) FrameSetTextStyle(text, NAME_TEXT_STYLE);
    }
    for (uint32_t i = 0; i < UI_CH_INFO_ICONS; ++i)
        FrameCreate(m_frameId, 0, UI_CH_INFO_ICON_FIRST + i, UiCtlModeIconProc, (void*)uintptr_t(ICON_PARAM), nullptr);
    // Here p1 is the address of a name pointer, whereas UI_CH_INFO_MSG_REFRESH passes the name
    // itself. A missing name is refreshed as an empty one.
    const char16_t* name = p1 ? *(const char16_t* const*)p1 : nullptr;
    Refresh(name ? name : u"");
}

// The detail lines and the invalid line are alternatives. The name line is in neither group and
// stays visible either way.
void CChInfo::ShowLines(bool usable) {
    for (uint32_t code : {UI_CH_INFO_CAMPAIGN, UI_CH_INFO_LEVEL, UI_CH_INFO_LOCATION, UI_CH_INFO_PROFESSIONS, UI_CH_INFO_KIND})
        FrameShow(Child(code), usable);
    for (uint32_t i = 0; i < UI_CH_INFO_ICONS; ++i) FrameShow(Child(UI_CH_INFO_ICON_FIRST + i), usable);
    FrameShow(Child(UI_CH_INFO_INVALID), !usable);
}

void CChInfo::Refresh(const char16_t* name) {
    StrCopy(m_characterName, name, NET_CHARACTER_NAME_CHARS + 1);
    // Zeroed so that a failed lookup leaves an empty record name and no summary bytes.
    NetCharacterEntry record = {};
    const bool found = NetGameClientGetCharacterSummary(m_characterName, &record) != 0;
    char16_t recordName[NET_CHARACTER_NAME_CHARS + 1] = {};
    // Both names pass through a copy of the same capacity, so they are cut alike before the
    // comparison.
    StrCopy(recordName, record.name, NET_CHARACTER_NAME_CHARS + 1);
    bool usable = false;
    UiChSummary summary;
    // The defaults matter because the appearance is read below even when nothing was decoded.
    summary.Init();
    if (!found || StrCmp(m_characterName, recordName)) {
        // The list comes from the server: a name it no longer has is shown without details.
        LogMsg(LOG_ERROR, u"UiChInfo: no record for '%s'; shown without its summary", m_characterName);
    } else {
        uint32_t outdated = 0;
        // The byte count from the record is capped at the summary maximum before decoding. A
        // summary that decodes but is reported outdated counts as unusable too.
        usable = summary.Decode(std::min(record.summaryBytes, NET_CHARACTER_SUMMARY_MAX), record.summary, &outdated) &&
                 !outdated;
    }
    // Worked out before the usable test because the invalid line takes this suffix as well.
    const uint32_t g = CharCliAppearanceUnpack(APPEARANCE_SEX, summary.appearance) ? TEXT_SUFFIX_FEMALE : TEXT_SUFFIX_MALE;
    SetText(UI_CH_INFO_NAME, TextCodeFormat(TEXT_NAME, TEXT_PARAM_STR1, m_characterName, TEXT_PARAM_END));
    // Has to come before the PvP branch below, which hides the campaign line again; the other way
    // round this call would bring it back.
    ShowLines(usable);
    if (!usable) {
        // Puts the cached answers back to "none", so the screen cannot read the previous
        // character's values after a failed refresh.
        m_chapter = -1;
        m_profPrimary = m_profSecondary = UI_CH_INFO_NO_PROFESSION;
        m_state = 0;
        SetText(UI_CH_INFO_INVALID, TextConcat(TextCode(TEXT_INVALID), g));
        FrameInvalidateLayout(m_frameId);
        return;
    }
    const bool pvp = summary.pvp != 0;
    m_chapter = (int32_t)summary.campaign;
    m_profPrimary = CharCliAppearanceUnpack(APPEARANCE_PROFESSION, summary.appearance);
    m_profSecondary = summary.secondary;
    m_state = STATE_VALID | (pvp ? STATE_PVP : 0) | (summary.flag14 ? STATE_FLAG14 : 0);
    // Flags 15, 17 and 16 go to bits 0, 1 and 3; bit 2 has no source in the summary and is carried
    // over. With flags 15 and 16 set and bit 2 clear the result is 0x9, lighting the first and the
    // last icon.
    m_icons = (m_icons & ICON_KEPT) | (summary.flag15 ? 0x1 : 0) | (summary.flag17 ? 0x2 : 0) | (summary.flag16 ? 0x8 : 0);

    // One non-zero part is enough for a recorded location, which then takes precedence over the
    // map's name. Map 0 and maps from MISSIONS up are not looked up.
    const bool hasLocation = summary.location[0] || summary.location[1] || summary.location[2] || summary.location[3];
    uint32_t place = 0;
    if (hasLocation) place = TEXT_LOCATION_RECORD;
    else if (summary.map && summary.map < MISSIONS) place = ConstMissionGetClientData(summary.map)->nameText;
    if (place)
        SetText(UI_CH_INFO_LOCATION,
                TextConcat(TextCodeFormat(TEXT_LOCATION, TEXT_PARAM_CODED1, TextCode(place), TEXT_PARAM_END), g));

    // A PvP character gets no campaign line, though m_chapter still holds its campaign for Answer.
    if (pvp) {
        SetText(UI_CH_INFO_KIND, TextConcat(TextCode(TEXT_PVP), g));
        FrameShow(Child(UI_CH_INFO_CAMPAIGN), false);
    } else {
        SetText(UI_CH_INFO_KIND, TextConcat(TextCode(TEXT_PVE), g));
        if (summary.campaign >= 1 && summary.campaign <= LAST_CAMPAIGN)
            SetText(UI_CH_INFO_CAMPAIGN, TextConcat(TextCode(ConstChapterGetValue(summary.campaign)), g));
    }
    SetText(UI_CH_INFO_LEVEL, TextConcat(TextCodeFormat(TEXT_LEVEL, TEXT_PARAM_NUM1, summary.level, TEXT_PARAM_END), g));

    // A primary past the table is shown as 0, while m_profPrimary keeps the raw value for Answer.
    // Primary 3 with secondary 5 gives the two-name text, primary 3 with secondary 0 gives one
    // name, and 0 with 0 gives TEXT_NO_PROFESSION.
    const uint32_t p = m_profPrimary < CHAR_PROFESSIONS ? m_profPrimary : 0, s = m_profSecondary;
    const char16_t* professions;
    if (s >= 1 && s < CHAR_PROFESSIONS)
        professions = TextCodeFormat(TEXT_TWO_PROFESSIONS, TEXT_PARAM_CODED1, TextCode(ConstCharGetProfessionName(p)),
                                     TEXT_PARAM_CODED2, TextCode(ConstCharGetProfessionName(s)), TEXT_PARAM_END);
    else if (p) professions = TextCode(ConstCharGetProfessionName(p));
    else professions = TextCode(TEXT_NO_PROFESSION);
    SetText(UI_CH_INFO_PROFESSIONS, TextConcat(professions, g));

    // A lit icon is sent its own index as the mode and a tip value of 1; an unlit one is sent
    // UI_MODE_ICON_NONE and 0, which clears what an earlier character left.
    for (uint32_t i = 0; i < UI_CH_INFO_ICONS; ++i) {
        const uint32_t on = (m_icons >> i) & 1;
        FrameSendMsg(Child(UI_CH_INFO_ICON_FIRST + i), UI_CTL_MODE_ICON_MSG_SET,
                     (void*)uintptr_t(on ? i : UI_MODE_ICON_NONE), nullptr);
        FrameSendMsg(Child(UI_CH_INFO_ICON_FIRST + i), UI_CTL_MODE_ICON_MSG_TIP, (void*)uintptr_t(on), nullptr);
    }
    // Texts and shown lines may have changed size, so the earlier layout no longer fits.
    FrameInvalidateLayout(m_frameId);
}

// The default case answers UI_CH_INFO_MSG_SUMMARY_VALID; UiChInfoProc lets no message outside the
// panel's range through. STATE_PVP is bit 0, so the PvP answer is already 0 or 1.
uint32_t CChInfo::Answer(uint32_t msg) const {
    switch (msg) {
        case UI_CH_INFO_MSG_GET_CHAPTER: return (uint32_t)m_chapter;
        case UI_CH_INFO_MSG_IS_PVP: return m_state & STATE_PVP;
        case UI_CH_INFO_MSG_GET_PRIMARY: return m_profPrimary;
        case UI_CH_INFO_MSG_GET_SECONDARY: return m_profSecondary;
        default: return (m_state & STATE_VALID) ? 1 : 0;
    }
}

// The lines top down, a half line apart, 15 units in from the left; the icons in a row right
// of the name line, as tall as it and a half line more.
MathVec2 CChInfo::LayOut(float w, float h, bool measure) {
    const float d = FrameGetFontHeight(m_frameId) * 0.5f;
    MathRect rect = {0.0f, 0.0f, w, h};
    MathVec2 occupied = {0.0f, 0.0f};
    // The measuring and the placing branch must apply the same insets in the same order, or the
    // measured size would not fit the placed lines.
    if (measure) FrameInsetMarginsMeasure(LEFT_INSET, FRAME_PLACE_LEFT, &rect, &occupied);
    else FrameInsetMargins(LEFT_INSET, FRAME_PLACE_LEFT, &rect);
    float iconX = 0.0f, iconY = 0.0f, iconSide = 0.0f;
    for (uint32_t code : TEXT_CHILDREN) {
        const uint32_t child = Child(code);
        // A hidden line takes neither its height nor the half line above it, so the lines below
        // move up.
        if (!child || !FrameIsShown(child)) continue;
        if (measure) {
            FrameInsetMarginsMeasure(d, FRAME_PLACE_TOP, &rect, &occupied);
            FrameMeasureMargins(child, PLACE_FLAGS, &rect, &occupied, nullptr);
            continue;
        }
        FrameInsetMargins(d, FRAME_PLACE_TOP, &rect);
        FrameMarginsParams placed = {};
        FrameSetMargins(child, PLACE_FLAGS, &rect, &placed);
        // With a font height of 20, d is 10; a name placed at x 15, y 10, 100 wide and 20 high
        // gives icons 30 units square, starting at x 125, y 10.
        if (code == UI_CH_INFO_NAME) {
            iconSide = d + placed.h;
            iconX = placed.x + placed.w + d;
            iconY = placed.y;
        }
    }
    if (measure) {
        // Leaves a half line free below the last line; only the measured size needs it.
        FrameInsetMarginsMeasure(d, FRAME_PLACE_TOP, &rect, &occupied);
        return occupied;
    }
    // Unlit icons take no room, so the row has no gaps: with the first and the last lit and the
    // numbers above, they stand at x 125 and 155. The row is not part of the measured width.
    for (uint32_t i = 0; i < UI_CH_INFO_ICONS; ++i) {
        if (!((m_icons >> i) & 1)) continue;
        const MathVec2 at = {iconX, iconY}, size = {iconSide, iconSide};
        FrameSetRect(Child(UI_CH_INFO_ICON_FIRST + i), &at, &size);
        iconX += iconSide;
    }
    return occupied;
}

void CChInfo::OnSized(void* p1) {
    const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
    if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
    LayOut(m->clientW, m->clientH, false);
}

// The left inset is added once more as a right margin and the minimum applied after it: 200
// occupied units give 215, raised to 256, while 300 give 315.
void CChInfo::OnMeasure(void* p1) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
    if (!m || !m->result) return;
    const MathVec2 size = LayOut(m->availW, m->availH, true);
    *m->result = {std::max(size.x + LEFT_INSET, MIN_WIDTH), std::max(size.y, MIN_HEIGHT)};
}

}  // namespace

void UiChInfoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= UI_CH_INFO_MSG_GET_CHAPTER && hdr->msgId <= UI_CH_INFO_MSG_REFRESH) {
        // Without an instance the message is dropped and p2 stays unwritten, so a caller should
        // set its answer variable beforehand.
        CChInfo* info = hdr->param && *hdr->param ? (CChInfo*)UiCtlInstanceGet(hdr) : nullptr;
        if (!info) return;
        if (hdr->msgId == UI_CH_INFO_MSG_REFRESH) {
            info->Refresh(p1 ? (const char16_t*)p1 : u"");
            return;
        }
        // Checked only for the queries; a refresh has already returned and needs no p2.
        ASSERT_TEXT(p2, "p2");
        *(uint32_t*)p2 = info->Answer(hdr->msgId);
        return;
    }
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        // The panel answers its own size; the base's answer would be the children's.
        FrameDefProc(hdr, p1, p2);
        if (hdr->param && *hdr->param) UiCtlInstanceGet(hdr)->OnMeasure(p1);
        return;
    }
    UiCtlInstance<CChInfo>(hdr, p1, p2);
}

void UiChInfoBackProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD && hdr->classFlags & UI_CH_INFO_BACK_DRAW && p1) {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        // The layers field is a bit mask, so the quad is added only when the build covers
        // BACK_LAYER, bit 0x2.
        if (m->layers & (1u << BACK_LAYER)) {
            MathRect rect = m->client;
            // Lowering y0 moves the bottom edge, as y grows upwards here; the other three edges
            // stay on the client area.
            rect.y0 -= BACK_REACH;
            FrameContentAddArt(hdr->frameId, &rect, UiArtPath(BACK_ART).path, {BACK_ART_SIDE, BACK_ART_SIDE}, {0, 0},
                               {BACK_ART_SIDE, BACK_ART_SIDE}, BACK_TEX_OP, BACK_FLAGS, BACK_LAYER, nullptr);
        }
    }
    // Reached for drawing messages too, so the handlers beneath this one still see them.
    FrameDefProc(hdr, p1, p2);
}
