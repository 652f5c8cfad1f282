// The web link: a clickable text that opens a web page about a game thing (a page of the URL
// table, a quest, a guild, an outpost or mission, a skill, a profession's skills) with the
// page's address as its tooltip. A click hands the address to the interface's URL opener
// (the root frame's UI_MSG_OPEN_URL), which opens only http and https addresses and asks the
// player first. Interactive thread only; a bound broken by the caller is fatal.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void UiCtlWebLinkProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    UI_CTL_WEB_LINK_MSG_SET_URL = 85,         // p1 a URL id (1..51)
    UI_CTL_WEB_LINK_MSG_SET_CHALLENGE = 86,   // p1 a challenge id
    UI_CTL_WEB_LINK_MSG_SET_GUILD = 87,       // p1 -> the guild's name (not empty)
    UI_CTL_WEB_LINK_MSG_SET_MISSION = 88,     // p1 -> UiCtlWebLinkMission
    UI_CTL_WEB_LINK_MSG_SET_SKILL = 89,       // p1 a skill id
    UI_CTL_WEB_LINK_MSG_SET_PROFESSION = 90,  // p1 a profession
    UI_CTL_WEB_LINK_MSG_GET_TEXT = 91,        // p2 -> Array<char16_t>: the label's display text
    UI_CTL_WEB_LINK_MSG_GET_AVAILABLE = 92,   // p2 -> uint32_t
    UI_CTL_WEB_LINK_MSG_SET_LABEL = 93,       // p1 -> coded text
};
constexpr uint32_t UI_CTL_WEB_LINK_NOTIFY_AVAILABLE = 7;  // p1 1: the page is available again
constexpr uint32_t UI_CTL_WEB_LINK_NOTIFY_RESOLVED = 8;   // the label's text resolved
// The interface's URL opener message (UI_MSG_OPEN_URL of Game/Ui/UiUrl.h, p1 -> the 8-bit
// address), which the root frame answers; the controls sit below the interface and name its
// number here (a test pins the two together).
constexpr uint32_t UI_CTL_WEB_LINK_OPEN_URL_MSG = 0x10000180;
constexpr uint32_t UI_CTL_WEB_LINK_STYLE_TALL = 0x1000;   // measured 8 taller
constexpr uint32_t UI_CTL_WEB_LINK_CHALLENGES = 1453;    // challenge ids run below this

struct UiCtlWebLinkMission {
    uint32_t missionId;
    uint32_t missionMap;  // 0 the outpost, 1 the mission or explorable area
};

enum UiCtlWebLinkType : uint32_t {
    UI_CTL_WEB_LINK_URL,
    UI_CTL_WEB_LINK_CHALLENGE,
    UI_CTL_WEB_LINK_GUILD,
    UI_CTL_WEB_LINK_MISSION,
    UI_CTL_WEB_LINK_SKILL,
    UI_CTL_WEB_LINK_PROFESSION,
    UI_CTL_WEB_LINK_TYPES
};

// What a link names.
struct UiCtlWebLinkTarget {
    UiCtlWebLinkType type;
    uint32_t value;           // URL id, challenge, mission, skill or profession
    uint32_t missionMap;
    const char16_t* guild;    // the guild's name for a guild link
};
constexpr uint32_t UI_CTL_WEB_LINK_URL_CHARS = 256;
// The address of a target into url (UI_CTL_WEB_LINK_URL_CHARS bytes): the URL table's address
// or a wiki page, names form-encoded.
void UiCtlWebLinkBuildUrl(const UiCtlWebLinkTarget& target, char* url);
// The tooltip of an address: without a leading "http://" or "https://" (any case), and cut at
// its first "/" when it names a wiki page.
void UiCtlWebLinkTipText(const char* url, char16_t* out, uint32_t chars);
