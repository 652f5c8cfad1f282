// The guild tabard page: the design's editors and the doll that wears it, the random design,
// Accept's rule and the purchase's round trip, rebuilt as the player joins or leaves a guild.
#include "Game/Ui/Game/Vendor/VnGuildTabard.h"

#include <algorithm>
#include <initializer_list>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

namespace {

// Lets a guild member design the guild's cape on a doll and buy it, while a player without a guild
// sees only a help text and a cancel button. Joining or leaving a guild destroys all children and
// builds the other view. Three editors each write their share into one common design array; after
// every change the page dresses the doll from that array and rechecks the accept button. A
// purchase sends the design with the price and stays pending until its result closes the page or
// shows an error.
constexpr uint32_t TEXT_STYLE = 0x40000, BUTTON_STYLE = 0x40000, CANCEL_STYLE_EMPTY = 0x440000, GOLD_STYLE = 0x20000;
constexpr uint32_t HELP_TEXT_STYLE = 8;
constexpr uint32_t TEXT_HELP = 1027, TEXT_HELP_NO_GUILD = 1037, TEXT_ACCEPT = 35, TEXT_RANDOM = 34, TEXT_CANCEL = 967;
constexpr int32_t DOLL_DEPTH_LAYER = -1;
constexpr VnDollPose POSE_WHOLE = {1, 0}, POSE_CLOSE = {6, 0};

enum Mode { MODE_NONE, MODE_EMPTY, MODE_FULL };

// What a page in a guild follows; the page without a guild waits for one to be joined.
constexpr uint32_t FULL_MESSAGES[] = {UI_MSG_VENDOR_TRANSACTION_FAILED, UI_MSG_VENDOR_TRANSACTION_DONE,
                                      UI_MSG_VENDOR_GOLD_CHANGED, UI_MSG_VENDOR_GUILD_RANK, UI_MSG_VENDOR_GUILD_LEFT};
// Every editor listed here must answer both the randomize and the write message, as Randomize
// sends each of them to the whole list.
constexpr uint32_t EDITORS[] = {VN_TABARD_CHILD_COLOR, VN_TABARD_CHILD_EMBLEM, VN_TABARD_CHILD_PATTERN};

// Shared by all tabard pages. An entry left null is replaced by FrameDefProc when it is read
// through VnGetTabardControls.
VnTabardControls s_controls = {};

class CVnGuildTabard {
public:
    // Only the price is kept from the service record, which is not used after construction.
    CVnGuildTabard(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        const VnServiceRecord* record = (const VnServiceRecord*)createParam;
        ASSERT_TEXT(record && record->kind == CHAR_TRANSACTION_GUILD_TABARD,
                    "tabDesc->service == CHAR_TRANSACTION_GUILD_TABARD");
        m_price = record->value;
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE:
                if (IVnReads::ReadOwnGuildId()) BuildFull();
                else BuildEmpty();
                break;
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_VENDOR_GUILD_JOINED:
                // Only the view without a guild can turn into the full one. Its children must go
                // before BuildFull runs, because both views use the help and cancel codes.
                if (m_mode != MODE_EMPTY) return;
                FrameDestroyChildren(m_frameId);
                FrameUnsubscribeMsg(m_frameId, UI_MSG_VENDOR_GUILD_JOINED);
                BuildFull();
                return;
            case UI_MSG_VENDOR_GUILD_LEFT:
                if (m_mode != MODE_FULL) return;
                FrameDestroyChildren(m_frameId);
                // Undoes exactly the subscriptions BuildFull made, so that a later join can make
                // them again without doubling them.
                for (uint32_t msg : FULL_MESSAGES) FrameUnsubscribeMsg(m_frameId, msg);
                BuildEmpty();
                return;
            case UI_MSG_VENDOR_GUILD_RANK:
                if (m_mode == MODE_FULL) RefreshAccept();
                return;
            // Needs no check of the mode: without an accept button RefreshAccept does nothing.
            case UI_MSG_VENDOR_GOLD_CHANGED: RefreshAccept(); return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                // Results that VnTakeResult does not accept for this service and the pending flag
                // are dropped. The button is rechecked first, so the player can retry with the
                // error on display.
                if (!VnTakeResult(p1, CHAR_TRANSACTION_GUILD_TABARD, &m_pending)) return;
                RefreshAccept();
                VnShowTransactionError(m_frameId, VN_TABARD_CHILD_ERROR, p1);
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                if (VnTakeResult(p1, CHAR_TRANSACTION_GUILD_TABARD, &m_pending))
                    FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    void BuildEmpty() {
        m_mode = MODE_EMPTY;
        FrameCreate(m_frameId, TEXT_STYLE, VN_TABARD_CHILD_HELP, CtlTextProc, (void*)TextCode(TEXT_HELP_NO_GUILD),
                    u"TxtHelp");
        FrameCreate(m_frameId, CANCEL_STYLE_EMPTY, VN_TABARD_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL),
                    u"BtnCancel");
        // Applied after the children exist, as in BuildFull, since each of them was created with a
        // name for the form.
        FrameApplyForm(m_frameId, u"VnGuildTabard-Empty");
        FrameSubscribeMsg(m_frameId, UI_MSG_VENDOR_GUILD_JOINED);
    }

    void BuildFull() {
        m_mode = MODE_FULL;
        for (uint32_t msg : FULL_MESSAGES) FrameSubscribeMsg(m_frameId, msg);
        // The cape comes from the server through the guild client: one the editors cannot show
        // counts as none, and the design starts at random.
        const uint32_t* cape = IVnReads::ReadOwnCape();
        m_hasCape = cape && VnGuildTabardCapeValid(cape);
        // The page keeps its own copy: the editors start from it, and CanBuy later hands it to the
        // purchase rule beside the edited design.
        if (m_hasCape) std::copy(cape, cape + VN_TABARD_WORDS, m_cape);
        // Null tells the editors that there is no cape to start from. Otherwise all three get the
        // same array, which belongs to the page and outlasts the build.
        void* editorParam = m_hasCape ? m_cape : nullptr;

        const uint32_t help = FrameCreate(m_frameId, TEXT_STYLE, VN_TABARD_CHILD_HELP, CtlTextProc,
                                          (void*)TextCode(TEXT_HELP), u"TxtHelp");
        FrameSetTextStyle(help, HELP_TEXT_STYLE);
        const uint32_t doll = FrameCreate(m_frameId, 0, VN_TABARD_CHILD_DOLL, VnGetTabardControls().doll, nullptr, u"Doll");
        FrameSetDepthLayer(doll, DOLL_DEPTH_LAYER);
        FrameSendMsg(doll, VN_DOLL_MSG_SET_AGENT, (void*)(uintptr_t)IVnReads::ReadControlledAgent(), nullptr);
        // True means the whole figure is on show, so the first click on the zoom button moves to
        // the close pose. It is set again on every build because the doll is new and starts from
        // the whole pose.
        m_zoom = true;
        Pose(POSE_WHOLE);
        FrameCreate(m_frameId, 0, VN_TABARD_CHILD_COLOR, VnGuildTabardColorProc, editorParam, u"ColorPicker");
        FrameCreate(m_frameId, 0, VN_TABARD_CHILD_EMBLEM, VnGuildTabardEmblemProc, editorParam, u"EmblemPicker");
        FrameCreate(m_frameId, 0, VN_TABARD_CHILD_PATTERN, VnGuildTabardPatternProc, editorParam, u"PatternPicker");
        FramePushClass(FrameCreate(m_frameId, BUTTON_STYLE, VN_TABARD_CHILD_ZOOM, UiCtlBtnProc, nullptr, u"BtnZoom"),
                       VnArrowBtnProc, VN_ARROW_ZOOM);
        FrameCreate(m_frameId, BUTTON_STYLE, VN_TABARD_CHILD_ACCEPT, UiCtlBtnProc, (void*)TextCode(TEXT_ACCEPT),
                    u"BtnAccept");
        FrameCreate(m_frameId, BUTTON_STYLE, VN_TABARD_CHILD_RANDOM, UiCtlBtnProc, (void*)TextCode(TEXT_RANDOM),
                    u"BtnRandom");
        FrameCreate(m_frameId, BUTTON_STYLE, VN_TABARD_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL),
                    u"BtnCancel");
        const FrameProc goldProc = VnGetItemControls().gold;
        // Without a registered gold control a plain frame takes its place, so the child still
        // exists for the form and the amount message.
        const uint32_t gold = FrameCreate(m_frameId, GOLD_STYLE, VN_TABARD_CHILD_GOLD, goldProc ? goldProc : FrameDefProc,
                                          nullptr, u"Gold");
        FrameSendMsg(gold, VN_GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)m_price, nullptr);
        FrameApplyForm(m_frameId, u"VnGuildTabard-Full");
        // Runs last because it needs the doll, the editors and the accept button. With a cape the
        // design starts as an exact copy of it; without one the editors choose at random and fill
        // the design themselves.
        if (m_hasCape) {
            std::copy(m_cape, m_cape + VN_TABARD_WORDS, m_design);
            Dress();
            RefreshAccept();
        } else {
            Randomize();
        }
    }

    void Pose(const VnDollPose& pose) {
        FrameSendMsg(Child(VN_TABARD_CHILD_DOLL), VN_DOLL_MSG_POSE, (void*)&pose, nullptr);
    }
    void Dress() { FrameSendMsg(Child(VN_TABARD_CHILD_DOLL), VN_DOLL_MSG_SET_TABARD, m_design, nullptr); }

    // All editors randomize before any of them writes, and the doll and the button are updated
    // once, after the design has been collected from all three.
    void Randomize() {
        for (uint32_t editor : EDITORS) FrameSendMsg(Child(editor), VN_TABARD_EDITOR_MSG_RANDOMIZE, nullptr, nullptr);
        for (uint32_t editor : EDITORS) FrameSendMsg(Child(editor), VN_TABARD_EDITOR_MSG_WRITE, nullptr, m_design);
        Dress();
        RefreshAccept();
    }

    // The one rule behind both the button's state and the click itself. Guild, rank and gold are
    // read anew on each call, so the answer follows the current state; in the view without a guild
    // it is false before anything is read.
    bool CanBuy() const {
        return m_mode == MODE_FULL &&
               VnGuildTabardCanBuy(m_pending, IVnReads::ReadOwnGuildId() != 0, IVnReads::ReadGuildRank(),
                                   IVnReads::ReadGold(), m_price, m_design, m_hasCape ? m_cape : nullptr);
    }

    void RefreshAccept() {
        if (const uint32_t accept = Child(VN_TABARD_CHILD_ACCEPT)) FrameEnable(accept, CanBuy());
    }

    // The button is disabled while the rule says no; a click that slipped through sends nothing.
    void Purchase() {
        if (!CanBuy()) return;
        IVnReads::SendBuyTabard(m_price, m_design);
        // Set before the refresh, so that the rule already sees the purchase as pending when the
        // button is rechecked.
        m_pending = true;
        RefreshAccept();
    }

    void OnNotify(const FrameNotifyMsg& n) {
        switch (n.childCode) {
            case VN_TABARD_CHILD_COLOR:
            case VN_TABARD_CHILD_EMBLEM:
            case VN_TABARD_CHILD_PATTERN:
                // The editors are handled apart from the buttons because they report with their
                // own notification; anything else they send is dropped here.
                if (n.notifyId != VN_TABARD_EDITOR_NOTIFY_CHANGED) return;
                // Only the editor that changed writes again; what the others wrote earlier stays
                // in the shared array.
                FrameSendMsg(Child(n.childCode), VN_TABARD_EDITOR_MSG_WRITE, nullptr, m_design);
                Dress();
                RefreshAccept();
                return;
            default: break;
        }
        if (n.notifyId != CTL_BTN_NOTIFY_CLICK) return;
        switch (n.childCode) {
            case VN_TABARD_CHILD_ZOOM:
                // The pose is chosen from the old value and the flag flips afterwards: true gives
                // the close pose and becomes false, so the next click returns to the whole figure.
                Pose(m_zoom ? POSE_CLOSE : POSE_WHOLE);
                m_zoom = !m_zoom;
                return;
            case VN_TABARD_CHILD_ACCEPT: Purchase(); return;
            case VN_TABARD_CHILD_RANDOM: Randomize(); return;
            case VN_TABARD_CHILD_CANCEL: FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr); return;
            default: return;
        }
    }

    uint32_t m_frameId;
    uint32_t m_price = 0;
    Mode m_mode = MODE_NONE;
    // True from sending a purchase until its result is taken; passed to the purchase rule.
    bool m_pending = false;
    bool m_zoom = true;
    bool m_hasCape = false;
    // Meaningful only while m_hasCape is true. An older cape may remain here after a rebuild, so
    // users of the array check the flag and pass null otherwise.
    uint32_t m_cape[VN_TABARD_WORDS] = {};
    uint32_t m_design[VN_TABARD_WORDS] = {};
};

}  // namespace

// The struct is copied, so the caller's need not live on. Null clears both entries. Frames already
// created keep the procedure they were created with.
void VnSetTabardControls(const VnTabardControls* controls) { s_controls = controls ? *controls : VnTabardControls{}; }

// Each entry falls back separately, so a caller may set only one of them and the procedures
// returned here are never null.
VnTabardControls VnGetTabardControls() {
    return {s_controls.doll ? s_controls.doll : FrameDefProc, s_controls.colorPick ? s_controls.colorPick : FrameDefProc};
}

void VnGuildTabardProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CVnGuildTabard>::Proc(hdr, p1, p2); }
