// The parties of one tournament instance: by phase, the lone list before phases, then
// categories of the round in play and of the standings, each listing every party or the match
// pairs followed by the parties without a match. Rows are rebuilt on every refresh.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Text/Text.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/AutoTourn/AtnInternal.h"
#include "Game/Ui/Game/AutoTourn/AutoTourn.h"

namespace {

// Three nested controls turn one tournament instance into rows: the list holds category frames,
// and each category holds party rows. The owner sends the key and the mode, which are only stored,
// and then a refresh, which clears everything, works out the phase and fills the categories that
// belong to it. Categories are created when their first row arrives, and rows travel down as
// AtnRowRecord messages. The records live on the sender's stack, so a receiver has to copy
// whatever it needs later.
constexpr uint32_t VIEW_STYLE = 0x20000, HEADER_STYLE = 0x300, ROWS_STYLE = 0x4200;
constexpr uint32_t NAME_STYLE = 0xA0000, COLUMN_STYLE = 0xA4000;
constexpr uint32_t TEXT_NO_PARTIES[2] = {61758, 61759};
constexpr uint32_t TEXT_CATEGORY_ROUND = 73507, TEXT_CATEGORY_STANDINGS = 73508,
                   TEXT_CATEGORY_STANDINGS_RUNNING = 73509;
constexpr uint32_t TEXT_NAME_TAG = 2654, TEXT_NAME = 8, TEXT_SEEDED = 61757, TEXT_UNSEEDED = 64873;
constexpr uint32_t TEXT_RANK = 4, TEXT_NO_RANK = 63455, TEXT_RESULTS = 59857, TEXT_RATING = 59855;
constexpr uint32_t COLOR_GREY = 0xFFA0A0A0, COLOR_TEXT = 0xFFF0F0F0;
constexpr uint32_t PREF_FLAG_COLLAPSED[3] = {0, 0, 1};  // by category; category 0 has none
constexpr uint32_t PLACE_ROW = 0x130, PLACE_FILL = 0x60, PLACE_RANK = 0xC4, PLACE_COLUMN = 0xC8;
constexpr float ROW_HEIGHT = 32.0f;
constexpr uint32_t PAIR_COLOR_FIRST = 0x40FFFFFF, PAIR_COLOR_SECOND = 0x20FFFFFF, PAIR_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t PAIR_ART = 294240, PAIR_ART_OP = 7;

// The status texts by status code; codes without one show nothing.
uint32_t StatusText(uint32_t status) {
    constexpr uint32_t TEXTS[] = {ATN_NO_TEXT, 61760, 61761, 61762, 61763,       63121, 63126,
                                  61764,       61765, 63123, 63122, ATN_NO_TEXT, 63125, 63247};
    // The table has 14 entries: status 13 gives 63247, while 14 and above fall back to ATN_NO_TEXT
    // instead of reading past the end.
    return status < std::size(TEXTS) ? TEXTS[status] : ATN_NO_TEXT;
}

// A row starts blank and gets its content from Show. It keeps only its slot, because insets and
// drawing are asked for later: 0 and 2 are the first rows of a pair, other values except
// ATN_SLOT_ALONE are second rows.
class CAtnPartyRow : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        FrameCreate(m_frameId, NAME_STYLE, ATN_ROW_CHILD_NAME, CtlTextProc, nullptr, u"Party");
        // This loop and those in Show count through the child codes, so the codes from name and
        // rank up to status must stay consecutive.
        for (uint32_t code = ATN_ROW_CHILD_RANK; code <= ATN_ROW_CHILD_STATUS; ++code)
            FrameCreate(m_frameId, COLUMN_STYLE, code, CtlTextProc, nullptr, nullptr);
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
    }

    // The rows of a pair sit close together: the first keeps its bottom in, the second its top.
    void OnGetInsets(void* p2) override {
        // A row without a partner keeps the default insets; paired rows are indented at the left,
        // where the bracket is drawn.
        if (!p2 || m_slot == ATN_SLOT_ALONE) return;
        MathRect* insets = (MathRect*)p2;
        insets->x0 = 11.0f;  // {left, top, right, bottom}
        if (m_slot == 0 || m_slot == 2) insets->y1 = 4.0f;
        else insets->y0 = 4.0f;
    }

    // The first row of a pair draws the pair's band for both rows: a pale quad reaching over
    // its partner below and the bracket art at its left edge.
    void OnContentBuild(void* p1) override {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (!m || (m_slot != 0 && m_slot != 2)) return;
        const float h = m->client.y1 - m->client.y0;
        // layers is a bit mask, so one message may ask for the band, the bracket, both or neither.
        if (m->layers & 1) {
            const uint32_t color = m_slot == 0 ? PAIR_COLOR_FIRST : PAIR_COLOR_SECOND;
            HGrMaterial material = GrMaterialCreateColor(&color, PAIR_MATERIAL_FLAGS, 0);
            // Lower y is further down here, so subtracting the height extends the band over the
            // row below. A client area from y 4 to 28 has a height of 24 and gives a band from -20
            // to 28.
            const MathRect band = {m->client.x0 + 4.0f, m->client.y0 - h, m->client.x1 - 4.0f, m->client.y1};
            FrameContentAddMaterial(m_frameId, &band, material, {1.0f, 1.0f}, {0.0f, 0.0f}, 0, nullptr);
            // The material handle was created in this call and is closed here once the quad has
            // been added; without this each rebuild would leave one open.
            HandleClose(HandleOf(material));
        }
        if (m->layers & 4) {
            char16_t path[3];
            MakeArchiveFilePath(PAIR_ART, path);
            const float oh = m->outer.y1 - m->outer.y0;
            // For an outer area from y 0 to 32 the bracket runs from -29 to 32: it covers this row
            // and its partner, stopping 3 units short of the partner's lower edge.
            const MathRect bracket = {m->outer.x0, m->outer.y0 + 3.0f - oh, m->outer.x0 + 48.0f, m->outer.y1};
            FrameContentAddArt(m_frameId, &bracket, path, {64, 64}, {16, 0}, {48, 64}, PAIR_ART_OP, 0, 2, nullptr);
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameInsetMargins(4.0f, FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT | FRAME_PLACE_TOP | FRAME_PLACE_BOTTOM, &margins);
        const std::pair<uint32_t, float> columns[] = {
            {ATN_ROW_CHILD_STATUS, 100.0f}, {ATN_ROW_CHILD_RESULTS, 80.0f}, {ATN_ROW_CHILD_RATING, 80.0f}};
        // Rank comes off the left, then status, results and rating off the right, in the same
        // order and widths as the column header. The name is placed last because it fills the
        // remainder.
        Column(ATN_ROW_CHILD_RANK, PLACE_RANK, 40.0f, &margins);
        for (const auto& [code, width] : columns) Column(code, PLACE_COLUMN, width, &margins);
        FrameSetMargins(Child(ATN_ROW_CHILD_NAME), PLACE_FILL, &margins, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = {m->availW, ROW_HEIGHT};
    }

    void Show(const AtnRowRecord& row) {
        // The slot is stored before the party is read, and the invalidation makes the band follow
        // it. If the read fails, the texts stay as they were, which for a new row means blank.
        m_slot = row.slot;
        FrameInvalidate(m_frameId);
        IAtn::Party party{};
        if (!IAtn::ReadParty(row.key.tournId, row.key.instance, row.index, &party)) return;
        const char16_t* name =
            party.tag && party.tag[0]
                ? TextCodeFormat(TEXT_NAME_TAG, TEXT_PARAM_STR1, party.name, TEXT_PARAM_STR2, party.tag, TEXT_PARAM_END)
                : TextCodeFormat(TEXT_NAME, TEXT_PARAM_STR1, party.name, TEXT_PARAM_END);
        // The name is already a coded string and is wrapped as such. Seed 3 gives the seeded text
        // with the number 3; seed 0 gives the unseeded text in categories 1 and 2, but leaves the
        // plain name in category 0.
        if (party.seed)
            name = TextCodeFormat(TEXT_SEEDED, TEXT_PARAM_CODED1, name, TEXT_PARAM_NUM2, party.seed, TEXT_PARAM_END);
        else if (row.category != 0) name = TextCodeFormat(TEXT_UNSEEDED, TEXT_PARAM_CODED1, name, TEXT_PARAM_END);
        CtlTextSetCodedText(Child(ATN_ROW_CHILD_NAME), name);
        // Phase 2 is the one phase that lists both categories, and grey sets its standings apart
        // from the round above them.
        const uint32_t color = row.category == 2 && row.phase == 2 ? COLOR_GREY : COLOR_TEXT;
        for (uint32_t code = ATN_ROW_CHILD_NAME; code <= ATN_ROW_CHILD_STATUS; ++code)
            CtlSendMsg89(Child(code), (uintptr_t)&color);
        // Category 0 is the lone list before phases, which shows names only, so the remaining
        // columns are hidden and left unfilled.
        const bool columns = row.category != 0;
        for (uint32_t code = ATN_ROW_CHILD_RANK; code <= ATN_ROW_CHILD_STATUS; ++code) FrameShow(Child(code), columns);
        if (!columns) return;
        // ReadParty fills two sets of six numbers; phase 1 shows the second set and every other
        // phase the first.
        const uint32_t* r = party.results[row.phase == 1 ? 1 : 0];
        CtlTextSetCodedText(Child(ATN_ROW_CHILD_RANK),
                            party.rank ? TextCodeFormat(TEXT_RANK, TEXT_PARAM_NUM1, party.rank, TEXT_PARAM_END)
                                       : TextCode(TEXT_NO_RANK));
        // The first number is a sum: values 4, 2, 1, 1 at the start of the set are shown as 5, 2
        // and 1.
        CtlTextSetCodedText(Child(ATN_ROW_CHILD_RESULTS),
                            TextCodeFormat(TEXT_RESULTS, TEXT_PARAM_NUM1, r[0] + r[3], TEXT_PARAM_NUM2, r[1],
                                           TEXT_PARAM_NUM3, r[2], TEXT_PARAM_END));
        // The second rating number is padded to three digits and passed as text: r[5] = 12 and
        // r[4] = 7 give 12 and "007". Even a full 32-bit value needs ten digits, so both buffers
        // hold it with its terminator, and the zeroed array ends the widened copy.
        char16_t digits[12] = {};
        char ascii[12] = {};
        snprintf(ascii, sizeof ascii, "%03u", r[4]);
        for (uint32_t i = 0; ascii[i]; ++i) digits[i] = (char16_t)ascii[i];
        CtlTextSetCodedText(Child(ATN_ROW_CHILD_RATING), TextCodeFormat(TEXT_RATING, TEXT_PARAM_NUM1, r[5],
                                                                        TEXT_PARAM_STR2, digits, TEXT_PARAM_END));
        CtlTextSetCodedText(Child(ATN_ROW_CHILD_STATUS), TextCode(StatusText(party.status)));
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // Places one column and then trims a gap of 2 on the side it was taken from. The rectangle is
    // shared between calls, so the order of calls decides the order of columns.
    void Column(uint32_t code, uint32_t flags, float width, MathRect* margins) {
        FrameMarginsParams params = {FrameMarginsParams::INPUT_WIDTH, width, 0.0f, 0, 0, 0, 0};
        FrameSetMargins(Child(code), flags, margins, &params);
        FrameInsetMargins(2.0f, (code == ATN_ROW_CHILD_RANK) ? FRAME_PLACE_LEFT : FRAME_PLACE_RIGHT, margins);
    }

    uint32_t m_slot = ATN_SLOT_ALONE;
};

// Holds a header and a list of rows under it. The collapsed state lives in the preferences, not
// here, because every refresh destroys and recreates the categories; Set reads it back each time.
class CAtnPartyCategory : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        FrameCreate(f, HEADER_STYLE, ATN_CATEGORY_CHILD_HEADER, UiCtlGroupHeaderProc, (void*)TextCode(ATN_NO_TEXT),
                    u"Header");
        const uint32_t rows = FrameCreate(f, ROWS_STYLE, ATN_CATEGORY_CHILD_ROWS, CtlFrameListProc, nullptr, u"Rows");
        FrameSetMouseFlags(rows, 0, 0xFFFFFFFF);
        FrameSetMouseFlags(f, 0, 0xFFFFFFFF);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n || n->childCode != ATN_CATEGORY_CHILD_HEADER || n->notifyId != UI_CTL_GROUP_HEADER_NOTIFY_OPEN) return;
        const bool expanded = n->p1 != nullptr;
        // The preference stores the opposite of what the header reports: opening category 2 clears
        // flag 1, and closing it sets that flag. It belongs to the kind of category, so it applies
        // to all tournaments.
        PrSetFlag(PREF_FLAG_COLLAPSED[m_category], !expanded);
        FrameShow(Child(ATN_CATEGORY_CHILD_ROWS), expanded);
        // Showing or hiding the rows changes the height that OnMeasure reports, so the layout has
        // to be done again.
        FrameInvalidateLayout(m_frameId);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (m) Layout({0.0f, 0.0f, m->clientW, m->clientH}, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathVec2 occupied = {0.0f, 0.0f};
        // Measuring runs the same Layout as sizing, with an occupied size to collect, so the two
        // cannot drift apart.
        Layout({0.0f, 0.0f, m->availW, m->availH}, &occupied);
        *m->result = occupied;
    }

    void HandleMsg(uint32_t msgId, void* p1) {
        switch (msgId) {
            case ATN_CATEGORY_MSG_ADD - 1:
            case ATN_CATEGORY_MSG_ADD: {
                const AtnRowRecord* row = (const AtnRowRecord*)p1;
                ASSERT_TEXT(row, "row");
                const uint32_t item =
                    CtlFrameListAddItem(Child(ATN_CATEGORY_CHILD_ROWS), 0, 0, AtnPartyRowProc, (void*)row);
                // The row's OnCreate ignores its creation parameter, so this message is what fills
                // the new row.
                FrameSendMsg(item, ATN_ROW_MSG_SHOW, p1, nullptr);
                break;
            }
            case ATN_CATEGORY_MSG_CLEAR: CtlSendMsg85(Child(ATN_CATEGORY_CHILD_ROWS)); break;
            case ATN_CATEGORY_MSG_SET: {
                const uint32_t* set = (const uint32_t*)p1;
                ASSERT_TEXT(set, "category");
                // The message carries two words, category then phase, in the order in which Fill
                // builds them.
                Set(set[0], set[1]);
                break;
            }
            default: break;
        }
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    void Set(uint32_t category, uint32_t phase) {
        ASSERT_TEXT(category <= 2, "prefFlag != PREF_FLAGS");
        m_category = category;
        const uint32_t header = Child(ATN_CATEGORY_CHILD_HEADER), rows = Child(ATN_CATEGORY_CHILD_ROWS);
        // Without a header the player could not reopen the rows, so category 0 shows them
        // regardless of any collapsed flag.
        if (category == 0) {
            FrameShow(header, false);
            FrameShow(rows, true);
        } else {
            // Phase matters only to category 2, which has its own wording while phase 2 also lists
            // the round.
            const uint32_t text = category == 1 ? TEXT_CATEGORY_ROUND
                                  : phase == 2  ? TEXT_CATEGORY_STANDINGS_RUNNING
                                                : TEXT_CATEGORY_STANDINGS;
            FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_SET_NAME, (void*)TextCode(text), nullptr);
            const bool expanded = !PrGetFlag(PREF_FLAG_COLLAPSED[category]);
            FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)expanded, nullptr);
            FrameShow(header, true);
            FrameShow(rows, expanded);
        }
        FrameInvalidateLayout(m_frameId);
    }

    // Header first, then rows in what is left of the by-value rectangle. Hidden children are
    // skipped, so a collapsed category takes up only its header.
    void Layout(MathRect margins, MathVec2* occupied) {
        for (uint32_t code : {ATN_CATEGORY_CHILD_HEADER, ATN_CATEGORY_CHILD_ROWS})
            if (FrameIsShown(Child(code)))
                IAtn::Place(Child(code), code == ATN_CATEGORY_CHILD_HEADER ? PLACE_ROW : PLACE_FILL, &margins, nullptr,
                            occupied);
    }

    // 3 stands for no category yet. Fill sends ATN_CATEGORY_MSG_SET right after creating the
    // frame, which brings the value into the range 0 to 2 before it serves as an index into
    // PREF_FLAG_COLLAPSED.
    uint32_t m_category = 3;
};

// Owns two overlapping views, the scrolled parties and a message for an empty instance; Refresh
// shows one and hides the other.
class CAtnPartyList : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        const uint32_t view = FrameCreate(f, VIEW_STYLE, ATN_PARTIES_CHILD_VIEW, UiCtlViewProc, nullptr, u"Parties");
        // The page is itself a frame list whose items are the category frames, while the column
        // header belongs to the view, so one header serves all categories.
        CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
        CtlViewSetHeader(view, 0, AtnPartyHeaderProc, nullptr);
        const uint32_t message =
            FrameCreate(f, VIEW_STYLE, ATN_PARTIES_CHILD_MESSAGE, UiCtlViewProc, nullptr, u"Message");
        CtlViewSetPage(message, 0, CtlTextProc, nullptr);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        for (uint32_t code : {ATN_PARTIES_CHILD_VIEW, ATN_PARTIES_CHILD_MESSAGE}) {
            MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
            FrameSetMargins(Child(code), PLACE_FILL, &margins, nullptr);
        }
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = {m->availW, m->availH};
    }

    void HandleMsg(uint32_t msgId, void* p1) {
        switch (msgId) {
            case ATN_PARTIES_MSG_SET: {
                const AtnInstanceKey* key = (const AtnInstanceKey*)p1;
                ASSERT_TEXT(key, "key");
                // The key is copied because p1 belongs to the sender. The old rows are cleared at
                // once, and new ones appear only with the next ATN_PARTIES_MSG_REFRESH.
                m_key = *key;
                CtlSendMsg85(Categories());
                IAtn::Tourn t{};
                ASSERT_TEXT(m_key.tournId, "m_tournId");
                if (!IAtn::ReadTourn(m_key.tournId, &t)) return;
                FrameSendMsg(CtlViewGetHeader(View()), ATN_HEADER_MSG_TYPE, (void*)(uintptr_t)t.type, nullptr);
                break;
            }
            // The mode is only stored, so it takes effect at the next refresh.
            case ATN_PARTIES_MSG_MODE: m_mode = (uint32_t)(uintptr_t)p1; break;
            case ATN_PARTIES_MSG_REFRESH: Refresh(); break;
            default: break;
        }
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    uint32_t View() const { return Child(ATN_PARTIES_CHILD_VIEW); }
    uint32_t Categories() const { return CtlViewGetPage(View()); }

    void Refresh() {
        // Clearing comes before the checks, so a missing key or tournament leaves an empty list,
        // not rows from an earlier state.
        CtlSendMsg85(Categories());
        if (!m_key.tournId) return;
        const uint32_t n = IAtn::ReadPartyCount(m_key.tournId, m_key.instance);
        IAtn::Tourn t{};
        // The window notices a tournament that left the table on its own refresh.
        if (!IAtn::ReadTourn(m_key.tournId, &t)) return;
        m_phase = IAtn::Phase(t);
        // In phase 0 the rows show names only, so column titles would have nothing below them.
        CtlViewShowHeader(View(), n != 0 && m_phase != 0);
        const bool pairings = m_mode == ATN_MODE_PAIRINGS;
        if (n) {
            // The mode reaches one category per phase: the round in phases 1 and 2, the standings
            // in later ones. Phase 0 and the standings of phase 2 are listed without pairs
            // whatever the mode.
            switch (m_phase) {
                case 0: Fill(0, false); break;
                case 1: Fill(1, pairings); break;
                case 2:
                    Fill(1, pairings);
                    Fill(2, false);
                    break;
                default: Fill(2, pairings); break;
            }
        }
        FrameShow(View(), n != 0);
        const uint32_t message = Child(ATN_PARTIES_CHILD_MESSAGE);
        FrameShow(message, n == 0);
        // An empty instance shows text 61758 in phase 0 and 61759 in every other phase.
        if (!n) CtlTextSetCodedText(CtlViewGetPage(message), TextCode(TEXT_NO_PARTIES[m_phase == 0 ? 0 : 1]));
    }

    void Fill(uint32_t category, bool pairings) {
        for (const IAtn::PlacedRow& placed : IAtn::PlaceParties(m_key.tournId, m_key.instance, category, pairings)) {
            // The category number doubles as the item id in the list, so the first row creates the
            // frame and later rows find it. A category without rows gets no frame and so no
            // header.
            uint32_t item = CtlFrameListGetItemFrameId(Categories(), category);
            if (!item) {
                item = CtlFrameListAddItem(Categories(), 0, category, AtnPartyCategory, nullptr);
                const uint32_t set[2] = {category, m_phase};
                // Sent before the first row is added, so that header, wording and collapsed state
                // are settled before there is content.
                FrameSendMsg(item, ATN_CATEGORY_MSG_SET, (void*)set, nullptr);
            }
            // The fields are filled by position: phase, category, slot, index, key. A change to
            // the order in AtnRowRecord must be repeated here.
            const AtnRowRecord row = {m_phase, category, placed.slot, placed.index, m_key};
            FrameSendMsg(item, ATN_CATEGORY_MSG_ADD, (void*)&row, nullptr);
        }
    }

    AtnInstanceKey m_key = {};
    uint32_t m_mode = ATN_MODE_UNSET;
    uint32_t m_phase = 0;
};

}  // namespace

void AtnPartyRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t msgId = hdr->msgId;
    UiCtlInstance<CAtnPartyRow>(hdr, p1, p2);
    // The row handles this one message beyond those of the frame, and Show takes its record by
    // reference, hence the null test on p1.
    if (msgId == ATN_ROW_MSG_SHOW && p1 && hdr->param && *hdr->param)
        static_cast<CAtnPartyRow*>((UiCtl*)*hdr->param)->Show(*(const AtnRowRecord*)p1);
}

void AtnPartyCategory(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t msgId = hdr->msgId;
    UiCtlInstance<CAtnPartyCategory>(hdr, p1, p2);
    // Frame messages may have closed the window: only its own messages go on.
    if (msgId >= ATN_MSG_FIRST && hdr->param && *hdr->param)
        static_cast<CAtnPartyCategory*>((UiCtl*)*hdr->param)->HandleMsg(msgId, p1);
}

void AtnPartyListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Copied before UiCtlInstance runs, as the list may be gone afterwards. p2 is not passed on,
    // since the list's own messages use p1 alone.
    const uint32_t msgId = hdr->msgId;
    UiCtlInstance<CAtnPartyList>(hdr, p1, p2);
    // Frame messages may have closed the window: only its own messages go on.
    if (msgId >= ATN_MSG_FIRST && hdr->param && *hdr->param)
        static_cast<CAtnPartyList*>((UiCtl*)*hdr->param)->HandleMsg(msgId, p1);
}
