#include "Game/Alert/Box/AlertBox.h"

#include "Base/Services/Url.h"
#include "Game/Const/Const.h"

// The two layouts, in design units of 600 x 200, and their colours (0xAARRGGBB).

namespace {

constexpr int32_t ALERT_DESIGN_WIDTH = 600;
constexpr int32_t ALERT_DESIGN_HEIGHT = 200;
constexpr uint32_t ALERT_URL_CHARS = 260;
constexpr uint32_t ALERT_COLOUR_FACE = 0xFFECE9D8;
constexpr uint32_t ALERT_COLOUR_TEXT = 0xFF000000;
constexpr uint32_t ALERT_COLOUR_LINK = 0xFF003399;
constexpr uint32_t ALERT_COLOUR_LINK_HOVER = 0xFFFF3300;
// A question's second button carries this mark; it has no behaviour of its own.
constexpr uint32_t ALERT_CTL_SECOND = 0x002;

void (*s_minimizeGame)() = nullptr;

}  // namespace

void AlertSetGameMinimizer(void (*minimize)()) { s_minimizeGame = minimize; }

bool CAlertBox::Open(Kind kind, const char* message, const char* second, uint32_t linkId) {
    m_kind = kind;
    m_linkId = linkId;
    if (!CreateDesign(ConstTxtEmbGet(TEXTEMB_PRODUCT), ALERT_DESIGN_WIDTH, ALERT_DESIGN_HEIGHT, ALERT_DESIGN_WIDTH,
                      ALERT_DESIGN_HEIGHT, true)) {
        return false;
    }
    char url[ALERT_URL_CHARS];
    UrlGet(linkId, ALERT_URL_CHARS, url);
    const uint32_t button = DN_CTL_HOVERABLE;
    Add(DnCtlCreateBox(0, {0, 0, ALERT_DESIGN_WIDTH, ALERT_DESIGN_HEIGHT}, ALERT_COLOUR_FACE));
    if (kind == ALERT_MESSAGE) {
        AddText(0, {16, 16, 584, 128}, ALERT_COLOUR_TEXT, DN_TEXT_WRAP, message);
        Add(DnCtlCreateButton(ALERT_ID_OK, {262, 167, 338, 190}, button | DN_CTL_DEFAULT, ALERT_COLOUR_FACE,
                              ALERT_COLOUR_TEXT, ConstTxtEmbGet(TEXTEMB_ALERT_OK)));
        Add(DnCtlCreateLink(ALERT_ID_LINK, {16, 128, 584, 144}, 0, ALERT_COLOUR_LINK, ALERT_COLOUR_LINK_HOVER,
                            DN_TEXT_ITALIC, url));
    } else {
        AddText(0, {16, 16, 584, 96}, ALERT_COLOUR_TEXT, DN_TEXT_WRAP, message);
        AddText(0, {16, 128, 584, 144}, ALERT_COLOUR_TEXT, DN_TEXT_WRAP, second);
        Add(DnCtlCreateButton(ALERT_ID_OK, {220, 167, 296, 190}, button | DN_CTL_DEFAULT, ALERT_COLOUR_FACE,
                              ALERT_COLOUR_TEXT, ConstTxtEmbGet(TEXTEMB_YES)));
        Add(DnCtlCreateButton(ALERT_ID_NO, {304, 167, 380, 190}, button | ALERT_CTL_SECOND, ALERT_COLOUR_FACE,
                              ALERT_COLOUR_TEXT, ConstTxtEmbGet(TEXTEMB_NO)));
        Add(DnCtlCreateLink(ALERT_ID_LINK, {16, 96, 584, 128}, 0, ALERT_COLOUR_LINK, ALERT_COLOUR_LINK_HOVER,
                            DN_TEXT_ITALIC, url));
    }
    FocusFirst();
    return true;
}

// Focus on the first control that takes it, as a forward move from no focus does.
void CAlertBox::FocusFirst() {
    for (uint32_t i = 0; i < Count(); ++i) DnDlgSetFlags(this, At(i), 0, DN_CTL_FOCUSED | DN_CTL_DRAW_DEFAULT);
    DnDlgOnEvent(this, {OS_INPUT_KIND_KEY_DOWN, 0, 0, OS_INPUT_KEY_RIGHT, 0, nullptr});
}

void CAlertBox::Run() {
    while (!m_closed && IsOpen() && OsWindowPumpMessages(true)) {
    }
}

void CAlertBox::OnCommand(uint32_t id) {
    if (id == ALERT_ID_LINK) {
        // The address comes from the program's own table; it opens as one argument of the
        // system's opener, never through a shell. The buttons take the focus back.
        if (s_minimizeGame) s_minimizeGame();
        UrlOpenId(m_linkId);
        FocusFirst();
        return;
    }
    if (id != ALERT_ID_OK && id != ALERT_ID_NO) return;
    m_result = m_kind == ALERT_QUESTION && id == ALERT_ID_OK;
    m_closed = true;
}

void AlertShowMessage(const char* message, uint32_t linkId) {
    CAlertBox box;
    if (box.Open(CAlertBox::ALERT_MESSAGE, message, nullptr, linkId)) box.Run();
    box.Destroy();
}

bool AlertAskYesNo(const char* message, const char* second, uint32_t linkId) {
    CAlertBox box;
    if (box.Open(CAlertBox::ALERT_QUESTION, message, second, linkId)) box.Run();
    box.Destroy();
    return box.m_result;
}
