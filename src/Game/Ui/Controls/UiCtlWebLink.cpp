/*
 * Shows a text button that leads to a web page. A WebLink in the frame's class word remembers the
 * target; the messages that set one check it and end in WebLink::Set, which stores it and renews
 * the tip. A click builds the address afresh from the stored target and broadcasts it.
 * UiCtlWebLinkBuildUrl serves both the tip and the click, so the two agree, and
 * UiCtlWebLinkTipText shortens the address for show. FRAME_MSG_CREATE has to come first, as it
 * makes both the object and the label.
 */
#include "Game/Ui/Controls/UiCtlWebLink.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Url.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Controls/UiTip.h"

namespace {

constexpr uint32_t WEB_LINK_MISSION_MAPS = 2;
constexpr uint32_t WEB_LINK_MISSION_KIND_EXPLORABLE = 2;
constexpr uint32_t WEB_LINK_DEFAULT_URL = 4;
constexpr uint32_t WEB_LINK_LABEL_STYLE = 0x300;
constexpr uint32_t WEB_LINK_LABEL_TEXT = 3;
constexpr uint32_t WEB_LINK_LITERAL_TEXT = 8;
constexpr uint32_t WEB_LINK_TIP_STYLE = 0x2000;
constexpr uint32_t WEB_LINK_CHILD = 0;
constexpr float WEB_LINK_TALL = 8.0f;
constexpr uint32_t WEB_LINK_PAGE_CHARS = 200;

// The state of one link frame, owned by the class word from create to destroy.
struct WebLink {
    explicit WebLink(uint32_t id) : frameId(id) {}
    uint32_t frameId;
    uint32_t pageIsAvailable = 1;
    // UI_CTL_WEB_LINK_TYPES stands for no target yet: RenewTip does nothing for it and
    // UiCtlWebLinkBuildUrl asserts against it.
    UiCtlWebLinkType linkType = UI_CTL_WEB_LINK_TYPES;
    std::u16string guild;
    uint32_t value = 0, missionMap = 0;

    // The guild pointer leads into this object's string, so the result is good only until the next
    // Set or the object's end.
    UiCtlWebLinkTarget Target() const { return {linkType, value, missionMap, guild.c_str()}; }

    void Set(UiCtlWebLinkType type, uint32_t v, uint32_t map, const char16_t* name) {
        // A change of type drops the old guild name, since the other types pass no name that would
        // replace it.
        if (type != linkType) {
            guild.clear();
            value = missionMap = 0;
        }
        linkType = type;
        value = v;
        missionMap = map;
        // The name is copied, so the caller's string need not outlive the call. A null name leaves
        // the present one.
        if (name) guild = name;
        if (!pageIsAvailable) {
            pageIsAvailable = 1;
            FrameNotifyParent(frameId, UI_CTL_WEB_LINK_NOTIFY_AVAILABLE, (void*)(uintptr_t)1, nullptr);
        }
        // Comes last, because the tip is built from the fields stored above.
        RenewTip();
    }

    // Builds the address, shortens it, wraps it as the string parameter of a coded text and hangs
    // that on the label, not on the link frame itself.
    void RenewTip() {
        if (linkType == UI_CTL_WEB_LINK_TYPES) return;
        char url[UI_CTL_WEB_LINK_URL_CHARS];
        UiCtlWebLinkBuildUrl(Target(), url);
        char16_t tip[UI_CTL_WEB_LINK_URL_CHARS];
        UiCtlWebLinkTipText(url, tip, UI_CTL_WEB_LINK_URL_CHARS);
        Array<char16_t> coded;
        TextCodeFormatToBuffer(&coded, WEB_LINK_LITERAL_TEXT, TEXT_PARAM_STR1, tip, TEXT_PARAM_END);
        // The tip's data size is in bytes: 12 coded characters make 24.
        if (uint32_t label = FrameGetChild(frameId, WEB_LINK_CHILD))
            FrameSetTip(label, WEB_LINK_TIP_STYLE, UiTipProc, coded.Ptr(), coded.Count() * sizeof(char16_t));
    }

    void Click() {
        ASSERT_TEXT(pageIsAvailable, "m_pageIsAvailable");
        // A local buffer: the address is good only while the broadcast runs, so a receiver that
        // needs it longer must copy it.
        char url[UI_CTL_WEB_LINK_URL_CHARS];
        UiCtlWebLinkBuildUrl(Target(), url);
        // The root opens it: only an http or https address, after the player's consent.
        FrameBroadcastMsg(UI_CTL_WEB_LINK_OPEN_URL_MSG, url, nullptr);
    }
};

WebLink* Get(const FrameMsgHdr* hdr) { return hdr->param && *hdr->param ? (WebLink*)*hdr->param : nullptr; }

void Arrange(uint32_t frameId, const FrameSizedMsg* m) {
    const uint32_t label = FrameGetChild(frameId, WEB_LINK_CHILD);
    if (!label) return;
    MathVec2 max = {m->clientW, m->clientH}, size = {0, 0};
    FrameGetDesiredSize(&size, label, &max);
    // The label keeps its desired width but takes the full height: in a client of 200 x 28, a
    // label that wants 90 x 20 gets 90 x 28, and the space to its right stays outside it.
    const MathVec2 off = {0.0f, 0.0f}, placed = {size.x, m->clientH};
    FrameSetRect(label, &off, &placed);
}

}  // namespace

// Fills url, which must hold UI_CTL_WEB_LINK_URL_CHARS characters. A plain URL id is looked up
// directly; the other types first make a page name, such as "Game_link:Skill_42" for skill 42, and
// UrlBuild turns that into the address at the end.
void UiCtlWebLinkBuildUrl(const UiCtlWebLinkTarget& target, char* url) {
    char page[WEB_LINK_PAGE_CHARS] = {};
    switch (target.type) {
        case UI_CTL_WEB_LINK_URL: UrlGet(target.value, UI_CTL_WEB_LINK_URL_CHARS, url); break;
        case UI_CTL_WEB_LINK_CHALLENGE: snprintf(page, sizeof(page), "Game_link:Quest_%u", target.value); break;
        case UI_CTL_WEB_LINK_GUILD: {
            const uint32_t bytes = StrUtf8Size(target.guild);
            std::string utf8(bytes, '\0');
            StrUnicodeToUtf8(utf8.data(), target.guild, bytes);
            // Room for the name after "Guild:"; UrlEncode cuts a longer one at a whole byte.
            char encoded[WEB_LINK_PAGE_CHARS - 6];
            // The buffer has 194 bytes, so 193 characters and the ending zero; with the 6 of
            // "Guild:" that makes exactly the 200 of page.
            UrlEncode(encoded, sizeof(encoded), utf8.c_str());
            snprintf(page, sizeof(page), "Guild:%s", encoded);
            break;
        }
        case UI_CTL_WEB_LINK_MISSION: {
            // For mission 7, map 0 gives "Game_link:Outpost_7". Map 1 gives
            // "Game_link:Explorable_7" when the mission's kind is 2, and "Game_link:Mission_7" for
            // another kind or when there is no data.
            const char* format = "Game_link:Outpost_%u";
            if (target.missionMap) {
                const ConstMissionClientData* data = ConstMissionGetClientData(target.value);
                format = data && data->kind == WEB_LINK_MISSION_KIND_EXPLORABLE ? "Game_link:Explorable_%u"
                                                                                 : "Game_link:Mission_%u";
            }
            snprintf(page, sizeof(page), format, target.value);
            break;
        }
        case UI_CTL_WEB_LINK_SKILL: snprintf(page, sizeof(page), "Game_link:Skill_%u", target.value); break;
        case UI_CTL_WEB_LINK_PROFESSION:
            snprintf(page, sizeof(page), "Game_link:Skills_for_profession_%u", target.value);
            break;
        case UI_CTL_WEB_LINK_TYPES: ASSERT_TEXT(false, "LINK_TYPES != m_linkType"); break;
        default: FATAL_SWITCH(linkType); break;
    }
    // A plain URL has already been written by UrlGet and must not be replaced by a wiki page with
    // an empty name.
    if (target.type != UI_CTL_WEB_LINK_URL) UrlBuild(URL_ID_WIKI_PAGE, page, UI_CTL_WEB_LINK_URL_CHARS, url);
    ASSERT_TEXT(url[0], "urlText[0]");
}

void UiCtlWebLinkTipText(const char* url, char16_t* out, uint32_t chars) {
    // The addresses here are https ones: that scheme goes as well as http, or a wiki page
    // would show only "https:".
    const char* rest = url;
    for (const char* scheme : {"http://", "https://"})
        if (!strncasecmp(url, scheme, strlen(scheme))) rest = url + strlen(scheme);
    std::string shown = rest;
    // A wiki address is cut at its first slash, which leaves the host; others keep their path.
    // Without a slash, find gives npos and substr keeps the whole text.
    if (shown.find("wiki.") != std::string::npos) shown = shown.substr(0, shown.find('/'));
    StrUtf8ToUnicode(out, shown.c_str(), chars);
}

void UiCtlWebLinkProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frameId = hdr->frameId;
    WebLink* link = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!*hdr->param, "!*hdr.param");
            link = new WebLink(frameId);
            *hdr->param = (uintptr_t)link;
            const uint32_t label = FrameCreate(frameId, WEB_LINK_LABEL_STYLE, WEB_LINK_CHILD, CtlTextBtnProc, nullptr, nullptr);
            CtlTextBtnSetText(label, TextCode(WEB_LINK_LABEL_TEXT));
            // The link starts out on a default address. This has to follow the label's creation,
            // or RenewTip would find no label to put the tip on.
            link->Set(UI_CTL_WEB_LINK_URL, WEB_LINK_DEFAULT_URL, 0, nullptr);
            FrameSubscribeMsg(frameId, FRAME_MSG_UI_SCALE);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete link;
            *hdr->param = 0;
            break;
        case FRAME_MSG_UI_SCALE:
            if (link) link->RenewTip();
            break;
        case FRAME_MSG_SIZED: Arrange(frameId, (const FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            const uint32_t label = FrameGetChild(frameId, WEB_LINK_CHILD);
            if (!m->result || !label) return;
            const MathVec2 max = {m->availW, m->availH};
            FrameGetDesiredSize(m->result, label, &max);
            // The extra height goes to the label, since Arrange stretches it over the client: a
            // label 20 high makes the frame ask for 28.
            if (hdr->style & UI_CTL_WEB_LINK_STYLE_TALL) m->result->y += WEB_LINK_TALL;
            return;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // Notifications of other children take the default way, while the label's end here,
            // whether or not they are handled.
            if (!link || !n || n->childCode != WEB_LINK_CHILD) break;
            if (n->notifyId == CTL_TEXT_BTN_NOTIFY_CLICK) link->Click();
            else if (n->notifyId == CTL_TEXT_BTN_NOTIFY_RESOLVED)
                FrameNotifyParent(frameId, UI_CTL_WEB_LINK_NOTIFY_RESOLVED, n->p1, nullptr);
            return;
        }
        case UI_CTL_WEB_LINK_MSG_SET_URL: {
            // The id travels in p1 itself, as it does for the challenge, skill and profession
            // messages; the guild and mission messages pass a pointer.
            const uint32_t id = (uint32_t)(uintptr_t)p1;
            ASSERT_TEXT(id != URL_ID_NONE, "urlId != URL_ID_NONE");
            ASSERT_TEXT(id < URL_IDS, "urlId < URL_IDS");
            link->Set(UI_CTL_WEB_LINK_URL, id, 0, nullptr);
            return;
        }
        case UI_CTL_WEB_LINK_MSG_SET_CHALLENGE: {
            const uint32_t id = (uint32_t)(uintptr_t)p1;
            ASSERT_TEXT(id < UI_CTL_WEB_LINK_CHALLENGES, "challengeId < CHALLENGES");
            link->Set(UI_CTL_WEB_LINK_CHALLENGE, id, 0, nullptr);
            return;
        }
        case UI_CTL_WEB_LINK_MSG_SET_GUILD: {
            const char16_t* name = (const char16_t*)p1;
            ASSERT_TEXT(name, "guildName");
            ASSERT_TEXT(name[0], "guildName[0]");
            // A guild is known by its name alone, so the value and map are 0 and go unread when
            // the address is built.
            link->Set(UI_CTL_WEB_LINK_GUILD, 0, 0, name);
            return;
        }
        case UI_CTL_WEB_LINK_MSG_SET_MISSION: {
            ASSERT_TEXT(p1, "msg");
            const UiCtlWebLinkMission* m = (const UiCtlWebLinkMission*)p1;
            ASSERT_TEXT(m->missionId < MISSIONS, "msg.missionId < MISSIONS");
            // The map is 0 or 1: 0 for the outpost page, 1 for the mission or explorable one.
            ASSERT_TEXT(m->missionMap < WEB_LINK_MISSION_MAPS, "msg.missionMap < MISSION_MAPS");
            link->Set(UI_CTL_WEB_LINK_MISSION, m->missionId, m->missionMap, nullptr);
            return;
        }
        case UI_CTL_WEB_LINK_MSG_SET_SKILL: {
            const uint32_t id = (uint32_t)(uintptr_t)p1;
            ASSERT_TEXT(id < SKILLS, "skillId < SKILLS");
            link->Set(UI_CTL_WEB_LINK_SKILL, id, 0, nullptr);
            return;
        }
        case UI_CTL_WEB_LINK_MSG_SET_PROFESSION: {
            const uint32_t id = (uint32_t)(uintptr_t)p1;
            ASSERT_TEXT(id < CHAR_PROFESSIONS, "professionId < CHAR_PROFESSIONS");
            link->Set(UI_CTL_WEB_LINK_PROFESSION, id, 0, nullptr);
            return;
        }
        case UI_CTL_WEB_LINK_MSG_GET_TEXT: {
            ASSERT_TEXT(p2, "decodedText");
            Array<char16_t>* out = (Array<char16_t>*)p2;
            char16_t text[UI_CTL_WEB_LINK_URL_CHARS] = {};
            if (uint32_t label = FrameGetChild(frameId, WEB_LINK_CHILD))
                CtlTextBtnGetText(label, text, UI_CTL_WEB_LINK_URL_CHARS);
            // The ending zero is copied too. Without a label the zeroed buffer gives an empty
            // string, so the caller gets an array of one element.
            out->Copy(text, StrLen(text) + 1);
            return;
        }
        case UI_CTL_WEB_LINK_MSG_GET_AVAILABLE:
            ASSERT_TEXT(p2, "pageIsAvailable");
            *(uint32_t*)p2 = link->pageIsAvailable;
            return;
        case UI_CTL_WEB_LINK_MSG_SET_LABEL:
            // Changes the words shown; the target and its tip stay as they are.
            if (uint32_t label = FrameGetChild(frameId, WEB_LINK_CHILD)) CtlTextBtnSetText(label, (const char16_t*)p1);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
