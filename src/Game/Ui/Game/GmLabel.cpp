#include "Game/Ui/Game/GmLabel.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstMission.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmApi.h"

namespace {

constexpr uint32_t GM_LABEL_TEXT_STYLE = 0x24100;  // static texts of the title and subtitle
constexpr uint32_t GM_LABEL_TEXT_GUILD = 510;      // {guild name, guild tag}
constexpr uint32_t GM_LABEL_TEXT_HELD = 33061;     // {state's subtitle, the holder's line}
constexpr uint32_t GM_LABEL_STATE_GUILD_HALL = 4;

struct GmLabelSubtitleRow {
    uint32_t state;
    uint32_t text;
};
constexpr GmLabelSubtitleRow GM_LABEL_SUBTITLES[] = {
    {0, 819},    {1, 23682},  {12, 23682}, {15, 23682}, {2, 23681},  {14, 23681}, {5, 31435}, {6, 31435},
    {7, 818},    {8, 1213},   {9, 820},    {10, 32240}, {11, 31434}, {13, 32241}, {18, 71287}, {19, 77605},
};
// In a game map only these states get a label; in an outpost every state does.
constexpr uint32_t GM_LABEL_GAME_MAP_STATES[] = {2, 14, 18};

// The live labels, ascending. Game thread only.
Array<uint32_t>& Labels() {
    static Array<uint32_t> s_labels;
    return s_labels;
}

uint32_t* FindLabel(uint32_t frame) {
    Array<uint32_t>& labels = Labels();
    uint32_t* end = labels.Ptr() + labels.Count();
    uint32_t* at = std::lower_bound(labels.Ptr(), end, frame);
    return at != end && *at == frame ? at : nullptr;
}

void Register(uint32_t frame) {
    Array<uint32_t>& labels = Labels();
    const uint32_t index = (uint32_t)(std::lower_bound(labels.Ptr(), labels.Ptr() + labels.Count(), frame) - labels.Ptr());
    labels.Add(0);
    for (uint32_t i = labels.Count() - 1; i > index; --i) labels[i] = labels[i - 1];
    labels[index] = frame;
}

void Unregister(uint32_t frame) {
    Array<uint32_t>& labels = Labels();
    uint32_t* at = FindLabel(frame);
    if (!at) return;
    const uint32_t index = (uint32_t)(at - labels.Ptr());
    for (uint32_t i = index; i + 1 < labels.Count(); ++i) labels[i] = labels[i + 1];
    labels.SetCount(labels.Count() - 1);
}

// Hold and fade share one word: whole seconds, at most 16 bits each.
uint32_t Whole(float seconds) {
    if (!(seconds > 0.0f)) return 0;
    return (uint32_t)std::min(65535L, std::lround(std::fmin(seconds, 65535.0f)));
}
float HoldOf(uint32_t frame) { return (float)(FrameGetUserData(frame) >> 16); }
float FadeOf(uint32_t frame) { return (float)(FrameGetUserData(frame) & 0xFFFF); }

uint32_t MakeText(uint32_t frame, uint32_t code, const char16_t* text, uint32_t style, uint32_t colour) {
    const uint32_t child = FrameCreate(frame, GM_LABEL_TEXT_STYLE, code, CtlTextProc, (void*)text, nullptr);
    FrameSetTextStyle(child, style);
    FrameSetOpacity(child, 0.0f);
    FrameSendMsg(child, CTL_TEXT_MSG_SET_COLOR, &colour, nullptr);
    return child;
}

void OnCreate(uint32_t frame, const GmLabelParam* param) {
    ASSERT_TEXT(param, "data.createParam");
    FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
    Register(frame);
    MakeText(frame, GM_LABEL_CHILD_TITLE, param->title, GM_LABEL_TITLE_STYLE, param->colour);
    MakeText(frame, GM_LABEL_CHILD_SUBTITLE, param->subtitle, param->subtitleStyle, param->colour);
    FrameSetUserData(frame, (uintptr_t)(Whole(param->hold) << 16 | Whole(param->fade)));
    FrameSetTimer(frame, GM_LABEL_TIMER_TITLE, param->delay);
}

// The subtitle centred just below the middle, the title above it (y grows upward).
void OnSized(uint32_t frame, const FrameSizedMsg* msg) {
    const uint32_t title = FrameGetChild(frame, GM_LABEL_CHILD_TITLE);
    const uint32_t subtitle = FrameGetChild(frame, GM_LABEL_CHILD_SUBTITLE);
    ASSERT_TEXT(title, "textId");
    ASSERT_TEXT(subtitle, "subTextId");
    const MathVec2 unbounded = {0.0f, 0.0f};
    MathVec2 t, s;
    FrameGetDesiredSize(&t, title, &unbounded);
    FrameGetDesiredSize(&s, subtitle, &unbounded);
    const MathVec2 subtitleAt = {(msg->clientW - s.x) / 2.0f, msg->clientH / 2.0f - (t.y + s.y + GM_LABEL_GAP) / 2.0f};
    const MathVec2 titleAt = {(msg->clientW - t.x) / 2.0f, subtitleAt.y + s.y + GM_LABEL_GAP};
    FrameSetRect(subtitle, &subtitleAt, &s);
    FrameSetRect(title, &titleAt, &t);
}

void OnTimer(uint32_t frame, const FrameTimerMsg* msg) {
    switch (msg->timerId) {
    case GM_LABEL_TIMER_TITLE:
        FrameFadeOpacity(FrameGetChild(frame, GM_LABEL_CHILD_TITLE), 0.0f, 1.0f, FadeOf(frame), 0);
        FrameSetTimer(frame, GM_LABEL_TIMER_SUBTITLE, GM_LABEL_SUBTITLE_LAG);
        FrameSetTimer(frame, GM_LABEL_TIMER_FADE_OUT, HoldOf(frame));
        return;
    case GM_LABEL_TIMER_SUBTITLE:
        FrameFadeOpacity(FrameGetChild(frame, GM_LABEL_CHILD_SUBTITLE), 0.0f, 1.0f, FadeOf(frame), 0);
        return;
    case GM_LABEL_TIMER_FADE_OUT: FrameFadeOpacity(frame, 1.0f, 0.0f, FadeOf(frame), FRAME_FADE_DESTROY); return;
    default: return;
    }
}

uint32_t Show(uint32_t parent, uint32_t childCode, const GmLabelParam& param) {
    GmLabelClear();
    return FrameCreate(parent, 0, childCode, GmLabelProc, (void*)&param, nullptr);
}

bool GameMapShows(uint32_t state) {
    for (uint32_t shown : GM_LABEL_GAME_MAP_STATES)
        if (shown == state) return true;
    return false;
}

// The guild line {name, tag} of text 510; null (logged) when the guild is unknown, since its
// id comes from the server.
const char16_t* GuildLine(uint32_t guildId, Array<char16_t>* out) {
    const char16_t* name = GuildCliGetGuildName(guildId);
    const char16_t* tag = GuildCliGetGuildTag(guildId);
    if (!guildId || !name || !tag) {
        LogMsg(LOG_ERROR, u"GmLabelShowMap: guild %u is not known; the label shows no guild", guildId);
        return nullptr;
    }
    return TextCodeFormatToBuffer(out, GM_LABEL_TEXT_GUILD, TEXT_PARAM_STR1, name, TEXT_PARAM_STR2, tag, TEXT_PARAM_END);
}

}  // namespace

void GmLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->style |= FRAME_STYLE_FILL; return;
    case FRAME_MSG_CREATE: OnCreate(hdr->frameId, *(const GmLabelParam* const*)p1); break;
    case FRAME_MSG_DESTROY: Unregister(hdr->frameId); break;
    case FRAME_MSG_SIZED: OnSized(hdr->frameId, (const FrameSizedMsg*)p1); break;
    case FRAME_MSG_TIMER: OnTimer(hdr->frameId, (const FrameTimerMsg*)p1); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

uint32_t GmLabelShow(uint32_t parent, uint32_t childCode, const GmLabelRequest* request) {
    const bool large = request->subtitle && *request->subtitle && request->emphasis;
    GmLabelParam param = {request->title,
                          request->subtitle,
                          large ? GM_LABEL_SUBTITLE_LARGE : GM_LABEL_SUBTITLE_SMALL,
                          request->colour,
                          0.0f,
                          request->hold > 0.0f ? request->hold : GM_LABEL_HOLD,
                          GM_LABEL_FADE};
    return Show(parent, childCode, param);
}

void GmLabelClear() {
    // Each fade destroys its label later; the registry forgets them now, so that a label shown
    // next is the only one left.
    Array<uint32_t>& labels = Labels();
    for (uint32_t i = 0; i < labels.Count(); ++i) {
        const uint32_t frame = labels[i];
        for (uint32_t timer : {GM_LABEL_TIMER_TITLE, GM_LABEL_TIMER_SUBTITLE, GM_LABEL_TIMER_FADE_OUT})
            FrameKillTimer(frame, timer);
        FrameFadeOpacity(frame, 1.0f, 0.0f, GM_LABEL_HIDE_FADE, FRAME_FADE_DESTROY);
    }
    labels.SetCount(0);
}

uint32_t GmLabelMapSubtitle(uint32_t mapState) {
    for (const GmLabelSubtitleRow& row : GM_LABEL_SUBTITLES)
        if (row.state == mapState) return row.text;
    return 0;
}

void GmLabelShowMap(uint32_t parent) {
    const uint32_t mission = MissionCliGetMissionId();
    if (mission >= MISSIONS || mission == GM_LABEL_NO_MAP_LABEL) return;
    const uint32_t state = GmApiMissionMapState(mission);
    if (MissionCliGetMap() && !GameMapShows(state)) return;
    const ConstMissionClientData* data = ConstMissionGetClientData(mission);
    GmLabelParam param = {nullptr, nullptr, GM_LABEL_SUBTITLE_SMALL, 0, GM_LABEL_MAP_DELAY, GM_LABEL_MAP_HOLD, GM_LABEL_FADE};
    // Texts outlive the scratch buffers: the label copies them when it is created.
    Array<char16_t> title, subtitle, guild;
    param.title = TextCodeToBuffer(&title, data->nameText);
    if (state == GM_LABEL_STATE_GUILD_HALL) {
        param.subtitle = GuildLine(GuildCliGetOwnGuildId(), &subtitle);
        param.subtitleStyle = GM_LABEL_SUBTITLE_LARGE;
    } else if (const uint32_t text = GmLabelMapSubtitle(state)) {
        param.subtitle = TextCodeToBuffer(&subtitle, text);
    }
    if (data->value10) {
        if (const GuildCliTerritory* holder = GuildCliFindTerritory(mission)) {
            TextCodeFormatToBuffer(&guild, GM_LABEL_TEXT_GUILD, TEXT_PARAM_STR1, holder->name, TEXT_PARAM_STR2,
                                   holder->tag, TEXT_PARAM_END);
            Array<char16_t> held;
            TextCodeFormatToBuffer(&held, GM_LABEL_TEXT_HELD, TEXT_PARAM_CODED1, param.subtitle ? param.subtitle : u"",
                                   TEXT_PARAM_CODED2, guild.Ptr(), TEXT_PARAM_END);
            subtitle.Copy(held.Ptr(), held.Count());
            param.subtitle = subtitle.Ptr();
            param.subtitleStyle = GM_LABEL_SUBTITLE_LARGE;
        }
    }
    Show(parent, 0, param);
}

uint32_t GmLabelCount() { return Labels().Count(); }
