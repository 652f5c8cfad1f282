// The column header above a party list: rank, status, results, rating and the party, each
// column with its tooltip. The party column's wording follows the tournament's type.
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/AutoTourn/AtnInternal.h"
#include "Game/Ui/Game/AutoTourn/AutoTourn.h"

namespace {

// Builds one text child per column plus a separator, and lays them out by cutting columns off a
// single rectangle until the party column takes what is left. The fixed columns get their wording
// once at creation, while the party column gets its wording from SetType, first with type 0 and
// later whenever the owner sends ATN_HEADER_MSG_TYPE.
constexpr uint32_t COLUMN_STYLE = 0x84000, PARTY_COLUMN_STYLE = 0x82000, HEADER_TEXT_STYLE = 3;
constexpr uint32_t PLACE_SEPARATOR = 0x21, PLACE_RANK = 0x94, PLACE_COLUMN = 0x98, PLACE_PARTY = 0x30;
constexpr uint32_t COLUMN_MOUSE_FLAG = 16;

struct Column {
    uint32_t code, text, tip;
    float width;  // 0: fills
};
// In placing order: rank from the left, then status, results and rating from the right.
constexpr Column COLUMNS[] = {
    {1, 59851, 61752, 40.0f}, {5, 61754, 61755, 100.0f}, {4, 59852, 61753, 80.0f}, {3, 59853, 61751, 80.0f}};
// Both pairs are indexed by the form that SetType works out, so text and tip must stay in the same
// order.
constexpr uint32_t PARTY_COLUMN = 2, PARTY_TEXT[2] = {59850, 59849}, PARTY_TIP[2] = {61750, 61749};

void SetTip(uint32_t frame, uint32_t text) {
    const char16_t* coded = TextCode(text);
    FrameSetTip(frame, UI_TIP_STYLE_NARROW, UiTipProc, coded, StrBytes(coded));
    FrameSetMouseFlags(frame, COLUMN_MOUSE_FLAG, 0);
}

class CAtnPartyHeader : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        FrameSetTextStyle(f, HEADER_TEXT_STYLE);
        FrameCreate(f, 0, ATN_HEADER_CHILD_SEPARATOR, UiCtlSeparatorProc, nullptr, nullptr);
        for (const Column& c : COLUMNS) {
            const uint32_t column = FrameCreate(f, COLUMN_STYLE, c.code, CtlTextProc, (void*)TextCode(c.text), nullptr);
            SetTip(column, c.tip);
        }
        // Created without text; SetType below fills it in and therefore has to come after this
        // line.
        FrameCreate(f, PARTY_COLUMN_STYLE, PARTY_COLUMN, CtlTextProc, nullptr, nullptr);
        SetType(0);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
        // Placed before the side insets, so the separator spans the full width while the columns
        // keep 4 units clear at each end.
        FrameSetMargins(FrameGetChild(m_frameId, ATN_HEADER_CHILD_SEPARATOR), PLACE_SEPARATOR, &margins, nullptr);
        FrameInsetMargins(4.0f, FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT, &margins);
        // At a width of 600 the insets leave 4 to 596. Rank and its gap move the left edge to 46;
        // status, results and rating move the right edge to 494, 412 and 330, so the party column
        // gets 46 to 330. CAtnPartyRow uses the same widths and gaps, and both must change
        // together to stay aligned.
        for (const Column& c : COLUMNS) {
            FrameMarginsParams params = {FrameMarginsParams::INPUT_WIDTH, c.width, 0.0f, 0, 0, 0, 0};
            FrameSetMargins(FrameGetChild(m_frameId, c.code), c.code == 1 ? PLACE_RANK : PLACE_COLUMN, &margins,
                            &params);
            FrameInsetMargins(2.0f, c.code == 1 ? FRAME_PLACE_LEFT : FRAME_PLACE_RIGHT, &margins);
        }
        FrameSetMargins(FrameGetChild(m_frameId, PARTY_COLUMN), PLACE_PARTY, &margins, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = {m->availW, FrameGetFontHeight(m_frameId) + 6.0f};
    }

    void SetType(uint32_t type) {
        // Only type 1 selects the second wording; every other value, known or not, falls back to
        // the first.
        const uint32_t form = type == 1 ? 1 : 0;
        const uint32_t column = FrameGetChild(m_frameId, PARTY_COLUMN);
        CtlTextSetCodedText(column, TextCode(PARTY_TEXT[form]));
        SetTip(column, PARTY_TIP[form]);
    }
};

}  // namespace

void AtnPartyHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t msgId = hdr->msgId;
    UiCtlInstance<CAtnPartyHeader>(hdr, p1, p2);
    // p1 carries the type itself, not a pointer, so type 0 is valid and p1 is not tested for null.
    if (msgId == ATN_HEADER_MSG_TYPE && hdr->param && *hdr->param)
        static_cast<CAtnPartyHeader*>((UiCtl*)*hdr->param)->SetType((uint32_t)(uintptr_t)p1);
}
