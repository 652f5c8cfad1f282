/*
 * Runs a window that shows one agent. Creation builds every child frame first, then SelectAgent
 * fills in the agent that CreateSidePanes settled on; later agent changes take the same path. A
 * per-window record, reached through the frame's parameter slot, holds the current agent, and
 * notifications about other agents are dropped by comparing against it. The last selected page
 * lives outside the record, so it outlasts the window and decides where the next one starts.
 * Layout measures the children and places them from the top edge down, in one of two arrangements
 * depending on whether a portrait exists.
 */
#include "Game/Ui/Game/Attributes/AttribFrame.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Game/Attributes/AttribFaction.h"
#include "Game/Ui/Game/Attributes/AttribTitlePage.h"
#include "Game/Ui/Game/Controls/GmCtlBadgeList.h"
#include "Game/Ui/Game/GmAgentDoll.h"
#include "Game/Ui/Game/GmAttribPageReads.h"
#include "Game/Ui/Game/GmDeckBuilder.h"
#include "Game/Ui/Game/GmDoll.h"

namespace {

constexpr uint32_t TEXT_STYLE_BITS = 0x80100;
constexpr uint32_t NAME_TEXT_STYLE = 8, PROFESSIONS_TEXT_STYLE = 7;
constexpr uint32_t ACCOUNT_VIEW_STYLE = 0x20000;
constexpr uint32_t DOLL_STYLE = AGENT_DOLL_STYLE_TIP_BORDER | 0x100;
// The column minimum takes over below a window width of 150, where a third of the width drops
// under 50.
constexpr float DOLL_SIDE = 52.0f, DECK_COLUMN_MIN = 50.0f;
constexpr uint32_t TEXT_DECK_PAGE = 54206;
constexpr uint32_t DOLL_CAMERA_NONE = 14;

// Written by the page control's selection notification and by AttribFrameGetStartPage, read when a
// window is created. ATTRIB_PAGE_NONE means no page has been selected yet.
uint32_t s_rememberedPage = ATTRIB_PAGE_NONE;

// One page that needs no create parameter: the title is a text id for TextCode, the code is what
// the page control reports back on selection.
struct PageRow {
    uint32_t title;
    uint32_t code;
    FrameProc proc;
};

// Allocated on create and deleted on destroy. The agent stays 0 until the first SelectAgent, which
// is why that first call is not mistaken for a repeat. The professions array holds the window's
// own copy of the coded line last given to the text control.
struct WindowRec {
    uint32_t frameId;
    uint32_t agent;
    Array<char16_t> professions;
};

// Reads both professions of the current agent and formats them. Without a child frame or an agent
// it does nothing, and when the formatter answers null the old line stays on screen.
void RefreshProfessions(WindowRec* window) {
    const uint32_t line = FrameGetChild(window->frameId, ATTRIB_FRAME_CHILD_PROFESSIONS);
    if (!line || !window->agent) return;
    uint32_t primary = 0, secondary = 0;
    IGmAttribPage::ReadProfessions(window->agent, &primary, &secondary);
    if (const char16_t* text = AttribFrameFormatProfessions(primary, secondary)) {
        // The length excludes the terminator, so one more character is copied. The control gets
        // the record's copy rather than the formatter's pointer.
        window->professions.Copy(text, StrLen(text) + 1);
        CtlTextSetCodedText(line, window->professions.Ptr());
    }
}

// Agent 0 and the agent already shown are ignored. The record has to change before
// RefreshProfessions runs, because that reads the agent from the record and not from an argument.
// The portrait is skipped when the child is absent, as on the mobile HUD.
void SelectAgent(WindowRec* window, uint32_t agent) {
    if (!agent || agent == window->agent) return;
    window->agent = agent;
    if (const uint32_t doll = FrameGetChild(window->frameId, ATTRIB_FRAME_CHILD_DOLL))
        FrameSendMsg(doll, AGENT_DOLL_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
    RefreshProfessions(window);
    if (const uint32_t name = FrameGetChild(window->frameId, ATTRIB_FRAME_CHILD_NAME))
        CtlTextSetCodedText(name, IGmAttribPage::ReadAgentName(agent));
}

uint32_t MakeText(uint32_t parent, uint32_t child, uint32_t textStyle, const char16_t* name) {
    const uint32_t text = FrameCreate(parent, TEXT_STYLE_BITS, child, CtlTextProc, nullptr, name);
    FrameSetTextStyle(text, textStyle);
    return text;
}

uint32_t MakeDeckPane(uint32_t parent, uint32_t child, uint32_t agent, uint32_t content) {
    GmDeckBuilderCreate param = {agent, content};
    return FrameCreate(parent, 0, child, IGmAttribPage::DeckPaneProc(), &param, nullptr);
}

// The mobile HUD's deck panes around the broadcast that lets the deck name the agent shown
// (the value left in `agent` afterwards); the desktop's portrait.
uint32_t CreateSidePanes(uint32_t frame, bool mobileHud) {
    // The controlled agent is the starting value and remains the answer if nothing overwrites it
    // during the broadcast below.
    uint32_t agent = IGmAttribPage::ReadControlledAgent();
    if (mobileHud) {
        MakeDeckPane(frame, ATTRIB_FRAME_CHILD_DECK_ROSTER, 0, GM_DECK_CONTENT_ROSTER);
        // Sent between the creation of the roster pane and the other two, with the local variable
        // as the result slot. The value found there afterwards becomes the window's agent and the
        // parameter of the skills page.
        FrameBroadcastMsg(UI_MSG_DECK_QUERY_SKILL_BAR_DARKEN, nullptr, &agent);
        MakeDeckPane(frame, ATTRIB_FRAME_CHILD_DECK_ATTRIBUTES, 0, GM_DECK_CONTENT_ATTRIBUTES);
        MakeDeckPane(frame, ATTRIB_FRAME_CHILD_DECK_PROFESSION, 0, GM_DECK_CONTENT_PROFESSION);
        FrameCreate(frame, 0, ATTRIB_FRAME_CHILD_STATS, AttribStatsProc, nullptr, u"Stats");
        return agent;
    }
    FrameCreate(frame, 0, ATTRIB_FRAME_CHILD_STATS, AttribStatsProc, nullptr, u"Stats");
    const uint32_t doll =
        FrameCreate(frame, DOLL_STYLE, ATTRIB_FRAME_CHILD_DOLL, IGmAttribPage::DollProc(), nullptr, u"Doll");
    GmDollPoseMsg pose = {0, 1};
    FrameSendMsg(doll, AGENT_DOLL_MSG_POSE, &pose, nullptr);
    GmDollCameraMsg camera = {0, 0, DOLL_CAMERA_NONE};
    FrameSendMsg(doll, AGENT_DOLL_MSG_SET_CAMERA_MODE, &camera, nullptr);
    return agent;
}

// Makes the children and selects the start page; answers the agent to show.
uint32_t CreateWindow(WindowRec* window) {
    const uint32_t frame = window->frameId;
    const bool mobileHud = IGmAttribPage::ReadMobileHud();
    const uint32_t agent = CreateSidePanes(frame, mobileHud);
    const uint32_t pages = FrameCreate(frame, 0, ATTRIB_FRAME_CHILD_PAGES, CtlPageProc, nullptr, u"Pages");
    FramePushClass(pages, UiCtlPagesProc, 0);
    MakeText(frame, ATTRIB_FRAME_CHILD_PROFESSIONS, PROFESSIONS_TEXT_STYLE, u"Professions");
    MakeText(frame, ATTRIB_FRAME_CHILD_NAME, NAME_TEXT_STYLE, u"Name");
    GmCtlBadgeListParam badge = {IGmAttribPage::ReadPlayerBadge()};
    const uint32_t badges =
        FrameCreate(frame, 0, ATTRIB_FRAME_CHILD_BADGE, IGmAttribPage::BadgeProc(), &badge, u"Badge");
    FrameSendMsg(badges, GM_CTL_BADGE_LIST_MSG_SET_VALUE, (void*)(uintptr_t)1, nullptr);
    if (mobileHud) {
        // The three side panes were created with agent 0; this page gets the agent found after the
        // broadcast.
        GmDeckBuilderCreate deck = {agent, GM_DECK_CONTENT_SKILLS};
        CtlPageItem item = {TextCode(TEXT_DECK_PAGE), 0, (int32_t)ATTRIB_PAGE_DECK, IGmAttribPage::DeckPaneProc(),
                            &deck};
        CtlPageAddPage(pages, &item);
    }
    const PageRow rows[] = {
        {27539, ATTRIB_PAGE_FACTIONS, AttribFactionPageProc},
        {27540, ATTRIB_PAGE_TITLES, AttribTitlesPageProc},
    };
    for (const PageRow& row : rows) {
        CtlPageItem item = {TextCode(row.title), 0, (int32_t)row.code, row.proc, nullptr};
        CtlPageAddPage(pages, &item);
    }
    // The account page sits inside a view: the page control creates UiCtlViewProc, and the
    // descriptor names the procedure of the page within it.
    CtlViewFrameDesc account = {0, AttribAccountPageProc, nullptr};
    CtlPageItem item = {TextCode(61659), ACCOUNT_VIEW_STYLE, (int32_t)ATTRIB_PAGE_ACCOUNT, UiCtlViewProc, &account};
    CtlPageAddPage(pages, &item);
    // Selection waits until all the pages have been added, so the code chosen here names an
    // existing page. The deck code can come back on the mobile HUD alone, matching the condition
    // under which that page was added.
    const uint32_t page = AttribFrameGetStartPage(&s_rememberedPage, mobileHud);
    FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)page, nullptr);
    return agent;
}

// Measures a frame within the offered size. A missing frame (0) measures 0 by 0, so callers can
// add its size without a test.
MathVec2 Desired(uint32_t frame, float w, float h) {
    MathVec2 offer = {w, h}, size = {0.0f, 0.0f};
    if (frame) FrameGetDesiredSize(&size, frame, &offer);
    return size;
}

// The y coordinate counts upward from the bottom edge, so something of height s at the top sits at
// h - s. Negative widths and heights, which arise when the window is smaller than its contents,
// become 0.
void Place(uint32_t child, float x, float y, float w, float h) {
    const MathVec2 at = {x, y}, dims = {w > 0.0f ? w : 0.0f, h > 0.0f ? h : 0.0f};
    FrameSetRect(child, &at, &dims);
}

// The header: the name with the badge right after it at the name's height, the professions
// under the name; all of it right of `left`, from the top (`h`) down. Answers its height.
float LayoutHeader(uint32_t frame, float left, float w, float h) {
    float height = 0.0f;
    const uint32_t name = FrameGetChild(frame, ATTRIB_FRAME_CHILD_NAME);
    const uint32_t badges = FrameGetChild(frame, ATTRIB_FRAME_CHILD_BADGE);
    MathVec2 badgeSize = Desired(badges, w - left, h);
    if (name) {
        // The name is offered what the badge leaves over, using the badge's width before any
        // scaling.
        const MathVec2 size = Desired(name, w - left - badgeSize.x, h);
        Place(name, left, h - size.y, size.x, size.y);
        if (badges) {
            // Width is scaled before the height is overwritten, since the ratio needs the old
            // height. A 40 by 20 badge beside a name 16 high becomes 32 by 16. The second test
            // keeps the divisor above zero.
            if (badgeSize.y > size.y && badgeSize.y > 0.0f) {  // scaled down to the name's height
                badgeSize.x *= size.y / badgeSize.y;
                badgeSize.y = size.y;
            }
            Place(badges, left + size.x, h - size.y, badgeSize.x, badgeSize.y);
        }
        height = size.y;
    }
    if (const uint32_t professions = FrameGetChild(frame, ATTRIB_FRAME_CHILD_PROFESSIONS)) {
        const MathVec2 size = Desired(professions, w - left, h - height);
        // With h 400, a name 16 high and professions 14 high, the name sits at y 384, this line at
        // y 370, and the answer is 30.
        Place(professions, left, h - height - size.y, w - left, size.y);
        height += size.y;
    }
    return height;
}

// Desktop: the portrait at the top left with the header to its right, the experience pane
// across the width below them and the pages filling the rest. Mobile HUD: the deck panes and
// the experience pane in a column a third of the width (at least 50) down the left, the
// header and the pages beside it.
void Layout(uint32_t frame, float w, float h) {
    const uint32_t stats = FrameGetChild(frame, ATTRIB_FRAME_CHILD_STATS);
    const uint32_t pages = FrameGetChild(frame, ATTRIB_FRAME_CHILD_PAGES);
    // The portrait is created for the desktop alone, so its presence picks the arrangement without
    // reading the HUD setting again.
    if (const uint32_t doll = FrameGetChild(frame, ATTRIB_FRAME_CHILD_DOLL)) {
        Place(doll, 0.0f, h - DOLL_SIDE, DOLL_SIDE, DOLL_SIDE);
        float top = LayoutHeader(frame, DOLL_SIDE, w, h);
        // The area below starts under the taller of portrait and header. With h 400, a header of
        // 30 and an experience pane of 40, top is 52, the pane goes to y 308 and the pages fill y
        // 0 to 308.
        if (top < DOLL_SIDE) top = DOLL_SIDE;
        if (stats) {
            const MathVec2 size = Desired(stats, w, h - top);
            Place(stats, 0.0f, h - top - size.y, w, size.y);
            top += size.y;
        }
        if (pages) Place(pages, 0.0f, 0.0f, w, h - top);
        return;
    }
    float column = w / 3.0f;
    if (column < DECK_COLUMN_MIN) column = DECK_COLUMN_MIN;
    float y = h;
    // Top to bottom order on screen, which differs from the numeric order of the child codes.
    const uint32_t side[] = {ATTRIB_FRAME_CHILD_DECK_ROSTER, ATTRIB_FRAME_CHILD_DECK_ATTRIBUTES,
                             ATTRIB_FRAME_CHILD_DECK_PROFESSION, ATTRIB_FRAME_CHILD_STATS};
    for (uint32_t code : side) {
        const uint32_t child = FrameGetChild(frame, code);
        if (!child) continue;
        // Each pane is offered the height still free. With h 600, a roster 100 high goes to y 500,
        // and the next pane is measured against 500.
        const MathVec2 size = Desired(child, column, y);
        Place(child, 0.0f, y - size.y, column, size.y);
        y -= size.y;
    }
    const float top = LayoutHeader(frame, column, w, h);
    if (pages) Place(pages, column, 0.0f, w - column, h - top);
}

}  // namespace

uint32_t* AttribFrameRememberedPage() { return &s_rememberedPage; }

uint32_t AttribFrameGetStartPage(uint32_t* remembered, bool mobileHud) {
    // With nothing remembered the default is returned without being stored; the value changes once
    // the page control reports a selection.
    if (*remembered >= ATTRIB_PAGE_NONE) return mobileHud ? ATTRIB_PAGE_DECK : ATTRIB_PAGE_FACTIONS;
    if (*remembered == ATTRIB_PAGE_DECK && !mobileHud) *remembered = ATTRIB_PAGE_FACTIONS;
    return *remembered;
}

// The result is not the caller's to free; RefreshProfessions copies it before use.
const char16_t* AttribFrameFormatProfessions(uint32_t primary, uint32_t secondary) {
    if (primary >= CHAR_PROFESSIONS) primary = 0;
    if (secondary >= CHAR_PROFESSIONS) secondary = 0;
    if (!primary) return nullptr;
    if (!secondary) return TextCode(ConstCharGetProfessionName(primary));
    // Each name is copied before the next text call, so the formatter's two arguments do not
    // depend on what TextCode does with an earlier result. Both arrays live until the formatting
    // call has returned.
    Array<char16_t> first;
    const char16_t* name = TextCode(ConstCharGetProfessionName(primary));
    first.Copy(name, StrLen(name) + 1);
    Array<char16_t> second;
    name = TextCode(ConstCharGetProfessionName(secondary));
    second.Copy(name, StrLen(name) + 1);
    return TextCodeFormat(ATTRIB_TEXT_PROFESSIONS, TEXT_PARAM_CODED1, first.Ptr(), TEXT_PARAM_CODED2, second.Ptr(),
                          TEXT_PARAM_END);
}

void AttribFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Null before creation and again after destruction, hence the window tests in the handlers
    // below.
    WindowRec* window = hdr->param ? (WindowRec*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        window = new WindowRec{hdr->frameId, 0, {}};
        *hdr->param = (uintptr_t)window;
        // CreateWindow runs first because SelectAgent looks up the portrait, name and professions
        // children to fill them.
        SelectAgent(window, CreateWindow(window));
        FrameSubscribeMsg(hdr->frameId, ATTRIB_MSG_PROFESSIONS);
        FrameSubscribeMsg(hdr->frameId, ATTRIB_MSG_BADGE);
        FrameSubscribeMsg(hdr->frameId, ATTRIB_MSG_SELECT_AGENT);
        break;
    case FRAME_MSG_DESTROY:
        // The slot is cleared along with the delete so that a later message finds null instead of
        // a dangling pointer.
        delete window;
        *hdr->param = 0;
        break;
    case ATTRIB_MSG_PROFESSIONS:
        if (window && p1 && *(const uint32_t*)p1 == window->agent) RefreshProfessions(window);
        return;
    case ATTRIB_MSG_BADGE: {
        const AttribBadgeMsg* m = (const AttribBadgeMsg*)p1;
        const uint32_t badges = window ? FrameGetChild(window->frameId, ATTRIB_FRAME_CHILD_BADGE) : 0;
        // The full badge value is sent on, not the changed bits. A nonzero badge frame implies a
        // window, so the agent comparison cannot meet a null record.
        if (m && badges && m->agent == window->agent)
            FrameSendMsg(badges, GM_CTL_BADGE_LIST_MSG_SET_MASK, (void*)(uintptr_t)m->badge, nullptr);
        return;
    }
    case ATTRIB_MSG_SELECT_AGENT:
        if (window) SelectAgent(window, (uint32_t)(uintptr_t)p1);
        return;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n && n->childCode == ATTRIB_FRAME_CHILD_PAGES && n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
            const int32_t page = CtlPageGetSelected(n->frameId);
            // A negative answer is not stored: cast to unsigned it would count as ATTRIB_PAGE_NONE
            // or above and lose the remembered page.
            if (page >= 0) s_rememberedPage = (uint32_t)page;
        }
        break;
    }
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (m) Layout(hdr->frameId, m->clientW, m->clientH);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
