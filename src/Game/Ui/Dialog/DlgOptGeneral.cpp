/*
 * Builds a page of options from tables, so that one routine each creates check boxes and rows, and
 * the tables carry the texts and preference numbers. Creation makes the children first, then asks
 * for the native language names, fills the lists and builds the layout, because the later steps
 * look children up by code. From then on the page reacts to messages: OnNotify turns a child's
 * notice into a stored preference, while a language choice takes a longer path that may be
 * refused. Layout requests from children are gathered by a timer into a single rebuild of
 * m_layout, which the sizing and measuring handlers then use.
 */
#include "Game/Ui/Dialog/DlgOptGeneral.h"

#include <string>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Chat/Chat.h"
#include "Game/Lang/Lang.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Dialog/DlgOptPage.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiLanguage.h"
#include "Game/Ui/UiScreens.h"

// Each control is made showing its preference and writes it the moment the player changes
// it. The language lists also show each language's name in that language, which the text
// engine resolves language by language after the page is made; until every one is known
// the lists stay disabled, so the player never picks from a list that is still changing.

namespace {

constexpr uint32_t GEN_NATIVE_LANGUAGES = 11;  // the text languages 0 to 10
constexpr uint32_t GEN_TEXT_HEADER = 38702, GEN_HEADER_TEXT_STYLE = 8;
constexpr uint32_t GEN_TEXT_AUDIO_MATCH = 56291;
constexpr uint32_t GEN_TEXT_SPECIAL = 2573, GEN_TEXT_WITH_NATIVE = 71289;
constexpr uint32_t GEN_TEXT_REFUSED_TERRITORY = 1382, GEN_TEXT_REFUSED_STORE = 40930;
constexpr uint32_t GEN_REFUSAL_BOX = 8;  // the root's child that shows a refused language
constexpr uint32_t GEN_TIMER_RELAYOUT = 0;
constexpr float GEN_LABEL_GAP = 10.0f, GEN_ROW_GAP = 3.0f, GEN_END_GAP = 16.0f;

// Value preferences shown here.
constexpr uint32_t GEN_PREF_FLOATER_SCALE = 7, GEN_PREF_CAMERA_FOV = PREF_VALUE_CAMERA_FOV,
                   GEN_PREF_CAMERA_ROTATE = 36, GEN_PREF_CLOCK = PREF_VALUE_CLOCK_MODE, GEN_PREF_PREGAME_SCENE = 43;
// Account territories: 1 shows the ratings box; 5 and 6 keep the filter the territory sets.
constexpr uint32_t GEN_TERRITORY_RATINGS = 1, GEN_TERRITORY_FILTER_A = 5, GEN_TERRITORY_FILTER_B = 6;

// A check box by child code, frame name, label text and preference flag. CreateCheck reads the
// flag through inverted and OnNotify writes it through the same field, so the two have to be
// changed together.
struct GenCheck {
    uint32_t code;
    const char16_t* name;
    uint32_t text;
    uint32_t flag;
    bool inverted;  // the box shows and stores the opposite of the flag
};
// Holds one row for each code from 7 to 30. OnCreate dereferences the result of GenFindCheck
// without a test, so a code added to GEN_CHECK_CREATE_ORDER needs its row here as well.
constexpr GenCheck GEN_CHECKS[] = {
    {7, u"CheckHideAccountName", 79621, 107, false},
    {8, u"CheckCompassLock", 78871, 92, false},
    {9, u"CheckMouseDisableAction", 1392, 21, true},
    {10, u"CheckMouseDisableWalk", 1393, 23, true},
    {11, u"CheckMouseInvertVertical", 1394, 22, false},
    {12, u"CheckShowKoreanRatings", 73953, 18, false},
    {13, u"CheckSkillDescriptionUseConciseText", 76863, 50, false},
    {14, u"CheckIgnoreNonFriendWhispers", 100269, 85, false},
    {15, u"CheckChatTimestamps", 100271, 86, false},
    {16, u"CheckSkillEffectDisableTip", 55297, 51, false},
    {17, u"CheckSkillHotkeyDisableTip", 55110, 52, false},
    {18, u"CheckInventoryCollapseBags", 100286, 87, false},
    {19, u"CheckInventoryShowRarity", 100287, 88, false},
    {20, u"CheckNameplatesShowOther", 1476, 89, false},
    {21, u"CheckNameplatesShowTargets", 1478, 90, false},
    {22, u"CheckTargetEnableAutoForCombat", 73529, 57, false},
    {23, u"CheckTargetEnableAutoForNonCombat", 73530, 58, false},
    {24, u"CheckTargetHighlight", 1405, 59, false},
    {25, u"CheckTargetTagDistanceFadeEnable", 78225, 60, true},
    {26, u"CheckWalkDoubleTap", 1415, 66, false},
    {27, u"CheckWindowDisableClose", 55111, 69, false},
    {28, u"CheckFloaterSkillShowText", 56289, 17, false},
    {29, u"CheckDialogPinning", 79622, 103, false},
    {30, u"CheckStartMenuDragging", 79623, 105, false},
};
// The order of creation, which differs from the order on screen. Code 12 is absent because
// OnCreate makes that box separately, before the rows, and only in territory 1.
constexpr uint32_t GEN_CHECK_CREATE_ORDER[] = {10, 11, 26, 7, 8, 9, 22, 23, 24, 27, 17, 13,
                                               14, 15, 18, 19, 20, 21, 25, 16, 28, 29, 30};
// The order from top to bottom of the page. Unlike the creation order it names code 12 whatever
// the territory.
constexpr uint32_t GEN_CHECK_LAYOUT_ORDER[] = {7,  8,  10, 11, 26, 9,  24, 27, 17, 16, 28, 22,
                                               23, 25, 13, 14, 15, 18, 19, 20, 21, 12, 29, 30};

// The label and control pairs, in the page's order; a drop list has its item texts, a
// slider its range and value preference.
struct GenRow {
    uint32_t labelCode;
    const char16_t* labelName;
    uint32_t labelText;
    uint32_t code;
    const char16_t* name;
    // The texts stand packed from the front: GenItemCount stops at the first 0, so a gap would
    // hide the items behind it.
    uint32_t items[4];  // a fixed drop list's texts (0: none)
    int32_t min, max;   // a slider's range (equal: not a slider)
    uint32_t pref;      // a fixed list's or slider's value preference
};
// OnCreate makes rows 0 to 4 before the check boxes and the rest after them, by index, so a row
// inserted among the first five moves that boundary.
constexpr GenRow GEN_ROWS[] = {
    {0, u"LanguagesText", 1377, 35, u"LanguagesDropList", {}, 0, 0, 0},
    {1, u"LanguagesAudioText", 56290, 36, u"LanguagesAudioDropList", {}, 0, 0, 0},
    {2, u"FilterText", 1378, 37, u"FilterDropList", {1379, 1380, 1381}, 0, 0, 0},
    {3, u"ClockText", 78873, 4, u"ClockDropList", {78874, 78875, 78876}, 0, 0, GEN_PREF_CLOCK},
    {5, u"PregameSceneText", 79794, 6, u"PregameSceneDropList", {91, 92, 51763, 57877}, 0, 0, GEN_PREF_PREGAME_SCENE},
    {31, u"FloaterScaleLabel", 31686, 38, u"FloaterScaleSlider", {}, 0, 100, GEN_PREF_FLOATER_SCALE},
    {32, u"CameraFovLabel", 100272, 39, u"CameraFovSlider", {}, 50, 100, GEN_PREF_CAMERA_FOV},
    {33, u"CameraRotateLabel", 100273, 40, u"CameraRotateSlider", {}, 25, 175, GEN_PREF_CAMERA_ROTATE},
};

// A null result means that the code is not a check box, which is how OnNotify tells the boxes from
// the other controls.
const GenCheck* GenFindCheck(uint32_t code) {
    for (const GenCheck& check : GEN_CHECKS)
        if (check.code == code) return &check;
    return nullptr;
}

// Stops at the first 0 or after four texts: the clock row gives 3, the pre-game scene row 4, and
// the language and slider rows give 0.
uint32_t GenItemCount(const GenRow& row) {
    uint32_t n = 0;
    while (n < 4 && row.items[n]) ++n;
    return n;
}

class CGeneral : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t classFlags) override;
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void OnMeasure(void* p1) override;
    void OnTextResolved(void* p1) override;
    void OnTimer(void* p1) override;
    void OnUiScale(void*) override;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void CreateCheck(const GenCheck& check);
    void CreateRow(const GenRow& row, uint32_t territory);
    void FillFixedLists();
    void RequestNativeNames();
    bool NativeNamesComplete() const;
    const char16_t* LanguageItemText(uint32_t language) const;
    void BuildLanguageLists();
    static void SelectValue(uint32_t list, uint32_t value);
    void OnTextLanguage();
    void OnAudioLanguage();
    void ShowRefusal(uint32_t language, uint32_t reason);
    void BuildLayout();

    Ui::CLayout m_layout;
    // Indexed by language id and filled by OnTextResolved. An empty entry means that the name is
    // not known yet, so a name that resolves to nothing keeps the language lists disabled.
    std::u16string m_decodedNativeLanguageNames[GEN_NATIVE_LANGUAGES];
    // Set by the first layout request and cleared when OnTimer has rebuilt, so a burst of requests
    // starts one timer.
    bool m_relayoutPending = false;
};

void CGeneral::CreateCheck(const GenCheck& check) {
    const uint32_t box =
        FrameCreate(m_frameId, CTL_BTN_STYLE_TOGGLE, check.code, UiCtlBtnProc, (void*)TextCode(check.text), check.name);
    // The inequality works as an exclusive or. For CheckMouseDisableAction, which is inverted, a
    // set flag gives true != true and the box shows unchecked; a clear flag shows it checked.
    const bool on = (PrGetFlag(check.flag) != 0) != check.inverted;
    FrameSendMsg(box, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)on, nullptr);
}

// Makes the label, then a drop list if min equals max and a slider otherwise. A drop list leaves
// here empty; FillFixedLists or BuildLanguageLists fills it once the rows exist.
void CGeneral::CreateRow(const GenRow& row, uint32_t territory) {
    FrameCreate(m_frameId, 0, row.labelCode, CtlTextProc, (void*)TextCode(row.labelText), row.labelName);
    if (row.min == row.max) {
        const uint32_t list = FrameCreate(m_frameId, 0, row.code, UiCtlDropListProc, nullptr, row.name);
        const bool language = row.code == DLG_OPT_GENERAL_LANGUAGES || row.code == DLG_OPT_GENERAL_LANGUAGES_AUDIO;
        const bool territoryFilter = territory == GEN_TERRITORY_FILTER_A || territory == GEN_TERRITORY_FILTER_B;
        // OnTextResolved enables the language lists later. Nothing on the page enables the filter
        // list again, so in territories 5 and 6 it stays read-only.
        if (language || (row.code == DLG_OPT_GENERAL_FILTER && territoryFilter)) FrameEnable(list, false);
        return;
    }
    const CtlSliderRange range = {row.min, row.max};
    const uint32_t slider = FrameCreate(m_frameId, 0, row.code, UiCtlSliderProc, (void*)&range, row.name);
    // The slider refuses a value outside its range, and the stored one comes from a file.
    int32_t value = (int32_t)PrGetValue(row.pref);
    // Compared as unsigned, so a stored 0xFFFFFFFF counts as too large and becomes max; as a
    // signed -1 it would end up at min. On the field of view slider 500 becomes 100, and 30
    // becomes 50 by the next test.
    if (PrGetValue(row.pref) > (uint32_t)row.max) value = row.max;
    if (value < row.min) value = row.min;
    FrameSendMsg(slider, CTL_SLIDER_MSG_SET_VALUE, (void*)(intptr_t)value, nullptr);
}

// The order of the steps matters. The names are requested only when both language lists exist,
// since the handler for a resolved name enables and refills them, and the layout comes last
// because it measures the finished labels.
void CGeneral::OnCreate(void*, uint32_t) {
    const uint32_t frame = m_frameId;
    m_layout.SetFrame(frame);
    const uint32_t territory = NetGameClientGetAccountTerritory();
    const uint32_t header =
        FrameCreate(frame, 0, DLG_OPT_GENERAL_HEADER, CtlTextProc, (void*)TextCode(GEN_TEXT_HEADER), u"HeaderText");
    FrameSetTextStyle(header, GEN_HEADER_TEXT_STYLE);
    if (territory == GEN_TERRITORY_RATINGS) CreateCheck(*GenFindCheck(DLG_OPT_GENERAL_CHECK_KOREAN_RATINGS));
    for (uint32_t i = 0; i < 5; ++i) CreateRow(GEN_ROWS[i], territory);
    for (uint32_t code : GEN_CHECK_CREATE_ORDER) CreateCheck(*GenFindCheck(code));
    for (uint32_t i = 5; i < sizeof(GEN_ROWS) / sizeof(GEN_ROWS[0]); ++i) CreateRow(GEN_ROWS[i], territory);
    RequestNativeNames();
    FillFixedLists();
    BuildLanguageLists();
    FrameSubscribeMsg(frame, FRAME_MSG_UI_SCALE);  // a text language change
    BuildLayout();
}

// Each name is asked in its own language, under the language's id as the tag.
void CGeneral::RequestNativeNames() {
    // The text language is shared state, so it is saved here and put back after the loop. Without
    // that, the texts resolved afterwards would come out in language 0, the last one visited.
    const uint32_t current = TextGetLanguage();
    // The counter is signed because an unsigned one would stay at or above 0 for ever and the loop
    // would not end.
    for (int32_t language = GEN_NATIVE_LANGUAGES - 1; language >= 0; --language) {
        TextSetLanguage((uint32_t)language);
        FrameTextSetString(m_frameId, TextCode(LangGetNameTextId((uint32_t)language)), (uint32_t)language);
    }
    TextSetLanguage(current);
}

// Each item's value is its own index, so the stored preference is also the row to select, and the
// number can be written back without a lookup.
void CGeneral::FillFixedLists() {
    for (const GenRow& row : GEN_ROWS) {
        const uint32_t count = GenItemCount(row);
        // The language lists and the sliders have no fixed texts and are set up elsewhere.
        if (!count) continue;
        const uint32_t list = Child(row.code);
        for (uint32_t i = 0; i < count; ++i) CtlDropListAddItem(list, TextCode(row.items[i]), i);
        // A level past the list (the territories' enforced filter) shows as the last item.
        uint32_t value = row.code == DLG_OPT_GENERAL_FILTER ? PrGetChatFilterLevel() : PrGetValue(row.pref);
        // With the filter's three texts, a level of 3 or more selects index 2. Only the display is
        // limited; the stored level stays as it is.
        if (value >= count) value = count - 1;
        CtlSendMsg96(list, value);
    }
}

bool CGeneral::NativeNamesComplete() const {
    for (const std::u16string& name : m_decodedNativeLanguageNames)
        if (name.empty()) return false;
    return true;
}

const char16_t* CGeneral::LanguageItemText(uint32_t language) const {
    const char16_t* name = TextCode(LangGetNameTextId(language));
    if (UiLanguageIsSpecial(language)) name = TextCodeFormat(GEN_TEXT_SPECIAL, TEXT_PARAM_CODED1, name, TEXT_PARAM_END);
    // The range test stands before the array access and keeps an id of 11 or more from reading
    // past the end. The current language goes without its native name because the item would show
    // the same name twice.
    if (language == UiLanguageGetCurrent(LANGUAGE_USE_TEXT) || language >= GEN_NATIVE_LANGUAGES ||
        m_decodedNativeLanguageNames[language].empty())
        return name;
    return TextCodeFormat(GEN_TEXT_WITH_NATIVE, TEXT_PARAM_CODED1, name, TEXT_PARAM_STR1,
                          m_decodedNativeLanguageNames[language].c_str(), TEXT_PARAM_END);
}

// Searches by item value but selects by index, since the two differ in lists that leave languages
// out. If no item has the value, the selection stays as it was.
void CGeneral::SelectValue(uint32_t list, uint32_t value) {
    const uint32_t count = CtlDropListGetCount(list);
    for (uint32_t i = 0; i < count; ++i)
        if (CtlDropListGetItemValue(list, i) == value) {
            CtlSendMsg96(list, i);
            return;
        }
}

// Empties both lists and refills them, then selects again from the languages in force. That makes
// it fit to call repeatedly: at creation, once the native names are complete, and after a text
// language change.
void CGeneral::BuildLanguageLists() {
    const uint32_t text = Child(DLG_OPT_GENERAL_LANGUAGES), audio = Child(DLG_OPT_GENERAL_LANGUAGES_AUDIO);
    if (!text || !audio) return;
    CtlDropListClear(text);
    CtlDropListClear(audio);
    // Added before any language so that it is index 0, which the selection below and
    // OnAudioLanguage take for granted.
    CtlDropListAddItem(audio, TextCode(GEN_TEXT_AUDIO_MATCH), DLG_OPT_GENERAL_AUDIO_MATCH_TEXT);
    const uint32_t count = LangGetEnumCount();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t language = LangGetEnum(i);
        if (!ChatIsLanguageAllowed(language)) continue;
        // The lists are filtered apart, so a language may be in one and not in the other; audio
        // must also be available.
        if (UiLanguageIsAllowed(language, LANGUAGE_USE_TEXT, nullptr))
            CtlDropListAddItem(text, LanguageItemText(language), language);
        if (LangIsAvailable(language) && UiLanguageIsAllowed(language, LANGUAGE_USE_AUDIO, nullptr))
            CtlDropListAddItem(audio, LanguageItemText(language), language);
    }
    SelectValue(text, UiLanguageGetCurrent(LANGUAGE_USE_TEXT));
    if (PrGetFlag(PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT)) CtlSendMsg96(audio, 0);
    else SelectValue(audio, UiLanguageGetCurrent(LANGUAGE_USE_AUDIO));
}

// Stores one name per message. The tag is the array index, so the names may arrive in any order;
// the lists are opened and rebuilt only when none of the 11 is empty.
void CGeneral::OnTextResolved(void* p1) {
    const FrameTextResolvedMsg* m = (const FrameTextResolvedMsg*)p1;
    if (!m) return;
    // The tags are the page's own requests.
    ASSERT_TEXT(m->tag < GEN_NATIVE_LANGUAGES, "language < arrsize(m_decodedNativeLanguageNames)");
    m_decodedNativeLanguageNames[m->tag] = m->text ? m->text : u"";
    if (!NativeNamesComplete()) return;
    FrameEnable(Child(DLG_OPT_GENERAL_LANGUAGES), true);
    FrameEnable(Child(DLG_OPT_GENERAL_LANGUAGES_AUDIO), true);
    BuildLanguageLists();
}

// Only two reasons have a text. With any other, the choice is undone by the caller and no box
// appears.
void CGeneral::ShowRefusal(uint32_t language, uint32_t reason) {
    uint32_t textId;
    if (reason == UI_LANGUAGE_REASON_TERRITORY) textId = GEN_TEXT_REFUSED_TERRITORY;
    else if (reason == UI_LANGUAGE_REASON_STORE) textId = GEN_TEXT_REFUSED_STORE;
    else return;
    const char16_t* name = TextCode(LangGetNameTextId(language));
    UiErrorBoxCreate(0, GEN_REFUSAL_BOX, TextCodeFormat(textId, TEXT_PARAM_CODED1, name, TEXT_PARAM_END), false,
                     false);
}

void CGeneral::OnTextLanguage() {
    const uint32_t list = Child(DLG_OPT_GENERAL_LANGUAGES);
    const int32_t index = CtlDropListGetSelection(list);
    if (index < 0) return;
    const uint32_t old = UiLanguageGetCurrent(LANGUAGE_USE_TEXT);
    const uint32_t language = CtlDropListGetItemValue(list, (uint32_t)index);
    // Picking the language already in force ends here, before anything is set.
    if (language == old) return;
    uint32_t reason = UI_LANGUAGE_REASON_NONE;
    if (UiLanguageTrySet(language, LANGUAGE_USE_TEXT, &reason)) {
        // When the audio follows the text, the same language is tried for audio too. The result is
        // ignored, so a language refused for audio can still become the text language.
        if (PrGetFlag(PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT)) UiLanguageTrySet(language, LANGUAGE_USE_AUDIO, nullptr);
        return;
    }
    // The list already shows the refused choice, so it goes back to the language still in force
    // before the player is told.
    SelectValue(list, old);
    ShowRefusal(language, reason);
}

// One choice decides two things: whether the audio follows the text, and which language to set.
// Picking a language by name clears the match flag; picking the first item sets it and takes the
// current text language as the target.
void CGeneral::OnAudioLanguage() {
    const uint32_t list = Child(DLG_OPT_GENERAL_LANGUAGES_AUDIO);
    const int32_t index = CtlDropListGetSelection(list);
    if (index < 0) return;
    const uint32_t old = UiLanguageGetCurrent(LANGUAGE_USE_AUDIO);
    const uint32_t value = CtlDropListGetItemValue(list, (uint32_t)index);
    const bool match = value == DLG_OPT_GENERAL_AUDIO_MATCH_TEXT;
    const bool matchBefore = PrGetFlag(PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT) != 0;
    if (match && matchBefore) return;
    PrSetFlag(PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT, match);
    const uint32_t target = match ? UiLanguageGetCurrent(LANGUAGE_USE_TEXT) : value;
    // The match flag is already stored here, so switching the matching on or off without a change
    // of language is complete.
    if (target == old) return;
    uint32_t reason = UI_LANGUAGE_REASON_NONE;
    if (UiLanguageTrySet(target, LANGUAGE_USE_AUDIO, &reason)) return;
    // Here match is false, because a match on top of an earlier match returned above. The flag was
    // therefore just cleared, and is set again with item 0 selected.
    if (matchBefore) {
        PrSetFlag(PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT, 1);
        CtlSendMsg96(list, 0);
    } else {
        SelectValue(list, old);
    }
    ShowRefusal(target, reason);
}

void CGeneral::OnNotify(void* p1) {
    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
    if (!n) return;
    // Codes below 34 cover the labels, the check boxes and the clock and scene lists. A label's
    // new text may change the column width, so the layout is rebuilt, but from a timer, which
    // joins several requests into one.
    if (n->notifyId == FRAME_NOTIFY_LAYOUT_REQUEST && n->childCode < DLG_OPT_GENERAL_HEADER) {
        if (m_relayoutPending) return;
        m_relayoutPending = true;
        FrameSetTimer(m_frameId, GEN_TIMER_RELAYOUT, 0.0f);
        return;
    }
    // A notice from a check box ends in this block, also when it is neither of the two that change
    // the flag.
    if (const GenCheck* check = GenFindCheck(n->childCode)) {
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED) PrSetFlag(check->flag, !check->inverted);
        else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED) PrSetFlag(check->flag, check->inverted);
        return;
    }
    const uint32_t value = (uint32_t)(uintptr_t)n->p1;
    switch (n->childCode) {
        case DLG_OPT_GENERAL_LANGUAGES:
            if (n->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION) OnTextLanguage();
            break;
        case DLG_OPT_GENERAL_LANGUAGES_AUDIO:
            if (n->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION) OnAudioLanguage();
            break;
        case DLG_OPT_GENERAL_CLOCK:
        case DLG_OPT_GENERAL_PREGAME_SCENE:
            if (n->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION)
                PrSetValue(n->childCode == DLG_OPT_GENERAL_CLOCK ? GEN_PREF_CLOCK : GEN_PREF_PREGAME_SCENE, value);
            break;
        case DLG_OPT_GENERAL_FILTER:
            if (n->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION) {
                // The broadcast hands over a pointer, so the level needs a variable. It is stored
                // first, so a receiver that reads the preference finds the new level.
                uint32_t level = value;
                PrSetChatFilterLevel(level);
                FrameBroadcastMsg(UI_MSG_CHAT_FILTER_CHANGED, &level, nullptr);
            }
            break;
        case DLG_OPT_GENERAL_FLOATER_SCALE:
            // The sliders write on release, so dragging does not store each value passed on the
            // way.
            if (n->notifyId == CTL_SLIDER_NOTIFY_RELEASE) PrSetValue(GEN_PREF_FLOATER_SCALE, value);
            break;
        case DLG_OPT_GENERAL_CAMERA_FOV:
            if (n->notifyId == CTL_SLIDER_NOTIFY_RELEASE) {
                PrSetValue(GEN_PREF_CAMERA_FOV, value);
                GmApiSetCameraFov((float)value);
            }
            break;
        case DLG_OPT_GENERAL_CAMERA_ROTATE:
            if (n->notifyId == CTL_SLIDER_NOTIFY_RELEASE) {
                PrSetValue(GEN_PREF_CAMERA_ROTATE, value);
                // The slider counts in hundredths: its range of 25 to 175 becomes a speed of 0.25
                // to 1.75.
                GmApiSetCameraRotationSpeed((float)value / 100.0f);
            }
            break;
        default: break;
    }
}

// The header; the label and control pairs in two columns, the labels' as wide as the widest
// label and a gap; one check box a row.
void CGeneral::BuildLayout() {
    // A label that does not exist adds no width. With labels 80, 120 and 95 wide, the column
    // becomes 130, the widest plus GEN_LABEL_GAP.
    float labelWidth = 0.0f;
    for (const GenRow& row : GEN_ROWS) {
        MathVec2 size = {};
        if (uint32_t label = Child(row.labelCode)) FrameGetNaturalSize(&size, label);
        if (size.x > labelWidth) labelWidth = size.x;
    }
    m_layout.Clear();
    DlgOptPageBeginColumn(&m_layout);
    m_layout.AddFrame(DLG_OPT_GENERAL_HEADER, 3, 0, 1);
    for (const GenRow& row : GEN_ROWS) {
        DlgOptPageAddRow(&m_layout, row.labelCode, row.code, labelWidth + GEN_LABEL_GAP);
        m_layout.AddSpacer(GEN_ROW_GAP, 1, 0);
    }
    for (uint32_t code : GEN_CHECK_LAYOUT_ORDER) {
        m_layout.AddFrame(code, 0, 0, 1);
        m_layout.AddSpacer(GEN_ROW_GAP, 1, 0);
    }
    m_layout.AddSpacer(GEN_END_GAP, 1, 0);
    m_layout.End();
}

void CGeneral::OnTimer(void* p1) {
    const FrameTimerMsg* m = (const FrameTimerMsg*)p1;
    if (!m || m->timerId != GEN_TIMER_RELAYOUT) return;
    FrameKillTimer(m_frameId, GEN_TIMER_RELAYOUT);
    BuildLayout();
    FrameInvalidateLayout(m_frameId);
    FrameRequestLayout(m_frameId);
    // Cleared last, so a layout request that arrives while the rebuild runs is dropped and does
    // not start the timer again.
    m_relayoutPending = false;
}

// The lists are rebuilt because the current text language decides which item goes without its
// native name; the layout follows because the labels' widths change with their texts.
void CGeneral::OnUiScale(void*) {
    BuildLanguageLists();
    BuildLayout();
    FrameInvalidateLayout(m_frameId);
    FrameRequestLayout(m_frameId);
}

void CGeneral::OnSized(void* p1) {
    m_layout.ArrangeSized((const FrameSizedMsg*)p1);
}

void CGeneral::OnMeasure(void* p1) {
    m_layout.MeasureInto((const FrameMeasureMsg*)p1);
}

}  // namespace

void DlgOptGeneralProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        // The default first; the layout's size over it.
        FrameDefProc(hdr, p1, p2);
        // Without an instance in the parameter slot, the size from the default procedure stands.
        if (UiCtl* ctl = hdr->param && *hdr->param ? UiCtlInstanceGet(hdr) : nullptr) ctl->OnMeasure(p1);
        return;
    }
    UiCtlInstance<CGeneral>(hdr, p1, p2);
}
