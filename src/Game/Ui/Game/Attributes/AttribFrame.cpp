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
#include "Game/Ui/Game/GmAttribPageReads.h"

namespace {

constexpr uint32_t TEXT_STYLE_BITS = 0x80100;
constexpr uint32_t NAME_TEXT_STYLE = 8, PROFESSIONS_TEXT_STYLE = 7;
constexpr uint32_t ACCOUNT_VIEW_STYLE = 0x20000;

uint32_t s_rememberedPage = ATTRIB_PAGE_NONE;

struct PageRow {
    uint32_t title;
    uint32_t code;
    FrameProc proc;
};

struct WindowRec {
    uint32_t frameId;
    uint32_t agent;
    Array<char16_t> professions;
};

void RefreshProfessions(WindowRec* window) {
    const uint32_t line = FrameGetChild(window->frameId, ATTRIB_FRAME_CHILD_PROFESSIONS);
    if (!line || !window->agent) return;
    uint32_t primary = 0, secondary = 0;
    IGmAttribPage::ReadProfessions(window->agent, &primary, &secondary);
    if (const char16_t* text = AttribFrameFormatProfessions(primary, secondary)) {
        window->professions.Copy(text, StrLen(text) + 1);
        CtlTextSetCodedText(line, window->professions.Ptr());
    }
}

void SelectAgent(WindowRec* window, uint32_t agent) {
    if (!agent || agent == window->agent) return;
    window->agent = agent;
    RefreshProfessions(window);
    if (const uint32_t name = FrameGetChild(window->frameId, ATTRIB_FRAME_CHILD_NAME))
        CtlTextSetCodedText(name, IGmAttribPage::ReadAgentName(agent));
}

uint32_t MakeText(uint32_t parent, uint32_t child, uint32_t textStyle, const char16_t* name) {
    const uint32_t text = FrameCreate(parent, TEXT_STYLE_BITS, child, CtlTextProc, nullptr, name);
    FrameSetTextStyle(text, textStyle);
    return text;
}

void CreateWindow(WindowRec* window) {
    const uint32_t frame = window->frameId;
    FrameCreate(frame, 0, ATTRIB_FRAME_CHILD_STATS, AttribStatsProc, nullptr, u"Stats");
    const uint32_t pages = FrameCreate(frame, 0, ATTRIB_FRAME_CHILD_PAGES, CtlPageProc, nullptr, u"Pages");
    FramePushClass(pages, UiCtlPagesProc, 0);
    MakeText(frame, ATTRIB_FRAME_CHILD_PROFESSIONS, PROFESSIONS_TEXT_STYLE, u"Professions");
    MakeText(frame, ATTRIB_FRAME_CHILD_NAME, NAME_TEXT_STYLE, u"Name");
    const PageRow rows[] = {
        {27539, ATTRIB_PAGE_FACTIONS, AttribFactionPageProc},
        {27540, ATTRIB_PAGE_TITLES, AttribTitlesPageProc},
    };
    for (const PageRow& row : rows) {
        CtlPageItem item = {TextCode(row.title), 0, (int32_t)row.code, row.proc, nullptr};
        CtlPageAddPage(pages, &item);
    }
    CtlViewFrameDesc account = {0, AttribAccountPageProc, nullptr};
    CtlPageItem item = {TextCode(61659), ACCOUNT_VIEW_STYLE, (int32_t)ATTRIB_PAGE_ACCOUNT, UiCtlViewProc, &account};
    CtlPageAddPage(pages, &item);
    const uint32_t page = AttribFrameGetStartPage(&s_rememberedPage, IGmAttribPage::ReadMobileHud());
    FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)page, nullptr);
}

MathVec2 Desired(uint32_t frame, float w, float h) {
    MathVec2 offer = {w, h}, size = {0.0f, 0.0f};
    if (frame) FrameGetDesiredSize(&size, frame, &offer);
    return size;
}

// The name and professions along the top, the experience pane across the width below them,
// the pages filling the rest.
void Layout(uint32_t frame, float w, float h) {
    float top = 0.0f;
    const uint32_t order[] = {ATTRIB_FRAME_CHILD_NAME, ATTRIB_FRAME_CHILD_PROFESSIONS, ATTRIB_FRAME_CHILD_STATS};
    for (uint32_t code : order) {
        const uint32_t child = FrameGetChild(frame, code);
        if (!child) continue;
        const MathVec2 size = Desired(child, w, h - top);
        MathVec2 at = {0.0f, h - top - size.y}, dims = {w, size.y};
        FrameSetRect(child, &at, &dims);
        top += size.y;
    }
    if (const uint32_t pages = FrameGetChild(frame, ATTRIB_FRAME_CHILD_PAGES)) {
        MathVec2 at = {0.0f, 0.0f}, dims = {w, h - top > 0.0f ? h - top : 0.0f};
        FrameSetRect(pages, &at, &dims);
    }
}

}  // namespace

uint32_t* AttribFrameRememberedPage() { return &s_rememberedPage; }

uint32_t AttribFrameGetStartPage(uint32_t* remembered, bool mobileHud) {
    if (*remembered >= ATTRIB_PAGE_NONE) return mobileHud ? ATTRIB_PAGE_DECK : ATTRIB_PAGE_FACTIONS;
    if (*remembered == ATTRIB_PAGE_DECK && !mobileHud) *remembered = ATTRIB_PAGE_FACTIONS;
    return *remembered;
}

const char16_t* AttribFrameFormatProfessions(uint32_t primary, uint32_t secondary) {
    if (primary >= CHAR_PROFESSIONS) primary = 0;
    if (secondary >= CHAR_PROFESSIONS) secondary = 0;
    if (!primary) return nullptr;
    if (!secondary) return TextCode(ConstCharGetProfessionName(primary));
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
    WindowRec* window = hdr->param ? (WindowRec*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        window = new WindowRec{hdr->frameId, 0, {}};
        *hdr->param = (uintptr_t)window;
        CreateWindow(window);
        SelectAgent(window, IGmAttribPage::ReadControlledAgent());
        FrameSubscribeMsg(hdr->frameId, ATTRIB_MSG_PROFESSIONS);
        FrameSubscribeMsg(hdr->frameId, ATTRIB_MSG_SELECT_AGENT);
        break;
    case FRAME_MSG_DESTROY:
        delete window;
        *hdr->param = 0;
        break;
    case ATTRIB_MSG_PROFESSIONS:
        if (window && p1 && *(const uint32_t*)p1 == window->agent) RefreshProfessions(window);
        return;
    case ATTRIB_MSG_SELECT_AGENT:
        if (window) SelectAgent(window, (uint32_t)(uintptr_t)p1);
        return;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n && n->childCode == ATTRIB_FRAME_CHILD_PAGES && n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
            const int32_t page = CtlPageGetSelected(n->frameId);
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
