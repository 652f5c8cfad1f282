/*
 * Lets the player build a district choice from three dependent lists and reports it to the parent
 * frame. Preset fills them in the order region, language, district number, because each fill reads
 * the selections made before it. Current turns the selections back into a district, which is sent
 * on each change and once more on confirmation. Opening the number list may first ask for counts;
 * m_waiting then disables the lists until the broadcast reaches OnCounts. Confirming or cancelling
 * notifies the parent first and then destroys the dialog.
 */
#include <algorithm>

#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Lang/Lang.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiDistrict.h"
#include "Game/Ui/UiScreens.h"

// The selection dialog offers every district the account may enter, as region, language
// and district number. The lists only grow while it is open (sticky widths), so the dialog
// does not jump as the choices change.

namespace {

constexpr uint32_t DLG_STYLE_POPUP = 0x20;
constexpr uint32_t DLG_STYLE_TRAVELS = 0x1000;
constexpr uint32_t CONFIRM_STYLE = 0x44300, CANCEL_STYLE = 0x42300, LIST_STYLE = 0x300;
constexpr uint32_t TEXT_CONFIRM = 35, TEXT_CONFIRM_TRAVEL = 687, TEXT_CANCEL = 24;
constexpr uint32_t TEXT_ANY = 68155, TEXT_NUMBERED = 68157, TEXT_INTERNATIONAL_LANGUAGE = 3;
constexpr float INSTANCE_POPUP_HEIGHT = 150.0f;
// The order in which regions are listed; the entries' values remain the region numbers themselves.
constexpr uint32_t REGION_ORDER[] = {0, 4, 3, 1, 2, 5};
// REGION_NONE is one past the last region and means that no region is selected.
constexpr uint32_t REGION_INTERNATIONAL = 5, REGION_NONE = UI_DISTRICT_REGIONS;
// Serves both as "nothing was selected" and as "no district number to add" in FillInstances.
constexpr uint32_t NONE = 0xFFFFFFFF;
// Indexes into m_sticky; STICKIES is the array's size and must stay last.
enum { STICKY_INSTANCE, STICKY_LANGUAGE, STICKY_REGION, STICKIES };

// Gives the value of the selected entry, not its position. A missing list and a list without a
// selection both yield none.
uint32_t Selected(uint32_t list, uint32_t none) {
    const int32_t at = list ? CtlDropListGetSelection(list) : -1;
    return at < 0 ? none : CtlDropListGetItemValue(list, (uint32_t)at);
}

// Selects the entry of that value; false when the list has none.
bool SelectValue(uint32_t list, uint32_t value) {
    for (uint32_t i = 0; i < CtlDropListGetCount(list); ++i)
        if (CtlDropListGetItemValue(list, i) == value) {
            CtlSendMsg96(list, i);
            return true;
        }
    return false;
}

// A region is worth listing if the account may enter at least one territory in it. The
// international region is tested directly instead of through the territory loop.
bool RegionOffered(uint32_t region, int32_t account) {
    if (region == REGION_INTERNATIONAL) return GmTerritoryIsCompatible(account, UI_DISTRICT_INTERNATIONAL);
    for (int32_t t = UI_DISTRICT_TERRITORIES - 1; t >= 0; --t) {
        uint32_t r;
        if (UiDistrictGetRegion(t, &r) && r == region && GmTerritoryIsCompatible(account, t)) return true;
    }
    return false;
}

// A missing frame counts as zero by zero, so the layout sums below need no special case for it.
MathVec2 Desired(uint32_t frameId, MathVec2 max) {
    MathVec2 size = {0, 0};
    if (frameId) FrameGetDesiredSize(&size, frameId, &max);
    return size;
}

// The dialog's controller. Its state is small: the choice itself lives in the three lists and is
// read back through Current whenever it is needed.
class CUiCtlDistrictDlg : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const bool travels = FrameTestStyles(m_frameId, DLG_STYLE_TRAVELS) != 0;
        MakeButton(UI_CTL_DISTRICT_DLG_CHILD_CONFIRM, CONFIRM_STYLE, travels ? TEXT_CONFIRM_TRAVEL : TEXT_CONFIRM);
        MakeButton(UI_CTL_DISTRICT_DLG_CHILD_CANCEL, CANCEL_STYLE, TEXT_CANCEL);
        for (uint32_t code :
             {UI_CTL_DISTRICT_DLG_CHILD_INSTANCE, UI_CTL_DISTRICT_DLG_CHILD_LANGUAGE, UI_CTL_DISTRICT_DLG_CHILD_REGION})
            FrameCreate(m_frameId, LIST_STYLE, code, UiCtlDropListProc, nullptr, nullptr);
        CtlDropListSetListHeight(Child(UI_CTL_DISTRICT_DLG_CHILD_INSTANCE), INSTANCE_POPUP_HEIGHT);
        FrameSubscribeMsg(m_frameId, UI_MSG_DISTRICT_COUNTS);
        // The lists are still empty here and become disabled; the fills that Preset starts enable
        // those with something to choose.
        EnableLists();
    }

    // Loads a district into the dialog. The mission is stored first because FillInstances needs it
    // for the count.
    void Preset(const UiDistrict& d) {
        m_mission = d.mission;
        FillRegions();
        uint32_t region;
        if (!UiDistrictGetRegion(d.territory, &region) || !SelectValue(Region(), region))
            LogMsgA(LOG_ERROR, "UiCtlDistrictDlg: territory %d has no region entry; the selection stays", d.territory);
        FillLanguages();
        // A territory may imply a language of its own, so the entry to select can differ from the
        // language passed in.
        const int32_t language = UiDistrictGetImpliedLanguage(d.territory, d.language);
        if (region != REGION_INTERNATIONAL && !SelectValue(Language(), (uint32_t)language))
            LogMsgA(LOG_ERROR, "UiCtlDistrictDlg: language %d has no entry; the selection stays", language);
        // Passing the number on gives it an entry even when it lies above the known count, so that
        // it can be selected next.
        FillInstances(d.instance);
        if (!SelectValue(Instance(), d.instance))
            LogMsgA(LOG_ERROR, "UiCtlDistrictDlg: district %u has no entry; the selection stays", d.instance);
        ShowLanguage();
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        switch (n->childCode) {
            case UI_CTL_DISTRICT_DLG_CHILD_CONFIRM:
                if (n->notifyId == CTL_BTN_NOTIFY_CLICK) Confirm();
                break;
            case UI_CTL_DISTRICT_DLG_CHILD_CANCEL:
                if (n->notifyId != CTL_BTN_NOTIFY_CLICK) break;
                // The parent hears of the cancel while the dialog still exists. It clears its wait
                // bit then, so the destroy notification that follows has no further effect there.
                FrameNotifyParent(m_frameId, UI_CTL_DISTRICT_DLG_NOTIFY_CANCELLED, nullptr, nullptr);
                FrameDestroy(m_frameId);
                break;
            case UI_CTL_DISTRICT_DLG_CHILD_REGION:
                if (n->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION) break;
                // A new region changes which languages exist, and the language in turn decides the
                // territory whose districts are listed. Changed comes last so that the parent gets
                // a complete choice.
                FillLanguages();
                FillInstances(NONE);
                ShowLanguage();
                Changed();
                break;
            case UI_CTL_DISTRICT_DLG_CHILD_LANGUAGE:
                if (n->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION) break;
                // The region stays as it is, so only the numbers depend on this change.
                FillInstances(NONE);
                Changed();
                break;
            case UI_CTL_DISTRICT_DLG_CHILD_INSTANCE:
                if (n->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION) Changed();
                else if (n->notifyId == CTL_DROP_LIST_NOTIFY_OPENED) InstancesOpened();
                break;
            default: break;
        }
    }

    void OnCounts(const uint32_t* words) {
        const UiDistrict d = Current();
        // Counts are taken only for the mission and territory now selected, and only while they
        // are awaited; other selectors' requests raise the same broadcast.
        if (!m_waiting || !words || words[0] != m_mission || (int32_t)words[1] != d.territory) return;
        // Reset before FillInstances, which ends in EnableLists and would otherwise leave the
        // lists disabled when the popup opens.
        m_waiting = false;
        FillInstances(NONE);
        CtlDropListOpen(Instance());
    }

    // Places everything from the right edge: the buttons along the bottom, the lists along the
    // top, with the region list taking the width that remains. With a width of 400, a number list
    // of 100 and a language list of 120, they start at 300 and 180, and the region list fills 0 to
    // 180.
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        const float w = m->clientW, h = m->clientH;
        const MathVec2 max = {w, h};
        const MathVec2 cancel = Desired(Child(UI_CTL_DISTRICT_DLG_CHILD_CANCEL), max);
        const MathVec2 confirm = Desired(Child(UI_CTL_DISTRICT_DLG_CHILD_CONFIRM), max);
        const float row = std::max({cancel.y, confirm.y, 0.0f});
        float right = w;
        Put(Child(UI_CTL_DISTRICT_DLG_CHILD_CANCEL), right - cancel.x, h - cancel.y, cancel);
        right -= cancel.x;
        Put(Child(UI_CTL_DISTRICT_DLG_CHILD_CONFIRM), right - confirm.x, h - confirm.y, confirm);
        const MathVec2 listMax = {w, std::max(h - row, 0.0f)};
        right = w;
        for (uint32_t code : {UI_CTL_DISTRICT_DLG_CHILD_INSTANCE, UI_CTL_DISTRICT_DLG_CHILD_LANGUAGE}) {
            const uint32_t list = Child(code);
            // A hidden language list takes no room; in the example the region list would grow to
            // 300.
            if (!FrameIsShown(list)) continue;
            MathVec2 size = Desired(list, listMax);
            // The width never drops below the widest one measured so far, so a shorter text does
            // not move the neighbouring lists.
            size.x = std::max(size.x, m_sticky[Sticky(code)]);
            Put(list, right - size.x, 0, size);
            right -= size.x;
        }
        MathVec2 region = Desired(Region(), listMax);
        // Stops at zero when the other two lists already need more than the whole width.
        region.x = std::max(right, 0.0f);
        Put(Region(), 0, 0, region);
    }

    // Asks for the larger of the lists' and the buttons' total widths, and for the tallest list
    // plus the taller button. Measuring also updates the sticky widths that OnSized relies on.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m->result) return;
        const MathVec2 max = {m->availW, m->availH};
        float lists = 0, tallest = 0;
        for (uint32_t code : {UI_CTL_DISTRICT_DLG_CHILD_INSTANCE, UI_CTL_DISTRICT_DLG_CHILD_LANGUAGE,
                              UI_CTL_DISTRICT_DLG_CHILD_REGION}) {
            const MathVec2 size = Desired(Child(code), max);  // the language list even when hidden
            float& sticky = m_sticky[Sticky(code)];
            // Keeps the maximum: a stored 90 stays 90 when the list now wants 70 and becomes 110
            // when it wants 110.
            sticky = std::max(sticky, size.x);
            lists += sticky;
            tallest = std::max(tallest, size.y);
        }
        const MathVec2 confirm = Desired(Child(UI_CTL_DISTRICT_DLG_CHILD_CONFIRM), max);
        const MathVec2 cancel = Desired(Child(UI_CTL_DISTRICT_DLG_CHILD_CANCEL), max);
        *m->result = {std::max(lists, confirm.x + cancel.x), tallest + std::max(confirm.y, cancel.y)};
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    uint32_t Region() const { return Child(UI_CTL_DISTRICT_DLG_CHILD_REGION); }
    uint32_t Language() const { return Child(UI_CTL_DISTRICT_DLG_CHILD_LANGUAGE); }
    uint32_t Instance() const { return Child(UI_CTL_DISTRICT_DLG_CHILD_INSTANCE); }
    // A code other than the number or language list is taken as the region list, so only the three
    // list codes may be passed.
    static uint32_t Sticky(uint32_t code) {
        return code == UI_CTL_DISTRICT_DLG_CHILD_INSTANCE   ? STICKY_INSTANCE
               : code == UI_CTL_DISTRICT_DLG_CHILD_LANGUAGE ? STICKY_LANGUAGE
                                                            : STICKY_REGION;
    }

    static void Put(uint32_t frameId, float x, float y, MathVec2 size) {
        if (!frameId) return;
        const MathVec2 offset = {x, y};
        FrameSetRect(frameId, &offset, &size);
    }

    void MakeButton(uint32_t code, uint32_t style, uint32_t textId) {
        const uint32_t button = FrameCreate(m_frameId, style, code, UiCtlBtnProc, nullptr, nullptr);
        FrameSubclass(button, UiCtlBtnProc, UI_CTL_BTN_WIDE_100, 0);
        CtlBtnSetText(button, TextCode(textId));
    }

    // A list with fewer than two entries offers no choice and is disabled. During a wait all three
    // are disabled, so the selected territory cannot be changed by the player before OnCounts
    // compares it.
    void EnableLists() {
        for (uint32_t code :
             {UI_CTL_DISTRICT_DLG_CHILD_INSTANCE, UI_CTL_DISTRICT_DLG_CHILD_LANGUAGE, UI_CTL_DISTRICT_DLG_CHILD_REGION})
            if (uint32_t list = Child(code)) FrameEnable(list, !m_waiting && CtlDropListGetCount(list) >= 2);
    }

    // The international region has a single language entry, so its list is hidden, though it stays
    // filled and Current can still read it. The new layout gives the freed width to the region
    // list.
    void ShowLanguage() {
        FrameShow(Language(), Selected(Region(), REGION_NONE) != REGION_INTERNATIONAL);
        FrameRequestLayout(m_frameId);
    }

    // Lists the regions open to the account and keeps the earlier selection if it is still there.
    void FillRegions() {
        const uint32_t list = Region();
        const uint32_t before = Selected(list, REGION_NONE);
        const int32_t account = (int32_t)NetGameClientGetAccountTerritory();
        CtlDropListClear(list);
        for (uint32_t region : REGION_ORDER)
            if (RegionOffered(region, account))
                CtlDropListAddItem(list, TextCode(UiDistrictGetRegionNameTextId(region)), region);
        uint32_t play;
        // With no earlier selection to restore, the region of the territory being played in is
        // tried. If that is not offered either, nothing is selected here.
        if (!SelectValue(list, before) && UiDistrictGetRegion((int32_t)NetGameClientGetTerritory(), &play))
            SelectValue(list, play);
        EnableLists();
    }

    // Gathers the languages of the accessible territories in the selected region. With no region
    // selected the list stays empty.
    void FillLanguages() {
        const uint32_t list = Language();
        const uint32_t before = Selected(list, NONE);
        const uint32_t region = Selected(Region(), REGION_NONE);
        CtlDropListClear(list);
        if (region == REGION_INTERNATIONAL) {
            CtlDropListAddItem(list, TextCode(TEXT_INTERNATIONAL_LANGUAGE), 0);
        } else if (region != REGION_NONE) {
            const int32_t account = (int32_t)NetGameClientGetAccountTerritory();
            // One flag per language removes duplicates and sorts the entries: territories offering
            // {0, 2} and {0, 5} give 0, 2, 5.
            bool offered[UI_DISTRICT_LANGUAGES] = {};
            for (int32_t t = 0; t < UI_DISTRICT_TERRITORIES; ++t) {
                uint32_t r;
                if (!UiDistrictGetRegion(t, &r) || r != region || !GmTerritoryIsCompatible(account, t)) continue;
                // Passing -1 as the language makes a territory without an implied language show up
                // as a negative result. An implied language replaces the territory's own language
                // list.
                const int32_t implied = UiDistrictGetImpliedLanguage(t, -1);
                if (implied >= 0) {
                    offered[implied] = true;
                    continue;
                }
                uint32_t count = 0;
                const uint32_t* languages = GmTerritoryGetLanguages(t, &count);
                for (uint32_t i = 0; i < count; ++i)
                    if (languages[i] < (uint32_t)UI_DISTRICT_LANGUAGES) offered[languages[i]] = true;
            }
            for (uint32_t l = 0; l < (uint32_t)UI_DISTRICT_LANGUAGES; ++l)
                if (offered[l]) CtlDropListAddItem(list, TextCode(LangGetNameTextId(l)), l);
        }
        // The earlier language is kept when the new region offers it too; otherwise the first
        // entry is taken, provided there is one.
        if (!SelectValue(list, before) && CtlDropListGetCount(list)) CtlSendMsg96(list, 0);
        EnableLists();
    }

    // Rebuilds the district numbers for the selected territory and language. passed is a number
    // that must have an entry even above the known count, or NONE.
    void FillInstances(uint32_t passed) {
        const uint32_t list = Instance();
        // Read before the clear, so that the same number can be selected again in the new list.
        const uint32_t before = Selected(list, NONE);
        const UiDistrict d = Current();
        CtlDropListClear(list);
        // Without a resolved territory and language there is no count to look up, so the list
        // stays empty and EnableLists disables it.
        if (d.territory != UI_DISTRICT_TERRITORIES && d.language != UI_DISTRICT_LANGUAGES) {
            CtlDropListAddItem(list, TextCode(TEXT_ANY), 0);
            const uint32_t n = UiDistrictGetCount(m_mission, d.territory, d.language);
            Array<char16_t> text;
            for (uint32_t i = 1; i <= n; ++i)
                CtlDropListAddItem(list,
                                   TextCodeFormatToBuffer(&text, TEXT_NUMBERED, TEXT_PARAM_NUM1, i, TEXT_PARAM_END), i);
            // With n = 3, a passed 7 is added after 3, while a passed 2 already has its entry and
            // a passed 0 is the "any" entry.
            if (passed != NONE && passed > n)
                CtlDropListAddItem(
                    list, TextCodeFormatToBuffer(&text, TEXT_NUMBERED, TEXT_PARAM_NUM1, passed, TEXT_PARAM_END),
                    passed);
            // A number that has gone falls back to position 0, which is the "any" entry: an
            // earlier 5 ends there when n is now 3.
            if (!SelectValue(list, before)) CtlSendMsg96(list, 0);
        }
        EnableLists();
    }

    // Derives the district from the three selections. Missing parts come back as the out-of-range
    // values UI_DISTRICT_TERRITORIES, UI_DISTRICT_LANGUAGES and UI_DISTRICT_INSTANCE_NONE, which
    // callers have to check for.
    UiDistrict Current() const {
        const uint32_t region = Selected(Region(), REGION_NONE);
        const uint32_t language = Selected(Language(), (uint32_t)UI_DISTRICT_LANGUAGES);
        // The territory has no list of its own; region and language together determine it.
        const int32_t territory = UiDistrictGetRegionTerritory(region, (int32_t)language);
        const bool known = territory != UI_DISTRICT_TERRITORIES && language != (uint32_t)UI_DISTRICT_LANGUAGES;
        return {m_mission, territory,
                known ? (int32_t)GmTerritoryGetLanguage(territory, language) : UI_DISTRICT_LANGUAGES,
                Selected(Instance(), UI_DISTRICT_INSTANCE_NONE)};
    }

    void Changed() {
        UiDistrict d = Current();
        FrameNotifyParent(m_frameId, UI_CTL_DISTRICT_DLG_NOTIFY_CHANGED, &d, nullptr);
    }

    void Confirm() {
        UiDistrict d = Current();
        // An incomplete choice is logged and the dialog stays open, so the parent does not receive
        // placeholder values as a confirmed district.
        if (d.mission == UI_DISTRICT_MISSION_NONE || d.territory == UI_DISTRICT_TERRITORIES ||
            d.language == UI_DISTRICT_LANGUAGES || d.instance == UI_DISTRICT_INSTANCE_NONE) {
            LogMsgA(LOG_ERROR, "UiCtlDistrictDlg: incomplete choice (mission %u, territory %d, language %d); ignored",
                    d.mission, d.territory, d.language);
            return;
        }
        // The notification precedes the destruction because it needs the frame, and because the
        // parent must clear its wait before it hears that the dialog is going.
        FrameNotifyParent(m_frameId, UI_CTL_DISTRICT_DLG_NOTIFY_CONFIRMED, &d, nullptr);
        FrameDestroy(m_frameId);
    }

    // Closes the number list and reopens it once its entries are up to date, either at once or
    // from OnCounts.
    void InstancesOpened() {
        FrameSendMsg(Instance(), CTL_DROP_LIST_MSG_CLOSE, nullptr, nullptr);
        if (m_waiting) return;  // the lists are disabled meanwhile
        const int32_t selected = Current().territory;
        const uint32_t territory = (uint32_t)selected;
        // Asks unless the counts are fresh or a first request is already out; an unresolved
        // territory is not asked about.
        if (selected != UI_DISTRICT_TERRITORIES && DistrictCountsGetState(m_mission, territory) != 1) {
            DistrictCountsRequest(m_mission, territory);
            // A state of 0 after the request means that no record was made and no answer will
            // come, so the list opens with the known entries instead of waiting.
            if (DistrictCountsGetState(m_mission, territory)) {
                m_waiting = true;
                EnableLists();
                return;
            }
        }
        FillInstances(NONE);
        CtlDropListOpen(Instance());
    }

    // The widest width measured for each list, indexed by STICKY_*; it is not reduced while the
    // dialog lives.
    float m_sticky[STICKIES] = {};
    uint32_t m_mission = UI_DISTRICT_MISSION_NONE;
    // True from a counts request until OnCounts accepts the matching broadcast.
    bool m_waiting = false;
};

}  // namespace

void UiCtlDistrictDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Handled before an instance exists: it adds the popup style and makes UiCtlDlgProc the base
    // procedure for the frame's class.
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
        *m->style |= DLG_STYLE_POPUP;
        *m->baseProc = UiCtlDlgProc;
        return;
    }
    // Its own messages are answered here; the rest go through the controller, which may
    // end the dialog, so nothing of the frame is read after it.
    if (hdr->msgId == UI_CTL_DISTRICT_MSG_SET || hdr->msgId == UI_MSG_DISTRICT_COUNTS) {
        // Either message is dropped if the frame has no controller to receive it.
        if (!hdr->param || !*hdr->param) return;
        CUiCtlDistrictDlg* dialog = static_cast<CUiCtlDistrictDlg*>((UiCtl*)*hdr->param);
        if (hdr->msgId == UI_MSG_DISTRICT_COUNTS) dialog->OnCounts((const uint32_t*)p1);
        else if (p1) dialog->Preset(*(const UiDistrict*)p1);
        return;
    }
    UiCtlInstance<CUiCtlDistrictDlg>(hdr, p1, p2);
}
