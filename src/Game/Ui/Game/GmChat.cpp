/*
 * Runs the chat window, one frame whose children are a state button, a message entry, a whisper
 * name entry, filters, a log and a strip of tabs. Keys, child notifications and bus messages enter
 * through the window procedure, and those that change the state or the tab go through SetState,
 * which adjusts the children and records the pair in the Window and the preferences. RebuildTabs
 * replaces the strip when guild, preference or caption conditions may have changed, then settles
 * the tab again. Create depends on its order: children, restored text, tabs, pushed classes, and
 * last the stored state.
 */
#include "Game/Ui/Game/GmChat.h"

#include <unordered_map>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlEditAutoComplete.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Chat/Chat.h"
#include "Game/Chat/ChatEdit.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Game/GmChatInternal.h"
#include "Game/Ui/Game/GmChatLog.h"
#include "Game/Ui/Game/GmChatMessage.h"

using namespace IGmChat;

namespace {

constexpr uint32_t STYLE_STATE_BUTTON = 0x20000;
constexpr uint32_t STYLE_MESSAGE = 0x2020000;
constexpr uint32_t STYLE_WHISPER_NAME = 0x492E000;
constexpr uint32_t TEXT_WHISPER_NAME_CUE = 730;
constexpr uint32_t TEXT_CUE_WHISPER = 729;
constexpr uint32_t TEXT_CUE_OUTPOST = 728;
constexpr uint32_t PREF_VALUE_CHAT_STATE = 1;
constexpr uint32_t PREF_VALUE_CHAT_TAB = 2;
constexpr uint32_t PREF_FLAG_OUTPOST_ENTRY = 47;
constexpr uint32_t KEY_FLAGS_TAB = 32;
constexpr uint32_t KEY_FLAGS_COMMAND = 4;
constexpr uint32_t NOTIFY_CLICKED = 7;
constexpr uint32_t LOG_MSG_ACTIVE = 85;
constexpr uint32_t LOG_MSG_TOUCH = 86;
constexpr uint32_t BTN_MSG_STATE = 96;
constexpr uint32_t TABS_MSG_STATE = 94;
constexpr uint32_t ENTRY_MSG_REDRAW = 99;
// The window's own panel: drawn only while expanded, its insets kept in every state.
constexpr uint32_t CHAT_PANEL_ART = UI_CTL_FRAME_ART_C;

constexpr uint32_t UI_MSG_WHISPER_CANDIDATES = 0x1000007E;
constexpr uint32_t UI_MSG_GUILD_JOINED = 0x100000CB;
constexpr uint32_t UI_MSG_GUILD_LEFT = 0x100000CC;

// The page is the code used everywhere else for the tab, while the row's place in the table is the
// order in which it is added to the strip: page 1 is added fifth.
struct TabRow {
    uint32_t page;
    bool offWhileObserving;
    bool offWithoutGuild;
    uint32_t caption;
    uint32_t observingCaption;
};
// Pages 3 and 5 carry no condition, so ChooseTab can find an enabled page even for an observer
// without a guild. Putting a condition on both would break its assertion.
constexpr TabRow TAB_ROWS[CHAT_TABS] = {
    {0, true, false, 722, 722},  {2, false, true, 723, 723},     {3, false, false, 725, 724},
    {4, true, false, 726, 726},  {1, false, true, 16194, 16194}, {5, false, false, 727, 727},
};

// Finds a Window from a frame id alone. The pointers are the same ones the class words hold; the
// window procedure deletes the object and removes the entry on destruction.
std::unordered_map<uint32_t, Window*> s_windows;

// Has two effects: a window stored as closed opens in the entry state on creation, and tabs other
// than the whisper tab show a cue in the message entry.
bool InOutpostWithEntryHint() {
    return MissionCliGetMap() == MISSION_MAP_OUTPOST && PrGetFlag(PREF_FLAG_OUTPOST_ENTRY);
}

// The state classes: expanded lets the panel beneath draw; the others hide it and let clicks
// through to the world.
void GmChatActiveProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

void GmChatPassiveProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Returning without FrameDefProc keeps the message from the panel class, which Create pushes
    // just before this one.
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD) return;
    if (hdr->msgId == FRAME_MSG_HIT_TEST || hdr->msgId == FRAME_MSG_HIT_TEST_CLIENT) {
        // The window itself takes no click: between its children the world is clicked.
        const FrameHitTestMsg* m = (const FrameHitTestMsg*)p1;
        if (m && m->result) *m->result = 0;
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

// Puts back the message and whisper name saved by the chat edit module, with the focus they had.
// Create calls it before choosing the tab, because the whisper tab is reopened only when the name
// entry has text.
void RestoreEntries(Window& w) {
    // The game view resets the edit line before it builds its HUD: nothing is saved then.
    if (!ChatEditHasFragments()) {
        if (const char16_t* last = ChatEditGetLastWhisperPartner())
            CtlEditSetText(Child(w, GM_CHAT_CHILD_WHISPER_NAME), last);
        return;
    }
    Array<char16_t> text;
    uint32_t hadFocus = 0;
    ChatEditGetMessageFragment(&text, &hadFocus);
    // Even an empty fragment must hold its terminator, because the first character is read without
    // another test.
    ASSERT_TEXT(text.Count(), "fragmentMessage.Count()");
    const uint32_t message = Child(w, GM_CHAT_CHILD_MESSAGE);
    if (text[0]) {
        CtlEditSetText(message, text.Ptr());
        if (hadFocus) {
            FrameSetKeyFocus(message);
            // An equal start and end place the caret without selecting: after a restored text of
            // five characters both are 5.
            const uint32_t end = StrLen(text.Ptr());
            CtlEditSetSelection(message, end, end);
        }
    }
    Array<char16_t> name;
    uint32_t nameFocus = 0;
    ChatEditGetWhisperNameFragment(&name, &nameFocus);
    ASSERT_TEXT(name.Count(), "fragmentWhisperName.Count()");
    const uint32_t whisper = Child(w, GM_CHAT_CHILD_WHISPER_NAME);
    if (name[0]) {
        CtlEditSetText(whisper, name.Ptr());
        if (nameFocus) FrameSetKeyFocus(whisper);
    } else if (const char16_t* last = ChatEditGetLastWhisperPartner()) {
        // A draft saved without a name gets the last partner, as when there is no draft at all.
        CtlEditSetText(whisper, last);
    }
}

// Gives the name entry its completion words once, at creation; later sets arrive with
// UI_MSG_WHISPER_CANDIDATES.
void HandOverCandidates(const Window& w) {
    Array<char16_t> set;
    ChatEditCopyCompletionSet(&set);
    FrameSendMsg(Child(w, GM_CHAT_CHILD_WHISPER_NAME), CTL_EDIT_MSG_SET_WORDS, &set, nullptr);
}

void Create(Window& w) {
    const uint32_t f = w.frameId;
    FrameCreate(f, STYLE_STATE_BUTTON, GM_CHAT_CHILD_STATE_BUTTON, GmChatBtnProc, nullptr, u"BtnStateSwitch");
    const uint32_t message = FrameCreate(f, STYLE_MESSAGE, GM_CHAT_CHILD_MESSAGE, UiCtlEditProc, nullptr, u"EditMessage");
    // Pushed over the toolkit's edit class, in the same way as the state class over the panel
    // below.
    FramePushClass(message, GmChatEditProc, 0);
    const uint32_t whisper =
        FrameCreate(f, STYLE_WHISPER_NAME, GM_CHAT_CHILD_WHISPER_NAME, UiCtlEditAutoProc, nullptr, u"EditName");
    FramePushClass(whisper, GmChatEditProc, 0);
    FrameSendMsg(whisper, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)GM_CHAT_WHISPER_NAME_CHARS, nullptr);
    FrameSendMsg(whisper, CTL_EDIT_MSG_SET_HINT, (void*)TextCode(TEXT_WHISPER_NAME_CUE), nullptr);
    FrameCreate(f, 0, GM_CHAT_CHILD_FILTERS, GmChatFiltersProc, nullptr, u"Filters");
    const uint32_t log = FrameCreate(f, 0, GM_CHAT_CHILD_LOG, GmChatLogProc, nullptr, u"Log");
    FrameSetDepthLayer(log, -1);
    // Stays hidden until SetState shows it at the end of creation.
    FrameShow(log, false);
    FrameApplyForm(f, u"GmChat");
    RestoreEntries(w);
    RebuildTabs(w);
    FramePushClass(f, UiCtlFrameArtProc, CHAT_PANEL_ART);
    // The index is kept so that SetState can exchange this class in place, without pushing another
    // one for every change of state.
    w.stateClassIndex = FramePushClass(f, GmChatPassiveProc, 0);

    uint32_t state = PrGetValue(PREF_VALUE_CHAT_STATE);
    // A stored value that is not one of the real states counts as closed, as SetState would stop
    // on it.
    if (state >= GM_CHAT_STATE_NONE) state = GM_CHAT_STATE_CLOSED;
    uint32_t tab = PrGetValue(PREF_VALUE_CHAT_TAB);
    // Whispering is not resumed without a recipient; tab 0 is asked for instead, and ChooseTab
    // replaces it if it is disabled.
    if (tab == GM_CHAT_TAB_WHISPER && EntryText(whisper).empty()) tab = 0;
    tab = ChooseTab(w, tab);
    if (state == GM_CHAT_STATE_CLOSED && InOutpostWithEntryHint()) state = GM_CHAT_STATE_ENTRY;
    SetState(w, state, tab);
    HandOverCandidates(w);

    // The test comes before the decrement, so the unsigned counter runs from CHAT_TABS - 1 down to
    // 0 inside the loop. Disabled tabs get their key too, since they may be enabled later;
    // SelectTabByKey turns them away at the press.
    for (uint32_t page = CHAT_TABS; page-- > 0;) FrameRegisterKey(f, GmChatTabToKey(page), KEY_FLAGS_TAB);
    FrameRegisterKey(f, GM_CHAT_KEY_COMMAND, KEY_FLAGS_COMMAND);
    // Each of these codes has its case in OnBus; a new one needs both.
    for (uint32_t code : {UI_MSG_WHISPER_CANDIDATES, UI_MSG_GUILD_JOINED, UI_MSG_GUILD_LEFT, UI_MSG_PREF_FLAG_CHANGED,
                          UI_MSG_CHAT_INSERT})
        FrameSubscribeMsg(f, code);
}

// Prefers the name entry while it is visible and empty, as a whisper needs a recipient first. In
// the closed state both entries are hidden and the focus stays where it is.
void Focus(Window& w) {
    const uint32_t whisper = Child(w, GM_CHAT_CHILD_WHISPER_NAME);
    const uint32_t message = Child(w, GM_CHAT_CHILD_MESSAGE);
    if (FrameIsVisible(whisper) && EntryText(whisper).empty()) FrameSetKeyFocus(whisper);
    else if (FrameIsVisible(message)) FrameSetKeyFocus(message);
}

void OnKey(Window& w, const FrameKeyMsg* key) {
    if (!key) return;
    const uint32_t page = GmChatKeyToTab(key->key);
    if (page < CHAT_TABS) {
        SelectTabByKey(w, page);
        return;
    }
    if (key->key != GM_CHAT_KEY_COMMAND) return;
    // A closed window opens just far enough to type, while an expanded one stays expanded. This
    // precedes the focus call so that the entry is already shown.
    SetState(w, w.state == GM_CHAT_STATE_CLOSED ? GM_CHAT_STATE_ENTRY : w.state, w.tab);
    const uint32_t message = Child(w, GM_CHAT_CHILD_MESSAGE);
    SetEntryText(message, u"/");
    FrameSetKeyFocus(message);
    // Puts the caret behind the slash, so typing continues the command.
    CtlEditSetSelection(message, 1, 1);
}

void OnNotify(Window& w, const FrameNotifyMsg* n) {
    if (!n) return;
    switch (n->childCode) {
        case GM_CHAT_CHILD_STATE_BUTTON:
            if (n->notifyId != NOTIFY_CLICKED) return;
            // The button leads from closed to expanded, and from either open state back to closed;
            // it does not go from entry to expanded.
            switch (w.state) {
                case GM_CHAT_STATE_CLOSED: SetState(w, GM_CHAT_STATE_EXPANDED, w.tab); break;
                case GM_CHAT_STATE_EXPANDED:
                case GM_CHAT_STATE_ENTRY: SetState(w, GM_CHAT_STATE_CLOSED, w.tab); break;
                default: FATAL_SWITCH(m_state);
            }
            return;
        case GM_CHAT_CHILD_MESSAGE:
        case GM_CHAT_CHILD_WHISPER_NAME: OnEntryNotify(w, *n); return;
        case GM_CHAT_CHILD_LOG:
            // The log passes the clicked name as the parameter, and the whisper starts with it
            // filled in.
            if (n->notifyId == NOTIFY_CLICKED) StartWhisper(w, (const char16_t*)n->p1);
            return;
        case GM_CHAT_CHILD_TABS: {
            if (n->notifyId != CTL_PAGE_NOTIFY_SELECTED) return;
            const uint32_t page = (uint32_t)(uintptr_t)n->p1;
            ASSERT_TEXT(page < CHAT_TABS, "pageCode < CHAT_TABS");
            SetState(w, w.state, page);
            const uint32_t whisper = Child(w, GM_CHAT_CHILD_WHISPER_NAME);
            // The focus goes to the name only if it is still missing, otherwise straight to the
            // message.
            if (page == GM_CHAT_TAB_WHISPER && EntryText(whisper).empty()) FrameSetKeyFocus(whisper);
            else FrameSetKeyFocus(Child(w, GM_CHAT_CHILD_MESSAGE));
            return;
        }
        default: return;
    }
}

void OnBus(Window& w, uint32_t msgId, void* p1) {
    switch (msgId) {
        case UI_MSG_WHISPER_CANDIDATES:
            if (p1) FrameSendMsg(Child(w, GM_CHAT_CHILD_WHISPER_NAME), CTL_EDIT_MSG_SET_WORDS, p1, nullptr);
            return;
        case UI_MSG_GUILD_JOINED:
            // Set before the rebuild, which reads it to decide which tabs are disabled.
            w.hasGuild = 1;
            RebuildTabs(w);
            return;
        case UI_MSG_GUILD_LEFT:
            w.hasGuild = 0;
            RebuildTabs(w);
            return;
        case UI_MSG_PREF_FLAG_CHANGED: {
            const PrNotify* note = (const PrNotify*)p1;
            if (!note) return;
            if (note->pref == 4 || (note->pref >= 7 && note->pref <= 10)) RebuildTabs(w);
            return;
        }
        case UI_MSG_CHAT_INSERT:
            if (p1) InsertText(w, (const char16_t*)p1);
            return;
        default: return;
    }
}

}  // namespace

namespace IGmChat {

Window* Get(uint32_t frameId) {
    auto it = s_windows.find(frameId);
    return it == s_windows.end() ? nullptr : it->second;
}

uint32_t Child(const Window& w, uint32_t code) { return FrameGetChild(w.frameId, code); }

// Returns an empty string for a missing entry. The buffer has one place more than the longest
// message, for the terminator.
std::u16string EntryText(uint32_t entry) {
    if (!entry) return u"";
    char16_t buffer[GM_CHAT_MESSAGE_CHARS + 1] = {};
    CtlEditGetText(entry, GM_CHAT_MESSAGE_CHARS + 1, buffer);
    return buffer;
}

void SetEntryText(uint32_t entry, const std::u16string& text) {
    if (entry) CtlEditSetText(entry, text.c_str());
}

// RebuildTabs applies the same two conditions when it disables tabs in the strip, so a new
// condition has to go into both. A page without a row counts as disabled.
bool IsTabEnabled(const Window& w, uint32_t tab) {
    for (const TabRow& row : TAB_ROWS) {
        if (row.page != tab) continue;
        if (row.offWhileObserving && MissionCliIsObserver()) return false;
        if (row.offWithoutGuild && !w.hasGuild) return false;
        return true;
    }
    return false;
}

// Keeps the wanted tab if it is enabled, otherwise takes the lowest enabled page number, whatever
// the order of the strip. An observer without a guild who asks for page 0 gets page 3: 0 is off
// while observing, and 1 and 2 need a guild.
uint32_t ChooseTab(const Window& w, uint32_t tab) {
    if (tab < CHAT_TABS && IsTabEnabled(w, tab)) return tab;
    uint32_t chosen = CHAT_TABS;
    for (uint32_t page = 0; page < CHAT_TABS && chosen == CHAT_TABS; ++page)
        if (IsTabEnabled(w, page)) chosen = page;
    ASSERT_TEXT(chosen != CHAT_TABS, "chosenTab != CHAT_TABS");
    return chosen;
}

// Moves the window to a state and tab together. It first works out what the pair needs, then
// adjusts the children, form and class, and only then stores the pair and saves the preferences.
// The old values are kept until then to tell what really changed.
void SetState(Window& w, uint32_t state, uint32_t tab) {
    if (state == w.state && tab == w.tab) return;
    // These defaults describe the closed state, which therefore adds nothing in the switch.
    FrameProc stateClass = GmChatPassiveProc;
    const char16_t* form = u"";
    bool filters = false, entries = false, whisper = false;
    uint32_t cue = 0;
    switch (state) {
        case GM_CHAT_STATE_CLOSED: break;
        case GM_CHAT_STATE_EXPANDED:
            stateClass = GmChatActiveProc;
            filters = true;
            entries = true;
            break;
        case GM_CHAT_STATE_ENTRY: entries = true; break;
        default: FATAL_SWITCH(state);
    }
    // A closed window takes no form, so the entries keep their last layout; its tab is still
    // recorded below for the next opening.
    if (state != GM_CHAT_STATE_CLOSED) {
        if (tab == GM_CHAT_TAB_WHISPER) {
            form = u"GmChat-NameAndMessage";
            cue = TEXT_CUE_WHISPER;
            whisper = true;
        } else if (tab < GM_CHAT_TAB_WHISPER) {
            form = u"GmChat-MessageOnly";
            if (InOutpostWithEntryHint()) cue = TEXT_CUE_OUTPOST;
        } else {
            FATAL_SWITCH(tab);
        }
    }
    const uint32_t message = Child(w, GM_CHAT_CHILD_MESSAGE);
    FrameShowOptional(Child(w, GM_CHAT_CHILD_FILTERS), filters);
    FrameShowOptional(message, entries);
    FrameShowOptional(Child(w, GM_CHAT_CHILD_WHISPER_NAME), whisper);
    FrameShowOptional(Child(w, GM_CHAT_CHILD_TABS), entries);
    const uint32_t log = Child(w, GM_CHAT_CHILD_LOG);
    // The log is shown in all three states; only the active value sent to it tells expanded from
    // the others.
    FrameShowOptional(log, true);
    const uintptr_t active = state == GM_CHAT_STATE_EXPANDED ? 1 : 0;
    if (log) {
        FrameSendMsg(log, LOG_MSG_ACTIVE, (void*)active, nullptr);
        FrameSendMsg(log, LOG_MSG_TOUCH, (void*)active, nullptr);
    }
    if (form[0]) FrameApplyForm(w.frameId, form);
    // The index is still zero until Create has pushed the state class, and there is nothing to
    // exchange before that.
    if (w.stateClassIndex) FrameSetClass(w.frameId, w.stateClassIndex, stateClass, 0);
    FrameInvalidate(w.frameId);
    FrameInvalidateLayout(w.frameId);
    if (const uint32_t button = Child(w, GM_CHAT_CHILD_STATE_BUTTON))
        FrameSendMsg(button, BTN_MSG_STATE, (void*)(uintptr_t)state, nullptr);
    const uint32_t tabs = Child(w, GM_CHAT_CHILD_TABS);
    if (tabs) FrameSendMsg(tabs, TABS_MSG_STATE, (void*)(uintptr_t)state, nullptr);
    // Sent even without a cue, because the previous tab may have set one.
    FrameSendMsg(message, CTL_EDIT_MSG_SET_HINT, cue ? (void*)TextCode(cue) : nullptr, nullptr);
    FrameSendMsg(message, ENTRY_MSG_REDRAW, nullptr, nullptr);

    const uint32_t oldState = w.state, oldTab = w.tab;
    // Stored before SetEntryLimit, which is given only the Window and can learn the new state and
    // tab from nowhere else.
    w.state = state;
    w.tab = tab;
    SetEntryLimit(w);
    CheckEntryText(w, tab);
    // The new tab is already stored here, so a selection notification coming back from the strip
    // would find nothing to change in SetState.
    if (tab != oldTab && tabs) FrameSendMsg(tabs, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)tab, nullptr);
    if (state != GM_CHAT_STATE_NONE && state != oldState) PrSetValue(PREF_VALUE_CHAT_STATE, state);
    // A change from CHAT_TABS, which stands for no tab, is not saved, so a fallback picked then
    // does not replace the player's stored tab. The state has no such exception apart from
    // GM_CHAT_STATE_NONE.
    if (oldTab != CHAT_TABS && oldTab != tab) PrSetValue(PREF_VALUE_CHAT_TAB, tab);
}

// Destroys the strip and builds a new one with current captions and disabled tabs, carrying over
// the selection and whether it was shown. If the player leaves the guild on page 2 while not
// observing, that page is no longer enabled, ChooseTab gives 0, and SetState selects and saves it.
void RebuildTabs(Window& w) {
    uint32_t remembered = CHAT_TABS;
    bool shown = true;
    if (const uint32_t old = Child(w, GM_CHAT_CHILD_TABS)) {
        const int32_t selected = CtlPageGetSelected(old);
        // A negative answer means no selection and becomes CHAT_TABS, which fails the range test
        // further down.
        remembered = selected < 0 ? CHAT_TABS : (uint32_t)selected;
        shown = FrameIsShown(old);
        FrameDestroy(old);
    }
    const uint32_t tabs = FrameCreate(w.frameId, 0, GM_CHAT_CHILD_TABS, GmChatPageProc, nullptr, u"Tabs");
    FrameSetDepthLayer(tabs, -1);
    // The form was last applied before this strip existed, so it is applied again to place it.
    FrameApplyForm(w.frameId, u"GmChat");
    const bool observing = MissionCliIsObserver();
    for (const TabRow& row : TAB_ROWS) {
        const CtlPageItem item = {TextCode(observing ? row.observingCaption : row.caption), 0, (int32_t)row.page,
                                  nullptr, nullptr};
        CtlPageAddPage(tabs, &item);
        // Disabled tabs stay in the strip instead of being left out, so the others keep their
        // places.
        if ((row.offWhileObserving && observing) || (row.offWithoutGuild && !w.hasGuild))
            FrameSendMsg(tabs, CTL_PAGE_MSG_DISABLE_TAB, (void*)(uintptr_t)row.page, nullptr);
    }
    if (remembered < CHAT_TABS && IsTabEnabled(w, remembered))
        FrameSendMsg(tabs, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)remembered, nullptr);
    FrameShow(tabs, shown);
    // With GM_CHAT_STATE_NONE there is no state to settle yet, and SetState would stop on it.
    if (w.state != GM_CHAT_STATE_NONE) {
        // The strip was made anew: its page must be selected even when the tab stays.
        const uint32_t tab = ChooseTab(w, w.tab);
        if (tab == w.tab) FrameSendMsg(tabs, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)tab, nullptr);
        SetState(w, w.state, tab);
    }
}

void SelectTabByKey(Window& w, uint32_t page) {
    if (page >= CHAT_TABS || !IsTabEnabled(w, page)) return;
    if (page == GM_CHAT_TAB_WHISPER) {
        // Without a name, StartWhisper keeps the one in the entry or falls back to the last
        // partner.
        StartWhisper(w, nullptr);
        return;
    }
    SetState(w, w.state == GM_CHAT_STATE_CLOSED ? GM_CHAT_STATE_ENTRY : w.state, page);
    const uint32_t message = Child(w, GM_CHAT_CHILD_MESSAGE);
    // Choosing a tab by key starts a fresh message and drops what was typed.
    SetEntryText(message, u"");
    FrameSetKeyFocus(message);
}

// Opens the whisper tab with an empty message. The name is the one given, else the one already in
// the entry, else the last partner; the focus goes to the message if there is one and to the name
// entry if not. Returns false, with nothing changed, when the tab is disabled.
bool StartWhisper(Window& w, const char16_t* name) {
    if (!IsTabEnabled(w, GM_CHAT_TAB_WHISPER)) return false;
    SetState(w, w.state == GM_CHAT_STATE_CLOSED ? GM_CHAT_STATE_ENTRY : w.state, GM_CHAT_TAB_WHISPER);
    const uint32_t message = Child(w, GM_CHAT_CHILD_MESSAGE);
    const uint32_t whisper = Child(w, GM_CHAT_CHILD_WHISPER_NAME);
    SetEntryText(message, u"");
    if (name && name[0]) {
        char16_t copy[GM_CHAT_MESSAGE_CHARS];
        ChatCopyName(copy, name, GM_CHAT_MESSAGE_CHARS);
        SetEntryText(whisper, copy);
        FrameSetKeyFocus(message);
    } else if (EntryText(whisper).empty()) {
        if (const char16_t* last = ChatEditGetLastWhisperPartner()) {
            SetEntryText(whisper, last);
            FrameSetKeyFocus(message);
        } else {
            FrameSetKeyFocus(whisper);
        }
    } else {
        FrameSetKeyFocus(message);
    }
    // Called once after all the branches, since two of them may have replaced the name.
    OnNameChanged(w);
    return true;
}

}  // namespace IGmChat

void GmChatProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "!obj");
            Window* w = new Window();
            w->frameId = hdr->frameId;
            *hdr->param = (uintptr_t)w;
            s_windows[hdr->frameId] = w;
            // Creation pushes the state class: the header's class word may move, so it is
            // not read again.
            Create(*w);
            return;
        }
        case FRAME_MSG_DESTROY:
            if (hdr->param && *hdr->param) {
                // Removed before the delete, so that Get cannot return a freed Window.
                s_windows.erase(hdr->frameId);
                delete (Window*)*hdr->param;
                *hdr->param = 0;
            }
            break;
        default: break;
    }
    // Read after the switch: on destruction the word is already zero, so the message skips the
    // handlers and goes on to FrameDefProc.
    Window* w = hdr->param && *hdr->param ? (Window*)*hdr->param : nullptr;
    if (w && hdr->msgId != FRAME_MSG_CREATE) {
        switch (hdr->msgId) {
            case FRAME_MSG_CHAR: FrameUnregisterKeyCatchAll(hdr->frameId); break;
            case FRAME_MSG_KEY_DOWN: OnKey(*w, (const FrameKeyMsg*)p1); return;
            case FRAME_MSG_NOTIFY: OnNotify(*w, (const FrameNotifyMsg*)p1); return;
            case FRAME_MSG_MEASURE: {
                const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
                if (m && m->result) *m->result = {m->availW, m->availH};
                return;
            }
            case GM_CHAT_MSG_CLOSE: SetState(*w, GM_CHAT_STATE_CLOSED, w->tab); return;
            case GM_CHAT_MSG_FOCUS: Focus(*w); return;
            case GM_CHAT_MSG_IS_CLOSED:
                if (p2) *(uint32_t*)p2 = w->state == GM_CHAT_STATE_CLOSED ? 1 : 0;
                return;
            case GM_CHAT_MSG_OPEN_EXPANDED:
                // Both open requests act on a closed window only, so neither changes an entry
                // window to expanded or the reverse.
                if (w->state == GM_CHAT_STATE_CLOSED) SetState(*w, GM_CHAT_STATE_EXPANDED, w->tab);
                return;
            case GM_CHAT_MSG_OPEN_ENTRY:
                if (w->state == GM_CHAT_STATE_CLOSED) SetState(*w, GM_CHAT_STATE_ENTRY, w->tab);
                return;
            case GM_CHAT_MSG_WHISPER: StartWhisper(*w, (const char16_t*)p1); return;
            default:
                // Bus messages end here, including those OnBus has no case for, and do not reach
                // FrameDefProc.
                if (hdr->msgId >= UI_MSG_BASE) {
                    OnBus(*w, hdr->msgId, p1);
                    return;
                }
                break;
        }
    }
    FrameDefProc(hdr, p1, p2);
}
