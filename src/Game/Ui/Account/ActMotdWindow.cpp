/*
 * Fills the announcement window and decides when it is visible. Creation, a change of UI scale and
 * two application event codes all lead to Build, which fades the window out, gives the list view a
 * new page and adds entries from the profile file, the calendar and the weekly rotations, in that
 * order. It fades back in only if something was added. Build and the callback that adds an entry
 * share the page id and the entry count.
 */
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Services/Profile.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Account/ActMotd.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Base/Rtl/Time.h"

// The window itself: its two children, its border, and the list built again from nothing
// whenever the language, the region or the file may have changed.

namespace {

enum : uint32_t { MOTD_ANNOUNCE = 0, MOTD_LIST = 1 };
constexpr uint32_t MOTD_FILE_ID = 10;
constexpr uint32_t MOTD_TEXT_ANNOUNCE = 33250;
constexpr uint32_t MOTD_TEXT_STYLE_ANNOUNCE = 8;
constexpr uint32_t MOTD_LIST_STYLE = 0x20000;
constexpr uint32_t MOTD_ART_BORDER = 192406;  // nine-part, 128 x 128
constexpr float MOTD_INSET = 16.0f;
constexpr float MOTD_FADE_SECONDS = 0.25f;
// Network results that may change what the list holds.
constexpr uint32_t MOTD_RESULT_REGION = 10;
constexpr uint32_t MOTD_RESULT_CHANGED = 51;

class CActMotd : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnContentBuild(void* p1) override;
    void OnUiScale(void*) override { Build(); }
    void OnAppEvent(void* p1) override;

private:
    void Build();
    static void Add(void* param, const ActMotdEntry& entry);

    uint32_t m_page = 0;
    // Entries added so far in this build, and so also the number of the next item.
    uint32_t m_count = 0;
};

void CActMotd::OnCreate(void*, uint32_t) {
    const uint32_t frame = m_frameId;
    uint32_t announce =
        FrameCreate(frame, 0, MOTD_ANNOUNCE, CtlTextProc, (void*)TextCode(MOTD_TEXT_ANNOUNCE), u"Announce");
    FrameSetTextStyle(announce, MOTD_TEXT_STYLE_ANNOUNCE);
    uint32_t list = FrameCreate(frame, MOTD_LIST_STYLE, MOTD_LIST, UiCtlViewProc, nullptr, u"List");
    CtlViewSetHeader(list, 0, CtlTextMlProc, nullptr);
    FrameSetOpacity(frame, 0.0f);
    FrameSubscribeMsg(frame, FRAME_MSG_UI_SCALE);
    FrameSubscribeMsg(frame, FRAME_MSG_APP_EVENT);
    // Build finds the list by its child code, so the list must exist by now.
    Build();
    FrameApplyForm(frame, u"Motd");
}

void CActMotd::OnContentBuild(void* p1) {
    const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
    // The border belongs to the layer of bit 0; a build of other layers alone adds nothing.
    if (!(m->layers & 1)) return;
    char16_t path[3];
    MakeArchiveFilePath(MOTD_ART_BORDER, path);
    FrameContentAddArtGrid(m_frameId, &m->client, path, {128, 128}, 7, 0, 1, nullptr);
}

void CActMotd::OnAppEvent(void* p1) {
    const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
    if (m && (m->code == MOTD_RESULT_REGION || m->code == MOTD_RESULT_CHANGED)) Build();
}

// Static so that it can serve as the profile reader's ActMotdAddFunc, with the window passed
// through param.
void CActMotd::Add(void* param, const ActMotdEntry& entry) {
    CActMotd* self = (CActMotd*)param;
    // A copy, since the entry is const and `first` is decided here: the first entry of the list
    // opens, whichever source it came from.
    ActMotdEntry item = entry;
    item.first = self->m_count == 0;
    CtlFrameListAddItem(self->m_page, 0, self->m_count++, ActMotdEntryProc, &item);
}

// A rebuild makes new entries, so which ones the player had opened is forgotten and the first is
// open again.
void CActMotd::Build() {
    const uint32_t frame = m_frameId;
    FrameFadeOpacity(frame, 1.0f, 0.0f, MOTD_FADE_SECONDS, 0);
    int32_t region = -1;
    if (NetGameClientGetRegion(&region) == -1) return;  // shown once the server tells the region
    HProfile profile = ProfileCreate();
    char16_t path[3];
    MakeArchiveFilePath(MOTD_FILE_ID, path);
    ProfileAddFile(profile, path);  // a missing file leaves the calendar and the rotations
    const uint32_t list = FrameGetChild(frame, MOTD_LIST);
    CtlViewSetPage(list, 0, CtlFrameListProc, nullptr);
    // Looked up again after the page change, since Add must append to the new page.
    m_page = CtlViewGetPage(list);
    m_count = 0;
    ActMotdReadProfile(profile, ActMotdMask(region, TextGetLanguage()), Add, this);
    // Closed only after the reader has handed over its entries, because their literal texts belong
    // to the profile.
    HandleClose(HandleOf(profile));

    uint32_t rows[ACT_MOTD_CALENDAR_ROWS];
    const uint32_t shown = ActMotdCalendarShown(TimeGetSeconds(), rows);
    for (uint32_t i = 0; i < shown; ++i) {
        // The literals can stay null: no id in the calendar or rotation tables equals
        // ACT_MOTD_TEXT_LITERAL.
        ActMotdEntry entry = {nullptr, nullptr, 0, 0, 0};
        ActMotdCalendarTexts(rows[i], &entry.headerText, &entry.bodyText);
        Add(this, entry);
    }
    // The index is the rotation number, so the order must match the tables of
    // ActMotdRotationTexts. A value without a row adds nothing.
    const uint32_t weekly[2] = {ConstCharGetWeeklyValueA(), ConstCharGetWeeklyValueB()};
    for (uint32_t rotation = 0; rotation < 2; ++rotation) {
        ActMotdEntry entry = {nullptr, nullptr, 0, 0, 0};
        if (ActMotdRotationTexts(rotation, weekly[rotation], &entry.headerText, &entry.bodyText)) Add(this, entry);
    }
    // With an empty list the fade-out at the top stands.
    if (m_count) FrameFadeOpacity(frame, 0.0f, 1.0f, MOTD_FADE_SECONDS, 0);
}

}  // namespace

void ActMotdProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_GET_INSETS) {
        // The default handler runs first so that the four floats written here replace its result.
        FrameDefProc(hdr, p1, p2);
        float* insets = (float*)p2;
        for (int i = 0; i < 4; ++i) insets[i] = MOTD_INSET;
        return;
    }
    UiCtlInstance<CActMotd>(hdr, p1, p2);
}
