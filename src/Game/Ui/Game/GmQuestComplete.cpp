// The completion display's window: the animation with its own light, the notes and rewards
// boxes and their timers, and the chat lines. The notes and reward numbers come from the
// server; they are shown as the coded texts the character client built, never as markup.
#include "Game/Ui/Game/GmQuestComplete.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Model.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Comm/CommCli.h"
#include "Game/Const/ConstChar.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlTip.h"

namespace {

// The first three timers belong to one piece each and are set anew by Start and Box; TIMER_CHECK
// re-arms itself while anything is left to show.
enum : uint32_t { TIMER_ANIMATION = 0, TIMER_NOTES = 1, TIMER_REWARDS = 2, TIMER_CHECK = 3 };
constexpr float CHECK_SECONDS = 1.0f, FADE_SECONDS = 1.0f;
constexpr uint32_t NOTES_STYLE = 0x80100, REWARDS_STYLE = 0x100;
constexpr uint32_t COMM_CHANNEL = 10;
constexpr uint32_t TEXT_PRIMARY_GAINED = 1235, TEXT_SECONDARY_GAINED = 1236, TEXT_MEDAL_CHAT = 33632;
constexpr uint32_t MODEL_FLAGS = 18, PLAY_FLAGS = 4;
constexpr uint32_t LIGHT_DIRECTIONAL = 0, WHITE = 0xFFFFFFFF;
constexpr float LIGHT_INTENSITY = 1.0f, LIGHT_DUAL_INTENSITY = 0.5f;
constexpr float VIEW_FOV = 1.309f, VIEW_FAR = 1000.0f;
constexpr uint32_t CLEAR_DEPTH = 2;
constexpr float NOTES_ABOVE_BAR = 70.0f, REWARDS_BELOW_BAR = 60.0f;
constexpr uint32_t MEDAL_WORDS = 8, ITEM_WORDS = 4;

// One notification as the window reads it.
struct Completion {
    // Borrowed from the notification's record, so it is good only while Handle runs. It stays null
    // for every notice but the medal one, and a null makes Notes clear the old box.
    const char16_t* notes = nullptr;
    Array<GmQuestCompleteReward> rewards;
    uint32_t medal = 0, held = 0, gained = 0;
};

// Takes the first four words of each row as kind, a, b and c, and stride steps over the rest: with
// a stride of 8, row 1 starts at word 8 and words 4 to 7 are skipped. A count without a list
// leaves the rewards empty, and the rest of the completion still plays.
void ReadRewards(const uint32_t* words, uint32_t count, uint32_t stride, Completion* out) {
    if (count && !words) {
        LogMsgA(LOG_ERROR, "GmQuestComplete: %u rewards without their list; none shown", count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t* w = words + i * stride;
        out->rewards.Add({w[0], w[1], w[2], w[3]});
    }
}

// Picks the record type by msgId alone, so a notice with another layout needs a branch here. False
// only for a null p1: a missing reward list still counts as read.
bool Read(uint32_t msgId, const void* p1, Completion* out) {
    if (!p1) {
        LogMsgA(LOG_ERROR, "GmQuestComplete: notification 0x%x without its record", msgId);
        return false;
    }
    if (msgId == UI_MSG_QUEST_COMPLETE_MISSION_MEDAL) {
        const CharCliNoteEvents* n = (const CharCliNoteEvents*)p1;
        out->notes = n->text;
        out->medal = n->a;
        ReadRewards(n->rows, n->rowCount, MEDAL_WORDS, out);
        return true;
    }
    const CharCliNoteItemList* n = (const CharCliNoteItemList*)p1;
    ReadRewards(n->item, n->count, ITEM_WORDS, out);
    if (msgId == UI_MSG_QUEST_COMPLETE_MISSION_NON_MEDAL) {
        out->held = n->extra[0];
        out->gained = n->extra[1];
    }
    return true;
}

// Shows one completion at a time: Handle replaces the animation and both boxes, and their timers
// take them away one by one. A notice that comes before the check timer ends the window reuses it.
class CQuestComplete : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
        for (uint32_t msg = UI_MSG_QUEST_COMPLETE_CHALLENGE; msg <= UI_MSG_QUEST_COMPLETE_MISSION_VALUES; ++msg)
            FrameSubscribeMsg(m_frameId, msg);
        FrameSetTimer(m_frameId, TIMER_CHECK, CHECK_SECONDS);
    }

    void OnDestroy() override { Release(); }

    // The order here sets the order in the chat: notes, objectives gained, rewards. The reward
    // list is judged before Start because an unusable one changes the animation.
    void Handle(uint32_t msgId, void* p1) {
        if (!GmQuestCompleteIsNotice(msgId)) return;
        Completion c;
        if (!Read(msgId, p1, &c)) return;
        bool fallback = false;
        const bool needsPlace =
            msgId == UI_MSG_QUEST_COMPLETE_MISSION_MEDAL || msgId == UI_MSG_QUEST_COMPLETE_MISSION_NON_MEDAL;
        GmQuestCompleteAnim anim =
            GmQuestCompleteChoose(msgId, c.medal, needsPlace ? IGmQuestComplete::ReadMissionRegion() : 0,
                                  needsPlace && IGmQuestComplete::ReadHardMode(), c.held, c.gained, &fallback);
        Array<char16_t> blurb;
        // True with an empty blurb means there are no rewards and keeps the chosen animation;
        // false means the list was refused and brings the plain one.
        const bool rewardsShown = GmQuestCompleteRewardsBlurb(c.rewards.Ptr(), c.rewards.Count(), &blurb);
        if (!rewardsShown) {
            LogMsgA(LOG_ERROR, "GmQuestComplete: a reward list of %u the display cannot show (a simple reward "
                               "must be alone, kinds 1 to 4); the plain quest animation plays",
                    c.rewards.Count());
            anim = {GM_QUEST_COMPLETE_PLAIN_FILE, GM_QUEST_COMPLETE_PLAIN_SEQUENCE};
        }
        Start(anim);
        Notes(c.notes);
        // Tests gained, not held, so an objective won earlier is not announced again. A gained
        // value of 3 sends two lines, the primary one first.
        if (msgId == UI_MSG_QUEST_COMPLETE_MISSION_NON_MEDAL) {
            if (c.gained & COMPLETION_FLAG_PRIMARY) CommCliShowCodedMessage(COMM_CHANNEL, TextCode(TEXT_PRIMARY_GAINED));
            if (c.gained & COMPLETION_FLAG_SECONDARY)
                CommCliShowCodedMessage(COMM_CHANNEL, TextCode(TEXT_SECONDARY_GAINED));
        }
        // After a refused list the blurb is empty, which removes an older rewards box, and the
        // null list keeps the chat silent.
        Rewards(blurb, rewardsShown ? &c.rewards : nullptr, msgId != UI_MSG_QUEST_COMPLETE_CHALLENGE);
    }

    void OnTimer(void* p1) override {
        const FrameTimerMsg* t = (const FrameTimerMsg*)p1;
        if (!t) return;
        switch (t->timerId) {
            case TIMER_ANIMATION: Release(); break;
            case TIMER_NOTES: FadeOut(GM_QUEST_COMPLETE_CHILD_NOTES); break;
            case TIMER_REWARDS: FadeOut(GM_QUEST_COMPLETE_CHILD_REWARDS); break;
            case TIMER_CHECK:
                // All three pieces must be gone. A box that is fading out is still a child, so the
                // window waits for it and ends at the next check.
                if (!m_model && !Child(GM_QUEST_COMPLETE_CHILD_NOTES) && !Child(GM_QUEST_COMPLETE_CHILD_REWARDS)) {
                    FrameDestroy(m_frameId);
                    // FrameDestroy can take this object with it, so neither the members nor the
                    // timer may be touched afterwards.
                    return;
                }
                FrameSetTimer(m_frameId, TIMER_CHECK, CHECK_SECONDS);
                break;
            default: break;
        }
    }

    void OnRender3d(void* p1) override {
        const FrameRender3dMsg* m = (const FrameRender3dMsg*)p1;
        if (!m_model || !m) return;
        ASSERT_TEXT(m_light, "m_light");
        // Both transforms are saved before being replaced and popped in reverse order at the end,
        // so later drawing finds its own projection and view.
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        const MathVec3 eye = {0.0f, 250.0f, -35.0f}, target = {0.0f, 0.0f, 0.0f}, up = {0.0f, 0.0f, -1.0f};
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        FrameSet3dView(m_frameId, VIEW_FOV, VIEW_FAR, 0);
        const uint32_t black = 0;
        GrDeviceClear(nullptr, CLEAR_DEPTH, &black);
        GrLightEnable(m_light);
        // The model's billboards face the eye through the middle of the view.
        MathVec3 ray{}, near{};
        GrTransformScreenRay(&ray, 0.0f, 0.0f);
        GrTransformUnproject(&near, 0.0f, 0.0f, false);
        ModelViewPush();
        ModelViewSet(near.x, near.y, near.z, ray.x, ray.y, ray.z);
        // A working list for one draw. ModelUpdate fills it, so the frustum and the draw call have
        // to come after that, and emptying it keeps the last frame's handles out.
        m_models.SetCount(0);
        ModelUpdate(m_model, m->elapsed, &m_models, 0);
        ModelViewPop();
        GrModelsSetFrustum(m_models.Count(), m_models.Ptr());
        GrDevicePushFog(nullptr);
        GrDeviceSetFog(nullptr, &black, 0.0f, 0.0f);
        GrDeviceSetHaze(nullptr, 0.0f, 0.0f);
        GrDeviceDrawModels(nullptr, m_models.Count(), m_models.Ptr(), 0);
        GrDevicePopFog(nullptr);
        GrLightDisable(m_light);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }

    // The notes above the lower cinematic bar, the rewards below the upper one (frames stand
    // on their bottom-left corner).
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const float bar = IGmQuestComplete::ReadBarHeight(m->clientW, m->clientH);
        const MathVec2 max = {m->clientW, m->clientH};
        if (const uint32_t notes = Child(GM_QUEST_COMPLETE_CHILD_NOTES)) {
            MathVec2 size{};
            FrameGetDesiredSize(&size, notes, &max);
            // Centred across and measured up from the bottom edge: on an 800 by 600 client with a
            // bar of 60, a box 300 wide stands at 250, 130.
            const MathVec2 at = {(m->clientW - size.x) / 2.0f, bar + NOTES_ABOVE_BAR};
            FrameSetRect(notes, &at, &size);
        }
        if (const uint32_t rewards = Child(GM_QUEST_COMPLETE_CHILD_REWARDS)) {
            MathVec2 size{};
            FrameGetDesiredSize(&size, rewards, &max);
            // The box's own height comes off too, because the position is its bottom edge: with
            // the same client and bar, a box 40 high stands at 600 - 60 - 60 - 40 = 440.
            const MathVec2 at = {(m->clientW - size.x) / 2.0f, m->clientH - bar - REWARDS_BELOW_BAR - size.y};
            FrameSetRect(rewards, &at, &size);
        }
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // Called from Start, the animation timer and OnDestroy, at times with nothing loaded. Clearing
    // the handles keeps a second call from closing them twice, and a null m_model stops OnRender3d
    // and lets the check end the window.
    void Release() {
        if (m_model) HandleClose(HandleOf(m_model));
        if (m_light) HandleClose(HandleOf(m_light));
        m_model = nullptr;
        m_light = nullptr;
        m_models.SetCount(0);
    }

    // A completion during the last one's animation starts the new one from the beginning.
    void Start(const GmQuestCompleteAnim& anim) {
        // The old animation's timer goes first; left running, it could release the new model too
        // early.
        FrameKillTimer(m_frameId, TIMER_ANIMATION);
        Release();
        char16_t path[3];
        MakeArchiveFilePath(anim.fileId, path);
        static const float ORIGIN[3] = {0.0f, 0.0f, 0.0f};
        m_model = ModelCreateFromFile(path, ORIGIN, MODEL_FLAGS, nullptr);
        ModelPlaySequenceById(m_model, anim.sequence, PLAY_FLAGS);
        const uint32_t white = WHITE;
        m_light = GrLightCreate(LIGHT_DIRECTIONAL, &white, LIGHT_INTENSITY);
        const MathVec3 direction = {1.0f, -1.0f, 1.0f};
        GrLightSetDirection(m_light, &direction, false);
        GrLightSetDualColor(m_light, &white, LIGHT_DUAL_INTENSITY);
        // On only while the window draws.
        GrLightDisable(m_light);
        uint32_t count = 0, first = 0;
        ModelGetSequenceRange(m_model, anim.sequence, &count, &first);
        // Zeroed so that a missing sequence gives a length of 0 seconds.
        ModelSequenceInfo info = {};
        if (count) ModelQuerySequence(m_model, first, &info);
        else LogMsgA(LOG_ERROR, "GmQuestComplete: model %u has no sequence 0x%x; it ends at once", anim.fileId, anim.sequence);
        FrameSetTimer(m_frameId, TIMER_ANIMATION, std::max(info.seconds, 0.0f));
    }

    // Replaces the box with this code. The old timer is stopped first, or it could fade the new
    // box early, and the old box is destroyed before the new one takes its code. With null text
    // nothing is made and the result is 0, which serves to clear the box.
    uint32_t Box(uint32_t code, uint32_t style, const char16_t* coded, uint32_t timer) {
        FrameKillTimer(m_frameId, timer);
        if (const uint32_t old = Child(code)) FrameDestroy(old);
        if (!coded) return 0;
        const uint32_t box = FrameCreate(m_frameId, style, code, CtlTextMlProc, nullptr, nullptr);
        FramePushClass(box, UiCtlTipProc, 0);
        FrameSetMouseFlags(box, 0, 0xFFFFFFFF);
        CtlTextMlSetCodedText(box, coded);
        FrameFadeOpacity(box, 0.0f, 1.0f, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
        // Counted from the start of the fade-in: fully shown at 1 s, fading from 7 s, gone at 8 s.
        FrameSetTimer(m_frameId, timer, GM_QUEST_COMPLETE_SHOWN_SECONDS);
        // OnSized is what places the box, so a layout has to follow its creation.
        FrameInvalidateLayout(m_frameId);
        return box;
    }

    void Notes(const char16_t* notes) {
        // The notes are the server's text: one the chat cannot take is shown nowhere.
        if (notes && !TextValidateCoded(notes)) {
            LogMsgA(LOG_ERROR, "GmQuestComplete: the completion notes are no valid coded text (%s); dropped",
                    *notes ? "uncoded" : "empty");
            // Going on with null instead of returning lets Box take away the notes of the previous
            // completion.
            notes = nullptr;
        }
        if (!Box(GM_QUEST_COMPLETE_CHILD_NOTES, NOTES_STYLE, notes, TIMER_NOTES)) return;
        CommCliShowCodedMessage(COMM_CHANNEL, notes);
    }

    // rewards: null when the list cannot be shown; toChat: every completion but a challenge's.
    void Rewards(const Array<char16_t>& blurb, const Array<GmQuestCompleteReward>* rewards, bool toChat) {
        // Runs before the chat test because a challenge shows its rewards box too, and an empty
        // blurb still has to clear the old one.
        Box(GM_QUEST_COMPLETE_CHILD_REWARDS, REWARDS_STYLE, blurb.Count() ? blurb.Ptr() : nullptr, TIMER_REWARDS);
        if (!toChat || !rewards || !rewards->Count()) return;
        // The first reward is enough to look at: GmQuestCompleteRewardsBlurb has refused any list
        // with a simple reward among others.
        if ((*rewards)[0].kind == GM_QUEST_COMPLETE_REWARD_SIMPLE) {
            CommCliShowCodedMessage(COMM_CHANNEL, blurb.Ptr());
            return;
        }
        Array<char16_t> mission;
        TextCodeToBuffer(&mission, IGmQuestComplete::ReadMissionNameText());
        for (uint32_t i = 0; i < rewards->Count(); ++i) {
            const GmQuestCompleteReward& r = (*rewards)[i];
            Array<char16_t> medal;
            TextCodeToBuffer(&medal, ConstCharGetMissionMedalName(r.kind));
            CommCliShowCodedMessage(COMM_CHANNEL,
                                    TextCodeFormat(TEXT_MEDAL_CHAT, TEXT_PARAM_NUM1, r.a, TEXT_PARAM_NUM2, r.b,
                                                   TEXT_PARAM_NUM3, r.c, TEXT_PARAM_CODED1, medal.Ptr(),
                                                   TEXT_PARAM_CODED2, mission.Ptr(), TEXT_PARAM_END));
        }
    }

    // The frame system ends the box when its fade is over.
    void FadeOut(uint32_t code) {
        if (const uint32_t box = Child(code))
            FrameFadeOpacity(box, 1.0f, 0.0f, FADE_SECONDS, FRAME_FADE_DESTROY);
    }

    // Owned by the window. Start sets both handles and Release drops both, which is what the
    // assert in OnRender3d counts on.
    HModel m_model = nullptr;
    HGrLight m_light = nullptr;
    Array<HGrModel> m_models;
};

}  // namespace

void GmQuestCompleteProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->style |= FRAME_STYLE_RENDER_3D;
        return;
    }
    // Its own messages first: a handler may end the frame, and the header with it.
    if (hdr->param && *hdr->param) static_cast<CQuestComplete*>((UiCtl*)*hdr->param)->Handle(hdr->msgId, p1);
    UiCtlInstance<CQuestComplete>(hdr, p1, p2);
}
