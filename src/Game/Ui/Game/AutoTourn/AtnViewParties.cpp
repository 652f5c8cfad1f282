// One tournament's view: the detail pane, a heading by the schedule, the instance chooser and
// the display mode menu, and the party list of the chosen instance. A tournament that leaves
// the table sends the player back to the list, or closes a window opened on it directly.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstMission.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/AutoTourn/AtnInternal.h"
#include "Game/Ui/Game/AutoTourn/AutoTourn.h"

namespace {

constexpr uint32_t HEADING_STYLE = 0x80100, HEADING_TEXT_STYLE = 8, CHOOSER_STYLE = 0x100, BUTTON_STYLE = 0x40100;
constexpr uint32_t DETAIL_STYLE = 0x100;
constexpr uint32_t TEXT_BACK = 27, TEXT_CLOSE = 40;
constexpr uint32_t TEXT_PERIOD_OPEN = 59860, TEXT_PERIOD_ONCE = 59858, TEXT_PERIOD_SCHEDULED = 73505;
constexpr uint32_t TEXT_INSTANCE_UNPHASED = 63454, TEXT_INSTANCE_REGISTERED = 63060, TEXT_INSTANCE = 63059;
constexpr uint32_t TEXT_MODE_ALL = 64053, TEXT_MODE_PAIRINGS = 64051, TIP_MODE[2] = {64052, 64054};
constexpr uint32_t PREF_VALUE_MODE = 0;
constexpr uint32_t PLACE_DETAIL = 0x130, PLACE_CHOOSER = 0x8A, PLACE_HEADING = 6, PLACE_CLOSE = 0x89, PLACE_BACK = 9;
constexpr uint32_t PLACE_FILL = 0x60;
constexpr float BUTTON_MIN_WIDTH = 120.0f;
// Lies outside the 0 to 3 that Phase returns, so before a tournament has been shown any phase
// counts as a change in Check.
constexpr uint32_t PHASE_NONE_YET = 4;
constexpr uint32_t ART_FORMAT = 19, ART_TEX_OP = 7, HIGHLIGHT_FORMAT = 21, HIGHLIGHT_TEX_OP = 14;
constexpr uint32_t ART_ICONS = 293024, ART_BACKGROUND = 293022, ART_HIGHLIGHT = 152636;
// The icon words of the menu's button and entries, by display mode.
constexpr uint32_t MODE_ICONS[3] = {ATN_MODE_PAIRINGS, ATN_MODE_ALL, ATN_MODE_UNSET};

// Shared by the menu's button and its entries, filled when the frame class loads and released when
// it unloads.
HFrameImageList s_iconImageList, s_backgroundImageList, s_highlightImageList;

// Shows one tournament and one of its instances. Choices in the chooser and the menu are only
// reported to the parent, and take effect when the parent sends the matching message back. The
// tournament must be set before the instance, because the party list is given both together.
class CAtnViewParties : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        FrameCreate(f, DETAIL_STYLE, ATN_VIEW_CHILD_DETAIL, AtnTournamentDetailProc, nullptr, u"Detail");
        FrameCreate(f, BUTTON_STYLE, ATN_VIEW_CHILD_BACK, UiCtlBtnProc, (void*)TextCode(TEXT_BACK), u"Back");
        FrameCreate(f, BUTTON_STYLE, ATN_VIEW_CHILD_CLOSE, UiCtlBtnProc, (void*)TextCode(TEXT_CLOSE), u"Close");
        const uint32_t heading =
            FrameCreate(f, HEADING_STYLE, ATN_VIEW_CHILD_HEADING, CtlTextProc, nullptr, u"Heading");
        FrameSetTextStyle(heading, HEADING_TEXT_STYLE);
        FrameCreate(f, CHOOSER_STYLE, ATN_VIEW_CHILD_INSTANCES, UiCtlDropListProc, nullptr, u"Instances");
        // The button starts with the icon word of the unset mode, for which nothing is drawn,
        // until SetMode supplies one.
        UiCtlDropMenuCreate menu = {AtnModeEntryProc, (void*)&MODE_ICONS[ATN_MODE_UNSET]};
        FrameCreate(f, CHOOSER_STYLE, ATN_VIEW_CHILD_MODE, UiCtlDropMenuProc, &menu, u"Mode");
        FrameCreate(f, 0, ATN_VIEW_CHILD_PARTIES, AtnPartyListProc, nullptr, u"Parties");
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        const uint32_t f = m_frameId;
        switch (n->childCode) {
            case ATN_VIEW_CHILD_BACK:
                if (n->notifyId == CTL_BTN_NOTIFY_CLICK) FrameNotifyParent(f, ATN_VIEW_NOTIFY_BACK, nullptr, nullptr);
                break;
            case ATN_VIEW_CHILD_CLOSE:
                if (n->notifyId == CTL_BTN_NOTIFY_CLICK) FrameNotifyParent(f, ATN_VIEW_NOTIFY_CLOSE, nullptr, nullptr);
                break;
            case ATN_VIEW_CHILD_INSTANCES:
                // Chooser entries count from 0 and instances from 1, so the first entry reports
                // instance 1.
                if (n->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION)
                    FrameNotifyParent(f, ATN_VIEW_NOTIFY_INSTANCE, (void*)((uintptr_t)n->p1 + 1), nullptr);
                break;
            case ATN_VIEW_CHILD_MODE:
                // The menu asks for its entries when it needs them, so they are not added in
                // OnCreate.
                if (n->notifyId == UI_CTL_DROP_MENU_NOTIFY_FILL) FillMenu();
                else if (n->notifyId == UI_CTL_DROP_MENU_NOTIFY_CHOSEN)
                    FrameNotifyParent(f, ATN_VIEW_NOTIFY_MODE, n->p1, nullptr);
                break;
            default: break;
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (m) Layout({0.0f, 0.0f, m->clientW, m->clientH});
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = {m->availW, m->availH};
    }

    void HandleMsg(uint32_t msgId, void* p1) {
        const uintptr_t value = (uintptr_t)p1;
        switch (msgId) {
            case ATN_VIEW_MSG_BACK_BUTTON:
                FrameShow(Child(ATN_VIEW_CHILD_BACK), value != 0);
                FrameInvalidateLayout(m_frameId);
                break;
            case ATN_VIEW_MSG_TOURN: ShowTourn((uint32_t)value); break;
            case ATN_VIEW_MSG_INSTANCE: {
                ASSERT_TEXT(value, "instanceId");
                m_instanceId = (uint32_t)value;
                const uint32_t chooser = Child(ATN_VIEW_CHILD_INSTANCES);
                // The chooser may hold fewer entries than the id asks for. With 2 entries,
                // instance 2 selects index 1, while instance 3 fails the test and leaves the
                // chooser alone. The assertion above rules out 0, which would wrap around.
                if (m_instanceId - 1 < CtlDropListGetCount(chooser)) CtlSendMsg96(chooser, m_instanceId - 1);
                // A local record passed by address, which the receiver may use only during the
                // message.
                const AtnInstanceKey key = {m_tournId, m_instanceId};
                FrameSendMsg(Child(ATN_VIEW_CHILD_PARTIES), ATN_PARTIES_MSG_SET, (void*)&key, nullptr);
                break;
            }
            case ATN_VIEW_MSG_MODE: SetMode((uint32_t)value); break;
            case ATN_VIEW_MSG_REFRESH: Refresh(); break;
            case ATN_VIEW_MSG_CHECK: Check(); break;
            default: break;
        }
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // The tournament left the table: back to the list, or away when the window was opened on it.
    bool Gone(IAtn::Tourn* t) {
        // Fills t when the tournament is still there. On true the parent has already been told to
        // leave this view, so callers must return at once without using t.
        if (IAtn::ReadTourn(m_tournId, t)) return false;
        // The back button's visibility, set by ATN_VIEW_MSG_BACK_BUTTON, is what tells a view
        // reached from the list from one opened directly.
        const bool back = FrameIsShown(Child(ATN_VIEW_CHILD_BACK));
        FrameNotifyParent(m_frameId, back ? ATN_VIEW_NOTIFY_BACK : ATN_VIEW_NOTIFY_CLOSE, nullptr, nullptr);
        return true;
    }

    // Hands the id to the detail pane and sets up the chooser and the menu. The pane's texts and
    // the heading are not filled here; they wait for ATN_VIEW_MSG_REFRESH.
    void ShowTourn(uint32_t tournId) {
        m_tournId = tournId;
        FrameSendMsg(Child(ATN_VIEW_CHILD_DETAIL), ATN_DETAIL_MSG_SET, (void*)(uintptr_t)tournId, nullptr);
        IAtn::Tourn t{};
        ASSERT_TEXT(m_tournId, "m_tournId");
        // A tournament missing from the table is left for the next Refresh or Check, which leave
        // the view through Gone.
        if (!IAtn::ReadTourn(m_tournId, &t)) return;
        // Instance count and phase are remembered as the state that Check compares against.
        m_instances = t.instances;
        m_phase = IAtn::Phase(t);
        RebuildChooser(t);
        UpdateMenu(t);
    }

    void SetMode(uint32_t mode) {
        // Stored as a preference whenever a mode is set.
        PrSetValue(PREF_VALUE_MODE, mode);
        const uint32_t menu = Child(ATN_VIEW_CHILD_MODE);
        // A mode outside the table gets the unset entry. The address points into a constant table,
        // so it stays good after this call.
        FrameSendMsg(menu, UI_CTL_DROP_MENU_MSG_SET_ICON, (void*)&MODE_ICONS[mode < 3 ? mode : ATN_MODE_UNSET],
                     nullptr);
        uint32_t button = 0;
        FrameSendMsg(menu, UI_CTL_DROP_MENU_MSG_GET_BUTTON, nullptr, &button);
        // Stays 0 if the menu hands back no button, and then there is nothing to put a tip on.
        if (button) {
            // ATN_MODE_ALL takes the second tip text, and other modes take the first.
            const char16_t* tip = TextCode(TIP_MODE[mode == ATN_MODE_ALL ? 1 : 0]);
            // The size is in bytes and includes the terminator: a tip of 10 characters gives (10 +
            // 1) * 2 = 22.
            FrameSetTip(button, 0, UiTipProc, tip, (uint32_t)((std::char_traits<char16_t>::length(tip) + 1) * 2));
        }
        FrameSendMsg(Child(ATN_VIEW_CHILD_PARTIES), ATN_PARTIES_MSG_MODE, (void*)(uintptr_t)mode, nullptr);
    }

    // Renews the party list, the details and the heading from the table. The chooser and the menu
    // are left to Check.
    void Refresh() {
        // Both ids are needed, since the party list shows an instance of a tournament.
        if (!m_tournId || !m_instanceId) return;
        IAtn::Tourn t{};
        // Comes before the messages below, because the detail pane asserts that its tournament is
        // in the table.
        if (Gone(&t)) return;
        FrameSendMsg(Child(ATN_VIEW_CHILD_PARTIES), ATN_PARTIES_MSG_REFRESH, nullptr, nullptr);
        FrameSendMsg(Child(ATN_VIEW_CHILD_DETAIL), ATN_DETAIL_MSG_REFRESH, nullptr, nullptr);
        // Periods 0 and 5 share one heading and period 1 has its own; the others name their
        // schedule in it.
        const char16_t* heading =
            t.period == 0 || t.period == 5 ? TextCode(TEXT_PERIOD_OPEN)
            : t.period == 1                ? TextCode(TEXT_PERIOD_ONCE)
                                           : TextCodeFormat(TEXT_PERIOD_SCHEDULED, TEXT_PARAM_CODED1,
                                                            ConstTournamentGetScheduleText(t.period, t.progressLimit, t.progressValue),
                                                            TEXT_PARAM_END);
        CtlTextSetCodedText(Child(ATN_VIEW_CHILD_HEADING), heading);
    }

    // The lighter counterpart of Refresh: it renews the details and touches the chooser and the
    // menu only when the phase or the instance count has moved. It needs no instance.
    void Check() {
        if (!m_tournId) return;
        IAtn::Tourn t{};
        if (Gone(&t)) return;
        FrameSendMsg(Child(ATN_VIEW_CHILD_DETAIL), ATN_DETAIL_MSG_REFRESH, nullptr, nullptr);
        const uint32_t phase = IAtn::Phase(t);
        if (phase == m_phase) {
            if (t.instances != m_instances) RebuildChooser(t);
        } else {
            // A new phase can change both the wording of the chooser's entries and whether the
            // mode menu is shown, so both are redone.
            m_phase = phase;
            UpdateMenu(t);
            RebuildChooser(t);
        }
        // Updated only after the comparison above has used the old count.
        m_instances = t.instances;
    }

    // Refills the chooser from scratch. An entry's wording depends on the phase and on the
    // player's registration: with 3 instances, a registered instance of 2 and a phase other than
    // 0, entry 2 gets TEXT_INSTANCE_REGISTERED and the other two TEXT_INSTANCE.
    void RebuildChooser(const IAtn::Tourn& t) {
        const uint32_t chooser = Child(ATN_VIEW_CHILD_INSTANCES);
        CtlDropListClear(chooser);
        FrameShow(chooser, t.instances != 0);
        const uint32_t registered = IAtn::ReadRegisteredInstance(t.id);
        const uint32_t phase = IAtn::Phase(t);
        // Instances are added in ascending order without gaps, which is what lets the rest of the
        // view turn an id into an index by subtracting 1.
        for (uint32_t n = 1; n <= t.instances; ++n) {
            const uint32_t text = phase == 0        ? TEXT_INSTANCE_UNPHASED
                                  : n == registered ? TEXT_INSTANCE_REGISTERED
                                                    : TEXT_INSTANCE;
            CtlDropListAddItem(chooser, TextCodeFormat(text, TEXT_PARAM_NUM1, n, TEXT_PARAM_END), n);
        }
        // Clearing dropped the selection, so it is set again if the instance still exists:
        // instance 3 of 4 selects index 2.
        if (m_instanceId && m_instanceId <= t.instances) CtlSendMsg96(chooser, m_instanceId - 1);
        FrameInvalidateLayout(m_frameId);
    }

    void UpdateMenu(const IAtn::Tourn& t) {
        // Display modes are offered only where there are phases and at least one instance.
        FrameShow(Child(ATN_VIEW_CHILD_MODE), IAtn::Phase(t) != 0 && t.instances != 0);
        FrameInvalidateLayout(m_frameId);
    }

    void FillMenu() {
        const uint32_t menu = Child(ATN_VIEW_CHILD_MODE);
        // The records are local and serve only during the messages, while their icon words point
        // into the constant table MODE_ICONS.
        const UiCtlDropMenuEntryRecord entries[2] = {
            {ATN_MODE_ALL, {nullptr, AtnModeEntryProc, (void*)&MODE_ICONS[ATN_MODE_ALL], TextCode(TEXT_MODE_ALL)}},
            {ATN_MODE_PAIRINGS,
             {nullptr, AtnModeEntryProc, (void*)&MODE_ICONS[ATN_MODE_PAIRINGS], TextCode(TEXT_MODE_PAIRINGS)}},
        };
        for (const UiCtlDropMenuEntryRecord& entry : entries)
            FrameSendMsg(menu, UI_CTL_DROP_MENU_MSG_ADD, (void*)&entry, nullptr);
    }

    // Works inward: details at the top, below them the row with menu, chooser and heading, the
    // buttons at the bottom, and the party list in what is left. Each step relies on the margins
    // left by the one before.
    void Layout(MathRect margins) {
        const float line = FrameGetFontHeight(m_frameId);
        FrameSetMargins(Child(ATN_VIEW_CHILD_DETAIL), PLACE_DETAIL, &margins, nullptr);
        FrameInsetMargins(line, FRAME_PLACE_TOP, &margins);
        // One row of the mode menu, the chooser and the heading, as high as the highest.
        float rowHeight = 0.0f;
        // A first pass only measures, since the row's height must be known before anything can be
        // placed in it. Hidden children don't count.
        for (uint32_t code : {ATN_VIEW_CHILD_MODE, ATN_VIEW_CHILD_INSTANCES, ATN_VIEW_CHILD_HEADING}) {
            if (!FrameIsShown(Child(code))) continue;
            const MathVec2 most = {margins.x1 - margins.x0, 1.0e6f};
            MathVec2 size{};
            FrameGetDesiredSize(&size, Child(code), &most);
            rowHeight = std::max(rowHeight, size.y);
        }
        // y1 is the upper edge. With y1 at 400 and a row 20 high, the row spans 380 to 400.
        MathRect row = {margins.x0, margins.y1 - rowHeight, margins.x1, margins.y1};
        for (uint32_t code : {ATN_VIEW_CHILD_MODE, ATN_VIEW_CHILD_INSTANCES}) {
            if (!FrameIsShown(Child(code))) continue;
            FrameMarginsParams params = {FrameMarginsParams::INPUT_HEIGHT, 0.0f, rowHeight, 0, 0, 0, 0};
            // Menu and chooser share the same placing flags and shrink the row in turn, so the
            // menu gets the outer place and the chooser the next. The heading takes its place in
            // the remainder.
            FrameSetMargins(Child(code), PLACE_CHOOSER, &row, &params);
        }
        FrameSetMargins(Child(ATN_VIEW_CHILD_HEADING), PLACE_HEADING, &row, nullptr);
        // The row was placed in a copy, so its height is taken from the real margins here, with
        // half a line as a gap.
        FrameInsetMargins(rowHeight + line * 0.5f, FRAME_PLACE_TOP, &margins);
        // Again a copy, so that the buttons narrow one another but not the party list.
        MathRect buttons = margins;
        float buttonHeight = 0.0f;
        for (const auto& [code, flags] :
             {std::pair{ATN_VIEW_CHILD_CLOSE, PLACE_CLOSE}, std::pair{ATN_VIEW_CHILD_BACK, PLACE_BACK}}) {
            // A hidden back button takes no room and doesn't affect the height.
            if (!FrameIsShown(Child(code))) continue;
            FrameMarginsParams params = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_MIN_WIDTH, 0.0f, 0, 0, 0, 0};
            FrameSetMargins(Child(code), flags, &buttons, &params);
            buttonHeight = std::max(buttonHeight, params.h);
        }
        FrameInsetMargins(buttonHeight + line, FRAME_PLACE_BOTTOM, &margins);
        FrameSetMargins(Child(ATN_VIEW_CHILD_PARTIES), PLACE_FILL, &margins, nullptr);
    }

    uint32_t m_tournId = 0;
    uint32_t m_instanceId = 0;
    // The instance count last seen, which Check compares with the table.
    uint32_t m_instances = 0;
    uint32_t m_phase = PHASE_NONE_YET;
};

}  // namespace

// The mode menu's button and entries: the mode's icon on the menu's background, with the
// highlight; the icon word is the display mode.
void AtnModeEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Cases handled in full return; whatever breaks out of the switch goes on to
    // UiCtlDropMenuBtnProc at the end, which supplies the ordinary button behaviour.
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            // The lists must be empty when the class loads, or the ones still held would be
            // overwritten without being released.
            ASSERT_TEXT(!s_iconImageList, "!s_iconImageList");
            ASSERT_TEXT(!s_backgroundImageList, "!s_backgroundImageList");
            ASSERT_TEXT(!s_highlightImageList, "!s_highlightImageList");
            // Four images of 24 by 24: two for each of the two modes, the plain one first and then
            // the active one.
            s_iconImageList = UiArtCreateImageList(ART_FORMAT, ART_TEX_OP, ART_ICONS, {24, 24}, {128, 32}, 4);
            s_backgroundImageList = UiArtCreateImageList(ART_FORMAT, ART_TEX_OP, ART_BACKGROUND, {24, 24}, {64, 64}, 3);
            s_highlightImageList =
                UiArtCreateImageList(HIGHLIGHT_FORMAT, HIGHLIGHT_TEX_OP, ART_HIGHLIGHT, {32, 32}, {32, 32}, 1);
            return;
        case FRAME_MSG_CLASS_UNLOAD:
            UiArtReleaseImageList(&s_iconImageList);
            UiArtReleaseImageList(&s_backgroundImageList);
            UiArtReleaseImageList(&s_highlightImageList);
            return;
        case FRAME_MSG_MEASURE:
            if (const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1; m && m->result) *m->result = {24.0f, 24.0f};
            return;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* r = (const FrameContentRequestMsg*)p1;
            if (!r) break;
            HFrameImageList list = nullptr;
            uint32_t image = 0;
            switch (r->kind) {
                case UI_CTL_DROP_MENU_ART_BACK_ACTIVE: list = s_backgroundImageList, image = 2; break;
                case UI_CTL_DROP_MENU_ART_BACK: list = s_backgroundImageList, image = 1; break;
                case UI_CTL_DROP_MENU_ART_GLOW: list = s_highlightImageList, image = 0; break;
                case UI_CTL_DROP_MENU_ART_ICON_ACTIVE:
                case UI_CTL_DROP_MENU_ART_ICON: {
                    // The images go in pairs, so the active icon of ATN_MODE_PAIRINGS is 3 and its
                    // plain one 2.
                    const bool active = r->kind == UI_CTL_DROP_MENU_ART_ICON_ACTIVE;
                    if (r->param == ATN_MODE_ALL) list = s_iconImageList, image = active ? 1 : 0;
                    else if (r->param == ATN_MODE_PAIRINGS) list = s_iconImageList, image = active ? 3 : 2;
                    else return;  // other values draw nothing
                    break;
                }
                default: break;
            }
            // A kind of art not listed above leaves list null and is passed on to the menu
            // button's own procedure.
            if (list) {
                FrameContentAddImage(hdr->frameId, &r->rect, list, image, r->layer, r->outModel);
                return;
            }
            break;
        }
        default: break;
    }
    UiCtlDropMenuBtnProc(hdr, p1, p2);
}

void AtnViewPartiesProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t msgId = hdr->msgId;
    // May create or destroy the control, so the slot in hdr->param is read afterwards.
    UiCtlInstance<CAtnViewParties>(hdr, p1, p2);
    // Frame messages may have closed the window: only its own messages go on.
    if (msgId >= ATN_MSG_FIRST && hdr->param && *hdr->param)
        static_cast<CAtnViewParties*>((UiCtl*)*hdr->param)->HandleMsg(msgId, p1);
}
