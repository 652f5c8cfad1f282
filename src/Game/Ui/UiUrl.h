// Opening web addresses from the interface: windows broadcast UI_MSG_OPEN_URL with an
// address, and the root frame opens it in the system's browser, after the warning dialog
// while the player keeps the warning on. Only http and https addresses are ever opened:
// anything else (a file, a script, an empty address) is logged and refused, as the address
// may come from a server's text. Interactive thread only.
#pragma once

#include <cstdint>

// p1 -> the 8-bit address (valid during the broadcast).
constexpr uint32_t UI_MSG_OPEN_URL = 0x10000180;
constexpr uint32_t UI_MSG_OPEN_URL_CANCELLED = 0x10000181;  // p1 -> the address
constexpr uint32_t UI_MSG_OPEN_URL_OPENED = 0x10000182;     // p1 -> the address

// The address of a URL id (1 to 51; fatal "urlId != URL_ID_NONE", "urlId < URL_IDS").
void UiOpenUrl(uint32_t urlId);
// An address the caller gives; null or empty is logged and refused.
void UiOpenUrlA(const char* url);
void UiOpenUrlW(const char16_t* url);
// An address the player neither typed nor chose from the program's own list (a link in an
// announcement from the archive): only an absolute http or https address goes on, and the
// root opens it only after its warning, which then names the address's host, whatever the
// warning preferences say. Anything else is logged and ignored.
void UiOpenUrlConfirmW(const char16_t* url);
// Whether the address names a wiki page (holds "wiki.").
bool UiUrlIsWiki(const char* url);
// Whether the address is one the interface opens: http:// or https:// (in any case) and a
// host after it.
bool UiUrlIsOpenable(const char* url);

// The host of an openable address (after any user name, without the port), into host
// (hostChars with the terminator); false when the address is not openable or the host does
// not fit.
bool UiUrlGetHost(const char* url, char* host, uint32_t hostChars);

// p2 of UI_MSG_OPEN_URL: the warning is shown whatever the preferences, naming the host.
constexpr uint32_t UI_URL_FLAG_CONFIRM = 0x1;

// The root frame's part: UI_MSG_OPEN_URL arrived at root (flags its p2), and the URL dialog
// (child UI_URL_DIALOG_CODE of root) notified it.
void UiUrlOnOpenMsg(uint32_t root, const char* url, uint32_t flags = 0);
void UiUrlOnDialogNotify(uint32_t dialog, uint32_t notifyId);
constexpr uint32_t UI_URL_DIALOG_CODE = 9;
