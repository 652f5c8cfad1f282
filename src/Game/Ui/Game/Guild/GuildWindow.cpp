/*
 * Hosts the guild window's single content frame and swaps it when the guild state changes.
 * Creating the window creates the transaction manager, subscribes to the guild messages and builds
 * the content; three of those messages rebuild it, while transaction results go straight to the
 * manager.
 */
#include "Engine/Frame/FrameTree.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Game/Guild/Guild.h"
#include "Game/Ui/Game/Guild/GuildPages.h"
#include "Game/Ui/Game/Guild/GuildTransaction.h"

namespace {

constexpr uint32_t CONTENT_STYLE = 0x80;
// Each message here needs its own case in GuildWindowProc, or it would fall through to the control
// base.
constexpr uint32_t WINDOW_MSGS[] = {GUILD_MSG_OWN_GUILD_SET, GUILD_MSG_RESET, GUILD_MSG_READY,
                                    GUILD_MSG_TRANSACTION_RESULT};

class GuildWindow : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        // Comes before Build so that the content can begin transactions from the moment it exists.
        GuildTransactionMgrCreate();
        for (uint32_t msg : WINDOW_MSGS) FrameSubscribeMsg(m_frameId, msg);
        Build();
    }
    void OnDestroy() override { GuildTransactionMgrDestroy(); }

    // The content that suits the guild state; none until the guild data has arrived.
    void Build() {
        // Old and new content use the same child code, so the old one goes first. It goes even
        // when nothing replaces it, as when the roster is not yet received.
        FrameDestroy(FrameGetChild(m_frameId, GUILD_WINDOW_CHILD_CONTENT));
        if (!GuildCliIsRosterReceived()) return;
        if (GuildCliGetOwnGuildId())
            FrameCreate(m_frameId, CONTENT_STYLE, GUILD_WINDOW_CHILD_CONTENT, GuildNavProc, nullptr, nullptr);
        else
            FrameCreate(m_frameId, CONTENT_STYLE, GUILD_WINDOW_CHILD_CONTENT, GuildInviteIncomingProc, nullptr, nullptr);
    }
};

}  // namespace

void GuildWindowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case GUILD_MSG_OWN_GUILD_SET:
        case GUILD_MSG_RESET:
        case GUILD_MSG_READY: static_cast<GuildWindow*>(UiCtlInstanceGet(hdr))->Build(); return;
        case GUILD_MSG_TRANSACTION_RESULT: GuildTransactionMgrOnResult((const GuildTransactionResult*)p1); return;
        default: UiCtlInstance<GuildWindow>(hdr, p1, p2); return;
    }
}
