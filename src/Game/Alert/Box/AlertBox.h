// The alert box: a small modal message window that needs neither the graphics device nor the
// game's interface (start-up failures, the graphics options). It is a download-layer window
// (self-drawn controls on the window's canvas) with a message, a link to a web address of the
// URL table and OK, or Yes and No. The calling thread owns and pumps it until it closes.
#pragma once

#include <cstdint>

#include "Game/Download/DnWindow.h"

// A message with the link and OK. Returns when the box was closed; at once when no window
// can be shown.
void AlertShowMessage(const char* message, uint32_t linkId);
// A question with a second text, the link, Yes and No: true only when Yes was pressed.
bool AlertAskYesNo(const char* message, const char* second, uint32_t linkId);

// How to minimise the game's window, handed in by the interface root while its graphics
// device and window exist (null otherwise): a link then minimises the game before the
// browser opens, so the page is not hidden behind it. Calling thread only.
void AlertSetGameMinimizer(void (*minimize)());

// The window behind both, for the functions above and the tests that drive it.
class CAlertBox : public CDownloadWindow {
public:
    enum Kind { ALERT_MESSAGE, ALERT_QUESTION };
    enum : uint32_t { ALERT_ID_LINK = 1, ALERT_ID_OK = 2, ALERT_ID_NO = 3 };

    // Makes the window (600 x 200 design units) and its controls; false when no window can
    // be made.
    bool Open(Kind kind, const char* message, const char* second, uint32_t linkId);
    // Pumps until a button closed it or the user closed it from its frame.
    void Run();
    void OnCommand(uint32_t id) override;

    Kind m_kind = ALERT_MESSAGE;
    uint32_t m_linkId = 0;
    bool m_closed = false;
    bool m_result = false;  // the question: Yes was pressed

private:
    void FocusFirst();
};
