// One advert of the party list: advertiser, party size, district and description, the
// request icon and the selection highlight. It keeps only its search id, its selected flag
// and its request marks; everything it shows is read from the party client when it draws.
// The same procedure with frame style PT_SEARCH_PARTY_STYLE_TOOLTIP is the row's tooltip: the
// fields stacked in a tip panel with the request line and longer texts, no icon, no highlight.
// The description and the advertiser's name are other players' text: they go in as string
// parameters, and the shown description is filtered and quoted so nothing in it is markup.
#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/Controls/GmCtlSelection.h"
#include "Game/Ui/Game/Party/PtSearch.h"
#include "Game/Ui/Game/Party/PtSearchInternal.h"
#include "Game/Ui/Game/Party/PtSearchReads.h"
#include "Game/Ui/Game/Party/PtSearchRules.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

// Draws one advert either as a list row or as a row's tooltip, decided once at creation by the
// frame style. Refresh rebuilds the whole entry through one method per part, and update messages
// rerun just the parts concerned. Methods for children that one variant lacks return early, so
// both variants share Refresh. A row passes its search id to the tip system together with this
// same procedure, which then makes the second instance. The icon images belong to the procedure,
// not to an entry: loaded with the class and closed with it.
constexpr uint32_t ADVERTISER_STYLE = 0x80300, ML_STYLE = 0x2300;
constexpr uint32_t TIP_REQUEST_STYLE = 0x300, TIP_DESCRIPTION_STYLE = 0x300, TIP_ADVERTISER_TEXT_STYLE = 8;
constexpr uint32_t TEXT_INNER_TIP = 57775, TEXT_SIZE_TIP = 57778, TEXT_DISTRICT_TIP = 57776;
// Upper limit for the measured width of the tooltip, whatever room is offered.
constexpr float TIP_MAX_WIDTH = 400.0f;
// Used for measuring and for placing alike, so the measured size fits the final layout.
constexpr uint32_t TIP_STACK = 0x130;
constexpr uint32_t GAMEPAD_FLAGS_ENTRY = 48;
constexpr int32_t DEPTH_SELECTION = -1;
constexpr uint32_t TEXT_ADVERTISER = 1222, TEXT_INNER_ROW = 57736;
constexpr uint32_t COLOR_SELECTED = 0xFFFFEAB8, COLOR_SELECTED_OWN = 0xFFB4B4B4, COLOR_PLAIN = 0xFFF0F0F0,
                   COLOR_PLAIN_OWN = 0xFFA0A0A0;
constexpr float ROW_HEIGHT = 24.0f;
constexpr float TIP_SPACING_LEFT = 10.0f, TIP_SPACING_RIGHT = 12.0f;

// The request icons: 32 x 16 cells of a 128 x 16 art file.
constexpr uint32_t ICON_FORMAT = 2, ICON_TEX_OP = 7, ICON_LAYERS = 0, ICON_ART_FILE = 265576, ICON_IMAGES = 3;
// Shared by the rows and owned by PtSearchParty. It may be null, and the code that uses it tests
// for that.
HFrameImageList s_imageList = nullptr;

// Bits that may be combined: 3 redraws size and description. 0 stands for the whole entry, and
// other bits alone change nothing here.
constexpr uint32_t CHANGE_SIZE = 1, CHANGE_DESCRIPTION = 2;

class CPtSearchParty : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        ASSERT_TEXT(p1, "msg.createParam");
        const uint32_t f = m_frameId;
        // Comes first, because it decides how the create parameter is read and which children are
        // made.
        m_tooltip = FrameTestStyles(f, PT_SEARCH_PARTY_STYLE_TOOLTIP) != 0;
        // A row's parameter is the search id itself, a tooltip's the tip system's copy of it.
        const void* param = *(void* const*)p1;
        ASSERT_TEXT(!m_tooltip || param, "msg.createParam");
        m_searchId = m_tooltip ? *(const uint32_t*)param : (uint32_t)(uintptr_t)param;
        ASSERT_TEXT(m_searchId, "m_searchId");
        // The starting marks are looked up by search id; after that they change through
        // PT_SEARCH_ENTRY_MSG_MARKS.
        m_marks = PtSearchMarks(m_searchId);
        if (!m_tooltip) {
            // Cell 0 is a placeholder: the icon is created hidden, and Icon sets the real cell
            // before showing it. Without an image list the control gets no image at all.
            CtlImageListImage image = {s_imageList, 0};
            FrameCreate(f, FRAME_STYLE_HIDDEN, PT_SEARCH_PARTY_CHILD_ICON, CtlImageListProc,
                        s_imageList ? &image : nullptr, nullptr);
            const uint32_t selection =
                FrameCreate(f, 0, PT_SEARCH_PARTY_CHILD_SELECTION, GmCtlSelectionProc, nullptr, nullptr);
            FrameSetDepthLayer(selection, DEPTH_SELECTION);
        }
        const uint32_t advertiser =
            FrameCreate(f, ADVERTISER_STYLE, PT_SEARCH_PARTY_CHILD_ADVERTISER, CtlTextProc, nullptr, nullptr);
        if (m_tooltip) {
            FrameSetTextStyle(advertiser, TIP_ADVERTISER_TEXT_STYLE);
            FrameCreate(f, TIP_REQUEST_STYLE, PT_SEARCH_PARTY_CHILD_REQUEST, CtlTextProc, nullptr, nullptr);
        }
        FrameCreate(f, ML_STYLE, PT_SEARCH_PARTY_CHILD_SIZE, CtlTextMlProc, nullptr, nullptr);
        FrameCreate(f, ML_STYLE, PT_SEARCH_PARTY_CHILD_DISTRICT, CtlTextMlProc, nullptr, nullptr);
        const uint32_t description = FrameCreate(f, m_tooltip ? TIP_DESCRIPTION_STYLE : ML_STYLE,
                                                 PT_SEARCH_PARTY_CHILD_DESCRIPTION, CtlTextMlProc, nullptr, nullptr);
        CtlSendMsg94(description, 1);
        if (m_tooltip) {
            FramePushClass(f, UiCtlTipProc, 0);
        } else {
            FrameSetGamepadFlags(f, GAMEPAD_FLAGS_ENTRY, 0);
            // A tooltip instance takes the other branch and so installs no tip on itself.
            FrameSetTip(f, PT_SEARCH_PARTY_STYLE_TOOLTIP, PtSearchParty, &m_searchId, sizeof(m_searchId));
        }
        // Needs the children made above, since it writes to them.
        Refresh();
        FrameSubscribeMsg(f, PT_SEARCH_UI_CHAT_FILTER);
    }

    // The tip goes on the side of the screen with more room: right of a row in the left half.
    void OnPlaced(void* p1) override {
        const FramePlacedMsg* m = (const FramePlacedMsg*)p1;
        if (m_tooltip || !m) return;
        MathVec2 screen{};
        // Frame 0 supplies the size of the screen here.
        FrameGetPlacement(0, nullptr, &screen, nullptr, nullptr);
        // The placement is relative to the parent, so the centre is mapped through the parent
        // before it is compared with the screen; without a parent it is used as it is.
        const MathVec2 centre = {m->x + m->outerW / 2.0f, m->y + m->outerH / 2.0f};
        MathVec2 at = centre;
        if (const uint32_t parent = FrameGetParent(m_frameId)) FrameMapPoint(&at, parent, &centre, 0);
        // Example: on a screen 1600 wide, a row centred at 500 gets its tip on the right, shifted
        // by +10. A row centred at 800 is not below the half, so its tip goes left, shifted by
        // -12.
        const bool left = at.x < screen.x / 2.0f;
        const MathVec2 spacing = {left ? TIP_SPACING_LEFT : -TIP_SPACING_RIGHT, 0.0f};
        FrameSetTipPlacement(m_frameId, left ? FRAME_TIP_RIGHT | FRAME_TIP_TOP : FRAME_TIP_LEFT | FRAME_TIP_TOP,
                             left ? FRAME_TIP_LEFT | FRAME_TIP_TOP : FRAME_TIP_RIGHT | FRAME_TIP_TOP, &spacing);
    }

    // A left press over the entry asks the list to select it. With the double-click flag the entry
    // sends its own notification instead, which the list page can act on.
    void OnMouseDown(void* p1) override {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (!m || m->button != FRAME_BUTTON_LEFT || !m->over) return;
        FrameNotifyParent(m_frameId,
                          (m->source & FRAME_POINTER_DOUBLE_CLICK) ? PT_SEARCH_ENTRY_NOTIFY_DOUBLE_CLICK
                                                                   : CTL_FRAME_LIST_ITEM_NOTIFY_SELECT,
                          nullptr, nullptr);
    }

    void OnMouseFocus(void* p1) override {
        FrameSendMsg(FrameGetChild(m_frameId, PT_SEARCH_PARTY_CHILD_SELECTION), GM_CTL_SELECTION_MSG_SET_HOVER, p1,
                     nullptr);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // The text control offers the text it is about to show in p2, as an array to be changed in
        // place.
        if (n && n->childCode == PT_SEARCH_PARTY_CHILD_DESCRIPTION && n->notifyId == CTL_TEXTML_NOTIFY_FILTER &&
            n->p2) {
            Array<char16_t>* display = (Array<char16_t>*)n->p2;
            // Filtering comes before quoting, so the filter sees the text as written and the
            // quoting covers whatever the filter leaves. An empty array is not passed to the
            // filter.
            if (display->Count()) IPtSearch::FilterText(display->Ptr());
            CtlTextMlQuoteDisplay(display);
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect r = {0.0f, 0.0f, m->clientW, m->clientH};
        const uint32_t f = m_frameId;
        if (m_tooltip) {
            Stack(&r, nullptr);
            return;
        }
        // Of the 24 units of height the highlight gets 20, and the second inset leaves 16 for the
        // fields. The highlight is placed in a copy, so it takes nothing from them.
        FrameInsetMargins(2.0f, FRAME_PLACE_TOP | FRAME_PLACE_BOTTOM, &r);
        MathRect whole = r;
        FrameSetMargins(FrameGetChild(f, PT_SEARCH_PARTY_CHILD_SELECTION), 0x60, &whole, nullptr);
        FrameInsetMargins(2.0f, FRAME_PLACE_TOP | FRAME_PLACE_BOTTOM, &r);
        FrameInsetMargins(4.0f, FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT, &r);
        const uint32_t icon = FrameGetChild(f, PT_SEARCH_PARTY_CHILD_ICON);
        // A hidden icon takes no room, so the columns after it start further left than in a row
        // with an icon.
        if (FrameIsShown(icon)) FrameSetMargins(icon, 0x86, &r, nullptr);
        FrameInsetMargins(2.0f, FRAME_PLACE_LEFT, &r);
        // Each column takes its width off the left of r. Without an icon the advertiser starts at
        // 4 + 2 = 6, the size at 6 + 200 + 2 = 208, the district at 208 + 50 + 2 = 260 and the
        // description at 260 + 60 + 2 = 322.
        Column(PT_SEARCH_PARTY_CHILD_ADVERTISER, 0x86, 200.0f, &r);
        FrameInsetMargins(2.0f, FRAME_PLACE_LEFT, &r);
        Column(PT_SEARCH_PARTY_CHILD_SIZE, 0x86, 50.0f, &r);
        FrameInsetMargins(2.0f, FRAME_PLACE_LEFT, &r);
        Column(PT_SEARCH_PARTY_CHILD_DISTRICT, 0x86, 60.0f, &r);
        FrameInsetMargins(2.0f, FRAME_PLACE_LEFT, &r);
        // The description comes last and gets the width that is left, so it is the field that
        // grows with the window.
        FrameSetMargins(FrameGetChild(f, PT_SEARCH_PARTY_CHILD_DESCRIPTION), 0x22, &r, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        if (!m_tooltip) {
            *m->result = {m->availW, ROW_HEIGHT};
            return;
        }
        // An available width of 0 or less counts as no limit: 1000 gives 400, 250 gives 250, 0
        // gives 400.
        const float width = m->availW > 0.0f ? std::min(m->availW, TIP_MAX_WIDTH) : TIP_MAX_WIDTH;
        // The rectangle is stretched by 10000 so that its height does not cut the stacked fields
        // short; the width is the real limit.
        MathRect r = {0.0f, -10000.0f, width, m->availH > 0.0f ? m->availH : 10000.0f};
        MathVec2 occupied = {0.0f, 0.0f};
        // Passing occupied makes Stack measure instead of place, with the same steps OnSized uses
        // later.
        Stack(&r, &occupied);
        *m->result = occupied;
    }

    void Handle(uint32_t msgId, void* p1, void* p2) {
        if (msgId == PT_SEARCH_ENTRY_MSG_GET_MARKS) {
            ASSERT(p2);
            *(uint32_t*)p2 = m_marks;
            return;
        }
        switch (msgId) {
            case CTL_FRAME_LIST_ITEM_MSG_DESELECT:
            case CTL_FRAME_LIST_ITEM_MSG_SELECT:
                // Both list messages end here, and comparing with the select message gives the new
                // flag.
                m_selected = msgId == CTL_FRAME_LIST_ITEM_MSG_SELECT;
                Colors();
                break;
            case PT_SEARCH_ENTRY_MSG_SIZE: Size(); break;
            case PT_SEARCH_ENTRY_MSG_REFRESH: Refresh(); break;
            case PT_SEARCH_ENTRY_MSG_MARKS: {
                const PtSearchMarkUpdate* u = (const PtSearchMarkUpdate*)p1;
                ASSERT(u);
                // Clearing comes before setting, so a bit in both masks ends up set. Example:
                // marks 3 with clear 1 and set 4 become 2, then 6.
                const uint32_t marks = (m_marks & ~u->clear) | u->set;
                // Unchanged marks stop here, which spares the entry a new layout.
                if (marks == m_marks) break;
                m_marks = marks;
                Icon();
                break;
            }
            case PT_SEARCH_ENTRY_MSG_CHANGED: {
                const uint32_t bits = (uint32_t)(uintptr_t)p1;
                // Zero asks for everything; the two bit tests below then fail, so nothing is drawn
                // twice.
                if (!bits) Refresh();
                if (bits & CHANGE_SIZE) Size();
                if (bits & CHANGE_DESCRIPTION) Description();
                break;
            }
            case PT_SEARCH_UI_CHAT_FILTER:
                // The advert's text is the same as before, so the description control is told
                // directly and Description need not format it again.
                CtlSendMsg85(FrameGetChild(m_frameId, PT_SEARCH_PARTY_CHILD_DESCRIPTION));
                break;
            default: break;
        }
    }

private:
    // The advert must still be in the party client: an entry that outlives it fails the assertion
    // on its next redraw. The reference belongs to the client, so it is fetched anew in each
    // method and not stored.
    const PartyCliSearchParty& Entry() const {
        const PartyCliSearchParty* e = PartyCliSearchGet(m_searchId);
        ASSERT_TEXT(e, "party");
        return *e;
    }
    bool Own() const { return m_searchId == PartyCliSearchGetOwnId(); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // The tooltip's fields from the top down, a blank line after the request line; measured
    // when occupied is given.
    void Stack(MathRect* r, MathVec2* occupied) {
        auto place = [&](uint32_t code) {
            const uint32_t child = Child(code);
            // A child that this variant lacks or that is hidden takes no room in the stack.
            if (!child || !FrameIsShown(child)) return;
            if (occupied) FrameMeasureMargins(child, TIP_STACK, r, occupied, nullptr);
            else FrameSetMargins(child, TIP_STACK, r, nullptr);
        };
        place(PT_SEARCH_PARTY_CHILD_ADVERTISER);
        place(PT_SEARCH_PARTY_CHILD_REQUEST);
        // The blank line is one font height and is added even while the request line is hidden, in
        // which case it follows the advertiser.
        const float line = FrameGetFontHeight(m_frameId);
        if (occupied) FrameInsetMarginsMeasure(line, FRAME_PLACE_TOP, r, occupied);
        else FrameInsetMargins(line, FRAME_PLACE_TOP, r);
        place(PT_SEARCH_PARTY_CHILD_SIZE);
        place(PT_SEARCH_PARTY_CHILD_DISTRICT);
        place(PT_SEARCH_PARTY_CHILD_DESCRIPTION);
    }

    // The width is fixed and does not depend on the text, so the columns have the same widths from
    // row to row.
    void Column(uint32_t code, uint32_t flags, float width, MathRect* r) {
        FrameMarginsParams params = {};
        params.inputMask = FrameMarginsParams::INPUT_WIDTH;
        params.width = width;
        FrameSetMargins(Child(code), flags, r, &params);
    }

    void Refresh() {
        Colors();
        Size();
        Description();
        Icon();
        District();
        Advertiser();
        RequestLine();
    }

    // Only the tooltip says who asked whom, by the advertiser's name.
    void RequestLine() {
        const uint32_t line = Child(PT_SEARCH_PARTY_CHILD_REQUEST);
        // A row has no such child, so just the tooltip goes on.
        if (!line) return;
        const uint32_t text = PtSearchRequestLineText(m_marks);
        // A text code of 0 means that the marks call for no request line.
        FrameShow(line, text != 0);
        if (text)
            CtlTextSetCodedText(line, TextCodeFormat(text, TEXT_PARAM_STR1, Entry().name, TEXT_PARAM_END));
        // Showing or hiding the line moves the fields below it.
        FrameInvalidateLayout(m_frameId);
    }

    void Colors() {
        // The tooltip has no highlight to update, and its text colours are not set here.
        if (m_tooltip) return;
        FrameSendMsg(Child(PT_SEARCH_PARTY_CHILD_SELECTION), GM_CTL_SELECTION_MSG_SET_SELECTED,
                     (void*)(uintptr_t)m_selected, nullptr);
        // The own advert uses the dimmer colour of each pair: COLOR_SELECTED_OWN while selected,
        // COLOR_PLAIN_OWN otherwise.
        const bool own = Own();
        const uint32_t c =
            m_selected ? (own ? COLOR_SELECTED_OWN : COLOR_SELECTED) : (own ? COLOR_PLAIN_OWN : COLOR_PLAIN);
        CtlSendMsg89(Child(PT_SEARCH_PARTY_CHILD_ADVERTISER), (uintptr_t)&c);
        for (uint32_t code :
             {PT_SEARCH_PARTY_CHILD_SIZE, PT_SEARCH_PARTY_CHILD_DISTRICT, PT_SEARCH_PARTY_CHILD_DESCRIPTION})
            CtlTextMlSetColor(Child(code), &c);
    }

    void Size() {
        const PartyCliSearchParty& e = Entry();
        const uint32_t max = PtGetMaxPartySize(), second = PtSearchSecondCount(e);
        // The rules choose the wording from whether the advert is the own one, the own party's
        // size without henchmen, the advert's figures and the variant.
        const uint32_t text =
            PtSearchSizeText(Own(), PtGetPartySizeNoHenchmen(0), PtSearchSize(e), max, second, m_tooltip);
        // The three numbers are passed whichever text was chosen, so their order must fit each
        // text PtSearchSizeText can return.
        const char16_t* size = TextCodeFormat(text, TEXT_PARAM_NUM1, PtSearchSize(e), TEXT_PARAM_NUM2, max,
                                              TEXT_PARAM_NUM3, second, TEXT_PARAM_END);
        if (m_tooltip) {
            Array<char16_t> inner;
            TextAppendCoded(&inner, size);
            // The tooltip puts the finished size text into a longer one, as a coded parameter.
            size = TextCodeFormat(TEXT_SIZE_TIP, TEXT_PARAM_CODED1, inner.Ptr(), TEXT_PARAM_END);
        }
        CtlTextMlSetCodedText(Child(PT_SEARCH_PARTY_CHILD_SIZE), size);
    }

    void Description() {
        const PartyCliSearchParty& e = Entry();
        const uint32_t frame = Child(PT_SEARCH_PARTY_CHILD_DESCRIPTION);
        const bool hasText = e.text[0] != 0;
        // An advert without text still shows its description when the mode flag is set; without
        // either the field is hidden and its old text stays unread.
        const bool shown = hasText || (PtSearchFlags(e) & PT_SEARCH_FLAG_MODE);
        FrameShow(frame, shown);
        if (!shown) return;
        // The party client keeps the field terminated.
        const uint32_t outer = PtSearchDescriptionOuter(Own(), PtSearchFlags(e), PartyCliIsHardMode());
        if (!hasText) {
            // With no text to insert, the outer text stands alone, without a parameter.
            CtlTextMlSetCodedText(frame, TextCode(outer));
            return;
        }
        Array<char16_t> inner;
        // Two steps: the player's text goes into the inner text as a plain string, and the result
        // goes into the outer text as coded text.
        TextCodeFormatToBuffer(&inner, m_tooltip ? TEXT_INNER_TIP : TEXT_INNER_ROW, TEXT_PARAM_STR1, e.text,
                               TEXT_PARAM_END);
        CtlTextMlSetCodedText(frame, TextCodeFormat(outer, TEXT_PARAM_CODED1, inner.Ptr(), TEXT_PARAM_END));
    }

    void Icon() {
        const uint32_t icon = Child(PT_SEARCH_PARTY_CHILD_ICON);
        // The tooltip has no icon child.
        if (!icon) return;
        const uint32_t image = PtSearchIconImage(m_marks);
        // The image is set before the icon is shown, so a cell from earlier marks does not appear
        // first.
        if (image != PT_SEARCH_NO_ICON && s_imageList) {
            const CtlImageListImage set = {s_imageList, image};
            FrameSendMsg(icon, CTL_IMAGE_LIST_MSG_SET_IMAGE, (void*)&set, nullptr);
        }
        FrameShow(icon, image != PT_SEARCH_NO_ICON);
        // The columns move when the icon appears or goes, so the row has to be laid out again.
        FrameInvalidateLayout(m_frameId);
    }

    void District() {
        const PartyCliSearchParty& e = Entry();
        // District and region must both match, because the same district number can occur in
        // another region. The own advert does not count as local here, even when both match.
        const bool local = !Own() && (int32_t)PtSearchDistrict(e) == IPtSearch::ReadDistrict() &&
                           PtSearchRegion(e) == IPtSearch::ReadDistrictRegion();
        const uint32_t text = PtSearchDistrictText(local, PtIsTerritory2());
        // The row has room for the region's short name only.
        Array<char16_t> region;
        TextCodeToBuffer(&region, IPtSearch::ReadRegionNameText(PtSearchRegion(e), !m_tooltip));
        const char16_t* district = TextCodeFormat(text, TEXT_PARAM_CODED1, region.Ptr(), TEXT_PARAM_NUM1,
                                                  PtSearchDistrict(e), TEXT_PARAM_END);
        if (m_tooltip) {
            Array<char16_t> inner;
            TextAppendCoded(&inner, district);
            // As with the size, the tooltip wraps the row's wording in a longer text.
            district = TextCodeFormat(TEXT_DISTRICT_TIP, TEXT_PARAM_CODED1, inner.Ptr(), TEXT_PARAM_END);
        }
        CtlTextMlSetCodedText(Child(PT_SEARCH_PARTY_CHILD_DISTRICT), district);
    }

    // The profession text is made first, from both professions and the level, and then goes in
    // front of the name parameter as coded text.
    void Advertiser() {
        const PartyCliSearchParty& e = Entry();
        Array<char16_t> profession;
        TextAppendCoded(&profession,
                        IPtSearch::ReadProfessionText(PtSearchPrimary(e), PtSearchSecondary(e), PtSearchLevel(e)));
        CtlTextSetCodedText(Child(PT_SEARCH_PARTY_CHILD_ADVERTISER),
                            TextCodeFormat(TEXT_ADVERTISER, TEXT_PARAM_CODED1, profession.Ptr(), TEXT_PARAM_STR1,
                                           e.name, TEXT_PARAM_END));
    }

    // Set at creation and not changed afterwards; the key for each read from the party client.
    uint32_t m_searchId = 0;
    uint32_t m_marks = 0;
    bool m_selected = false;
    bool m_tooltip = false;
};

}  // namespace

void PtSearchParty(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_LOAD) {
        // A second load without an unload between them would lose the first image list, so it is
        // refused.
        ASSERT_TEXT(!s_imageList, "!s_imageList");
        // The 128 x 16 art has room for 128 / 32 = 4 cells, of which ICON_IMAGES takes 3.
        s_imageList = FrameImageListCreate(ICON_FORMAT, ICON_TEX_OP, ICON_LAYERS, {32, 16}, {128, 16},
                                           UiArtPath(ICON_ART_FILE).path, ICON_IMAGES);
        return;
    }
    if (hdr->msgId == FRAME_MSG_CLASS_UNLOAD) {
        // The handle is closed when there is one, and the pointer is then reset so that the next
        // class load passes its assertion.
        if (s_imageList) HandleClose(HandleOf(s_imageList));
        s_imageList = nullptr;
        return;
    }
    // Its own messages first: a handler may end the frame, and the header with it.
    if (hdr->param && *hdr->param) static_cast<CPtSearchParty*>((UiCtl*)*hdr->param)->Handle(hdr->msgId, p1, p2);
    UiCtlInstance<CPtSearchParty>(hdr, p1, p2);
}
