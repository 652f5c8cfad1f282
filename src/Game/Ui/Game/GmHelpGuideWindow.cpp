// The help guide's window: the search row, the separator and the scrolling page, and the page
// that stacks the general links over the groups that follow the player.
#include "Game/Ui/Game/GmHelpGuideWindow.h"

#include "Base/Rtl/Err.h"
#include "Base/Services/Url.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/UiUrl.h"

namespace {

constexpr uint32_t STYLE_BUTTON = 0x40100, STYLE_EDIT = 256, STYLE_SEPARATOR = 0x2100, STYLE_VIEW = 0x20100;
constexpr uint32_t TEXT_SEARCH = 70138;
constexpr uint32_t URL_SEARCH_HOME = 20;
constexpr float BUTTON_MIN_WIDTH = 100.0f, EDIT_GAP = 3.0f;
constexpr uint32_t PLACE_SEPARATOR = 289, PLACE_VIEW = 352;

// Keeps no child ids as members: the children are made once in OnCreate, and later handlers look
// them up by code through Child().
class CDialog : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t button = FrameCreate(m_frameId, STYLE_BUTTON, GM_HELP_GUIDE_CHILD_SEARCH_BUTTON, UiCtlBtnProc,
                                            nullptr, u"Search");
        FrameSubclass(button, UiCtlBtnProc, 1, 0);
        CtlBtnSetText(button, TextCode(TEXT_SEARCH));
        FrameCreate(m_frameId, STYLE_EDIT, GM_HELP_GUIDE_CHILD_SEARCH_EDIT, UiCtlEditProc, nullptr, u"SearchText");
        FrameCreate(m_frameId, STYLE_SEPARATOR, GM_HELP_GUIDE_CHILD_SEPARATOR, UiCtlSeparatorProc, nullptr, nullptr);
        const uint32_t view =
            FrameCreate(m_frameId, STYLE_VIEW, GM_HELP_GUIDE_CHILD_VIEW, UiCtlViewProc, nullptr, u"Links");
        // The links are the view's page, not its header: a header is never scrolled, and a
        // page shorter than the view hangs from its top.
        CtlViewSetPage(view, 0, GmHelpGuidePageProc, nullptr);
    }

    // Enter in the entry does not call Search itself. It sends a message to the button, and Search
    // runs from the button's click notification alone, so the keyboard and the mouse share one
    // path.
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
        if (!m) return;
        if (m->childCode == GM_HELP_GUIDE_CHILD_SEARCH_EDIT && m->notifyId == CTL_EDIT_NOTIFY_ENTER)
            CtlSendMsg85(Child(GM_HELP_GUIDE_CHILD_SEARCH_BUTTON));
        else if (m->childCode == GM_HELP_GUIDE_CHILD_SEARCH_BUTTON && m->notifyId == CTL_BTN_NOTIFY_CLICK)
            Search();
    }

    // The search row along the bottom edge: the button at the right, at least 100 wide, the
    // entry left of it centred on its row; the separator above and the page over the rest.
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const float w = m->clientW, h = m->clientH;
        const MathVec2 max = {w, h};
        const uint32_t button = Child(GM_HELP_GUIDE_CHILD_SEARCH_BUTTON);
        MathVec2 buttonSize = {};
        // The button is measured first, since the entry's width and height on the row and the room
        // left for the page all derive from its size.
        FrameGetDesiredSize(&buttonSize, button, &max);
        if (buttonSize.x < BUTTON_MIN_WIDTH) buttonSize.x = BUTTON_MIN_WIDTH;
        // y runs upwards, so 0 is the bottom edge. In a window 300 wide, a button that asks for 80
        // is widened to 100 and starts at x 200; in one narrower than the button, x goes negative
        // and the button keeps its width.
        MathVec2 at = {w - buttonSize.x, 0.0f};
        FrameSetRect(button, &at, &buttonSize);
        const uint32_t edit = Child(GM_HELP_GUIDE_CHILD_SEARCH_EDIT);
        MathVec2 editSize = {};
        FrameGetDesiredSize(&editSize, edit, &max);
        // The entry's desired width is discarded and only its height kept. With the window 300
        // wide and the button 100, it gets 300 - 100 - 3 = 197.
        editSize.x = w - buttonSize.x - EDIT_GAP;
        // A window narrower than button and gap would give a negative width: 90 - 100 - 3 is -13,
        // raised to 0 here.
        if (editSize.x < 0.0f) editSize.x = 0.0f;
        // Half the button's height less half the entry's: for 30 and 20 the entry starts at 15 -
        // 10 = 5. An entry taller than the button gets a negative y and overhangs the row evenly
        // on both sides.
        at = {0.0f, buttonSize.y * 0.5f - editSize.y * 0.5f};
        FrameSetRect(edit, &at, &editSize);
        MathRect margins = {0.0f, 0.0f, w, h};
        // The search row's height comes off the bottom first, or the separator and the view would
        // cover the button and the entry.
        FrameInsetMargins(buttonSize.y, FRAME_PLACE_BOTTOM, &margins);
        // The separator goes before the view because both are handed the same margins rectangle,
        // and the view is meant to take what remains.
        FrameSetMargins(Child(GM_HELP_GUIDE_CHILD_SEPARATOR), PLACE_SEPARATOR, &margins, nullptr);
        FrameSetMargins(Child(GM_HELP_GUIDE_CHILD_VIEW), PLACE_VIEW, &margins, nullptr);
    }

private:
    // Expects OnCreate to have run: a code without a child trips the assertion instead of passing
    // 0 on to the layout and text calls.
    uint32_t Child(uint32_t code) const {
        const uint32_t child = FrameGetChild(m_frameId, code);
        ASSERT_TEXT(child, "child");
        return child;
    }

    // The wiki's search for the entry's text, or its start page for an empty entry. The text
    // is form-encoded into the search address and never taken as an address itself.
    void Search() {
        // One constant sizes both buffers and is the limit given to each call that fills them, so
        // the sizes and the limits must change together.
        char16_t text[HELP_GUIDE_SEARCH_CHARS] = {};
        CtlEditGetText(Child(GM_HELP_GUIDE_CHILD_SEARCH_EDIT), HELP_GUIDE_SEARCH_CHARS, text);
        // Ends the text whatever the read left in the last element, so at most 255 characters are
        // searched for.
        text[HELP_GUIDE_SEARCH_CHARS - 1] = 0;
        char url[HELP_GUIDE_SEARCH_CHARS] = {};
        // Only the first character is tested, so an entry holding nothing but a space still counts
        // as a search.
        if (text[0]) UrlBuildSearch(text, HELP_GUIDE_SEARCH_CHARS, url);
        else UrlGet(URL_SEARCH_HOME, HELP_GUIDE_SEARCH_CHARS, url);
        UiOpenUrlA(url);
    }
};

// --- The page ------------------------------------------------------------------------------

constexpr uint32_t STYLE_LIST = 768, STYLE_TITLE = 0x80300;
constexpr uint32_t TEXT_GENERAL = 69096, TEXT_GROUPS = 70163;
constexpr uint32_t TITLE_TEXT_STYLE = 8;
constexpr uint32_t PLACE_STACK = 304;
constexpr float GROUPS_GAP = 12.0f;
// The order here is the order in which the groups are added to the list, not that of the enum:
// professions stand second here but fifth there. The general group is left out because it has a
// list of its own.
constexpr HelpEntryGroupType PLAYER_GROUPS[] = {HELP_ENTRY_GROUP_QUESTS, HELP_ENTRY_GROUP_PROFESSIONS,
                                                HELP_ENTRY_GROUP_RECENT_SKILLS, HELP_ENTRY_GROUP_RECENT_MISSIONS,
                                                HELP_ENTRY_GROUP_GUILDS};

// Groups without an open link are hidden: AddGroup sets the first state from the group's answer,
// and OnNotify follows the changes after that.
class CPage : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t general =
            FrameCreate(m_frameId, STYLE_LIST, GM_HELP_GUIDE_PAGE_CHILD_GENERAL, CtlFrameListProc, nullptr, nullptr);
        const uint32_t groups =
            FrameCreate(m_frameId, STYLE_LIST, GM_HELP_GUIDE_PAGE_CHILD_GROUPS, CtlFrameListProc, nullptr, nullptr);
        Title(GM_HELP_GUIDE_PAGE_CHILD_GENERAL_TITLE, TEXT_GENERAL);
        Title(GM_HELP_GUIDE_PAGE_CHILD_GROUPS_TITLE, TEXT_GROUPS);
        // Style 0 leaves the header out; the other groups are added with one.
        AddGroup(general, 0, HELP_ENTRY_GROUP_GENERAL);
        for (HelpEntryGroupType type : PLAYER_GROUPS) AddGroup(groups, HELP_ENTRY_GROUP_STYLE_HEADER, type);
    }

    // The notification arrives wrapped. The outer message comes from one of the two lists, and its
    // p1 is the message the group sent to that list. The inner childCode is the item's code, which
    // AddGroup set to the group's type.
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
        if (!m || m->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM || !m->p1) return;
        if (m->childCode != GM_HELP_GUIDE_PAGE_CHILD_GENERAL && m->childCode != GM_HELP_GUIDE_PAGE_CHILD_GROUPS) return;
        const FrameNotifyMsg* group = (const FrameNotifyMsg*)m->p1;
        if (group->notifyId != HELP_ENTRY_GROUP_NOTIFY_AVAILABLE) return;
        // The item is looked up in the list that sent the message, and an unknown code gives 0 and
        // is ignored. The inner p1 is a flag carried in a pointer: not null shows the group, null
        // hides it.
        if (uint32_t item = CtlFrameListGetItemFrameId(FrameGetChild(m_frameId, m->childCode), group->childCode))
            FrameShow(item, group->p1 != nullptr);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (m) Arrange(m->clientW, m->clientH, nullptr);
    }

    // Runs the same Arrange as OnSized, but with somewhere to add up the occupied size. The result
    // is zeroed first because Arrange only passes it on to the measuring calls.
    void Measure(void* p1) const {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        *m->result = {0.0f, 0.0f};
        Arrange(m->availW, m->availH, m->result);
    }

private:
    void Title(uint32_t code, uint32_t textId) {
        const uint32_t title = FrameCreate(m_frameId, STYLE_TITLE, code, CtlTextProc, (void*)TextCode(textId), nullptr);
        FrameSetTextStyle(title, TITLE_TEXT_STYLE);
    }

    // The type serves both as the item's code, by which OnNotify finds the group again, and as its
    // create parameter.
    static void AddGroup(uint32_t list, uint32_t style, HelpEntryGroupType type) {
        const uint32_t group = CtlFrameListAddItem(list, style, type, HelpEntryGroupProc, (void*)(uintptr_t)type);
        // Starts at 0, so a group that writes no answer stays hidden.
        uint32_t available = 0;
        FrameSendMsg(group, HELP_ENTRY_GROUP_MSG_GET_AVAILABLE, nullptr, &available);
        FrameShow(group, available != 0);
    }

    // Margins {x0, y0, x1, y1}: the titles and lists stacked from the top, full width.
    void Arrange(float w, float h, MathVec2* occupied) const {
        MathRect margins = {0.0f, 0.0f, w, h};
        // Places a child, or only measures it when occupied is given. Each call works on the same
        // margins, so the order of the calls is the order on screen, whatever the order of
        // creation. Both passes must run the same steps, or the measured height would not fit the
        // layout.
        auto put = [&](uint32_t code) {
            const uint32_t child = FrameGetChild(m_frameId, code);
            if (occupied) FrameMeasureMargins(child, PLACE_STACK, &margins, occupied, nullptr);
            else FrameSetMargins(child, PLACE_STACK, &margins, nullptr);
        };
        put(GM_HELP_GUIDE_PAGE_CHILD_GENERAL_TITLE);
        put(GM_HELP_GUIDE_PAGE_CHILD_GENERAL);
        if (occupied) FrameInsetMarginsMeasure(GROUPS_GAP, FRAME_PLACE_TOP, &margins, occupied);
        else FrameInsetMargins(GROUPS_GAP, FRAME_PLACE_TOP, &margins);
        put(GM_HELP_GUIDE_PAGE_CHILD_GROUPS_TITLE);
        put(GM_HELP_GUIDE_PAGE_CHILD_GROUPS);
    }
};

}  // namespace

void GmHelpGuideDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2) { UiCtlInstance<CDialog>(hdr, p1, p2); }

// Measuring is routed by hand to CPage::Measure and stops there. It needs a live instance, so a
// measure message that comes before creation goes to the general handler like the rest.
void GmHelpGuidePageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MEASURE && hdr->param && *hdr->param) {
        ((const CPage*)UiCtlInstanceGet(hdr))->Measure(p1);
        return;
    }
    UiCtlInstance<CPage>(hdr, p1, p2);
}
