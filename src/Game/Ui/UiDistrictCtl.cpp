/*
 * Runs a drop list from which the player picks a district, and turns the pick into a travel
 * request or a notification to the owner. The owner's set message reaches Assign, Refill builds
 * the entries, and a selection goes through Pick, which may open the selection dialog or a
 * confirmation box first. Two districts are kept apart: m_district is the one assigned, m_shown
 * the one the list displays, and they differ while a choice is undecided. The bits in m_wait
 * record what is awaited, and a handler clears its bit before it acts on the answer. Opening the
 * list may first fetch counts through the DistrictCounts functions, in which case the broadcast
 * reopens it.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiDistrict.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiLanguage.h"
#include "Game/Ui/UiScreens.h"

// The selector's list is rebuilt whenever what it offers may have changed: a new assigned
// district, counts that arrived, the player opening it. While anything is awaited (counts,
// a travel, the dialog or the confirmation box) the list stays disabled.

namespace {

constexpr uint32_t LIST_STYLE = 0x300;
constexpr float LIST_POPUP_HEIGHT = 150.0f;
constexpr uint32_t DIALOG_STYLE = 0x10, DIALOG_STYLE_TRAVEL = 0x1010;
constexpr uint32_t CONFIRM_STYLE = 0x254000;
constexpr uint32_t TEXT_ENTRY = 68159, TEXT_ANY = 68155, TEXT_NUMBERED = 68157, TEXT_OTHER = 68165;
constexpr uint32_t TEXT_CONFIRM = 1144, TEXT_CONFIRM_YES = 25, TEXT_CONFIRM_NO = 26;
constexpr uint32_t PREF_HOME_LANGUAGE = 5, PREF_HOME_TERRITORY = 6;
constexpr uint32_t MISSION_KIND_INTERNATIONAL = 19;
constexpr uint32_t COUNTS_LANGUAGES = 11;
constexpr uint32_t MSG_MAP_ENTERED = 0x10000119, MSG_TRAVEL_FAILED = 0x10000176, MSG_TRAVEL_ANSWER = 0x10000130;
// OffersOthers stops at the first territory that qualifies, so the order decides which is tested
// first and not the result.
constexpr int32_t OTHER_ORDER[] = {0, 2, 1, 4, 3, 6, 5, UI_DISTRICT_INTERNATIONAL};
constexpr uint32_t INSTANCE_MAX = 0xFFF;  // what an item holds

// UI_DISTRICT_LANGUAGES is one past the last language and also stands for "no language", so it is
// refused here.
bool KnownLanguage(int32_t language) { return language >= 0 && language < UI_DISTRICT_LANGUAGES; }

const char16_t* InstanceText(Array<char16_t>* out, uint32_t kind, uint32_t instance) {
    if (kind == UI_DISTRICT_ITEM_NUMBERED)
        return TextCodeFormatToBuffer(out, TEXT_NUMBERED, TEXT_PARAM_NUM1, instance, TEXT_PARAM_END);
    return TextCodeToBuffer(out, TEXT_ANY);
}

// Adds a district entry; a district the tables do not know (its values come from the
// servers) is logged and left out.
void AddDistrict(uint32_t list, int32_t territory, int32_t language, uint32_t kind, uint32_t instance) {
    Array<char16_t> name, number, text;
    // The language is checked before the name lookup uses it, and the instance bound keeps the
    // number within what a packed item can carry: 4095 passes, 4096 is logged and left out.
    if (!KnownLanguage(language) || instance > INSTANCE_MAX || !UiDistrictGetName(&name, territory, language)) {
        LogMsgA(LOG_ERROR, "UiCtlDistrict: no entry for territory %d, language %d, district %u", territory, language,
                instance);
        return;
    }
    InstanceText(&number, kind, instance);
    TextCodeFormatToBuffer(&text, TEXT_ENTRY, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_CODED2, number.Ptr(),
                           TEXT_PARAM_END);
    CtlDropListAddItem(list, text.Ptr(), UiDistrictItemPack({territory, language, kind, instance}));
}

// Compares only the fields that mean something for the kind. The "other" entry matches on kind
// alone, an "any" entry ignores the instance, and a numbered entry needs territory, language and
// instance to agree.
bool Matches(const UiDistrictItem& item, const UiDistrictItem& wanted) {
    if (item.kind != wanted.kind) return false;
    if (item.kind == UI_DISTRICT_ITEM_OTHER) return true;
    if (item.territory != wanted.territory || item.language != wanted.language) return false;
    return item.kind != UI_DISTRICT_ITEM_NUMBERED || item.instance == wanted.instance;
}

// The last entry that matches, or -1.
int32_t Find(uint32_t list, const UiDistrictItem& wanted) {
    for (int32_t i = (int32_t)CtlDropListGetCount(list) - 1; i >= 0; --i)
        if (Matches(UiDistrictItemUnpack(CtlDropListGetItemValue(list, (uint32_t)i)), wanted)) return i;
    return -1;
}

// Instance 0 stands for "any district" and every other value for a numbered one, so {territory 1,
// language 0, instance 4} becomes the numbered entry 4.
UiDistrictItem ItemOf(const UiDistrict& d) {
    return {d.territory, d.language, d.instance ? UI_DISTRICT_ITEM_NUMBERED : UI_DISTRICT_ITEM_ANY,
            d.instance ? d.instance : 0};
}

// True when the territory lists at least one language besides the given one; a territory with an
// empty list gives false.
bool OffersOtherLanguage(int32_t territory, int32_t language) {
    uint32_t count = 0;
    const uint32_t* languages = GmTerritoryGetLanguages(territory, &count);
    for (uint32_t i = 0; i < count; ++i)
        if ((int32_t)languages[i] != language) return true;
    return false;
}

// The selector's controller. UiCtlDistrictProc passes it the set message and the subscribed
// broadcasts directly, and other frame messages arrive through the overrides.
class CUiCtlDistrict : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
        const uint32_t list =
            FrameCreate(m_frameId, LIST_STYLE, UI_CTL_DISTRICT_CHILD_LIST, UiCtlDropListProc, nullptr, nullptr);
        CtlDropListSetListHeight(list, LIST_POPUP_HEIGHT);
        // The list starts with the selector's own enabled state, because OnEnable reports later
        // changes and not the present one.
        ApplyEnable(FrameIsEnabled(m_frameId));
        for (uint32_t msg : {MSG_MAP_ENTERED, MSG_TRAVEL_ANSWER, UI_MSG_DISTRICT_COUNTS, MSG_TRAVEL_FAILED})
            FrameSubscribeMsg(m_frameId, msg);
    }

    // Uses the state carried by the message; m_wait can still hold the list disabled when the
    // selector becomes enabled.
    void OnEnable(void* p1) override { ApplyEnable(p1 != nullptr); }

    // Claims the full available width and takes just the height from the list; a message with no
    // place for a result is ignored.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m->result) return;
        *m->result = {m->availW, ListSize(m->availW, m->availH).y};
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathVec2 size = ListSize(m->clientW, m->clientH);
        // Without this style the list keeps its desired width, even if the selector is wider.
        if (FrameTestStyles(m_frameId, UI_CTL_DISTRICT_STYLE_WIDE)) size.x = m->clientW;
        const MathVec2 offset = {0, 0};
        if (uint32_t list = List()) FrameSetRect(list, &offset, &size);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        switch (n->childCode) {
            case UI_CTL_DISTRICT_CHILD_LIST:
                if (n->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION) Pick((int32_t)(intptr_t)n->p1);
                else if (n->notifyId == CTL_DROP_LIST_NOTIFY_OPENED) Opened();
                break;
            case UI_CTL_DISTRICT_CHILD_DIALOG: DialogAnswer(n); break;
            case UI_CTL_DISTRICT_CHILD_CONFIRM: ConfirmAnswer(n->notifyId); break;
            default: break;
        }
    }

    // Takes a new assigned district. An equal one is ignored, so repeated set messages do not
    // close a list the player has open.
    void Assign(const UiDistrict& d) {
        if (UiDistrictEquals(d, m_district)) return;
        m_district = d;
        // The popup is closed before its entries are replaced under it.
        FrameSendMsg(List(), CTL_DROP_LIST_MSG_CLOSE, nullptr, nullptr);
        Refill();
        // While the list is disabled, m_shown must stay as it is, because ConfirmAnswer travels to
        // m_shown when the player says yes. A refused box, a cancelled dialog or the end of a
        // travel brings the new district in through Show(m_district).
        if (FrameIsEnabled(List())) Show(d);
    }

    void OnBus(uint32_t msgId, const void* p1) {
        if (msgId == UI_MSG_DISTRICT_COUNTS) {
            const uint32_t* words = (const uint32_t*)p1;
            // The broadcast goes to every subscriber, so counts for another mission or territory
            // are ignored, as are counts this selector did not wait for.
            if (!words || words[0] != m_district.mission || (int32_t)words[1] != m_district.territory ||
                !(m_wait & UI_CTL_DISTRICT_WAIT_COUNTS))
                return;
            // The wait ends first so that the list is enabled again when it is opened; Refill then
            // reads the counts that have just been stored.
            SetWait(UI_CTL_DISTRICT_WAIT_COUNTS, false);
            Refill();
            CtlDropListOpen(List());
            return;
        }
        // A travel answer ends the wait only if its first word is zero. With another value, or no
        // payload, the wait goes on until the map is entered or the travel fails.
        if (msgId == MSG_TRAVEL_ANSWER && (!p1 || *(const uint32_t*)p1 != 0)) return;
        SetWait(UI_CTL_DISTRICT_WAIT_TRAVEL, false);
        // Falls back to the assigned district, which drops a choice that did not lead to a new
        // assignment.
        Show(m_district);
    }

private:
    uint32_t List() const { return FrameGetChild(m_frameId, UI_CTL_DISTRICT_CHILD_LIST); }
    bool Travels() const { return FrameTestStyles(m_frameId, UI_CTL_DISTRICT_STYLE_TRAVEL) != 0; }

    MathVec2 ListSize(float w, float h) const {
        MathVec2 size = {0, 0};
        const MathVec2 max = {w, h};
        if (uint32_t list = List()) FrameGetDesiredSize(&size, list, &max);
        return size;
    }

    void ApplyEnable(bool selectorEnabled) {
        if (uint32_t list = List()) FrameEnable(list, UiDistrictIsListEnabled(selectorEnabled, m_wait));
    }

    // Touches the list only when m_wait changes between empty and not empty. With two bits set,
    // clearing one leaves the list as it was; clearing the second enables it again if the selector
    // is enabled.
    void SetWait(uint32_t bit, bool on) {
        const uint32_t before = m_wait;
        m_wait = on ? (m_wait | bit) : (m_wait & ~bit);
        if ((before == 0) != (m_wait == 0)) ApplyEnable(FrameIsEnabled(m_frameId));
    }

    void Show(const UiDistrict& d) {
        if (UiDistrictEquals(d, m_shown)) return;
        // m_shown is set before Refill, which adds an entry for it when the usual entries do not
        // cover it. Select would otherwise find nothing to choose.
        m_shown = d;
        Refill();
        // Refill tends to keep the earlier selection, so the new one has to be chosen explicitly
        // afterwards.
        Select(ItemOf(d));
    }

    // Selects by meaning rather than by position, as positions change with each rebuild. A missing
    // entry is logged and the selection is left alone.
    bool Select(const UiDistrictItem& wanted) {
        const int32_t at = Find(List(), wanted);
        if (at < 0) {
            LogMsgA(LOG_ERROR, "UiCtlDistrict: no entry for territory %d, language %d, kind %u, district %u",
                    wanted.territory, wanted.language, wanted.kind, wanted.instance);
            return false;
        }
        CtlSendMsg96(List(), (uintptr_t)at);
        return true;
    }

    // Rebuilds the list from m_district, m_shown, the known counts and the account, then restores
    // the selection. It may run at any time after the list exists, since it keeps no state of its
    // own.
    void Refill() {
        const uint32_t list = List();
        const int32_t selected = CtlDropListGetSelection(list);
        const bool remembered = selected >= 0;
        // The selected item is saved by value before the clear, because its index means nothing in
        // the new list.
        const UiDistrictItem was =
            remembered ? UiDistrictItemUnpack(CtlDropListGetItemValue(list, (uint32_t)selected)) : UiDistrictItem{};
        const uint32_t primary = UiLanguageGet(0);
        const int32_t account = (int32_t)NetGameClientGetAccountTerritory();
        const UiDistrict& d = m_district;
        CtlDropListClear(list);

        AddDistrict(list, d.territory, d.language, UI_DISTRICT_ITEM_ANY, 0);
        const uint32_t n = UiDistrictGetCount(d.mission, d.territory, d.language);
        for (uint32_t i = 1; i <= n && i <= INSTANCE_MAX; ++i)
            AddDistrict(list, d.territory, d.language, UI_DISTRICT_ITEM_NUMBERED, i);
        // The assigned district may lie beyond the known count. With n = 3 and instance 7 the list
        // offers 1, 2, 3 and then 7, so the assigned one can still be selected.
        if (d.instance != UI_DISTRICT_INSTANCE_NONE && d.instance > n)
            AddDistrict(list, d.territory, d.language, UI_DISTRICT_ITEM_NUMBERED, d.instance);
        const UiDistrict& s = m_shown;
        // Adds the shown district if nothing above covers it. With n = 3 and the same territory
        // and language, a shown 5 is added and a shown 2 is not, while a shown 7 is skipped if 7
        // is also the assigned one. Before the first Show the mission is still
        // UI_DISTRICT_MISSION_NONE.
        if (s.mission != UI_DISTRICT_MISSION_NONE &&
            (s.territory != d.territory || s.language != d.language || (s.instance > n && s.instance != d.instance))) {
            const UiDistrictItem item = ItemOf(s);
            AddDistrict(list, s.territory, s.language, item.kind, item.instance);
        }
        uint32_t count = 0;
        const uint32_t* languages = GmTerritoryGetLanguages(d.territory, &count);
        // Of the territory's other languages, language 0 and the player's primary language get
        // entries here; the rest can be reached through the dialog.
        for (uint32_t i = 0; i < count; ++i)
            if ((int32_t)languages[i] != d.language && (languages[i] == 0 || languages[i] == primary))
                AddDistrict(list, d.territory, (int32_t)languages[i], UI_DISTRICT_ITEM_ANY, 0);

        if (OffersOthers(account)) {
            if (d.territory == UI_DISTRICT_INTERNATIONAL) {
                int32_t t = (int32_t)PrGetValue(PREF_HOME_TERRITORY);
                uint32_t l = PrGetValue(PREF_HOME_LANGUAGE);
                // The stored home is used only if it is in range, open to the account, and in a
                // language the territory keeps unchanged. Otherwise the account's own territory is
                // offered, in the language it gives for the player's primary one.
                if (t < 0 || t >= UI_DISTRICT_TERRITORIES || l >= COUNTS_LANGUAGES ||
                    !GmTerritoryIsCompatible(account, t) || GmTerritoryGetLanguage(t, l) != l) {
                    t = account;
                    l = GmTerritoryGetLanguage(account, primary);
                }
                AddDistrict(list, t, (int32_t)l, UI_DISTRICT_ITEM_ANY, 0);
            } else if (GmTerritoryIsCompatible(account, UI_DISTRICT_INTERNATIONAL)) {
                AddDistrict(list, UI_DISTRICT_INTERNATIONAL, 0, UI_DISTRICT_ITEM_ANY, 0);
            }
            // The "other" entry names no district, so it carries the out-of-range territory and
            // language values; Pick has to replace them before use.
            Array<char16_t> other;
            CtlDropListAddItem(
                list, TextCodeToBuffer(&other, TEXT_OTHER),
                UiDistrictItemPack({UI_DISTRICT_TERRITORIES, UI_DISTRICT_LANGUAGES, UI_DISTRICT_ITEM_OTHER, 0}));
        }
        if (!CtlDropListGetCount(list)) return;  // nothing known to offer (logged above)
        // An earlier selection survives if the new list still has it; otherwise the assigned
        // district is selected.
        if (remembered && Find(list, was) >= 0) Select(was);
        else Select(ItemOf(d));
    }

    // Decides whether there is anything to choose beyond the assigned territory and language, and
    // so whether the home, international and "other" entries appear.
    bool OffersOthers(int32_t account) const {
        const UiDistrict& d = m_district;
        // The mission is compared first so that UI_DISTRICT_MISSION_NONE is not used for a lookup.
        // A mission of the international kind offers no other territory to an account that may
        // enter the international one.
        if (d.mission < UI_DISTRICT_MISSION_NONE &&
            ConstMissionGetClientData(d.mission)->kind == MISSION_KIND_INTERNATIONAL &&
            GmTerritoryIsCompatible(account, UI_DISTRICT_INTERNATIONAL))
            return false;
        for (int32_t t : OTHER_ORDER) {
            // The assigned territory counts as an alternative only through a second language;
            // another territory counts as soon as the account may enter it.
            if (t == d.territory) {
                if (OffersOtherLanguage(t, d.language)) return true;
            } else if (GmTerritoryIsCompatible(account, t)) {
                return true;
            }
        }
        return false;
    }

    // Works on its own copy, so m_shown and the list keep the instance the player picked while the
    // outgoing request carries the adjusted one.
    UiDistrict Adjusted(UiDistrict d) const {
        d.instance = UiDistrictAdjustInstance(d);
        return d;
    }

    void Travel(const UiDistrict& d) {
        UiDistrict request = Adjusted(d);
        FrameBroadcastMsg(UI_MSG_TRAVEL_DISTRICT, &request, nullptr);
        // From here the list stays disabled until OnBus sees a zero travel answer, a failed travel
        // or an entered map.
        SetWait(UI_CTL_DISTRICT_WAIT_TRAVEL, true);
    }

    // The pointer handed over refers to a local, so the owner has to copy what it wants to keep.
    void NotifyOwner(const UiDistrict& d) {
        UiDistrict chosen = Adjusted(d);
        FrameNotifyParent(m_frameId, UI_CTL_DISTRICT_NOTIFY_CHOSEN, &chosen, nullptr);
    }

    // Acts on a selected entry in one of three ways: it opens the dialog, tells the owner, or asks
    // for confirmation before a travel. An index outside the list is ignored.
    void Pick(int32_t index) {
        const uint32_t list = List();
        if (index < 0 || (uint32_t)index >= CtlDropListGetCount(list)) return;
        const UiDistrictItem item = UiDistrictItemUnpack(CtlDropListGetItemValue(list, (uint32_t)index));
        // Instance 0, "any district", stands unless the entry is a numbered one.
        UiDistrict d = {m_district.mission, item.territory, item.language, 0};
        if (item.kind == UI_DISTRICT_ITEM_NUMBERED) d.instance = item.instance;
        const bool dialog = item.kind == UI_DISTRICT_ITEM_OTHER;
        // The "other" entry holds no usable district, so the dialog starts from "any" in the
        // assigned territory and language.
        if (dialog) d = {m_district.mission, m_district.territory, m_district.language, 0};
        // This has to come before the confirmation box is opened, since ConfirmAnswer takes its
        // destination from m_shown.
        Show(d);
        if (dialog) {
            // One dialog at a time: the wait bit set below disables the list, which keeps a second
            // pick from arriving while the dialog is open.
            ASSERT_TEXT(!FrameGetChild(m_frameId, UI_CTL_DISTRICT_CHILD_DIALOG),
                        "!FrameGetChild(m_frameId, CHILD_SELECTION_DIALOG)");
            const uint32_t box = FrameCreate(m_frameId, Travels() ? DIALOG_STYLE_TRAVEL : DIALOG_STYLE,
                                             UI_CTL_DISTRICT_CHILD_DIALOG, UiCtlDistrictDlgProc, nullptr, nullptr);
            FrameSendMsg(box, UI_CTL_DISTRICT_MSG_SET, &d, nullptr);
            SetWait(UI_CTL_DISTRICT_WAIT_DIALOG, true);
        } else if (!Travels()) {
            NotifyOwner(d);
        } else if (!IsCurrent(d)) {
            const uint32_t box = FrameCreate(m_frameId, CONFIRM_STYLE, UI_CTL_DISTRICT_CHILD_CONFIRM, UiCtlMsgBoxProc,
                                             (void*)TextCode(TEXT_CONFIRM), nullptr);
            FramePushClass(box, UiCtlDlgProc, 0);
            FrameSendMsg(box, DLG_MSG_SET_YES_TEXT, (void*)TextCode(TEXT_CONFIRM_YES), nullptr);
            FrameSendMsg(box, DLG_MSG_SET_NO_TEXT, (void*)TextCode(TEXT_CONFIRM_NO), nullptr);
            SetWait(UI_CTL_DISTRICT_WAIT_CONFIRM, true);
        }
    }

    // All four parts must agree. A pick of "any" has instance 0, so it counts as current only
    // where MissionCliGetDistrict gives 0 too.
    static bool IsCurrent(const UiDistrict& d) {
        return d.mission == MissionCliGetMissionId() && d.territory == (int32_t)NetGameClientGetTerritory() &&
               d.language == (int32_t)MissionCliGetDistrictRegion() && d.instance == (uint32_t)MissionCliGetDistrict();
    }

    // Closes the popup at once, so the player does not see outdated entries, then reopens it
    // either here or from OnBus when the counts arrive.
    void Opened() {
        FrameSendMsg(List(), CTL_DROP_LIST_MSG_CLOSE, nullptr, nullptr);
        const uint32_t mission = m_district.mission;
        const uint32_t territory = (uint32_t)m_district.territory;
        uint32_t region;
        // Counts are asked only for a district the tables know; an unknown territory (from
        // the server) is not sent back to it.
        const bool known = UiDistrictGetRegion(m_district.territory, &region);
        // State 1 means the counts are fresh or the first request is still out; the list then
        // opens with what it has. States 0 and 2 lead to a request.
        if (known && DistrictCountsGetState(mission, territory) != 1) {
            DistrictCountsRequest(mission, territory);
            // A mission no connection serves gets no record and no answer: the list opens
            // with what is known rather than waiting for ever.
            if (DistrictCountsGetState(mission, territory)) {
                SetWait(UI_CTL_DISTRICT_WAIT_COUNTS, true);
                return;
            }
        }
        Refill();
        CtlDropListOpen(List());
    }

    void DialogAnswer(const FrameNotifyMsg* n) {
        switch (n->notifyId) {
            case UI_CTL_DISTRICT_DLG_NOTIFY_CONFIRMED: {
                // Cleared before anything else, because the dialog destroys itself after this
                // notification and the destroying case would otherwise undo the choice with
                // Show(m_district).
                SetWait(UI_CTL_DISTRICT_WAIT_DIALOG, false);
                const UiDistrict d = *(const UiDistrict*)n->p1;
                if (Travels()) Travel(d);
                else NotifyOwner(d);
                break;
            }
            // The list follows each change made in the dialog, while m_district stays put so that
            // a cancel can return to it.
            case UI_CTL_DISTRICT_DLG_NOTIFY_CHANGED: Show(*(const UiDistrict*)n->p1); break;
            case UI_CTL_DISTRICT_DLG_NOTIFY_CANCELLED:
            case FRAME_NOTIFY_DESTROYING:
                // A dialog closed by its close key ends as a cancel, so the list does not
                // stay disabled.
                if (!(m_wait & UI_CTL_DISTRICT_WAIT_DIALOG)) break;
                SetWait(UI_CTL_DISTRICT_WAIT_DIALOG, false);
                Show(m_district);
                break;
            default: break;
        }
    }

    // The wait bit makes the first answer the one that counts: after a yes, the notification sent
    // when the box is destroyed finds the bit cleared and does nothing.
    void ConfirmAnswer(uint32_t notifyId) {
        if (!(m_wait & UI_CTL_DISTRICT_WAIT_CONFIRM)) return;
        if (notifyId == DLG_MSG_NOTIFY_YES) {
            SetWait(UI_CTL_DISTRICT_WAIT_CONFIRM, false);
            // Pick stored the chosen district in m_shown, and Assign leaves it alone while the
            // list is disabled.
            Travel(m_shown);
        } else if (notifyId == DLG_MSG_NOTIFY_NO || notifyId == FRAME_NOTIFY_DESTROYING ||
                   notifyId == DLG_MSG_NOTIFY_CANCEL) {
            SetWait(UI_CTL_DISTRICT_WAIT_CONFIRM, false);
            Show(m_district);
        }
    }

    UiDistrict m_district = UI_DISTRICT_NONE;
    // Equal to m_district except while a pick is being decided or an assignment came while the
    // list was disabled.
    UiDistrict m_shown = UI_DISTRICT_NONE;
    // UI_CTL_DISTRICT_WAIT_* bits; zero means that nothing is awaited.
    uint32_t m_wait = 0;
};

}  // namespace

void UiCtlDistrictProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Its own messages are answered here; the rest go through the controller, whose
    // notifications may lead the owner to end the selector.
    switch (hdr->msgId) {
        case UI_CTL_DISTRICT_MSG_SET:
        case MSG_MAP_ENTERED:
        case MSG_TRAVEL_ANSWER:
        case MSG_TRAVEL_FAILED:
        case UI_MSG_DISTRICT_COUNTS: {
            // A message that comes while the frame has no controller attached is dropped.
            if (!hdr->param || !*hdr->param) return;
            CUiCtlDistrict* selector = static_cast<CUiCtlDistrict*>((UiCtl*)*hdr->param);
            if (hdr->msgId != UI_CTL_DISTRICT_MSG_SET) selector->OnBus(hdr->msgId, p1);
            else if (p1) selector->Assign(*(const UiDistrict*)p1);
            return;
        }
        default: break;
    }
    UiCtlInstance<CUiCtlDistrict>(hdr, p1, p2);
}
