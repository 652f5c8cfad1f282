/*
 * Runs a dialog in which the player picks a mission and a foe option, and hands the pair to the
 * parent. Each list row's item id is its mission id, which is how a selection finds its way back.
 * Selecting a row sends that id to the foe pane, which shows the mission's name. Accepting, by
 * button or double click, settles a random mission, asks the pane for its value and notifies the
 * parent before the dialog ends. Missions and foe options are copied at creation, so later steps
 * work on the dialog's own lists.
 */
#include "Game/Ui/Game/GmSelectMission.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiCtlPanel.h"

namespace {

constexpr uint32_t BUTTON_STYLE = 0x40100, LIST_VIEW_STYLE = 0x20000, LIST_STYLE = 0x18000, PANE_STYLE = 256;
constexpr uint32_t TEXT_STYLE = 0x80100, ENTRY_VIEW_STYLE = 0x20100, NAME_TEXT_STYLE = 8;
constexpr uint32_t TEXT_ACCEPT = 31436, TEXT_CANCEL = 24;
constexpr uint32_t TEXT_RANDOM_NAME = 841, TEXT_RANDOM_DESCRIPTION = 840, TEXT_FOE_LABEL = 837, TEXT_FOE_RANDOM = 838,
                   TEXT_FOE_RANDOM_DESCRIPTION = 839;
constexpr uint32_t FOE_MSG_GET_VALUE = 85, FOE_MSG_SHOW_MISSION = 86;
constexpr uint32_t NO_VALUE = 0xFFFFFFFF;
constexpr float BUTTON_MIN_WIDTH = 100.0f, ENTRY_HEIGHT = 100.0f, PANE_HEIGHT = 160.0f;

// The random id has a fixed text and needs no lookup; any other id goes to the mission table
// without a check, so callers test it against MISSIONS first.
uint32_t NameText(uint32_t mission) {
    return mission == GM_SELECT_MISSION_RANDOM ? TEXT_RANDOM_NAME : ConstMissionGetClientData(mission)->nameText;
}

MathVec2 Desired(uint32_t frame, float w, float h) {
    const MathVec2 avail = {w, h};
    MathVec2 size{};
    FrameGetDesiredSize(&size, frame, &avail);
    return size;
}

// --- A mission of the list ---------------------------------------------------------------------

class CEntry : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // p1 points at the creation parameter, and that parameter is the mission id itself stored
        // in a pointer, not the address of one.
        m_mission = p1 ? (uint32_t)(uintptr_t) * (void* const*)p1 : GM_SELECT_MISSION_RANDOM;
        // The random id has to pass as well, so it must be smaller than MISSIONS.
        ASSERT_TEXT(m_mission < MISSIONS, "mission < MISSIONS");
        const uint32_t view = FrameCreate(m_frameId, ENTRY_VIEW_STYLE, GM_SELECT_MISSION_ENTRY_CHILD_DESCRIPTION, UiCtlViewProc,
                                          nullptr, u"Description");
        CtlViewSetPage(view, 0, CtlTextMlProc, nullptr);
        uint32_t description = 0;
        // The text frame is the view's page and not a direct child of the row, so the view is
        // asked for it once the page is set.
        FrameSendMsg(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &description);
        const uint32_t descriptionText = m_mission == GM_SELECT_MISSION_RANDOM
                                             ? TEXT_RANDOM_DESCRIPTION
                                             : ConstMissionGetClientData(m_mission)->descriptionText;
        CtlTextMlSetCodedText(description, TextCode(descriptionText));
        const uint32_t name = FrameCreate(m_frameId, TEXT_STYLE, GM_SELECT_MISSION_ENTRY_CHILD_NAME, CtlTextProc, nullptr, u"Name");
        FrameSetTextStyle(name, NAME_TEXT_STYLE);
        CtlTextSetCodedText(name, TextCode(NameText(m_mission)));
        for (uint32_t child : {view, description, name}) FrameSetMouseFlags(child, 0, 0xFFFFFFFF);
    }

    // A press asks to be selected; a double click then opens the mission as well.
    void OnMouseDown(void* p1) override {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (!m || m->button != 0) return;
        // The select notice can end the row, and this object with it. The id is kept in a local
        // and checked before the second notice, and no member is read in between.
        const uint32_t self = m_frameId;
        FrameNotifyParent(self, GM_SELECT_MISSION_ENTRY_NOTIFY_SELECT, nullptr, nullptr);
        if (FrameIsValid(self) && (m->source & FRAME_POINTER_DOUBLE_CLICK))
            FrameNotifyParent(self, GM_SELECT_MISSION_ENTRY_NOTIFY_OPEN, nullptr, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = {m->availW, ENTRY_HEIGHT};
    }

    // The name along the top, the description under it, each a line height in.
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        // The margin is rounded up to a whole unit: a line of 15 gives 8.
        const float line = FrameGetFontHeight(m_frameId), half = std::ceil(line / 2.0f);
        const float w = std::max(0.0f, m->clientW - 2.0f * half);
        const uint32_t name = FrameGetChild(m_frameId, GM_SELECT_MISSION_ENTRY_CHILD_NAME);
        const MathVec2 nameSize = {w, Desired(name, w, 0.0f).y};
        // Heights count from the bottom. With a line of 16, a 300 by 100 row and a name 16 high,
        // the name is 284 wide and stands at y 68; the description starts at 8 and is 44 high,
        // which leaves one line free below the name.
        const MathVec2 nameAt = {half, m->clientH - line - nameSize.y};
        FrameSetRect(name, &nameAt, &nameSize);
        const MathVec2 viewAt = {half, half}, viewSize = {w, std::max(0.0f, nameAt.y - line - half)};
        FrameSetRect(FrameGetChild(m_frameId, GM_SELECT_MISSION_ENTRY_CHILD_DESCRIPTION), &viewAt, &viewSize);
    }

private:
    uint32_t m_mission = GM_SELECT_MISSION_RANDOM;
};

void EntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) { UiCtlInstance<CEntry>(hdr, p1, p2); }

// --- The foe pane ----------------------------------------------------------------------------

class CFoes : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        const GmSelectMissionFoeList* list = p1 ? *(const GmSelectMissionFoeList* const*)p1 : nullptr;
        ASSERT_TEXT(list && list->options, "createParam.list");
        // An empty list is refused because the random option in Value takes a remainder by the
        // option count.
        ASSERT_TEXT(list->count, "createParam.Count()");
        // Copied, since OnNotify and Value need the options long after creation.
        m_options.assign(list->options, list->options + list->count);
        const uint32_t drop = FrameCreate(m_frameId, 0, GM_SELECT_MISSION_FOE_CHILD_DROP, CtlDropListProc, nullptr, u"Foes");
        const uint32_t view = FrameCreate(m_frameId, ENTRY_VIEW_STYLE, GM_SELECT_MISSION_FOE_CHILD_DESCRIPTION, UiCtlViewProc,
                                          nullptr, u"Description");
        CtlViewSetPage(view, 0, CtlTextMlProc, nullptr);
        const uint32_t label = FrameCreate(m_frameId, TEXT_STYLE, GM_SELECT_MISSION_FOE_CHILD_LABEL, CtlTextProc, nullptr, u"Label");
        CtlTextSetCodedText(label, TextCode(TEXT_FOE_LABEL));
        const uint32_t mission =
            FrameCreate(m_frameId, TEXT_STYLE, GM_SELECT_MISSION_FOE_CHILD_MISSION, CtlTextProc, nullptr, u"Mission");
        FrameSetTextStyle(mission, NAME_TEXT_STYLE);
        // Item 0 is the random option, so option i gets item value i + 1; OnNotify and Value
        // subtract the 1 again.
        CtlDropListAddItem(drop, TextCode(TEXT_FOE_RANDOM), 0);
        for (uint32_t i = 0; i < m_options.size(); ++i) CtlDropListAddItem(drop, TextCode(m_options[i].nameText), i + 1);
        CtlSendMsg96(drop, 0);
        Describe(TEXT_FOE_RANDOM_DESCRIPTION);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n || n->childCode != GM_SELECT_MISSION_FOE_CHILD_DROP || n->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION) return;
        // p1 is the chosen item's value itself, not a pointer to it: 3 means m_options[2].
        const uint32_t index = (uint32_t)(uintptr_t)n->p1;
        if (index == 0) {
            Describe(TEXT_FOE_RANDOM_DESCRIPTION);
            return;
        }
        ASSERT_TEXT(index - 1 < m_options.size(), "foeOptionIndex < m_foeOptions.Count()");
        Describe(m_options[index - 1].descriptionText);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = {m->availW, PANE_HEIGHT};
    }

    // Top down: the mission's name, the drop list with its label to the left, the description.
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const float line = FrameGetFontHeight(m_frameId), half = std::ceil(line / 2.0f);
        const float w = std::max(0.0f, m->clientW - half - line);
        float top = m->clientH - half;
        const uint32_t mission = FrameGetChild(m_frameId, GM_SELECT_MISSION_FOE_CHILD_MISSION);
        const MathVec2 missionSize = {w, Desired(mission, w, 0.0f).y};
        const MathVec2 missionAt = {half, top - missionSize.y};
        FrameSetRect(mission, &missionAt, &missionSize);
        top = missionAt.y - half;
        const uint32_t label = FrameGetChild(m_frameId, GM_SELECT_MISSION_FOE_CHILD_LABEL);
        const uint32_t drop = FrameGetChild(m_frameId, GM_SELECT_MISSION_FOE_CHILD_DROP);
        const MathVec2 labelSize = Desired(label, w, 0.0f);
        const float band = std::max(Desired(drop, w, 0.0f).y, labelSize.y);
        // Centres the label in the band it shares with the drop list. With top at 128, a drop list
        // 24 high and a label 16 high, the band runs from 104 to 128 and the label stands at 108.
        const MathVec2 labelAt = {half, top - (band + labelSize.y) / 2.0f};
        FrameSetRect(label, &labelAt, &labelSize);
        const float dropX = half + labelSize.x + half;
        // Ends at clientW - line, like the name above and the description below: in a pane 400
        // wide with a line of 16, all three end at 384.
        const MathVec2 dropAt = {dropX, top - band}, dropSize = {std::max(0.0f, m->clientW - line - dropX), band};
        FrameSetRect(drop, &dropAt, &dropSize);
        top -= band + half;
        const MathVec2 viewAt = {half, half}, viewSize = {std::max(0.0f, m->clientW - half - line), std::max(0.0f, top - half)};
        FrameSetRect(FrameGetChild(m_frameId, GM_SELECT_MISSION_FOE_CHILD_DESCRIPTION), &viewAt, &viewSize);
    }

    // The chosen option's value; the random option picks one of them.
    uint32_t Value() const {
        const int32_t index = CtlDropListGetSelection(FrameGetChild(m_frameId, GM_SELECT_MISSION_FOE_CHILD_DROP));
        // A negative index means no selection, and the parent then gets NO_VALUE as the foe value.
        if (index < 0) return NO_VALUE;
        // Draws anew on every call, so one choice must read the value once, as Accept does. The
        // check in OnCreate keeps the size above zero.
        if (index == 0) return m_options[RandUnsigned() % m_options.size()].value;
        ASSERT_TEXT((uint32_t)index - 1 < m_options.size(), "foeOptionIndex < m_foeOptions.Count()");
        return m_options[index - 1].value;
    }

    void ShowMission(uint32_t mission) {
        ASSERT_TEXT(mission < MISSIONS, "mission < MISSIONS");
        CtlTextSetCodedText(FrameGetChild(m_frameId, GM_SELECT_MISSION_FOE_CHILD_MISSION), TextCode(NameText(mission)));
        // The new name may need another height, and OnSized is where it is measured.
        FrameRequestLayout(m_frameId);
    }

private:
    void Describe(uint32_t text) {
        uint32_t page = 0;
        FrameSendMsg(FrameGetChild(m_frameId, GM_SELECT_MISSION_FOE_CHILD_DESCRIPTION), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
        CtlTextMlSetCodedText(page, TextCode(text));
    }

    std::vector<GmSelectMissionFoeOption> m_options;
};

// The pane's two private messages are answered after UiCtlInstance, and only while the frame has
// its object. They let the dialog reach the pane through its frame id alone.
void FoesProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CFoes>(hdr, p1, p2);
    if (!hdr->param || !*hdr->param) return;
    CFoes* foes = static_cast<CFoes*>((UiCtl*)*hdr->param);
    if (hdr->msgId == FOE_MSG_GET_VALUE) {
        ASSERT_TEXT(p2, "selectedOptionValue");
        *(uint32_t*)p2 = foes->Value();
    } else if (hdr->msgId == FOE_MSG_SHOW_MISSION) {
        foes->ShowMission((uint32_t)(uintptr_t)p1);
    }
}

// --- The dialog ------------------------------------------------------------------------------

class CSelectMission : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        const GmSelectMissionCreate* create = p1 ? *(const GmSelectMissionCreate* const*)p1 : nullptr;
        ASSERT_TEXT(create, "msg.createParam");
        ASSERT_TEXT(create->missions && create->foes, "createParam.list");
        ASSERT_TEXT(create->missions->count && create->missions->missions, "m_missionList.Count()");
        // The ids come from the server's formation list: one past the mission table is left
        // out, so the random entry never picks it either.
        for (uint32_t i = 0; i < create->missions->count; ++i) {
            const uint32_t mission = create->missions->missions[i];
            if (mission < MISSIONS) m_missions.push_back(mission);
            else LogMsgA(LOG_ERROR, "SelectMission: mission %u is past the mission table; left out", mission);
        }
        const uint32_t f = m_frameId;
        FrameCreate(f, BUTTON_STYLE, GM_SELECT_MISSION_CHILD_ACCEPT, UiCtlBtnProc, (void*)TextCode(TEXT_ACCEPT), u"Accept");
        FrameCreate(f, BUTTON_STYLE, GM_SELECT_MISSION_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), u"Cancel");
        const uint32_t view = FrameCreate(f, LIST_VIEW_STYLE, GM_SELECT_MISSION_CHILD_LIST, UiCtlViewProc, nullptr, u"Missions");
        // The rows live in the list that is the view's page, so List has nothing to return before
        // this.
        CtlViewSetPage(view, LIST_STYLE, CtlFrameListSelectProc, nullptr);
        FramePushClass(view, UiCtlFrameArtProc, 0);
        FrameCreate(f, PANE_STYLE, GM_SELECT_MISSION_CHILD_FOES, FoesProc, (void*)create->foes, u"Foes");
        const uint32_t list = List();
        if (m_missions.empty()) {
            // Nothing to choose from: only Cancel is left.
            LogMsgA(LOG_ERROR, "SelectMission: no mission of the list is known; nothing to accept");
            // No rows are made either, so a double click cannot reach Accept, which needs at least
            // one mission for its random pick.
            FrameEnable(FrameGetChild(f, GM_SELECT_MISSION_CHILD_ACCEPT), false);
            return;
        }
        // Added on its own and kept out of m_missions, so the random pick cannot land on the
        // random entry itself.
        CtlFrameListAddItem(list, 0, GM_SELECT_MISSION_RANDOM, EntryProc, nullptr);
        // The id goes in twice: as the item id, which the list reports on selection, and as the
        // parameter, from which the row takes its texts.
        for (uint32_t mission : m_missions) CtlFrameListAddItem(list, 0, mission, EntryProc, (void*)(uintptr_t)mission);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        switch (n->childCode) {
            case GM_SELECT_MISSION_CHILD_ACCEPT:
                if (n->notifyId == CTL_BTN_NOTIFY_CLICK) Accept();
                break;
            case GM_SELECT_MISSION_CHILD_CANCEL:
                // Cancel ends the dialog without notifying the parent of a choice.
                if (n->notifyId == CTL_BTN_NOTIFY_CLICK) FrameDestroy(m_frameId);
                break;
            // The list passes a row's own notice on inside p1, so an opening is recognised by the
            // inner notifyId.
            case GM_SELECT_MISSION_CHILD_LIST:
                if (n->notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) {
                    // Here p1 is the selected item id, a mission or the random entry, and goes to
                    // ShowMission unchanged.
                    FrameSendMsg(Foes(), FOE_MSG_SHOW_MISSION, n->p1, nullptr);
                } else if (n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM && n->p1 &&
                           ((const FrameNotifyMsg*)n->p1)->notifyId == GM_SELECT_MISSION_ENTRY_NOTIFY_OPEN) {
                    // A double click accepts as the accept button would.
                    Accept();
                }
                break;
            default: break;
        }
    }

    // The buttons along the bottom, right to left; the foe pane above them; the list fills
    // the rest.
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        float right = m->clientW, bottom = 0.0f;
        // Cancel comes first and so takes the right end. In a 500 wide client, a Cancel of 80 is
        // widened to 100 and stands at 400, and an Accept of 120 stands at 280; bottom becomes the
        // height of the taller one.
        for (uint32_t code : {GM_SELECT_MISSION_CHILD_CANCEL, GM_SELECT_MISSION_CHILD_ACCEPT}) {
            const uint32_t button = FrameGetChild(m_frameId, code);
            MathVec2 size = Desired(button, 0.0f, 0.0f);
            size.x = std::max(size.x, BUTTON_MIN_WIDTH);
            right -= size.x;
            const MathVec2 at = {right, 0.0f};
            FrameSetRect(button, &at, &size);
            bottom = std::max(bottom, size.y);
        }
        const uint32_t foes = Foes();
        const MathVec2 paneSize = {m->clientW, Desired(foes, m->clientW, 0.0f).y};
        const MathVec2 paneAt = {0.0f, bottom};
        FrameSetRect(foes, &paneAt, &paneSize);
        // With buttons 30 high and the pane's 160, the list starts at 190 and gets 410 of a 600
        // high client.
        const MathVec2 listAt = {0.0f, bottom + paneSize.y}, listSize = {m->clientW, std::max(0.0f, m->clientH - listAt.y)};
        FrameSetRect(FrameGetChild(m_frameId, GM_SELECT_MISSION_CHILD_LIST), &listAt, &listSize);
    }

private:
    uint32_t List() const {
        uint32_t list = 0;
        FrameSendMsg(FrameGetChild(m_frameId, GM_SELECT_MISSION_CHILD_LIST), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
        return list;
    }
    uint32_t Foes() const { return FrameGetChild(m_frameId, GM_SELECT_MISSION_CHILD_FOES); }

    void Accept() {
        uint32_t selected = 0;
        // The list must hold a selection whenever Accept can run; without one the assert fails.
        ASSERT_TEXT(CtlFrameListGetSelection(List(), &selected), "haveSelection");
        GmSelectMissionChoice choice = {selected, NO_VALUE};
        // The random entry stands for one of the listed missions, never for none.
        if (selected == GM_SELECT_MISSION_RANDOM) choice.mission = m_missions[RandUnsigned() % m_missions.size()];
        FrameSendMsg(Foes(), FOE_MSG_GET_VALUE, nullptr, &choice.foeValue);
        const uint32_t self = m_frameId;
        // choice lives on the stack, so the parent has to take what it needs during the call. The
        // parent may also end the dialog itself, hence the id kept in self and the test before
        // destroying.
        FrameNotifyParent(self, GM_SELECT_MISSION_NOTIFY_CHOSEN, &choice, nullptr);
        if (FrameIsValid(self)) FrameDestroy(self);
    }

    // The known ids in the order given, without the random entry; Accept draws from these.
    std::vector<uint32_t> m_missions;
};

}  // namespace

void SelectMission(const FrameMsgHdr* hdr, void* p1, void* p2) { UiCtlInstance<CSelectMission>(hdr, p1, p2); }
