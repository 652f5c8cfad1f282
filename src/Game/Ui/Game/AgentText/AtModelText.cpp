// The text model: a text laid out into models by the frame's font, rising on the third curve
// set once the text service has answered.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameText.h"
#include "Game/Ui/Game/AgentText/AtFloatInternal.h"

namespace {

constexpr uint32_t TEXT_SPLINE = 2;
constexpr float CELL = 32.0f;  // the layout box: 32 pixels a character by 32
constexpr uint32_t LAYOUT_FLAGS = 64;
constexpr uint32_t RESOLVE_TAG = 0;

uint32_t Length(const char16_t* text) {
    uint32_t n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace

void AtModelText::Init(const void* record) {
    const AtModelTextRecord* r = (const AtModelTextRecord*)record;
    m_agent = (uint32_t)r->agent;
    m_kind = (uint32_t)r->kind;
    m_textColor = (uint32_t)r->colour;
    m_textStyle = (uint32_t)r->style;
    m_source = (uint32_t)r->source;
    m_spline = TEXT_SPLINE;
    const char16_t* text = r->text ? (const char16_t*)r->text : u"";
    m_text.SetCount(0);
    m_text.AddN(text, Length(text) + 1);
    Hide();  // until the text is laid out and its motion starts
    FrameTextSetString(m_frameId, m_text.Ptr(), RESOLVE_TAG);
}

void AtModelText::Resolved(const char16_t* text) {
    // A model is laid out once: a later answer (a changed interface scale) keeps the first.
    if (m_model) return;
    if (m_textStart != (uint32_t)-1) m_text.SetCount(m_textStart);
    if (!text) {
        m_textStart = (uint32_t)-1;
        // Nothing to show: it still runs its curve and ends on time.
        StartMotion();
        return;
    }
    m_textStart = m_text.Count();
    const uint32_t length = Length(text);
    m_text.AddN(text, length + 1);
    const char16_t* shown = m_text.Ptr() + m_textStart;
    const MathRect box = {0.0f, 0.0f, CELL * (float)length, CELL};
    MathVec2 size = {0.0f, 0.0f};
    FrameMeasureText(&size, m_frameId, shown, -1, &box, LAYOUT_FLAGS, m_textStyle, 0, nullptr);
    Array<HGrModel> models;
    FrameDrawText(m_frameId, shown, -1, &box, LAYOUT_FLAGS, m_textStyle, 0, m_textColor, nullptr, &models);
    for (uint32_t i = 0; i < models.Count(); ++i) {
        if (!i) m_model = models[i];
        else HandleClose(HandleOf(models[i]));
    }
    m_size = size;
    StartMotion();
}

void AtModelTextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
        const void* record = p1 ? *(const void* const*)p1 : nullptr;
        ASSERT_TEXT(record, "msg.createParam");
        AtModelText* text = new AtModelText(hdr->frameId);
        *hdr->param = (uintptr_t)text;
        text->Init(record);
        return;
    }
    case FRAME_MSG_TEXT_RESOLVED:
        if (AtModelText* text = (AtModelText*)IAt::TextOf(hdr))
            text->Resolved(((const FrameTextResolvedMsg*)p1)->text);
        return;
    default: IAt::RisingProc(hdr, p1, p2); return;
    }
}
