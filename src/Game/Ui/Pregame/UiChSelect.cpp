/*
 * Runs the character select screen: it lists the account's characters, puts them in the chosen
 * order and keeps three sequences in step by position, namely the parent's slots, the selector's
 * cards and m_slotNames. Rebuild refills all three, and SelectByName is the way a selection
 * reaches the info panel, the buttons, the parent and the selector. Play, delete and rename start
 * from m_selectedChar; server requests disable the screen behind a wait child until OnAppEvent
 * brings the result. Notifications to the parent may destroy the screen, so the frame is checked
 * before members are used again. A small drop list control supplies the sort mode.
 */
#include "Game/Ui/Pregame/UiChSelect.h"

#include <algorithm>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Friend/Friend.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Pregame/UiChDialog.h"
#include "Game/Ui/Pregame/UiChInfo.h"
#include "Game/Ui/Pregame/UiChModel.h"
#include "Game/Ui/Pregame/UiChSelector.h"
#include "Game/Ui/Pregame/UiPregame.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiScreens.h"
#include "Game/Ui/UiUrl.h"

// Names that reach this screen come from the server (the list, the results) or from the
// command line (message 86): they are bounded to their buffers, and one that does not match
// what the screen asked for or shows is logged and ignored.

namespace {

constexpr uint32_t SELECTED_CHARS = 64;
constexpr uint32_t FEATURE_EXTRA_SLOTS = 1, FEATURE_PAID_RENAMES = 89;
// Slots an account has before extras are added: 3 extra slots make 5 in all.
constexpr uint32_t BASE_SLOTS = 2;
// A character whose record carries this value cannot be played until it is renamed; Play opens the
// rename dialog for it.
constexpr uint32_t STATUS_MUST_RENAME = 107;
constexpr uint32_t UI_MSG_ACCOUNT_ACCESS_CHANGED = 0x10000006;
constexpr uint32_t SELECT_GAMEPAD_FLAGS = 8;
// The account's features changed (slots or renames bought); the network client posts it
// without a record.
constexpr uint32_t NET_RESULT_ACCOUNT_FEATURES = 20;
constexpr uint32_t URL_STORE = 48;
constexpr uint32_t SOUND_CLICK = 175328;
constexpr float FADE_SECONDS = 0.25f, PENDING_FADE_SECONDS = 0.5f;
constexpr uint32_t FADE_FLAGS = 4, PENDING_FADE_FLAGS = 2;
constexpr uint32_t TEXT_SLOT_COUNT = 41843, TEXT_SORT_LABEL = 36213;
constexpr uint32_t SLOT_COUNT_STYLE = 0x4000, SLOT_COUNT_TEXT_STYLE = 8;
constexpr uint32_t SORT_STYLE = 0x300, SORT_LIST_STYLE = 0x300, SORT_LABEL_STYLE = 0x8300, SORT_LABEL_TEXT_STYLE = 8;
constexpr uint32_t SORT_TEXTS[UI_CH_SORT_MODES] = {33901, 33903, 34767};
constexpr uint32_t PENDING_CHILD = 3, PENDING_DONE_CHILD = 4;
constexpr uint32_t ANSWER_CHILD_NOTIFY = 9;  // a child 4 answer

struct Button {
    uint32_t code;
    uint32_t style;
    uint32_t text;
    const char16_t* name;
};
// Play and create appear twice with the same texts, once for use with a selected character and
// once without. RefreshButtons shows one pair at a time.
constexpr Button BUTTONS[] = {
    {UI_CH_SELECT_PLAY, 0xC40000, 451, u"Play"},
    {UI_CH_SELECT_CREATE, 0x440000, 447, u"CharCreate"},
    {UI_CH_SELECT_PLAY_NO_CHAR, 0x440000, 451, u"PlayNoChar"},
    {UI_CH_SELECT_CREATE_NO_CHAR, 0xC40000, 447, u"CharCreateNoChar"},
    {UI_CH_SELECT_DELETE, 0x440002, 448, u"CharDelete"},
    {UI_CH_SELECT_LOGOUT, 0x442000, 450, u"Logout"},
    {UI_CH_SELECT_EDIT_ACCOUNT, 0x440000, 449, u"EditAcct"},
    {UI_CH_SELECT_RENAME, 0x440002, 87533, u"CharRename"},
};
struct StatusItem {
    uint32_t text;
    uint32_t value;
};
// An item's position is not its value: the first item stands for 1 and the last for 0.
// SendPlayRecord therefore reads the item's value, not its index.
constexpr StatusItem STATUS_ITEMS[] = {{71971, 1}, {71968, 3}, {71969, 2}, {71970, 0}};

// A name of the server's 20 units as a terminated copy.
void CopyName(char16_t* out, uint32_t outChars, const char16_t* name, uint32_t nameChars) {
    // Stops at the target's size less one, at the end of the field or at a terminator, whichever
    // comes first. With a target of 21 and a field of 20, a full name of 20 units is copied whole
    // and terminated. The target size must be at least 1.
    uint32_t n = 0;
    if (name)
        while (n + 1 < outChars && n < nameChars && name[n]) {
            out[n] = name[n];
            ++n;
        }
    out[n] = 0;
}

// The first name must be terminated; the second may be a record field filled to its last unit, so
// it is bounded before the comparison.
bool SameName(const char16_t* a, const char16_t* record) {
    char16_t bounded[NET_CHARACTER_NAME_CHARS + 1];
    CopyName(bounded, NET_CHARACTER_NAME_CHARS + 1, record, NET_CHARACTER_NAME_CHARS);
    return !StrCmp(a, bounded);
}

// Bought less used, but 0 when the used count is the larger, since the unsigned difference would
// wrap. The paid rename dialog raises the used count after a success.
uint32_t PaidRenamesLeft() {
    const uint32_t bought = NetGameClientGetAccountFeatureCount(FEATURE_PAID_RENAMES);
    const uint32_t used = NetGameClientGetCounter();
    return bought > used ? bought - used : 0;
}

// The selected name is the key for play, delete and rename, while the slot number serves the
// create button and outside queries. The two are set separately: SelectByName changes the name
// only.
class CChSelect : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnAppEvent(void* p1) override;
    void OnEnable(void*) override { RefreshButtons(); }
    void OnShow(void* p1) override;

    void SelectByName(const char16_t* name, bool notify);
    void Play();
    void RefreshAccount();
    uint32_t SelectedSlot() const { return m_selectedSlot; }

private:
    // A child on its way out counts as absent, so it gets no more messages and ShowInfo makes a
    // new panel instead of refreshing a dying one.
    uint32_t Child(uint32_t code) const {
        const uint32_t child = FrameGetChild(m_frameId, code);
        return child && !FrameIsDestroying(child) ? child : 0;
    }
    // Goes through the button, so that the action takes the same path in OnNotify as a press by
    // the player.
    void Click(uint32_t code) {
        if (uint32_t button = Child(code)) FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    }
    // Does nothing without a selector. Callers that expect an answer therefore preset it, as with
    // the -1 for the selected slot.
    void ToSelector(uint32_t msg, void* p1, void* p2 = nullptr) {
        if (uint32_t selector = Child(UI_CH_SELECT_SELECTOR)) FrameSendMsg(selector, msg, p1, p2);
    }
    void Fade(uint32_t code, float from, float to, float seconds, uint32_t flags) {
        if (uint32_t child = Child(code)) FrameFadeOpacity(child, from, to, seconds, flags);
    }
    void FillList(std::vector<UiChSelectEntry>* list);
    void SetSlotCountText();
    void Rebuild(uint32_t sortMode);
    void SaveOrder(const std::vector<UiChSelectEntry>& list);
    void RefreshButtons();
    void ShowInfo(const char16_t* name);
    void HideInfo() { Fade(UI_CH_SELECT_INFO, 1.0f, 0.0f, FADE_SECONDS, 0); }
    void OpenDialog(uint32_t code, FrameProc proc);
    void SendPlayRecord();
    void CharacterDeleted(const char16_t* name);
    void OnRenamed(const UiChRenamed* rename);
    void OnDeleteResult(const FrameAppEventMsg* m);
    void OnSelectResult(const FrameAppEventMsg* m);
    // Enables the screen whether or not the wait child still exists, so that a result cannot leave
    // it disabled.
    void CloseWait(uint32_t code) {
        if (uint32_t wait = Child(code)) FrameDestroy(wait);
        FrameEnable(m_frameId, true);
    }
    uint32_t SlotOf(const char16_t* name) const;

    // Characters without a delete mark. Together with m_slotCount it decides whether another may
    // be created.
    uint32_t m_charCount = 0;
    // How many pending entries are still to be answered; -1 until child 3 reports a number.
    int32_t m_pendingCount = -1;
    // Longer than a character name, because names also arrive through messages to this screen.
    // Empty means nothing is selected.
    char16_t m_selectedChar[SELECTED_CHARS + 1] = {};
    // The last known selected slot, 0 when the selector has none. The create button falls back on
    // it when the selector reports no selection.
    uint32_t m_selectedSlot = 0;
    uint32_t m_slotCount = 0;
    uint32_t m_sortMode = 0;
    std::vector<std::u16string> m_slotNames;  // the names in slot order, empty for an empty slot
};

void CChSelect::OnCreate(void*, uint32_t) {
    const uint32_t frame = m_frameId;
    FrameSetMouseFlags(frame, 0, 0xFFFFFFFFu);
    for (const Button& b : BUTTONS) FrameCreate(frame, b.style, b.code, UiCtlBtnProc, (void*)TextCode(b.text), b.name);
    if (!PaidRenamesLeft()) {
        FrameEnable(Child(UI_CH_SELECT_RENAME), false);
        // Hidden by opacity rather than by FrameShow; RefreshAccount brings it back the same way
        // once renames are bought.
        FrameSetOpacity(Child(UI_CH_SELECT_RENAME), 0.0f);
    }
    const uint32_t status = FrameCreate(frame, 0, UI_CH_SELECT_STATUS, UiCtlDropListProc, nullptr, u"StatusOverride");
    for (const StatusItem& item : STATUS_ITEMS) CtlDropListAddItem(status, TextCode(item.text), item.value);
    FrameSendMsg(status, CTL_DROP_LIST_MSG_SELECT, (void*)uintptr_t(0), nullptr);
    const uint32_t selector = FrameCreate(frame, 0, UI_CH_SELECT_SELECTOR, UiChSelectorProc, nullptr, u"Selector");
    FrameSetDepthLayer(selector, -1);
    const uint32_t sort = FrameCreate(frame, SORT_STYLE, UI_CH_SELECT_SORT, UiChSortProc, nullptr, u"Sort");
    FrameSetDepthLayer(sort, 2);
    const uint32_t count =
        FrameCreate(frame, SLOT_COUNT_STYLE, UI_CH_SELECT_SLOT_COUNT, CtlTextProc, nullptr, u"SlotCount");
    FrameSetTextStyle(count, SLOT_COUNT_TEXT_STYLE);
    m_selectedChar[0] = 0;
    // Needs the selector and the slot count text, which it fills, so those children are made
    // first.
    Rebuild(PrGetEnum(PREF_ENUM_CHAR_SORT_ORDER));
    FrameFadeOpacity(frame, 0.0f, 1.0f, FADE_SECONDS, FADE_FLAGS);
    // A new account goes straight to character creation.
    if (!m_charCount) Click(UI_CH_SELECT_CREATE);
    // The click above can make the parent replace this screen at once, so nothing more is done to
    // a frame that is gone.
    if (!FrameIsValid(frame)) return;
    FrameApplyForm(frame, u"UiCharSelect");
    // Subscribed only after the list is built, so an account change finds filled slots that it can
    // extend.
    FrameSubscribeMsg(frame, UI_MSG_ACCOUNT_ACCESS_CHANGED);
    FrameSubscribeMsg(frame, FRAME_MSG_APP_EVENT);
    FrameSetGamepadFlags(frame, SELECT_GAMEPAD_FLAGS, 0);
    FrameGamepadEnable(frame);
}

// Passes the new visibility on to the selector alone; a non-null parameter means shown.
void CChSelect::OnShow(void* p1) {
    if (uint32_t selector = Child(UI_CH_SELECT_SELECTOR)) FrameShow(selector, p1 != nullptr);
}

// Appends without clearing, which CharacterDeleted relies on to keep an entry of its own in front.
// The count then includes such an entry. Index -1 marks an entry that has no position yet.
void CChSelect::FillList(std::vector<UiChSelectEntry>* list) {
    NetCharacterEntry record;
    for (uint32_t i = 0; NetGameClientGetCharacterAt(i, &record); ++i)
        if (!record.deleteMark) list->push_back(UiChSelectEntry{-1, record});
    m_charCount = (uint32_t)list->size();
    m_slotCount = NetGameClientGetAccountFeatureCount(FEATURE_EXTRA_SLOTS) + BASE_SLOTS;
    SetSlotCountText();
}

void CChSelect::SetSlotCountText() {
    if (uint32_t text = Child(UI_CH_SELECT_SLOT_COUNT))
        CtlTextSetCodedText(text, TextCodeFormat(TEXT_SLOT_COUNT, TEXT_PARAM_NUM1, m_slotCount, TEXT_PARAM_NUM2,
                                                 m_charCount, TEXT_PARAM_END));
}

// Reads the characters afresh, orders them and sends the whole list out again, with new models.
// The selected name survives, so that it can be selected again at its new position.
void CChSelect::Rebuild(uint32_t sortMode) {
    m_sortMode = sortMode;
    std::vector<UiChSelectEntry> list;
    list.reserve(40);
    FillList(&list);
    // The order by name is the base for the other two modes as well: their sorts are stable, so
    // entries that compare equal stay in name order.
    UiChSelectSortByName(&list, m_slotCount);
    if (sortMode == UI_CH_SORT_NAME) {
        for (size_t i = 0; i < list.size(); ++i) list[i].index = (int32_t)i;
    } else if (sortMode == UI_CH_SORT_PVP) {
        std::stable_sort(list.begin(), list.end(),
                         [](const UiChSelectEntry& a, const UiChSelectEntry& b) { return UiChSelectIsLater(b, a); });
        for (size_t i = 0; i < list.size(); ++i) list[i].index = (int32_t)i;
    } else {
        // Positions come from the stored preference. A true return has the corrected positions
        // written back at once, so the next rebuild starts from an order that fits.
        const bool bad = UiChSelectApplyOrder(&list, UiChSelectOrderRead(PrGetString(PREF_STRING_SLOT_ORDER)));
        if (bad) SaveOrder(list);
        std::stable_sort(list.begin(), list.end(),
                         [](const UiChSelectEntry& a, const UiChSelectEntry& b) { return a.index < b.index; });
    }
    const uint32_t frame = m_frameId;
    // Both receivers are emptied before the first add. Otherwise the new entries would land behind
    // the old ones and the positions would no longer agree with m_slotNames.
    FrameNotifyParent(frame, PREGAME_SELECT_NOTIFY_CLEAR, nullptr, nullptr);
    ToSelector(UI_CH_SELECTOR_MSG_CLEAR, nullptr);
    m_slotNames.clear();
    for (const UiChSelectEntry& e : list) {
        char16_t name[NET_CHARACTER_NAME_CHARS + 1];
        CopyName(name, NET_CHARACTER_NAME_CHARS + 1, e.record.name, NET_CHARACTER_NAME_CHARS);
        m_slotNames.push_back(name);
        // An empty slot is sent too, with null record and model, because it takes up a position:
        // leaving it out would shift the slots after it.
        if (!name[0]) {
            UiPregameSlotAdd slot = {nullptr, nullptr};
            FrameNotifyParent(frame, PREGAME_SELECT_NOTIFY_ADD, &slot, nullptr);
            UiChSelectorAdd card = {nullptr, nullptr};
            ToSelector(UI_CH_SELECTOR_MSG_ADD, &card);
            continue;
        }
        UiChModel* model = UiChModel::Create();
        // A new model has a count of 0. This reference keeps it alive while the parent and the
        // selector are offered it; the release at the end of the pass frees it if neither took a
        // reference of its own.
        model->AddRef();
        // The record lies in the local list, so the pointer is good only during the notification,
        // and likewise for the card below.
        UiPregameSlotAdd slot = {&e.record, model};
        FrameNotifyParent(frame, PREGAME_SELECT_NOTIFY_ADD, &slot, nullptr);
        UiChSelectorAdd card = {&e.record, model};
        ToSelector(UI_CH_SELECTOR_MSG_ADD, &card);
        model->Release();
    }
    if (m_selectedChar[0]) {
        // SelectByName writes to m_selectedChar, so it must not be given that same buffer as its
        // source.
        char16_t again[SELECTED_CHARS + 1];
        StrCopy(again, m_selectedChar, SELECTED_CHARS + 1);
        SelectByName(again, true);
    } else {
        NetCharacterEntry current;
        // With nothing selected yet, the character the client holds as current is taken. If there
        // is none, or it is marked deleted, the name stays empty and the selection is cleared.
        const bool found = NetGameClientGetCharacterSummary(nullptr, &current) != 0;
        char16_t name[NET_CHARACTER_NAME_CHARS + 1] = {};
        if (found && !current.deleteMark) CopyName(name, NET_CHARACTER_NAME_CHARS + 1, current.name, NET_CHARACTER_NAME_CHARS);
        SelectByName(name, true);
    }
    // The selector knows the position after the new ordering. A negative answer, or no answer,
    // becomes slot 0.
    int32_t selected = -1;
    ToSelector(UI_CH_SELECTOR_MSG_GET_SELECTED, nullptr, &selected);
    m_selectedSlot = selected < 0 ? 0 : (uint32_t)selected;
}

void CChSelect::SaveOrder(const std::vector<UiChSelectEntry>& list) {
    // The preference call gets no length, so the packed units have to bring their own terminator.
    const std::vector<char16_t> units = UiChSelectOrderPack(UiChSelectOrderBytes(list));
    PrSetString(PREF_STRING_SLOT_ORDER, units.data());
}

// An empty name is turned away first, because empty slots are stored as empty names and would
// match. With the slots "A", "" and "B", "B" gives 2 and "" gives 0xFFFFFFFF, not 1.
uint32_t CChSelect::SlotOf(const char16_t* name) const {
    if (!name || !name[0]) return 0xFFFFFFFFu;
    for (uint32_t i = 0; i < m_slotNames.size(); ++i)
        if (m_slotNames[i] == name) return i;
    return 0xFFFFFFFFu;
}

// A null or empty name clears the selection. The name is stored first, since the buttons and the
// messages below read it. With notify false the parent hears nothing, which suits requests that
// came from outside; the selector is told in both cases.
void CChSelect::SelectByName(const char16_t* name, bool notify) {
    StrCopy(m_selectedChar, name ? name : u"", SELECTED_CHARS + 1);
    if (m_selectedChar[0]) ShowInfo(m_selectedChar);
    else HideInfo();
    RefreshButtons();
    // The pre-game keeps the slots by position: it hears the selected one's.
    if (notify)
        FrameNotifyParent(m_frameId, PREGAME_SELECT_NOTIFY_FOCUS, (void*)uintptr_t(SlotOf(m_selectedChar)), nullptr);
    // The selector takes null, not an empty string, for no selection.
    ToSelector(UI_CH_SELECTOR_MSG_SELECT, m_selectedChar[0] ? m_selectedChar : nullptr);
}

// HideInfo only fades the panel out, so it normally still exists and is refreshed and faded in
// again. It is created on the first selection.
void CChSelect::ShowInfo(const char16_t* name) {
    if (uint32_t info = Child(UI_CH_SELECT_INFO)) {
        FrameSendMsg(info, UI_CH_INFO_MSG_REFRESH, (void*)name, nullptr);
        FrameFadeOpacity(info, 0.0f, 1.0f, FADE_SECONDS, 0);
        return;
    }
    const uint32_t info = FrameCreate(m_frameId, 0, UI_CH_SELECT_INFO, UiChInfoProc, (void*)name, u"Info");
    // The form was applied when the screen was made, before this child existed, so it is applied
    // again to place the panel.
    FrameApplyForm(m_frameId, u"UiCharSelect");
    FramePushClass(info, UiChInfoBackProc, UI_CH_INFO_BACK_DRAW);
    FrameSetDepthLayer(info, 1);
    FrameFadeOpacity(info, 0.0f, 1.0f, FADE_SECONDS, FADE_FLAGS);
}

// Recomputes the buttons from the screen's enabled state, the selection and the counts, so it must
// run after any of these change.
void CChSelect::RefreshButtons() {
    // The play button for no character is visible only without a selection and enabled only with
    // one, so it shows as disabled. Create depends on free slots: with 4 slots it works for 3
    // characters and not for 4.
    const bool enabled = FrameIsEnabled(m_frameId), selected = m_selectedChar[0] != 0;
    auto set = [this](uint32_t code, bool enable) { FrameEnable(Child(code), enable); };
    FrameShow(Child(UI_CH_SELECT_PLAY), selected);
    FrameShow(Child(UI_CH_SELECT_CREATE), selected);
    FrameShow(Child(UI_CH_SELECT_PLAY_NO_CHAR), !selected);
    FrameShow(Child(UI_CH_SELECT_CREATE_NO_CHAR), !selected);
    set(UI_CH_SELECT_CREATE, enabled && m_charCount < m_slotCount);
    set(UI_CH_SELECT_CREATE_NO_CHAR, enabled && m_charCount < m_slotCount);
    set(UI_CH_SELECT_DELETE, enabled && m_charCount > 0 && selected);
    // Without paid renames left the button stays off (and invisible) whatever is selected.
    set(UI_CH_SELECT_RENAME, enabled && m_charCount > 0 && selected && PaidRenamesLeft());
    set(UI_CH_SELECT_EDIT_ACCOUNT, enabled);
    set(UI_CH_SELECT_LOGOUT, enabled);
    set(UI_CH_SELECT_PLAY, enabled && selected);
    set(UI_CH_SELECT_PLAY_NO_CHAR, enabled && selected);
    set(UI_CH_SELECT_STATUS, enabled && selected);
}

// Extends the list in place, so the models, the selection and the positions of the present slots
// stay as they are.
void CChSelect::RefreshAccount() {
    FrameApplyForm(m_frameId, u"UiCharSelect");
    const uint32_t slots = NetGameClientGetAccountFeatureCount(FEATURE_EXTRA_SLOTS) + BASE_SLOTS;
    // New slots are appended empty to all three sequences: going from 4 slots to 6 adds positions
    // 4 and 5. If the number has not grown, the loop adds nothing.
    for (uint32_t i = m_slotCount; i < slots; ++i) {
        UiPregameSlotAdd slot = {nullptr, nullptr};
        FrameNotifyParent(m_frameId, PREGAME_SELECT_NOTIFY_ADD, &slot, nullptr);
        UiChSelectorAdd card = {nullptr, nullptr};
        ToSelector(UI_CH_SELECTOR_MSG_ADD, &card);
        m_slotNames.emplace_back();
    }
    const bool renames = PaidRenamesLeft() != 0;
    FrameEnable(Child(UI_CH_SELECT_RENAME), renames);
    FrameSetOpacity(Child(UI_CH_SELECT_RENAME), renames ? 1.0f : 0.0f);
    m_slotCount = slots;
    SetSlotCountText();
}

// The dialogs get the selected name as their create parameter, so callers make sure that there is
// one.
void CChSelect::OpenDialog(uint32_t code, FrameProc proc) {
    const uint32_t dialog = FrameCreate(m_frameId, UI_CH_DIALOG_STYLE, code, proc, m_selectedChar, nullptr);
    if (dialog) FramePushClass(dialog, UiCtlDlgProc, 0);
}

// Checks the record before anything is sent: a forced rename opens its dialog, another non-zero
// value is shown as an error, and only 0 goes on. The character the client already holds is played
// at once; for another one the server is asked first and OnSelectResult finishes the job.
void CChSelect::Play() {
    if (!m_selectedChar[0]) {
        LogMsgA(LOG_ERROR, "UiChSelect: play without a selected character; ignored");
        return;
    }
    NetCharacterEntry record;
    if (!NetGameClientGetCharacterSummary(m_selectedChar, &record)) {
        LogMsg(LOG_ERROR, u"UiChSelect: no character '%s' to play; ignored", m_selectedChar);
        return;
    }
    if (record.value == STATUS_MUST_RENAME) {
        OpenDialog(UI_CH_SELECT_RENAME_DIALOG, UiChRenameProc);
        return;
    }
    if (record.value) {
        UiErrorShowCode(m_frameId, UI_CH_SELECT_ERROR, record.value);
        return;
    }
    NetCharacterEntry current;
    if (NetGameClientGetCharacterSummary(nullptr, &current) && SameName(m_selectedChar, current.name)) {
        SendPlayRecord();
        return;
    }
    // Disabled until the answer comes, so that the selection cannot be changed by the player while
    // the request for it is under way.
    FrameEnable(m_frameId, false);
    FrameCreate(m_frameId, 0, UI_CH_SELECT_SELECT_WAIT, DlgNetCancelProc, nullptr, nullptr);
    uint32_t reset[2] = {0, 0};
    FrameBroadcastMsg(UI_MSG_GAME_STATUS, reset, nullptr);
    NetGameClientCharacterSelect(m_selectedChar);
}

// The last step of both ways through Play. The record is fetched again and its name compared,
// because the client's data may have changed while the request was out.
void CChSelect::SendPlayRecord() {
    NetCharacterEntry record;
    if (!NetGameClientGetCharacterSummary(m_selectedChar, &record) || !SameName(m_selectedChar, record.name)) {
        LogMsg(LOG_ERROR, u"UiChSelect: the record of '%s' names another character; not played", m_selectedChar);
        return;
    }
    uint32_t status = 0;
    if (uint32_t list = Child(UI_CH_SELECT_STATUS)) {
        // No selected item gives a negative index and status 0.
        const int32_t item = CtlDropListGetSelection(list);
        status = item >= 0 ? CtlDropListGetItemValue(list, (uint32_t)item) : 0;
    }
    ASSERT_TEXT(status < FRIEND_STATUSES, "statusOverride < FRIEND_STATUSES");
    NetCharacterEntry play = record;
    // Capped at the buffer's maximum, so that the receiver can rely on the length.
    play.summaryBytes = std::min(record.summaryBytes, NET_CHARACTER_SUMMARY_MAX);
    // The same field held the character's own status, which Play had checked for 0. In the copy
    // sent to the parent it carries the status picked in the list instead.
    play.value = status;
    FrameNotifyParent(m_frameId, PREGAME_SELECT_NOTIFY_PLAY, &play, nullptr);
}

// Changes the name in place instead of rebuilding, so positions and models are kept. The parent,
// the selector and m_slotNames all have to learn it, since later lookups go by name.
void CChSelect::OnRenamed(const UiChRenamed* rename) {
    if (!rename) return;
    UiChSelectorRename names = {};
    CopyName(names.oldName, NET_CHARACTER_NAME_CHARS, rename->oldName, NET_CHARACTER_NAME_CHARS);
    CopyName(names.newName, NET_CHARACTER_NAME_CHARS, rename->newName, NET_CHARACTER_NAME_CHARS);
    char16_t newName[NET_CHARACTER_NAME_CHARS + 1];
    CopyName(newName, NET_CHARACTER_NAME_CHARS + 1, rename->newName, NET_CHARACTER_NAME_CHARS);
    HideInfo();
    // Looks for the old name, so it works whatever is selected at the moment.
    for (std::u16string& slot : m_slotNames)
        if (SameName(slot.c_str(), rename->oldName)) slot = newName;
    StrCopy(m_selectedChar, newName, SELECTED_CHARS + 1);
    ShowInfo(newName);
    UiPregameRename pregame = {};
    memcpy(pregame.oldName, rename->oldName, sizeof(pregame.oldName));
    // Points to a local buffer that is gone after this method, so the parent has to copy the name
    // if it keeps it.
    pregame.newName = newName;
    FrameNotifyParent(m_frameId, PREGAME_SELECT_NOTIFY_RENAMED, &pregame, nullptr);
    ToSelector(UI_CH_SELECTOR_MSG_RENAME, &names);
}

// Removes the character from the parent and the selector, then frees its position in the stored
// order, and finally rebuilds. The order has to be saved before the rebuild, which reads it back.
void CChSelect::CharacterDeleted(const char16_t* name) {
    const uint32_t frame = m_frameId;
    FrameNotifyParent(frame, PREGAME_SELECT_NOTIFY_DELETED, (void*)name, nullptr);
    // The parent's handler may have destroyed the screen; the saved frame id tells before a member
    // is used.
    if (!FrameIsValid(frame)) return;
    ToSelector(UI_CH_SELECTOR_MSG_DELETE, (void*)name);
    if (!FrameIsValid(frame)) return;
    m_selectedChar[0] = 0;
    RefreshButtons();
    HideInfo();
    // The client no longer lists it: an entry of its own keeps its position in the stored
    // order while the order is worked out, then goes, freeing the position.
    std::vector<UiChSelectEntry> list;
    UiChSelectEntry gone{-1, NetCharacterEntry{}};
    CopyName(gone.record.name, NET_CHARACTER_NAME_CHARS, name, NET_CHARACTER_NAME_CHARS);
    list.push_back(gone);
    // Appends the remaining characters behind the deleted one and counts it in: with 3 left,
    // m_charCount becomes 4, and the decrement below brings it back to 3.
    FillList(&list);
    m_charCount = (uint32_t)list.size();
    UiChSelectSortByName(&list, m_slotCount);
    UiChSelectApplyOrder(&list, UiChSelectOrderRead(PrGetString(PREF_STRING_SLOT_ORDER)));
    // Taken out only after the positions are assigned, so the others keep theirs and this one
    // becomes free.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (SameName(name, it->record.name)) {
            list.erase(it);
            break;
        }
    SaveOrder(list);
    // With the last character gone there is nothing to select, so the parent is asked to open
    // creation for slot 0.
    if (!--m_charCount) {
        m_selectedChar[0] = 0;
        HideInfo();
        RefreshButtons();
        ToSelector(UI_CH_SELECTOR_MSG_SELECT, nullptr);
        FrameNotifyParent(frame, PREGAME_SELECT_NOTIFY_CREATE, (void*)uintptr_t(0), nullptr);
        if (!FrameIsValid(frame)) return;
    }
    Rebuild(m_sortMode);
}

// The wait child is closed before the result is looked at, so even a short or failed one gives the
// screen back to the player.
void CChSelect::OnDeleteResult(const FrameAppEventMsg* m) {
    CloseWait(UI_CH_SELECT_DELETE_WAIT);
    if (m->bytes < sizeof(NetCharacterNameResult) || !m->payload) return;
    NetCharacterNameResult result;
    memcpy(&result, m->payload, sizeof(result));
    // A request the player cancelled ends without a message.
    if (result.error == NET_ERROR_CANCELLED) return;
    if (result.error) {
        UiErrorRecord record = {};
        record.code = result.error;
        UiErrorShow(m_frameId, UI_CH_SELECT_ERROR, NET_RESULT_CHARACTER_DELETE, &record);
        return;
    }
    if (!m_charCount) {
        LogMsgA(LOG_ERROR, "UiChSelect: a deletion result while no character is shown; ignored");
        return;
    }
    char16_t name[NET_CHARACTER_NAME_CHARS + 1];
    CopyName(name, NET_CHARACTER_NAME_CHARS + 1, result.name, NET_CHARACTER_NAME_CHARS);
    CharacterDeleted(name);
}

void CChSelect::OnSelectResult(const FrameAppEventMsg* m) {
    CloseWait(UI_CH_SELECT_SELECT_WAIT);
    if (m->bytes < sizeof(uint32_t) || !m->payload) return;
    uint32_t error;
    memcpy(&error, m->payload, sizeof(error));
    if (error == NET_ERROR_CANCELLED) return;
    if (error) {
        UiErrorRecord record = {};
        record.code = error;
        UiErrorShow(m_frameId, UI_CH_SELECT_ERROR, NET_RESULT_CHARACTER_SELECT, &record);
        return;
    }
    // The selection may have been cleared while the request was out; then there is nothing to
    // play.
    if (m_selectedChar[0]) SendPlayRecord();
}

// Account changes only extend the slots, while a created character needs a full rebuild because it
// can change the order.
void CChSelect::OnAppEvent(void* p1) {
    const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
    if (!m) return;
    switch (m->code) {
        case NET_RESULT_ACCOUNT_FEATURES:
        case NET_RESULT_RIGHTS_REPLACED: RefreshAccount(); break;
        case NET_RESULT_CHARACTER_DELETE: OnDeleteResult(m); break;
        case NET_RESULT_CHARACTER_SELECT: OnSelectResult(m); break;
        case NET_RESULT_CHARACTER_CREATE: Rebuild(m_sortMode); break;
    }
}

void CChSelect::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    const uint32_t frame = m_frameId;
    // One place for the click sound of the child buttons; child code 0 is left silent.
    if (m->notifyId == CTL_BTN_NOTIFY_CLICK && m->childCode) UiPlaySound(UiArtPath(SOUND_CLICK).path, false);
    const uint32_t id = m->notifyId;
    switch (m->childCode) {
        case UI_CH_SELECT_LOGOUT:
            if (id == 7) FrameNotifyParent(frame, PREGAME_SELECT_NOTIFY_LOG_OUT, nullptr, nullptr);
            break;
        case UI_CH_SELECT_PLAY:
        case UI_CH_SELECT_PLAY_NO_CHAR:
            if (id == 7) Play();
            break;
        case UI_CH_SELECT_STORE:
            if (id == 7) UiOpenUrl(URL_STORE);
            break;
        case UI_CH_SELECT_CREATE:
        case UI_CH_SELECT_CREATE_NO_CHAR:
            if (id == 7) {
                int32_t selected = -1;
                ToSelector(UI_CH_SELECTOR_MSG_GET_SELECTED, nullptr, &selected);
                // Asks the selector first, since its selection can be newer than the slot
                // remembered here.
                const uint32_t slot = selected < 0 ? m_selectedSlot : (uint32_t)selected;
                FrameNotifyParent(frame, PREGAME_SELECT_NOTIFY_CREATE, (void*)uintptr_t(slot), nullptr);
                // Cleared after the notification, and only if the screen outlived it, because
                // creation may have replaced the screen.
                if (FrameIsValid(frame)) m_selectedChar[0] = 0;
            }
            break;
        case UI_CH_SELECT_DELETE:
            if (id == 7 && m_selectedChar[0]) OpenDialog(UI_CH_SELECT_DELETE_DIALOG, UiChDeleteProc);
            break;
        case UI_CH_SELECT_EDIT_ACCOUNT:
            if (id == 7) FrameNotifyParent(frame, PREGAME_SELECT_NOTIFY_STATUS, nullptr, nullptr);
            break;
        case UI_CH_SELECT_RENAME:
            if (id == 7 && m_selectedChar[0]) OpenDialog(UI_CH_SELECT_PAID_RENAME_DIALOG, UiChPaidRenameProc);
            break;
        case UI_CH_SELECT_DELETE_DIALOG:
            // The screen is disabled for as long as the dialog exists and enabled again when the
            // dialog goes.
            if (id == FRAME_NOTIFY_CREATED) FrameEnable(frame, false);
            else if (id == FRAME_NOTIFY_DESTROYING) FrameEnable(frame, true);
            else if (id == UI_CH_DIALOG_NOTIFY_DONE && m->p1) {
                FrameEnable(frame, false);
                FrameCreate(frame, 0, UI_CH_SELECT_DELETE_WAIT, DlgNetCancelProc, nullptr, nullptr);
                // Deletes the name the dialog sends, which need not be looked up in the selection
                // again.
                NetGameClientCharacterDelete((const char16_t*)m->p1);
            }
            break;
        case UI_CH_SELECT_PAID_RENAME_DIALOG:
        case UI_CH_SELECT_RENAME_DIALOG:
            if (id == FRAME_NOTIFY_CREATED) FrameEnable(frame, false);
            else if (id == FRAME_NOTIFY_DESTROYING) FrameEnable(frame, true);
            else if (id == UI_CH_DIALOG_NOTIFY_DONE) OnRenamed((const UiChRenamed*)m->p1);
            break;
        case UI_CH_SELECT_SELECTOR:
            if (id == UI_CH_SELECTOR_NOTIFY_PICKED && m->p1) {
                const UiChSelectorPicked* pick = (const UiChSelectorPicked*)m->p1;
                SelectByName(pick->name, true);
                // Set before the click below, because the create handler falls back on this slot.
                m_selectedSlot = (int32_t)pick->index < 0 ? 0 : pick->index;
                // Activating a card plays its character; an empty card starts creation instead.
                if (pick->activate) Click(pick->name && pick->name[0] ? UI_CH_SELECT_PLAY : UI_CH_SELECT_CREATE);
            }
            break;
        case UI_CH_SELECT_SORT:
            if (id == CTL_DROP_LIST_NOTIFY_SELECTION) {
                const uint32_t mode = (uint32_t)(uintptr_t)m->p1;
                // Stored so that the next visit to the screen opens in the same order.
                PrSetEnum(PREF_ENUM_CHAR_SORT_ORDER, mode);
                Rebuild(mode);
            }
            break;
        case UI_CH_SELECT_DELETE_WAIT:
            if (id == 8) NetGameClientCancel(12);
            break;
        case UI_CH_SELECT_SELECT_WAIT:
            if (id == 8) NetGameClientCancel(17);
            break;
        case PENDING_CHILD:
            if (id == 8) {
                // The number of pending entries; child 3 is faded in only if there are some.
                m_pendingCount = (int32_t)(intptr_t)m->p1;
                if (m_pendingCount) Fade(PENDING_CHILD, 0.0f, 1.0f, PENDING_FADE_SECONDS, 0);
            } else if (id == 7) {
                Fade(PENDING_DONE_CHILD, 0.0f, 1.0f, PENDING_FADE_SECONDS, PENDING_FADE_FLAGS);
                Fade(PENDING_CHILD, 1.0f, 0.0f, PENDING_FADE_SECONDS, 0);
            }
            break;
        case PENDING_DONE_CHILD:
            if (id == ANSWER_CHILD_NOTIFY) {
                // An answer with a value settles one entry, one without leaves the number as it
                // was. From 2 to 1 child 3 comes back for the rest; from 1 to 0 it fades out.
                // Child 4 fades out either way.
                if (m->p1) --m_pendingCount;
                if (m_pendingCount) Fade(PENDING_CHILD, 0.0f, 1.0f, PENDING_FADE_SECONDS, 0);
                else Fade(PENDING_CHILD, 1.0f, 0.0f, PENDING_FADE_SECONDS, 0);
                Fade(PENDING_DONE_CHILD, 1.0f, 0.0f, PENDING_FADE_SECONDS, 0);
            }
            break;
    }
}

// The sort control: the sort modes' drop list with its label; the list's choices go up.
class CChSort : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t list = FrameCreate(m_frameId, SORT_LIST_STYLE, 0, UiCtlDropListProc, nullptr, nullptr);
        // Each item's value is its mode number, so the selection can be handed to Rebuild as it
        // is.
        for (uint32_t i = 0; i < UI_CH_SORT_MODES; ++i) CtlDropListAddItem(list, TextCode(SORT_TEXTS[i]), i);
        const uint32_t mode = PrGetEnum(PREF_ENUM_CHAR_SORT_ORDER);
        // A stored mode outside the list, such as 3 with three modes, is shown as the first one.
        FrameSendMsg(list, CTL_DROP_LIST_MSG_SELECT, (void*)uintptr_t(mode < UI_CH_SORT_MODES ? mode : 0), nullptr);
        const uint32_t label = FrameCreate(m_frameId, SORT_LABEL_STYLE, 1, CtlTextProc, (void*)TextCode(TEXT_SORT_LABEL), nullptr);
        FrameSetTextStyle(label, SORT_LABEL_TEXT_STYLE);
    }
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
        // The parent gets the list's notification under the same id, but with this control as the
        // sender. Other children and ids below FRAME_NOTIFY_EX stop here.
        if (m && m->childCode == 0 && m->notifyId >= FRAME_NOTIFY_EX) FrameNotifyParent(m_frameId, m->notifyId, m->p1, m->p2);
    }
};

}  // namespace

void UiChSortProc(const FrameMsgHdr* hdr, void* p1, void* p2) { UiCtlInstance<CChSort>(hdr, p1, p2); }

// Answers the screen's own messages before the general routing to the instance. These can arrive
// while no instance exists, so the instance pointer is tested first.
void UiChSelect(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_ACCOUNT_ACCESS_CHANGED) {
        if (hdr->param && *hdr->param) static_cast<CChSelect*>(UiCtlInstanceGet(hdr))->RefreshAccount();
        FrameDefProc(hdr, p1, p2);
        return;
    }
    // Covers the screen's whole range of message ids; those without a case are dropped here and do
    // not reach the instance.
    if (hdr->msgId >= UI_CH_SELECT_MSG_GET_SELECTED && hdr->msgId <= UI_CH_SELECT_MSG_88) {
        CChSelect* s = hdr->param && *hdr->param ? (CChSelect*)UiCtlInstanceGet(hdr) : nullptr;
        if (!s) return;
        switch (hdr->msgId) {
            case UI_CH_SELECT_MSG_GET_SELECTED:
                if (p2) *(uint32_t*)p2 = s->SelectedSlot();
                return;
            case UI_CH_SELECT_MSG_PLAY_NAME:
                // Selects first, because Play takes its character from the selection. The parent
                // gets no focus notification for it.
                s->SelectByName((const char16_t*)p1, false);
                s->Play();
                return;
            case UI_CH_SELECT_MSG_SELECT_NAME: s->SelectByName((const char16_t*)p1, false); return;
            default: return;
        }
    }
    UiCtlInstance<CChSelect>(hdr, p1, p2);
}
