/*
 * Shows the credits of one chapter, either in a window with a chapter list and a view, or as a
 * roll that moves up the frame and destroys it at the end. A style chosen at creation decides
 * between them. ShowChapter fills the same kind of list in both forms, started by a message or by
 * a choice in the drop list. For the roll, OnSized places the list and sets the end distance, and
 * OnTick advances the offset by elapsed time until it passes that distance.
 */
#include "Game/Ui/Game/Credits/Credits.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Time.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstCredits.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Credits/CreditsCategory.h"

namespace {

constexpr uint32_t VIEW_STYLE = 0x20000, DROP_LIST_STYLE = 256, ROLL_LIST_STYLE = 256;
constexpr uint32_t PLACE_CHAPTERS = 0x130, PLACE_VIEW = 0x60;

class CCredits : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t frame = m_frameId;
        // Read once; the other handlers branch on this copy, so the style has to be set when the
        // frame is created.
        m_window = FrameTestStyles(frame, CREDITS_STYLE_CHAPTER_CHOICE) != 0;
        m_layout.SetFrame(frame);
        if (m_window) {
            const uint32_t view = FrameCreate(frame, VIEW_STYLE, CREDITS_CHILD_LIST, UiCtlViewProc, nullptr, u"View");
            // In the window the list is a page inside the view and not a direct child, which is
            // why CreditsGetList has to tell the two forms apart.
            CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
            const uint32_t chapters =
                FrameCreate(frame, DROP_LIST_STYLE, CREDITS_CHILD_CHAPTERS, UiCtlDropListProc, nullptr, u"Chapters");
            // Chapters count from 1 and each item carries its chapter as its value, so item 0
            // stands for chapter 1.
            for (uint32_t chapter = 1; chapter <= CREDITS_CHAPTERS; ++chapter)
                CtlDropListAddItem(chapters, TextCode(ConstChapterGetName(chapter)), chapter);
            m_layout.BeginColumn(3, 3, 0);
            m_layout.AddFrame(CREDITS_CHILD_CHAPTERS, 3, 0, 1);
            m_layout.AddFrame(CREDITS_CHILD_LIST, 3, 3, 1);
            m_layout.End();
        } else {
            const uint32_t list = FrameCreate(frame, ROLL_LIST_STYLE, CREDITS_CHILD_LIST, CtlFrameListProc, nullptr, u"List");
            // The roll passes over the world: the pointer goes through it.
            FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
            FrameSetMouseFlags(list, 0, 0xFFFFFFFF);
            // Starts the clock at creation, so that the first tick counts only the time since
            // then.
            m_clock = TimeGetMs();
            FrameSubscribeMsg(frame, FRAME_MSG_TICK);
            m_layout.BeginColumn(3, 3, 0);
            m_layout.AddFrame(CREDITS_CHILD_LIST, 3, 0, 1);
            m_layout.End();
        }
    }

    // The notification gives the item's index; the chapter is read back from that item's value.
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
        if (!m || m->childCode != CREDITS_CHILD_CHAPTERS || m->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION) return;
        const uint32_t index = (uint32_t)(uintptr_t)m->p1;
        ShowChapter(CtlDropListGetItemValue(m->frameId, index));
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const uint32_t frame = m_frameId;
        if (m_window) {
            MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
            FrameSetMargins(FrameGetChild(frame, CREDITS_CHILD_CHAPTERS), PLACE_CHAPTERS, &margins, nullptr);
            FrameSetMargins(FrameGetChild(frame, CREDITS_CHILD_LIST), PLACE_VIEW, &margins, nullptr);
            return;
        }
        // The list starts just below the bottom edge; the roll ends when it has passed the top.
        const uint32_t list = FrameGetChild(frame, CREDITS_CHILD_LIST);
        // The list is measured at the client's width, so its height is what the rows need at that
        // width.
        const MathVec2 avail = {m->clientW, 0.0f};
        MathVec2 size = {};
        FrameGetDesiredSize(&size, list, &avail);
        const MathVec2 offset = {0.0f, -size.y};
        FrameSetRect(list, &offset, &size);
        // With a client height of 600 and a list 2000 high, the list starts at -2000 and the roll
        // ends once the offset exceeds 2600.
        m_end = m->clientH + size.y;
    }

    void OnMeasure(void* p1) override {
        m_layout.MeasureInto((const FrameMeasureMsg*)p1);
    }

    void OnTick(void*) override {
        if (m_window) return;
        const uint32_t now = TimeGetMs();
        // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
        // 0x10 it gives 32.
        const uint32_t elapsed = now - m_clock;
        m_clock = now;
        m_offset += (float)elapsed * CREDITS_ROLL_UNITS_PER_SECOND / 1000.0f;
        if (m_end < m_offset) {
            // The frame owns this object, so no member may be touched after this call.
            FrameDestroy(m_frameId);
            return;
        }
        const MathVec2 offset = {0.0f, m_offset};
        // Moves the children by the whole distance rolled so far, not by the last step.
        FrameSetChildOffset(m_frameId, &offset);
    }

    void ShowChapter(uint32_t chapter) {
        // The drop list is addressed by index, hence chapter - 1.
        if (m_window) CtlSendMsg96(FrameGetChild(m_frameId, CREDITS_CHILD_CHAPTERS), chapter - 1);
        const uint32_t list = CreditsGetList(m_frameId);
        CtlSendMsg85(list);
        uint32_t cursor = 0;
        // The enumeration advances the cursor, and its new value becomes the item's code. The row
        // is handed on by pointer, so the table must outlive the list's items.
        while (const ConstCreditsRow* row = ConstCreditsEnum(chapter, &cursor))
            CtlFrameListAddItem(list, 0, cursor, CreditsCategoryProc, (void*)row);
    }

private:
    Ui::CLayout m_layout;
    bool m_window = false;
    uint32_t m_clock = 0;
    // Distance rolled so far and the distance at which the roll ends, both in frame units; the
    // window form leaves them at 0.
    float m_offset = 0.0f;
    float m_end = 0.0f;
};

}  // namespace

// Tests the style instead of the object's flag because it has only a frame id to go by. Returns 0
// when the child does not exist.
uint32_t CreditsGetList(uint32_t frameId) {
    const uint32_t child = FrameGetChild(frameId, CREDITS_CHILD_LIST);
    if (!child || !FrameTestStyles(frameId, CREDITS_STYLE_CHAPTER_CHOICE)) return child;
    return CtlViewGetPage(child);
}

void CreditsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_MEASURE:
            // The default first; the layout's size over it when it measures something.
            FrameDefProc(hdr, p1, p2);
            // Without an instance behind the class word the default measure stands.
            if (UiCtl* ctl = hdr->param && *hdr->param ? UiCtlInstanceGet(hdr) : nullptr) ctl->OnMeasure(p1);
            return;
        case CREDITS_MSG_SHOW_CHAPTER:
            // The downcast holds because the default branch below makes only CCredits instances
            // for this procedure.
            if (UiCtl* ctl = hdr->param && *hdr->param ? UiCtlInstanceGet(hdr) : nullptr)
                static_cast<CCredits*>(ctl)->ShowChapter((uint32_t)(uintptr_t)p1);
            return;
        default: UiCtlInstance<CCredits>(hdr, p1, p2); return;
    }
}
