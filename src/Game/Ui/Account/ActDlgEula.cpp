/*
 * Shows a territory's agreement as a list of line controls above an accept and a decline button,
 * and decides whether an account has to be asked at all. Load opens the file and locks its text,
 * LayOut splits the text into lines for the current width, and Release gives text and file back. A
 * change of the interface scale repeats that whole cycle, while a resize only lays out again. The
 * player's answer goes to the parent, with the agreement's version if it was accepted.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstStore.h"
#include "Game/Ui/Account/ActEula.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"

// The dialog holds the agreement file open and its text locked from creation (and each
// reload) until it goes; the line items point into that text, so they are cleared before
// the text is released.

namespace {

constexpr uint32_t EULA_TEXT_TITLE = 82, EULA_TEXT_ACCEPT = 83, EULA_TEXT_DECLINE = 84;
constexpr uint32_t EULA_TITLE_STYLE = 8;
constexpr uint32_t EULA_LINE_LAYOUT_STYLE = 9;
constexpr uint32_t EULA_LINE_DRAW_STYLE = 16;
constexpr uint32_t EULA_LINE_LAYER = 6;
constexpr uint32_t EULA_VIEW_STYLE = 0x20000;
constexpr uint32_t EULA_ACCEPT_STYLE = 0x44000, EULA_DECLINE_STYLE = 0x42000;
constexpr uint32_t EULA_LANGUAGES = 11;  // the row's files by language id
constexpr float EULA_SCROLL_ROOM = 20.0f;
constexpr float EULA_LAYOUT_HEIGHT = 100000.0f;

class CActDlgEula : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnDestroy() override { Release(); }
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void OnUiScale(void*) override;

private:
    void Load();
    void Release();
    void LayOut();
    uint32_t Page() const;

    uint32_t m_territory = 0;
    // Owned by the dialog and closed in Release. It can be open while m_text is null, when the
    // file held no usable text.
    HFile m_file = nullptr;
    // Locked memory of m_file, starting at the byte-order mark; m_chars counts that mark too.
    const char16_t* m_text = nullptr;
    uint32_t m_chars = 0;
    uint32_t m_version = 0;
    float m_width = 0.0f;  // the client width the lines were laid out for
};

void CActDlgEula::OnCreate(void* p1, uint32_t) {
    // p1 points to the creation parameter, and that parameter is the territory number itself, not
    // an address to follow. A null p1 gives territory 0.
    m_territory = (uint32_t)(uintptr_t)(p1 ? *(void* const*)p1 : nullptr);
    ASSERT_TEXT(m_territory < CONST_EULA_TERRITORIES, "m_territory < TERRITORIES");
    const uint32_t frame = m_frameId;
    uint32_t title = FrameCreate(frame, 0, ACT_DLG_EULA_TITLE, CtlTextProc, (void*)TextCode(EULA_TEXT_TITLE), u"TxtTitle");
    FrameSetTextStyle(title, EULA_TITLE_STYLE);
    // The view creates a frame list as its page; that list is what Page returns and what the lines
    // are added to.
    CtlViewFrameDesc page = {0, CtlFrameListProc, nullptr};
    FrameCreate(frame, EULA_VIEW_STYLE, ACT_DLG_EULA_TEXT, UiCtlViewProc, &page, u"TxtEula");
    FrameCreate(frame, EULA_ACCEPT_STYLE, ACT_DLG_EULA_ACCEPT, UiCtlBtnProc, (void*)TextCode(EULA_TEXT_ACCEPT),
                u"BtnAccept");
    FrameCreate(frame, EULA_DECLINE_STYLE, ACT_DLG_EULA_DECLINE, UiCtlBtnProc, (void*)TextCode(EULA_TEXT_DECLINE),
                u"BtnDecline");
    FrameApplyForm(frame, u"ActDlgEula");
    FrameSubscribeMsg(frame, FRAME_MSG_UI_SCALE);
    // Loading comes after the buttons exist because it sets the state of the accept button.
    // Nothing is laid out yet: m_width is still 0 until the first OnSized.
    Load();
}

uint32_t CActDlgEula::Page() const {
    const uint32_t page = CtlViewGetPage(FrameGetChild(m_frameId, ACT_DLG_EULA_TEXT));
    ASSERT_TEXT(page, "list");
    return page;
}

// Expects nothing to be held, so a reload has to go through Release first.
void CActDlgEula::Load() {
    ASSERT_TEXT(!m_file, "!m_file");
    ASSERT_TEXT(!m_text, "!m_text");
    const ConstEula* row = ConstEulaGet(m_territory);
    const uint32_t language = TextGetLanguage();
    char16_t path[3];
    // A language without an entry of its own falls back to the first file: id 10 picks files[10],
    // id 11 picks files[0].
    MakeArchiveFilePath(row->files[language < EULA_LANGUAGES ? language : 0], path);
    uint32_t error = 0;
    m_file = FileOpen(path, FILE_OPEN_READ, &error);
    if (m_file) {
        uint32_t chars = 0;
        const char16_t* text = FileLockText(m_file, &chars);
        // The locked text starts with its byte-order mark; a file of nothing else holds no text.
        if (text && chars > 1) {
            m_text = text;
            m_chars = chars;
        } else if (text) {
            // Unlocked at once, because Release unlocks only what m_text points to and m_text
            // stays null here.
            FileUnlockData(m_file, text);
        }
    }
    if (!m_text) LogMsg(LOG_ERROR, u"ActDlgEula: no agreement text for territory %u, language %u", m_territory, language);
    m_version = row->version;
    // Without a text there is nothing to agree to, so only declining is possible.
    FrameEnable(FrameGetChild(m_frameId, ACT_DLG_EULA_ACCEPT), m_text != nullptr);
}

void CActDlgEula::Release() {
    // The text is unlocked while its file is still open. Both pointers end as null, which lets
    // Release run twice and satisfies the asserts in Load.
    if (m_text) FileUnlockData(m_file, m_text);
    m_text = nullptr;
    m_chars = 0;
    if (m_file) HandleClose(HandleOf(m_file));
    m_file = nullptr;
}

void CActDlgEula::OnUiScale(void*) {
    // The lines point into the text: they go before it does.
    CtlSendMsg85(Page());
    Release();
    Load();
    // A reload need not be followed by a resize, so the lines are rebuilt here for the width kept
    // from the last one.
    LayOut();
}

void CActDlgEula::OnSized(void* p1) {
    // The width is stored even if there is no text to lay out.
    m_width = ((const FrameSizedMsg*)p1)->clientW;
    LayOut();
}

void CActDlgEula::LayOut() {
    if (!m_text || m_width <= 0.0f) return;
    // The byte-order mark is skipped: 5001 stored characters give 5000 to lay out. Load keeps a
    // text only if it has more than the mark, so the count is at least 1.
    ActDlgEulaLayOutLines(Page(), m_text + 1, m_chars - 1, m_width);
}

void CActDlgEula::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m || m->notifyId != CTL_BTN_NOTIFY_CLICK) return;
    if (m->childCode != ACT_DLG_EULA_ACCEPT && m->childCode != ACT_DLG_EULA_DECLINE) return;
    // Both buttons are disabled before the parent is told, so a second click cannot send a second
    // answer.
    FrameEnable(FrameGetChild(m_frameId, ACT_DLG_EULA_ACCEPT), false);
    FrameEnable(FrameGetChild(m_frameId, ACT_DLG_EULA_DECLINE), false);
    if (m->childCode == ACT_DLG_EULA_ACCEPT)
        FrameNotifyParent(m_frameId, ACT_DLG_EULA_NOTIFY_ACCEPTED, (void*)(uintptr_t)m_version, nullptr);
    else FrameNotifyParent(m_frameId, ACT_DLG_EULA_NOTIFY_DECLINED, nullptr, nullptr);
}

// A line of the agreement: its characters drawn into its own rect.
class CActDlgEulaLine : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        const FrameTextLine* line = p1 ? *(const FrameTextLine* const*)p1 : nullptr;
        ASSERT_TEXT(line, "data.createParam");
        ASSERT_TEXT(line->start, "m_lineData.text");
        // The struct is copied because the array it comes from is local to ActDlgEulaLayOutLines.
        // Its start pointer still leads into the agreement text, which has to outlive this
        // control.
        m_line = *line;
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UI_SCALE);
    }
    void OnContentBuild(void* p1) override {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        // The message names the layers to build as a bit mask; layer 6 is bit 0x40, and a build
        // without it needs no text.
        if (!(m->layers & (1u << EULA_LINE_LAYER))) return;
        FrameContentAddText(m_frameId, m_line.start, (int32_t)m_line.drawnCount, &m->client, 0, EULA_LINE_DRAW_STYLE, 0,
                            0, nullptr, nullptr, EULA_LINE_LAYER);
    }
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m->result) return;
        // Only the extent of the rect counts, not its position: a line from y 32 to y 48 measures
        // 16 + 2 = 18 high.
        const MathRect& r = m_line.rect;
        ASSERT_TEXT(r.x1 >= r.x0 && r.y1 >= r.y0, "MathRectIsValid(rect)");
        *m->result = {r.x1 - r.x0, r.y1 - r.y0 + 2.0f};
    }

private:
    FrameTextLine m_line = {};
};

}  // namespace

// Replaces the lines of the page, so it can be called again for a new width. The text must stay
// valid until the page is cleared, since the items keep pointers into it.
uint32_t ActDlgEulaLayOutLines(uint32_t page, const char16_t* text, uint32_t chars, float width) {
    CtlSendMsg85(page);
    Array<FrameTextLine> lines;
    FrameTextLayoutParams params = {FRAME_TEXT_PARAM_LINES, nullptr, nullptr, &lines, nullptr};
    // A page 620 wide wraps its lines at 600. The height is far beyond a visible page, as the list
    // scrolls.
    const MathRect rect = {0.0f, 0.0f, width - EULA_SCROLL_ROOM, EULA_LAYOUT_HEIGHT};
    MathVec2 size;
    FrameMeasureText(&size, page, text, (int32_t)chars, &rect, 0, EULA_LINE_LAYOUT_STYLE, 0, &params);
    for (uint32_t i = 0; i < lines.Count(); ++i) CtlFrameListAddItem(page, 0, i, ActDlgEulaLineProc, &lines[i]);
    return lines.Count();
}

uint32_t ActEulaCheckAccount(uint32_t territory, uint32_t acceptedVersion) {
    // The unknown territory is let through before the range check, which would otherwise be free
    // to report it as bad.
    if (territory == ACT_EULA_TERRITORY_UNKNOWN) return ACT_EULA_ACCEPTED;
    if (territory >= CONST_EULA_TERRITORIES) {
        LogMsg(LOG_ERROR, u"ActEulaCheckAccount: territory %u has no agreement", territory);
        return ACT_EULA_BAD_TERRITORY;
    }
    const uint32_t version = ConstEulaGet(territory)->version;
    // Version 0 means there is nothing to accept. Otherwise any difference asks again, not just an
    // older version: with a current version of 3, an accepted 2 or 4 asks and 3 does not.
    return version != 0 && version != acceptedVersion ? ACT_EULA_ASK : ACT_EULA_ACCEPTED;
}

void ActDlgEulaProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc;
        // The message ends here; it only names the base class and does not go on to an instance.
        return;
    }
    UiCtlInstance<CActDlgEula>(hdr, p1, p2);
}

void ActDlgEulaLineProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        FrameDefProc(hdr, p1, p2);
        // Runs after the default handling, so the line's own size is the final one; without an
        // instance the default stands.
        if (UiCtl* ctl = hdr->param && *hdr->param ? UiCtlInstanceGet(hdr) : nullptr) ctl->OnMeasure(p1);
        return;
    }
    UiCtlInstance<CActDlgEulaLine>(hdr, p1, p2);
}
