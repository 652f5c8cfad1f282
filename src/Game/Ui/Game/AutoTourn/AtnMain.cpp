// The automated tournament window: the list page or one tournament's view. While the view is
// shown the window asks for its instance every 5 s and refreshes on the table's notifications;
// it remembers per tournament the instance the player chose.
#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Game/AutoTourn/AtnInternal.h"
#include "Game/Ui/Game/AutoTourn/AutoTourn.h"

namespace {

// Keeps a list page and a tournament view under one frame and shows one of them at a time. Page
// changes asked for by the children or by other code go through Show, which settles the
// tournament, the instance and the page, then requests, refreshes and restarts the timer. Timer
// ticks and table notifications act on the page, tournament and instance left there. A refresh may
// close the window, so the refresh helpers report whether its frame still exists, and a caller
// told false must return without touching a member.
constexpr uint32_t TEXT_TITLE = 63120, TEXT_LITERAL = 8;
constexpr uint32_t UI_MSG_TOURN_REGISTRATIONS = 0x10000116, UI_MSG_TOURN_TABLE = 0x10000160;
constexpr uint32_t UI_MSG_TOURN_INSTANCE = 0x10000161, UI_MSG_TOURN_SHOWN = 0x1000018B;
constexpr uint32_t UI_MSG_TOURN_WINDOW = 0x1000018D;
constexpr uint32_t PREF_VALUE_MODE = 0, PLACE_FILL = 0x60;
constexpr uint32_t REQUEST_TIMER = 0;
constexpr float REQUEST_SECONDS = 5.0f;

class CAtnMain : public UiCtl {
public:
    // p1 points at a slot holding a pointer to an agent id, and that inner pointer may be null. A
    // title with a name needs both the id and a name from AgentName; otherwise the standard title
    // is used.
    void OnCreate(void* p1, uint32_t) override {
        const uint32_t f = m_frameId;
        FrameCreate(f, 0, ATN_CHILD_LIST_PAGE, AtnTournamentListPageProc, nullptr, u"List");
        FrameCreate(f, 0, ATN_CHILD_VIEW, AtnViewPartiesProc, nullptr, u"View");
        const uint32_t* agent = p1 ? *(const uint32_t* const*)p1 : nullptr;
        const char16_t* name = agent ? IAtn::AgentName(*agent) : nullptr;
        FrameSetTitle(
            f, name ? TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, name, TEXT_PARAM_END) : TextCode(TEXT_TITLE));
        // A message subscribed here also needs a case in HandleMsg and an id of at least
        // ATN_MSG_FIRST, or AutoTourn does not pass it on.
        for (uint32_t msg : {UI_MSG_TOURN_REGISTRATIONS, UI_MSG_TOURN_TABLE, UI_MSG_TOURN_INSTANCE, UI_MSG_TOURN_SHOWN})
            FrameSubscribeMsg(f, msg);
        FrameBroadcastMsg(UI_MSG_TOURN_WINDOW, (void*)1, nullptr);
        // Tournament 0 selects the list page. This must follow the creation of both children,
        // because Show looks them up by code.
        Show(0, 0);
    }

    void OnDestroy() override {
        FrameKillTimer(m_frameId, REQUEST_TIMER);
        FrameBroadcastMsg(UI_MSG_TOURN_WINDOW, nullptr, nullptr);
    }

    void OnTimer(void* p1) override {
        const FrameTimerMsg* t = (const FrameTimerMsg*)p1;
        if (!t || t->timerId != REQUEST_TIMER) return;
        // Only the view asks for an instance; on the list page a tick does nothing but rearm the
        // timer.
        if (m_page == ATN_PAGE_VIEW) Request();
        RestartTimer();
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        const uintptr_t value = (uintptr_t)n->p1;
        if (n->childCode == ATN_CHILD_VIEW) {
            switch (n->notifyId) {
                case ATN_VIEW_NOTIFY_BACK: Show(0, 0); break;
                case ATN_VIEW_NOTIFY_CLOSE: FrameClose(m_frameId); break;
                // Passing the current tournament through Show again rechecks that it is still in
                // the table and records the new instance.
                case ATN_VIEW_NOTIFY_INSTANCE: Show(m_tournId, (uint32_t)value); break;
                case ATN_VIEW_NOTIFY_MODE:
                    // The mode is sent before the refresh, so that the refresh already runs with
                    // it.
                    FrameSendMsg(View(), ATN_VIEW_MSG_MODE, n->p1, nullptr);
                    if (m_page == ATN_PAGE_VIEW && !RefreshView()) return;
                    RestartTimer();
                    break;
                default: break;
            }
        } else if (n->childCode == ATN_CHILD_LIST_PAGE) {
            if (n->notifyId == ATN_LIST_NOTIFY_CLOSE) FrameClose(m_frameId);
            else if (n->notifyId == ATN_LIST_NOTIFY_OPEN && value) Show((uint32_t)value, 0);
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        for (uint32_t code : {ATN_CHILD_VIEW, ATN_CHILD_LIST_PAGE}) {
            MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
            FrameSetMargins(FrameGetChild(m_frameId, code), PLACE_FILL, &margins, nullptr);
        }
    }

    void HandleMsg(uint32_t msgId, void* p1, void* p2) {
        switch (msgId) {
            case ATN_MSG_SHOW_TOURN: {
                const uint32_t* id = (const uint32_t*)p1;
                ASSERT_TEXT(id, "tournId");
                Show(*id, 0);
                FrameSendMsg(View(), ATN_VIEW_MSG_BACK_BUTTON, nullptr, nullptr);
                break;
            }
            case UI_MSG_TOURN_REGISTRATIONS:
                if (m_page == ATN_PAGE_LIST) FrameSendMsg(ListPage(), ATN_LIST_MSG_MARKS, nullptr, nullptr);
                break;
            case UI_MSG_TOURN_TABLE:
                if (!RefreshPage()) return;
                if (m_page == ATN_PAGE_VIEW && !RefreshView()) return;
                RestartTimer();
                break;
            case UI_MSG_TOURN_INSTANCE: {
                const MissionCliTournRoundNote* note = (const MissionCliTournRoundNote*)p1;
                // Only the round on display matters: with tournament 7, instance 2 open, a note
                // for round 3 of the same tournament is dropped.
                if (!note || m_page != ATN_PAGE_VIEW || note->tournament != m_tournId || note->round != m_instanceId)
                    break;
                if (!RefreshView()) return;
                RestartTimer();
                break;
            }
            case UI_MSG_TOURN_SHOWN:
                // This message is a question: p2 is the sender's variable, and it becomes 1 when a
                // window exists, whichever page is open.
                ASSERT_TEXT(p2, "isShown");
                *(uint32_t*)p2 = 1;
                break;
            default: break;
        }
    }

private:
    uint32_t View() const { return FrameGetChild(m_frameId, ATN_CHILD_VIEW); }
    uint32_t ListPage() const { return FrameGetChild(m_frameId, ATN_CHILD_LIST_PAGE); }

    // Killing the timer first makes the five seconds count from now. If it started at second 0 and
    // a notification refreshes the view at second 3, the next request goes out at second 8.
    void RestartTimer() {
        FrameKillTimer(m_frameId, REQUEST_TIMER);
        FrameSetTimer(m_frameId, REQUEST_TIMER, REQUEST_SECONDS);
    }

    // Needs a tournament and an instance. Both are nonzero whenever m_page is ATN_PAGE_VIEW, since
    // Show sets them before it sets the page.
    void Request() {
        ASSERT_TEXT(m_tournId, "m_tournId");
        ASSERT_TEXT(m_instanceId, "m_instanceId");
        IAtn::RequestInstance(m_tournId, m_instanceId);
    }

    void Show(uint32_t tournId, uint32_t instance) {
        IAtn::Tourn t{};
        if (tournId && !IAtn::ReadTourn(tournId, &t)) tournId = 0;  // it left the table meanwhile
        if (tournId) {
            // Must be set before ChooseInstance, which uses m_tournId as the key for the
            // remembered and the registered instance.
            m_tournId = tournId;
            FrameSendMsg(View(), ATN_VIEW_MSG_TOURN, (void*)(uintptr_t)tournId, nullptr);
            ChooseInstance(t, instance);
            m_page = ATN_PAGE_VIEW;
        } else {
            m_page = ATN_PAGE_LIST;
        }
        FrameShow(View(), m_page == ATN_PAGE_VIEW);
        FrameShow(ListPage(), m_page == ATN_PAGE_LIST);
        if (m_page == ATN_PAGE_VIEW) Request();
        RestartTimer();
        if (!RefreshPage()) return;
        if (m_page == ATN_PAGE_VIEW && !RefreshView()) return;
        RestartTimer();
    }

    // The instance asked for, else the one looked at last while it still exists, else the
    // player's registered one, else the first.
    void ChooseInstance(const IAtn::Tourn& t, uint32_t instance) {
        // With 3 instances, a remembered 5 is out of range, so a registered 2 is taken; with no
        // registration the result is 1. The result is therefore never 0.
        if (!instance) {
            instance = AtnContextGetInstance(m_tournId);
            if (!instance || instance > t.instances) instance = IAtn::ReadRegisteredInstance(m_tournId);
            if (!instance) instance = 1;
        }
        // A fallback is remembered too, so the next opening without an explicit instance starts
        // from it.
        AtnContextSetInstance(m_tournId, instance);
        m_instanceId = instance;
        FrameSendMsg(View(), ATN_VIEW_MSG_INSTANCE, (void*)(uintptr_t)instance, nullptr);
        FrameSendMsg(View(), ATN_VIEW_MSG_MODE, (void*)(uintptr_t)PrGetValue(PREF_VALUE_MODE), nullptr);
    }

    // The view closes the window when its tournament left the table and the window was
    // opened on it: these answer whether the window is still there.
    bool RefreshPage() {
        // The frame id is copied because the message below may close the window, after which
        // m_frameId can no longer be read.
        const uint32_t f = m_frameId;
        if (m_page == ATN_PAGE_VIEW) {
            FrameSendMsg(View(), ATN_VIEW_MSG_CHECK, nullptr, nullptr);
        } else if (m_page == ATN_PAGE_LIST) {
            FrameSendMsg(ListPage(), ATN_LIST_MSG_REFILL, nullptr, nullptr);
            FrameSendMsg(ListPage(), ATN_LIST_MSG_MARKS, nullptr, nullptr);
        }
        return FrameIsValid(f);
    }

    bool RefreshView() {
        const uint32_t f = m_frameId;
        FrameSendMsg(View(), ATN_VIEW_MSG_REFRESH, nullptr, nullptr);
        return FrameIsValid(f);
    }

    uint32_t m_tournId = 0;
    uint32_t m_instanceId = 0;
    // ATN_PAGE_NONE lasts only until the first Show in OnCreate. Going back to the list changes
    // the page but keeps the last tournament and instance ids.
    uint32_t m_page = ATN_PAGE_NONE;
};

}  // namespace

void AutoTourn(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The id is copied before UiCtlInstance runs, and the instance slot is tested after it, since
    // that call may end the window.
    const uint32_t msgId = hdr->msgId;
    UiCtlInstance<CAtnMain>(hdr, p1, p2);
    // Frame messages may have closed the window: only its own messages go on.
    if (msgId >= ATN_MSG_FIRST && hdr->param && *hdr->param)
        static_cast<CAtnMain*>((UiCtl*)*hdr->param)->HandleMsg(msgId, p1, p2);
}
