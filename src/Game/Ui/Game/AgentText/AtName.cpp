/*
 * Runs the name tag as a frame procedure: AtNameProc receives the messages and keeps one AtName
 * object per frame in *hdr->param, from create to destroy. Create and update both push an
 * AtNameNote through ApplyLines and then RefreshBadges, in that order, since the badge list reads
 * the flag that ApplyLines sets. Measure and layout share the same margins and must change
 * together. While fading is on, a tick subscription recomputes the opacity from the camera
 * distance. What is not handled here goes to AtBaseProc, which also draws the background of a
 * one-line tag.
 */
#include "Game/Ui/Game/AgentText/AtName.h"

#include <bit>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/AgentText/AtInternal.h"
#include "Game/Ui/Game/Controls/GmCtlBadgeList.h"

namespace {

constexpr uint32_t CHILD_NAME = 0, CHILD_DESCRIPTION = 1, CHILD_BADGES = 7;
constexpr uint32_t LINE_STYLE = 0x300;
constexpr uint32_t LINE_FLAGS_ADDED = 0x10;
// The two kind bits of the inherited m_flags word carry this tag's own meanings: marker present,
// and no description line.
constexpr uint32_t FLAG_MARKER = AT_FLAG_KIND_A;
constexpr uint32_t FLAG_NO_DESCRIPTION = AT_FLAG_KIND_B;
constexpr uint32_t CHAR_FLAG_MARKER = 0x80000000u;
constexpr float WIDTH_LIMIT = 400.0f;
// The fade: full up to 1000 units, 55 % from 3000.
constexpr float FADE_NEAR_SQ = 1000000.0f, FADE_BAND_SQ = 8000000.0f, FADE_FLOOR = 0.55f;
// The marker beside the tag and the framed background of a two-line tag.
constexpr uint32_t MARKER_FILE = 379423;
constexpr uint32_t FRAMED_FILE = 143005;
constexpr uint32_t ART_TEX_OP = 7;  // blended
constexpr uint32_t LAYER_BACKGROUND = 0, LAYER_MARKER = 5;
// Each draw bit is 1 shifted by its layer number: layer 0 gives 0x1 and layer 5 gives 0x20. A
// layer that is renumbered needs its bit changed as well.
constexpr uint32_t DRAW_BACKGROUND = 0x1, DRAW_MARKER = 0x20;

class AtName : public AtAvoid {
public:
    explicit AtName(uint32_t frameId) : AtAvoid(frameId) {}
    uint32_t m_badges = 0;
};

// Valid only between create and destroy; the assertion catches a message that arrives when no tag
// is stored.
AtName* Get(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return (AtName*)*hdr->param;
}

bool HasText(const char16_t* text) { return text && text[0]; }

// The line's text goes in coded and comes back decoded through the filter notification,
// where it is quoted (FilterLine), so that nothing a player wrote is read as markup.
void SetLine(uint32_t line, const char16_t* text, uint32_t colour, uint32_t textFlags, uint32_t style) {
    // Requested before the text is handed over, so that its decoding already passes through
    // FilterLine.
    FrameSendMsg(line, CTL_TEXTML_MSG_SET_FILTER, (void*)(uintptr_t)1, nullptr);
    CtlTextMlSetCodedText(line, text ? text : u"");
    // A colour with zero alpha, such as 0x00FF0000, makes no call at all, so it does not reset a
    // colour set by an earlier note.
    if (colour >> 24) CtlTextMlSetColor(line, &colour);
    CtlTextMlSetFlags(line, textFlags | LINE_FLAGS_ADDED);
    FrameSetTextStyle(line, style);
}

void FilterLine(const FrameNotifyMsg* msg) {
    CtlTextMlQuoteDisplay((Array<char16_t>*)msg->p2);
}

// Fills both lines and records in FLAG_NO_DESCRIPTION whether the second one is in use. An unused
// description frame is hidden rather than destroyed, and keeps its old text; measuring, layout and
// drawing therefore ask Shown instead of testing whether the child exists.
void ApplyLines(AtName* tag, const AtNameNote* note) {
    const uint32_t frame = tag->m_frameId;
    SetLine(FrameGetChild(frame, CHILD_NAME), note->text, note->color, note->textFlags, note->style);
    const uint32_t description = FrameGetChild(frame, CHILD_DESCRIPTION);
    const bool shown = HasText(note->description);
    if (shown) {
        SetLine(description, note->description, note->descriptionColor, 0, note->descriptionStyle);
        tag->m_flags &= ~FLAG_NO_DESCRIPTION;
    } else {
        tag->m_flags |= FLAG_NO_DESCRIPTION;
    }
    FrameShow(description, shown);
}

// Brings the badge child in line with m_badges. The child is created at the first non-zero mask
// and from then on only shown or hidden, so a tag that never has badges never gets one.
void RefreshBadges(AtName* tag) {
    const uint32_t frame = tag->m_frameId;
    // Comes before the early return because hiding the badges changes the tag's width too.
    FrameInvalidateLayout(frame);
    uint32_t badges = FrameGetChild(frame, CHILD_BADGES);
    if (!tag->m_badges) {
        if (badges) FrameShow(badges, false);
        return;
    }
    if (badges) {
        FrameShow(badges, true);
        FrameSendMsg(badges, GM_CTL_BADGE_LIST_MSG_SET_MASK, (void*)(uintptr_t)tag->m_badges, nullptr);
    } else {
        GmCtlBadgeListParam param = {tag->m_badges};
        badges = FrameCreate(frame, 0, CHILD_BADGES, GmCtlBadgeListProc, &param, nullptr);
        FrameSetMouseFlags(badges, 0, 0xFFFFFFFFu);
    }
    // Sent on each pass with badges, as an update may have added or removed the description since
    // the last one.
    const bool oneLine = (tag->m_flags & FLAG_NO_DESCRIPTION) != 0;
    FrameSendMsg(badges, GM_CTL_BADGE_LIST_MSG_SET_COMPACT, (void*)(uintptr_t)(oneLine ? 1 : 0), nullptr);
}

void Fade(const AtName* tag) {
    // Without a valid agent view there is no position to read, so the last opacity stays.
    if (!AvValidate(tag->m_agent)) return;
    float pos[3];
    AvGetPosition(tag->m_agent, pos);
    const float d = AvCameraDistance(pos);
    FrameSetOpacity(tag->m_frameId, AtNameOpacity(d * d));
}

// Switches between following the camera and full opacity. Turning it on fades at once instead of
// waiting for a tick; turning it off must restore 1.0, or the tag would stay at its last faded
// value.
void SetFading(const AtName* tag, bool fading) {
    if (fading) {
        FrameSubscribeMsg(tag->m_frameId, FRAME_MSG_TICK);
        Fade(tag);
    } else {
        FrameUnsubscribeMsg(tag->m_frameId, FRAME_MSG_TICK);
        FrameSetOpacity(tag->m_frameId, 1.0f);
    }
}

void OnCreate(const FrameMsgHdr* hdr, const AtNameNote* note) {
    ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
    ASSERT_TEXT(note, "msg.createParam");
    ASSERT_TEXT(note->text, "create.name");
    AtName* tag = new AtName(hdr->frameId);
    *hdr->param = (uintptr_t)tag;
    // Set before the flag and player lookups and before SetFading, which all read the agent from
    // the tag.
    tag->m_agent = note->agent;
    for (uint32_t code : {CHILD_NAME, CHILD_DESCRIPTION}) {
        const uint32_t line = FrameCreate(hdr->frameId, LINE_STYLE, code, CtlTextMlProc, nullptr, nullptr);
        FrameSetMouseFlags(line, 0, 0xFFFFFFFFu);
    }
    ApplyLines(tag, note);
    if (note->background) tag->m_flags |= AT_FLAG_BACKGROUND;
    // The marker and the badges are read once here, because the later messages only report
    // changes. A player id of 0 leaves the badge mask empty.
    if (AvCharGetFlags(tag->m_agent) & CHAR_FLAG_MARKER) tag->m_flags |= FLAG_MARKER;
    if (const uint32_t player = AvCharGetPlayerId(tag->m_agent)) tag->m_badges = CharCliPlayerGetBadge(player);
    RefreshBadges(tag);
    tag->Hide();  // the first placement pass shows it
    if (note->clickable) tag->m_flags |= AT_FLAG_CLICKABLE;
    SetFading(tag, !PrGetFlag(AT_NAME_PREF_NO_FADE));
    FrameSubscribeMsg(hdr->frameId, AT_NAME_MSG_UPDATE);
    FrameSubscribeMsg(hdr->frameId, UI_MSG_PREF_FLAG_CHANGED);
}

// Applies a new note to an existing tag. The note's agent is not read, so a tag stays with the
// agent it was created for, and the marker flag and badge mask survive the update.
void OnUpdate(const FrameMsgHdr* hdr, const AtNameNote* note) {
    AtName* tag = Get(hdr);
    ASSERT_TEXT(note && note->text, "msg.name");
    ApplyLines(tag, note);
    // Cleared first so that a note with zero background or clickable takes the flag away; the
    // highlight is dropped and not set again here.
    tag->m_flags &= ~(AT_FLAG_BACKGROUND | AT_FLAG_HIGHLIGHT | AT_FLAG_CLICKABLE);
    if (note->background) tag->m_flags |= AT_FLAG_BACKGROUND;
    if (note->clickable) tag->m_flags |= AT_FLAG_CLICKABLE;
    RefreshBadges(tag);
    // 33 is DRAW_BACKGROUND | DRAW_MARKER (0x1 + 0x20); without a marker only the background bit
    // is needed.
    FrameInvalidateFlags(hdr->frameId, tag->m_flags & FLAG_MARKER ? 33 : 1);
}

bool Shown(uint32_t frame) { return frame && FrameIsShown(frame); }

MathVec2 Desired(uint32_t frame, float w, float h) {
    MathVec2 size = {0.0f, 0.0f};
    const MathVec2 limit = {w, h};
    FrameGetDesiredSize(&size, frame, &limit);
    return size;
}

// Places the children with the margins OnMeasure added. With a name 14 high and a description 10
// high the tag measures 10 + 14 + 5 + 1 = 30: the name gets y 15 to 29, and the description gets
// height 30 - 14 - 6 = 10, so y 1 to 11, with 4 units between them.
void OnLayout(const FrameMsgHdr* hdr, const FrameSizedMsg* msg) {
    const AtName* tag = Get(hdr);
    const float w = msg->clientW, h = msg->clientH;
    const uint32_t name = FrameGetChild(hdr->frameId, CHILD_NAME);
    const MathVec2 nameSize = Desired(name, std::fmin(w - 2.0f, WIDTH_LIMIT), h - 1.0f);
    const MathVec2 namePos = {1.0f, h - nameSize.y - 1.0f};
    FrameSetRect(name, &namePos, &nameSize);
    const uint32_t badges = FrameGetChild(hdr->frameId, CHILD_BADGES);
    if (Shown(badges)) {
        const MathVec2 pos = {nameSize.x + 3.0f, h - nameSize.y - 2.0f};
        // The width is the rest of the row plus 4 units per set badge bit. The right edge comes to
        // w + 2 + 4n, so three badges reach 14 units past the tag's client width.
        const MathVec2 size = {4.0f * (float)std::popcount(tag->m_badges) + (w - 1.0f - nameSize.x), nameSize.y + 4.0f};
        FrameSetRect(badges, &pos, &size);
    }
    const uint32_t description = FrameGetChild(hdr->frameId, CHILD_DESCRIPTION);
    if (Shown(description)) {
        const MathVec2 pos = {1.0f, 1.0f};
        const MathVec2 size = {w - 2.0f, h - nameSize.y - 6.0f};
        FrameSetRect(description, &pos, &size);
    }
}

void LogChildren(uint32_t frame) {
    LogMsg(LOG_ERROR, u"AtName with no name or desc; child codes:");
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        LogMsg(LOG_ERROR, u"%u", FrameGetChildCode(child));
}

void OnMeasure(const FrameMsgHdr* hdr, const FrameMeasureMsg* msg) {
    const uint32_t name = FrameGetChild(hdr->frameId, CHILD_NAME);
    const uint32_t description = FrameGetChild(hdr->frameId, CHILD_DESCRIPTION);
    if (!name || !description) {
        // The child codes are logged before the assertions, so that the log shows which children
        // did exist.
        LogChildren(hdr->frameId);
        ASSERT_TEXT(name, "name");
        ASSERT_TEXT(description, "desc");
    }
    // An available width of zero or less counts as no limit from the parent, and the tag's own 400
    // applies.
    const float limit = msg->availW > 0.0f ? std::fmin(msg->availW, WIDTH_LIMIT) : WIDTH_LIMIT;
    const MathVec2 nameSize = Desired(name, limit, 0.0f);
    const MathVec2 descSize = Shown(description) ? Desired(description, limit, 0.0f) : MathVec2{0.0f, 0.0f};
    float row = nameSize.x;
    const uint32_t badges = FrameGetChild(hdr->frameId, CHILD_BADGES);
    // The 4 is the gap after the name. The clamp keeps the limit from going negative when the name
    // already fills the row.
    if (Shown(badges)) row += 4.0f + Desired(badges, std::fmax(limit - nameSize.x - 4.0f, 0.0f), 0.0f).x;
    *msg->result = {std::fmax(row, descSize.x) + 2.0f,
                    descSize.y + nameSize.y + (descSize.y != 0.0f ? 5.0f : 0.0f) + 1.0f};
}

void OnBuild(const FrameMsgHdr* hdr, const FrameContentBuildMsg* msg, void* p2) {
    const AtName* tag = Get(hdr);
    const float w = msg->clientW, h = msg->clientH;
    char16_t path[3];
    if ((tag->m_flags & FLAG_MARKER) && (msg->layers & DRAW_MARKER)) {
        // The marker is a square 10 units taller than the tag, starting 2 units inside its right
        // edge. For h = 20 the side is 30 and y runs from -3 to 27.
        const float side = h + 10.0f;
        const float y0 = (h - side) / 2.0f + 2.0f;
        const MathRect rect = {w - 2.0f, y0, w - 2.0f + side, y0 + side};
        MakeArchiveFilePath(MARKER_FILE, path);
        FrameContentAddArt(hdr->frameId, &rect, path, {32, 32}, {0, 0}, {32, 32}, ART_TEX_OP, 0, LAYER_MARKER,
                           nullptr);
    }
    if (!(tag->m_flags & AT_FLAG_BACKGROUND)) return;
    // The framed art is only for tags with a visible description; otherwise the base draws its
    // background from the same message.
    if (!Shown(FrameGetChild(hdr->frameId, CHILD_DESCRIPTION))) {
        AtBaseProc(hdr, (void*)msg, p2);
        return;
    }
    if (!(msg->layers & DRAW_BACKGROUND)) return;
    // Reaches outside the client area, by 7 units at the sides and 9 above and below.
    const MathRect rect = {-7.0f, -9.0f, w + 7.0f, h + 9.0f};
    MakeArchiveFilePath(FRAMED_FILE, path);
    FrameContentAddArtGrid(hdr->frameId, &rect, path, {32, 32}, ART_TEX_OP, 0, LAYER_BACKGROUND, nullptr);
}

void OnCharChanged(const FrameMsgHdr* hdr, const uint32_t* words) {
    AtName* tag = Get(hdr);
    ASSERT_TEXT(words[0] == tag->m_agent, "msg.agentId == m_agent");
    if (words[1] & CHAR_FLAG_MARKER) tag->m_flags |= FLAG_MARKER;
    else tag->m_flags &= ~FLAG_MARKER;
    FrameInvalidateFlags(hdr->frameId, DRAW_MARKER);
}

void OnBadge(const FrameMsgHdr* hdr, const uint32_t* words) {
    AtName* tag = Get(hdr);
    // The badge names a player by the character client's table; the agent views may hold this
    // tag's agent under another player id (the server said so apart), and then it is not this
    // tag's badge.
    const uint32_t player = AvCharGetPlayerId(tag->m_agent);
    if (words[0] != player) {
        LogMsgA(LOG_ERROR, "AtName: badges %#x of player %u dropped; agent %u belongs to player %u", words[2],
                words[0], tag->m_agent, player);
        return;
    }
    // The whole mask is replaced, not merged, so a zero here makes RefreshBadges hide the list.
    tag->m_badges = words[2];
    RefreshBadges(tag);
}

}  // namespace

// Linear in the squared distance, which saves a root but makes the fade uneven over plain
// distance. At 2000 units t = (4000000 - 1000000) / 8000000 = 0.375, and the opacity is 0.55 +
// 0.45 x 0.625, about 0.83.
float AtNameOpacity(float distanceSquared) {
    float t = (distanceSquared - FADE_NEAR_SQ) / FADE_BAND_SQ;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    return FADE_FLOOR + (1.0f - FADE_FLOOR) * (1.0f - t);
}

void AtNameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT_BUILD: OnBuild(hdr, (const FrameContentBuildMsg*)p1, p2); return;
    // On create p1 points to a pointer to the note, while the update message passes the note
    // itself.
    case FRAME_MSG_CREATE: OnCreate(hdr, p1 ? *(const AtNameNote* const*)p1 : nullptr); return;
    case FRAME_MSG_DESTROY:
        delete Get(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId == FRAME_NOTIFY_DESTROYING)
            ASSERT_TEXT(FrameIsDestroying(hdr->frameId), "FrameIsDestroying(hdr.frameId)");
        else if (n->notifyId == CTL_TEXTML_NOTIFY_FILTER &&
                 (n->childCode == CHILD_NAME || n->childCode == CHILD_DESCRIPTION))
            FilterLine(n);
        return;
    }
    case FRAME_MSG_SIZED: OnLayout(hdr, (const FrameSizedMsg*)p1); return;
    case FRAME_MSG_MEASURE: OnMeasure(hdr, (const FrameMeasureMsg*)p1); return;
    // Arrives only while SetFading keeps the subscription.
    case FRAME_MSG_TICK: Fade(Get(hdr)); return;
    case AT_NAME_UI_MSG_CHAR_CHANGED: OnCharChanged(hdr, (const uint32_t*)p1); return;
    case AT_NAME_MSG_UPDATE: OnUpdate(hdr, (const AtNameNote*)p1); return;
    case AT_NAME_UI_MSG_PLAYER_BADGE: OnBadge(hdr, (const uint32_t*)p1); return;
    case UI_MSG_PREF_FLAG_CHANGED: {
        const PrNotify* n = (const PrNotify*)p1;
        // The preference means no fade, hence the inversion; changes to other preferences are
        // ignored.
        if (n && n->pref == AT_NAME_PREF_NO_FADE) SetFading(Get(hdr), !n->value);
        return;
    }
    default: AtBaseProc(hdr, p1, p2); return;
    }
}
