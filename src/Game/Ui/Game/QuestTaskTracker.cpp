/*
 * Keeps the HUD tracker's label and icon in step with what the character is doing.
 * QuestTaskTrackerProc runs a HUD frame that creates a tracker and an input guide, shows or hides
 * them by preference and stacks them. The tracker stores its current choice in m_quest and m_row;
 * most client notes choose again and, when needed, rebuild the label through Refresh. Objectives
 * are written to the label straight away, while quest steps take a second trip: Refresh hands them
 * to the frame's text with the quest id as tag, and OnTextResolved later builds the lines from the
 * decoded result.
 */
#include "Game/Ui/Game/QuestTaskTracker.h"

#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Game/GmInputGuide.h"
#include "Game/Ui/Game/Quest/QuestInternal.h"
#include "Game/Ui/Game/Quest/QuestTask.h"

namespace {

// Also the value with which the client's readers end a walk, so the loops below stop on it.
constexpr uint32_t NONE = 0xFFFFFFFF;
constexpr uint32_t CHILD_STYLE = 768, LABEL_TEXT_STYLE = 7;
constexpr uint32_t TEXT_EMPTY = 1, TEXT_FIRST_LINE = 79592, TEXT_NEXT_LINE = 79593;
constexpr uint32_t QUEST_IDS = 1453;  // ids above 1452 belong to no quest the tracker shows
// Counts open lines shown, not rows read: completed ones are skipped without using up a line.
constexpr uint32_t MAX_LINES = 3;
constexpr uint32_t OBJECTIVE_DONE = 0x2;
// Mirrored, the label takes 0 to 243 and the icon the remaining 32 of the tracker's width of 275.
constexpr float ICON_SIZE = 32.0f, LABEL_X = 42.0f, LABEL_MAX_W = 243.0f, LABEL_MAX_H = 64.0f, GUIDE_GAP = 10.0f;

// The range test comes first, so NONE is turned down without asking the client.
bool Shown(uint32_t quest) { return quest < QUEST_IDS && IQuest::HasQuest(quest); }

// At most one of m_quest and m_row is set at a time; with both NONE the tracker is blank.
class CTracker : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // The create parameter is the tracker's number counted from 1, carried in the pointer.
        const uint32_t param = p1 ? (uint32_t)(uintptr_t) * (void* const*)p1 : 0;
        // A parameter of 1 gives index 0; a missing or zero parameter gives index 0 as well.
        m_index = param ? param - 1 : 0;
        const uint32_t label = FrameCreate(m_frameId, CHILD_STYLE, QUEST_TRACKER_CHILD_LABEL, CtlTextMlProc, nullptr, u"Label");
        FrameSetTextStyle(label, LABEL_TEXT_STYLE);
        FrameSetMouseFlags(label, 0, 0xFFFFFFFF);
        const uint32_t icon = FrameCreate(m_frameId, CHILD_STYLE, QUEST_TRACKER_CHILD_ICON, CtlImgProc, nullptr, u"Icon");
        FrameSetDepthLayer(icon, 1);
        FramePushClass(icon, UiCtlFrameArtProc, UI_CTL_FRAME_ART_OVERLAY);
        // Both ends are included, and TrackerProc forwards the same range. A note outside it would
        // need both places changed.
        for (uint32_t msg = QUEST_UI_FIRST; msg <= QUEST_UI_LAST; ++msg) FrameSubscribeMsg(m_frameId, msg);
        // Comes after both children exist, because Refresh writes to them and Label() asserts that
        // its frame is there.
        Choose();
        Refresh(m_quest, m_row, true);
    }

    // Rebuilds from the stored choice without choosing again.
    void OnUiScale(void*) override { Refresh(m_quest, m_row, true); }

    // Left of the screen's middle the icon leads and the label follows it; right of it the
    // tracker mirrors.
    void OnPlaced(void* p1) override {
        const FramePlacedMsg* m = (const FramePlacedMsg*)p1;
        if (!m) return;
        // The placement is relative to the parent, so the centre is mapped through the parent
        // before it is compared with the root's width.
        const MathVec2 centre = {m->x + m->outerW / 2.0f, m->y + m->outerH / 2.0f};
        MathVec2 screen{};
        FrameMapPoint(&screen, FrameGetParent(m_frameId), &centre, 0);
        MathVec2 root{};
        FrameGetPlacement(0, nullptr, &root, nullptr, nullptr);
        // A centre exactly in the middle counts as right: with a root 1920 wide, 959 is left and
        // 960 is right.
        const bool left = screen.x < root.x / 2.0f;
        // A move that stays on the same side needs no new layout, since m_left is all that OnSized
        // takes from here.
        if (left == m_left) return;
        m_left = left;
        FrameInvalidateLayout(m_frameId);
    }

    bool Left() const { return m_left; }

    // The width is fixed and the height follows the label but keeps room for the icon: a label 20
    // high gives 32, one 50 high gives 50.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        *m->result = {QUEST_TRACKER_WIDTH, std::max(ICON_SIZE, LabelSize().y)};
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const MathVec2 label = LabelSize();
        // Label and icon share a top edge. In a frame 32 high, a label 20 high starts at 32 - 32 +
        // 12 = 12 and ends at 32, level with the icon's top.
        const float row = std::max(ICON_SIZE, label.y);
        // The frame's origin is its bottom-left corner: the row's top edge is at its height.
        const MathVec2 labelAt = {m_left ? LABEL_X : 0.0f, m->clientH - row + (row - label.y)};
        FrameSetRect(Label(), &labelAt, &label);
        const MathVec2 iconSize = {ICON_SIZE, ICON_SIZE};
        const MathVec2 iconAt = {m_left ? 0.0f : m->clientW - ICON_SIZE, m->clientH - ICON_SIZE};
        FrameSetRect(Icon(), &iconAt, &iconSize);
    }

    // Second half of the quest path. It replaces the bare name that Refresh has put in the label
    // with the name and up to three open steps.
    void OnTextResolved(void* p1) override {
        const FrameTextResolvedMsg* m = (const FrameTextResolvedMsg*)p1;
        if (!m) return;
        const uint32_t quest = m->tag;
        if (Shown(quest)) {
            IQuest::QuestDesc desc{};
            uint32_t icon = QUEST_TRACKER_ICON_QUEST;
            // A quest that belongs to a mission shows that mission's icon; an icon file of 0 keeps
            // the general quest icon.
            if (IQuest::ReadQuestDesc(quest, &desc) && desc.mission < QUEST_MISSION_NONE) {
                if (const uint32_t file = IQuest::ReadMissionIconFile(desc.mission)) icon = file;
            }
            IQuest::QuestInfo info{};
            IQuest::ReadQuestInfo(quest, &info);
            const char16_t* cursor = m->text;
            Array<char16_t> step(128), label(256), previous(256);
            bool completed = false;
            uint32_t lines = 0;
            // The line count is tested before reading, so nothing is read past the third open
            // step.
            while (lines < MAX_LINES && QuestTaskReadStep(&cursor, &step, &completed)) {
                ASSERT_TEXT(step.Count() && step.Ptr(), "stepStr");
                // For "{sc}A{s}B{s}C" the label shows B and C, with B on the line that carries the
                // quest's name.
                if (completed) continue;
                if (!lines) {
                    TextCodeFormatToBuffer(&label, TEXT_FIRST_LINE, TEXT_PARAM_CODED1, info.name, TEXT_PARAM_STR2,
                                           step.Ptr(), TEXT_PARAM_END);
                    SetIcon(icon);
                } else {
                    ASSERT_TEXT(label.Count() && label[0], "taskDesc");
                    // The text so far is an argument of the next format and the label its
                    // destination, so it has to be copied out first.
                    previous.Copy(label.Ptr(), label.Count());
                    TextCodeFormatToBuffer(&label, TEXT_NEXT_LINE, TEXT_PARAM_CODED1, previous.Ptr(), TEXT_PARAM_STR2,
                                           step.Ptr(), TEXT_PARAM_END);
                }
                ++lines;
            }
            // With no open step the label is left alone, and so still holds the name that Refresh
            // wrote.
            if (lines) CtlTextMlSetCodedText(Label(), label.Ptr());
        } else {
            // Nothing is followed from here until a note makes OnNote choose again.
            m_quest = m_row = NONE;
        }
        FrameRequestLayout(m_frameId);
    }

    // The character client's notes about quests and objectives.
    void OnNote(uint32_t msg, const void* p1) {
        // p1 points to the id of the quest whose description arrived. The choice itself is
        // unaffected, so this branch returns without calling Choose.
        if (msg == QUEST_UI_DESC_FILLED) {
            // A description the client has not yet taken leaves the label as it is; the next
            // announcement tries again.
            IQuest::QuestDesc desc{};
            if (p1 && *(const uint32_t*)p1 == m_quest && m_quest != NONE && IQuest::ReadQuestDesc(m_quest, &desc))
                Refresh(m_quest, NONE, false);
            return;
        }
        // The old choice decides whether a refresh is due. If quest 12 is followed before and
        // after, the label stays as it is, so notes about other quests don't reset it. While a row
        // is followed every such note refreshes, because a later line may have changed even though
        // the first open row is the same.
        const QuestTrackerChoice was = {m_quest, m_row};
        Choose();
        // A row that was followed and is gone (every objective done) clears the label too.
        if (m_quest != was.quest || m_row != NONE || was.row != NONE) Refresh(m_quest, m_row, true);
    }

private:
    uint32_t Label() const {
        const uint32_t label = FrameGetChild(m_frameId, QUEST_TRACKER_CHILD_LABEL);
        ASSERT_TEXT(label, "labelFrameId");
        return label;
    }
    uint32_t Icon() const { return FrameGetChild(m_frameId, QUEST_TRACKER_CHILD_ICON); }

    // OnMeasure and OnSized both take the size from here, so the height asked for and the height
    // laid out rest on the same limits.
    MathVec2 LabelSize() const {
        const MathVec2 avail = {LABEL_MAX_W, LABEL_MAX_H};
        MathVec2 size{};
        FrameGetDesiredSize(&size, Label(), &avail);
        return size;
    }

    // Updates the stored choice only; the caller decides whether to refresh.
    void Choose() {
        const QuestTrackerChoice c = QuestTaskTrackerChoose(m_index);
        m_quest = c.quest;
        m_row = c.row;
    }

    // File 0 hides the icon. Any other file shows it again, which undoes an earlier hide.
    void SetIcon(uint32_t file) {
        const uint32_t icon = Icon();
        if (!file) {
            FrameShow(icon, false);
            return;
        }
        FrameShow(icon, true);
        HGrMaterial material = IQuest::IconMaterial(file);
        const CtlImgImage image = {material, {1.0f, 1.0f}, {0.0f, 0.0f}, {256.0f, 256.0f}};
        FrameSendMsg(icon, CTL_IMG_MSG_SET_IMAGE, (void*)&image, nullptr);
        // Gives up the reference taken by IconMaterial, after the message has handed the image
        // over. A null material is sent too but has nothing to close.
        if (material) HandleClose(HandleOf(material));
    }

    // Covers three cases: nothing followed, a quest, or objectives. The flag first matters just
    // for a quest whose description can't be read yet, where it allows a request to the client.
    void Refresh(uint32_t quest, uint32_t row, bool first) {
        const uint32_t label = Label();
        if (quest == NONE && row == NONE) {
            CtlTextMlSetCodedText(label, TextCode(TEXT_EMPTY));
            FrameShow(Icon(), false);
        } else if (row == NONE) {
            // The name goes up at once with an empty step, so the label isn't left with the
            // previous quest while the steps are being decoded.
            if (Shown(quest)) {
                IQuest::QuestInfo info{};
                IQuest::ReadQuestInfo(quest, &info);
                Array<char16_t> text(128);
                TextCodeFormatToBuffer(&text, TEXT_FIRST_LINE, TEXT_PARAM_CODED1, info.name, TEXT_PARAM_CODED2,
                                       TextCode(TEXT_EMPTY), TEXT_PARAM_END);
                CtlTextMlSetCodedText(label, text.Ptr());
                SetIcon(QUEST_TRACKER_ICON_QUEST);
            }
            IQuest::QuestDesc desc{};
            if (IQuest::ReadQuestDesc(quest, &desc)) {
                // The quest id travels as the tag, which is how OnTextResolved knows whose steps
                // it received. Empty steps are not sent, and the name stands alone.
                if (desc.steps[0]) FrameTextSetString(m_frameId, desc.steps, quest);
            } else if (first) {
                // The answer is announced by QUEST_UI_DESC_FILLED, whose handler refreshes with
                // first false, so an answer doesn't set off another request.
                IQuest::RequestQuestDesc(quest);
            }
        } else {
            // The row id only selects this branch; the label is built from the whole objective
            // list.
            RefreshObjectives(label);
        }
        FrameRequestLayout(m_frameId);
    }

    // Objective texts are coded, so they can go into the label without being decoded first. The
    // first line pairs the mission's name with the first open objective; without a name the
    // objective takes the name's place.
    void RefreshObjectives(uint32_t label) {
        const uint32_t mission = IQuest::ReadCurrentMission();
        const uint32_t nameText = mission < QUEST_MISSION_NONE ? IQuest::ReadMissionNameText(mission) : 0;
        Array<char16_t> text(256), previous(256), name(64);
        if (nameText) TextAppendCoded(&name, TextCode(nameText));
        uint32_t cursor = 0, lines = 0;
        for (uint32_t id = IQuest::ReadObjectiveNext(&cursor); id != NONE && lines < MAX_LINES;
             id = IQuest::ReadObjectiveNext(&cursor)) {
            IQuest::ObjectiveInfo row{};
            IQuest::ReadObjective(id, &row);
            // With rows done, open, open, open, open, the second to fourth are shown.
            if (row.flags & OBJECTIVE_DONE) continue;
            if (!lines) {
                if (nameText)
                    TextCodeFormatToBuffer(&text, TEXT_FIRST_LINE, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_CODED2, row.text,
                                           TEXT_PARAM_END);
                else
                    TextCodeFormatToBuffer(&text, TEXT_FIRST_LINE, TEXT_PARAM_CODED1, row.text, TEXT_PARAM_CODED2,
                                           TextCode(TEXT_EMPTY), TEXT_PARAM_END);
            } else {
                // Each line wraps the ones before it: the third is formatted around the second,
                // which already contains the first.
                previous.Copy(text.Ptr(), text.Count());
                TextCodeFormatToBuffer(&text, TEXT_NEXT_LINE, TEXT_PARAM_CODED1, previous.Ptr(), TEXT_PARAM_CODED2, row.text,
                                       TEXT_PARAM_END);
            }
            ++lines;
        }
        CtlTextMlSetCodedText(label, lines ? text.Ptr() : TextCode(TEXT_EMPTY));
        // Outside a mission the file is 0, which hides the icon.
        SetIcon(mission < QUEST_MISSION_NONE ? IQuest::ReadMissionIconFile(mission) : 0);
    }

    // 0 follows the objectives or the active quest; a higher number picks among the other quests.
    uint32_t m_index = 0;
    uint32_t m_quest = NONE, m_row = NONE;
    // Matches the layout used until OnPlaced first finds the frame on the right.
    bool m_left = true;
};

// Client notes are passed on by hand to OnNote. The instance pointer is read after UiCtlInstance
// has run and may be empty, hence the check.
void TrackerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CTracker>(hdr, p1, p2);
    if (!hdr->param || !*hdr->param) return;
    if (hdr->msgId >= QUEST_UI_FIRST && hdr->msgId <= QUEST_UI_LAST)
        static_cast<CTracker*>((UiCtl*)*hdr->param)->OnNote(hdr->msgId, p1);
}

// The HUD frame the tracker shares with the input guide.
class CTrackerHud : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
        // Read once at creation and passed inside the parameter pointer: 1 in an outpost, 0
        // elsewhere.
        const uint32_t group = IQuest::ReadMapType() == QUEST_MAP_OUTPOST ? 1 : 0;
        FrameCreate(m_frameId, CHILD_STYLE, QUEST_TRACKER_CHILD_INPUT_GUIDE, GmInputGuideProc, (void*)(uintptr_t)group,
                    u"InputGuide");
        // The 1 is the tracker's number, which its OnCreate turns into index 0.
        FrameCreate(m_frameId, CHILD_STYLE, QUEST_TRACKER_CHILD_TRACKER, TrackerProc, (void*)(uintptr_t)1, u"Tracker");
        // Needs both children in place, as it finds them by their child codes.
        UpdateShown();
        FrameSubscribeMsg(m_frameId, UI_MSG_PREF_WINDOW_CHANGED);
    }

    // The size is fixed, so showing or hiding a child doesn't change what the HUD frame asks for.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = {QUEST_TRACKER_WIDTH, QUEST_TRACKER_HUD_HEIGHT};
    }

    // The tracker is placed first because the guide's rectangle depends on its height. A tracker
    // 50 high gets offset 356 - 50 = 306, which puts its top at the frame's top.
    void OnSized(void*) override {
        const MathVec2 avail = {QUEST_TRACKER_WIDTH, ICON_SIZE};
        const uint32_t tracker = FrameGetChild(m_frameId, QUEST_TRACKER_CHILD_TRACKER);
        const uint32_t guide = FrameGetChild(m_frameId, QUEST_TRACKER_CHILD_INPUT_GUIDE);
        bool placed = false;
        float h = 0.0f;
        // A hidden tracker leaves placed false and takes no room from the guide.
        if (tracker && FrameIsShown(tracker)) {
            MathVec2 d{};
            FrameGetDesiredSize(&d, tracker, &avail);
            h = std::max(ICON_SIZE, d.y);
            const MathVec2 offset = {0.0f, QUEST_TRACKER_HUD_HEIGHT - h}, size = {0.0f, h};
            FrameSetRect(tracker, &offset, &size);
            placed = true;
        }
        if (guide) {
            MathVec2 g{};
            FrameGetDesiredSize(&g, guide, &avail);
            const float height = placed ? QUEST_TRACKER_HUD_HEIGHT - h - GUIDE_GAP - g.y : QUEST_TRACKER_HUD_HEIGHT - g.y;
            const MathVec2 offset = {0.0f, 0.0f}, size = {0.0f, height};
            FrameSetRect(guide, &offset, &size);
        }
    }

    // p1 points to the id of the changed preference; changes to other windows are ignored.
    void OnPref(const void* p1) {
        if (!p1) return;
        const uint32_t pref = *(const uint32_t*)p1;
        if (pref == QUEST_TRACKER_PREF_TRACKER || pref == QUEST_TRACKER_PREF_INPUT_GUIDE) UpdateShown();
    }

private:
    // The guide needs its preference and the gamepad feature together. The layout is invalidated
    // because OnSized places the guide differently when the tracker is hidden.
    void UpdateShown() {
        FrameShow(FrameGetChild(m_frameId, QUEST_TRACKER_CHILD_TRACKER), IQuest::ReadWindowVisible(QUEST_TRACKER_PREF_TRACKER));
        FrameShow(FrameGetChild(m_frameId, QUEST_TRACKER_CHILD_INPUT_GUIDE),
                  IQuest::ReadWindowVisible(QUEST_TRACKER_PREF_INPUT_GUIDE) && IQuest::ReadGamepadFeature());
        FrameInvalidateLayout(m_frameId);
    }
};

}  // namespace

// Objectives take precedence over quests. While the list has any row, quests are not considered,
// even when all rows are done.
QuestTrackerChoice QuestTaskTrackerChoose(uint32_t index) {
    uint32_t cursor = 0;
    uint32_t row = IQuest::ReadObjectiveNext(&cursor);
    if (row != NONE) {
        // The first tracker already lists the open objectives in one label, so further trackers
        // stay empty.
        if (index) return {NONE, NONE};
        // Goes on from the row read above; resetting the cursor here would read that row twice.
        for (; row != NONE; row = IQuest::ReadObjectiveNext(&cursor)) {
            IQuest::ObjectiveInfo info{};
            IQuest::ReadObjective(row, &info);
            if (!(info.flags & OBJECTIVE_DONE)) return {NONE, row};
        }
        return {NONE, NONE};
    }
    uint32_t active = 0;
    bool marker = false;
    if (!index) return IQuest::ReadActiveQuest(&active, &marker) ? QuestTrackerChoice{active, NONE} : QuestTrackerChoice{NONE, NONE};
    // A further tracker follows the index-th quest that is not the active one.
    const bool hasActive = IQuest::ReadActiveQuest(&active, &marker);
    uint32_t seen = 0;
    // The objective walk has used this cursor, so the quest walk starts it afresh.
    cursor = 0;
    for (uint32_t id = IQuest::ReadQuestNext(&cursor); id != NONE; id = IQuest::ReadQuestNext(&cursor)) {
        if (hasActive && id == active) continue;
        // With quests 3, 7 and 9 and 7 active, index 1 gives 3 and index 2 gives 9. Index 3 finds
        // nothing and falls through to the empty choice.
        if (++seen == index) return {id, NONE};
    }
    return {NONE, NONE};
}

// The preference message is forwarded by hand, under the same check for an empty instance pointer
// as in TrackerProc.
void QuestTaskTrackerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CTrackerHud>(hdr, p1, p2);
    if (!hdr->param || !*hdr->param) return;
    if (hdr->msgId == UI_MSG_PREF_WINDOW_CHANGED) static_cast<CTrackerHud*>((UiCtl*)*hdr->param)->OnPref(p1);
}
