// The static text control.

#include "Engine/Controls/CtlText.h"

#include <string>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"

namespace {

// Keeps one text per frame and draws and measures it on request. CtlTextProc creates the object,
// parks its pointer in the frame's param word and passes later messages to CtlTextOnMsg, after
// which they go on to FrameDefProc. A coded text is stored first and sent to the text service; the
// answer comes back as a message and is appended behind it in the same array. A literal text skips
// that trip and shows at once. One offset, m_decodedStart, tells which state holds and where the
// visible characters begin.
constexpr uint32_t CTL_TEXT_UNRESOLVED = 0xFFFFFFFF;
// Doubles as a real offset: a literal text is its own display text and starts at 0. A stored coded
// text takes up at least its terminator, so a display text behind it starts at 1 or later and the
// two cases stay apart.
constexpr uint32_t CTL_TEXT_LITERAL = 0;
constexpr uint32_t CTL_TEXT_LAYER_BIT = 1u << FRAME_LAYER_TEXT;

// Pairs each style bit with the layout flag it gives. Drawing and measuring both go through this
// table, so a new entry reaches both.
constexpr struct {
    uint32_t style;
    uint32_t layout;
} CTL_TEXT_LAYOUT_FLAGS[] = {
    {CTLTEXT_STYLE_CENTER, FRAME_TEXT_CENTER},           {CTLTEXT_STYLE_RIGHT, FRAME_TEXT_RIGHT},
    {CTLTEXT_STYLE_VCENTER, FRAME_TEXT_VCENTER},         {CTLTEXT_STYLE_BOTTOM, FRAME_TEXT_BOTTOM},
    {CTLTEXT_STYLE_SINGLE_LINE, FRAME_TEXT_SINGLE_LINE},
};

// Collects the flags of the matching entries; style 0x24000, for example, holds 0x4000 and 0x20000
// and gives FRAME_TEXT_CENTER | FRAME_TEXT_VCENTER. Style bits without an entry are ignored.
uint32_t CtlTextLayoutFlags(uint32_t style) {
    uint32_t flags = 0;
    for (const auto& f : CTL_TEXT_LAYOUT_FLAGS)
        if (style & f.style) flags |= f.layout;
    return flags;
}

// Counts the units before the terminator, so callers add 1 where the terminator is to be copied
// too. The text must not be null.
size_t CtlTextLength(const char16_t* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

class CCtlText {
public:
    explicit CCtlText(uint32_t frameId) : m_frameId(frameId) {}
    // Virtual because the destroy message deletes through a CCtlText pointer, and the model
    // variant has handles to close.
    virtual ~CCtlText() = default;
    CCtlText(const CCtlText&) = delete;
    CCtlText& operator=(const CCtlText&) = delete;

    virtual void Draw(const FrameMsgHdr* hdr, const FrameContentBuildMsg* msg) {
        if (HasDisplay() && (msg->layers & CTL_TEXT_LAYER_BIT)) AddText(hdr, msg, nullptr);
    }

    // The stored text: the coded or literal text with its terminator, then the display
    // text of a resolved coded text with its own.
    bool HasText() const { return m_text.Count() != 0; }
    // False while a coded text waits for its answer. Display() may be used only when this is true,
    // since the unresolved marker is no valid offset.
    bool HasDisplay() const { return HasText() && m_decodedStart != CTL_TEXT_UNRESOLVED; }
    const char16_t* Display() const { return m_text.Ptr() + m_decodedStart; }

    // Replaces the whole array, including an earlier display text. With "ab" the count becomes 3;
    // if "Hello" is resolved for it, m_decodedStart becomes 3 and the count 9.
    void Store(const char16_t* text, uint32_t decodedStart) {
        m_text.Copy(text, (uint32_t)CtlTextLength(text) + 1);
        m_decodedStart = decodedStart;
    }
    // Back to the coded or literal part alone.
    void DropDisplay() {
        // Cuts the array at the start of the display text. In the other two states there is
        // nothing behind the stored text, and cutting a literal at offset 0 would erase it.
        if (m_decodedStart != CTL_TEXT_UNRESOLVED && m_decodedStart != CTL_TEXT_LITERAL)
            m_text.SetCount(m_decodedStart);
    }
    void Clear() {
        m_text.SetCount(0);
        m_decodedStart = CTL_TEXT_UNRESOLVED;
    }

    // Installs the answer to CtlTextResolve as the display text, then has the text layer rebuilt,
    // the layout redone and the parent told.
    void OnResolved(const FrameTextResolvedMsg* msg) {
        // A resolution that arrives after a literal text replaced its coded text is stale.
        if (HasText() && m_decodedStart == CTL_TEXT_LITERAL) return;
        // An earlier answer may already be in place; without this cut the new one would be
        // appended behind it and the array would grow with each resolution.
        DropDisplay();
        // Must be read before AddN, while the count still marks the end of the stored part.
        m_decodedStart = m_text.Count();
        m_text.AddN(msg->text, (uint32_t)CtlTextLength(msg->text) + 1);
        FrameInvalidateFlags(m_frameId, CTL_TEXT_LAYER_BIT);
        FrameRequestLayout(m_frameId);
        // Comes last, when text and offset already agree, because the parent's handler may ask for
        // the text or replace it.
        FrameNotifyParent(m_frameId, CTL_TEXT_NOTIFY_RESOLVED, (void*)(uintptr_t)msg->tag, nullptr);
    }

    // Gives the text's size within the available space, using the same flags as AddText so that
    // layout and drawing agree.
    void Measure(const FrameMsgHdr* hdr, const FrameMeasureMsg* msg) const {
        // No display text and an empty one are treated alike: width 0, and the height of one font
        // line if the style is single-line, so such a row keeps its height while its text is
        // pending.
        if (!HasDisplay() || !Display()[0]) {
            float h = (hdr->style & CTLTEXT_STYLE_SINGLE_LINE) ? FrameGetFontHeight(hdr->frameId) : 0.0f;
            *msg->result = {0.0f, h};
            return;
        }
        MathRect rect = {0.0f, 0.0f, msg->availW, msg->availH};
        FrameMeasureText(msg->result, hdr->frameId, Display(), -1, &rect, CtlTextLayoutFlags(hdr->style),
                         FRAME_TEXT_STYLE_DEFAULT, m_textFlags, nullptr);
    }

    uint32_t m_frameId;
    Array<char16_t> m_text{128};
    uint32_t m_decodedStart = CTL_TEXT_UNRESOLVED;
    uint32_t m_color = 0;
    uint32_t m_textFlags = 0;

protected:
    // With a null models array nothing is kept here; with an array, the caller receives the model
    // handles and has to close them.
    void AddText(const FrameMsgHdr* hdr, const FrameContentBuildMsg* msg, Array<HGrModel>* models) {
        FrameContentAddText(hdr->frameId, Display(), -1, &msg->client, CtlTextLayoutFlags(hdr->style),
                            FRAME_TEXT_STYLE_DEFAULT, m_textFlags, m_color, nullptr, models, FRAME_LAYER_TEXT);
    }
};

// Keeps the glyph models of its last draw and gives them modelColor.
class CCtlTextModel : public CCtlText {
public:
    using CCtlText::CCtlText;
    ~CCtlTextModel() override { CloseModels(); }

    void Draw(const FrameMsgHdr* hdr, const FrameContentBuildMsg* msg) override {
        // A build of other layers leaves the text's models in place: they stay ours.
        if (!(msg->layers & CTL_TEXT_LAYER_BIT)) return;
        // Done before the display check, so that a text that was cleared or is pending also gives
        // up its old handles.
        CloseModels();
        if (!HasDisplay()) return;
        AddText(hdr, msg, &m_models);
        for (uint32_t i = 0; i < m_models.Count(); ++i) GrModelSetColor(m_models[i], &m_modelColor);
    }

    void SetModelColor(uint32_t color) {
        if (color == m_modelColor) return;
        m_modelColor = color;
        // Recolours the models in place, with no rebuild or layout. Later draws apply the stored
        // colour to their new models.
        for (uint32_t i = 0; i < m_models.Count(); ++i) GrModelSetColor(m_models[i], &m_modelColor);
    }

private:
    void CloseModels() {
        for (uint32_t i = 0; i < m_models.Count(); ++i) HandleClose(HandleOf(m_models[i]));
        m_models.SetCount(0);
    }

    Array<HGrModel> m_models{64};
    uint32_t m_modelColor = 0xFFFFFFFF;
};

// Every message handled by CtlTextOnMsg needs the object, so one arriving before creation or after
// destruction fails here.
CCtlText* CtlTextObj(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CCtlText*)*hdr->param;
}

// Asks for the stored coded text to be resolved. The text service may answer before it
// returns, and the answer is appended to the very array it reads: it reads a copy.
void CtlTextResolve(CCtlText* obj, uint32_t tag) {
    std::u16string coded(obj->m_text.Ptr());
    FrameTextSetString(obj->m_frameId, coded.c_str(), tag);
}

void CtlTextCopyOut(Array<char16_t>* out, const char16_t* text) { out->Copy(text, (uint32_t)CtlTextLength(text) + 1); }

// Picks the object's class from the model style bit. Later casts to CCtlTextModel rely on that
// same bit, so it must not change during the frame's life.
void CtlTextCreate(const FrameMsgHdr* hdr, void* createParam) {
    ASSERT_TEXT(!*hdr->param, "!obj");
    CCtlText* obj = (hdr->style & CTLTEXT_STYLE_MODEL) ? new CCtlTextModel(hdr->frameId) : new CCtlText(hdr->frameId);
    *hdr->param = (uintptr_t)obj;
    if (const char16_t* coded = (const char16_t*)createParam) {
        obj->Store(coded, CTL_TEXT_UNRESOLVED);
        CtlTextResolve(obj, 0);
    }
    // The resolution above can notify the parent before it returns, and the parent may destroy the
    // frame in response; neither obj nor the frame may be used then.
    if (!FrameIsValid(hdr->frameId)) return;
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
    FrameSetGamepadFlags(hdr->frameId, 0, 0x30);
    FrameSubscribeMsg(hdr->frameId, FRAME_MSG_UI_SCALE);
}

// Stores the text as unresolved and asks for the answer. Invalidation and layout are left to
// OnResolved, except for null, where no answer will come.
void CtlTextSetCoded(CCtlText* obj, const char16_t* coded) {
    if (!coded) {
        // No text at all: what showed goes away.
        obj->Clear();
        FrameInvalidateFlags(obj->m_frameId, CTL_TEXT_LAYER_BIT);
        FrameRequestLayout(obj->m_frameId);
        return;
    }
    obj->Store(coded, CTL_TEXT_UNRESOLVED);
    CtlTextResolve(obj, 0);
}

void CtlTextSetLiteral(CCtlText* obj, const char16_t* text) {
    // Null becomes the empty text, which counts as stored text: HasText() is true, unlike after
    // Clear().
    obj->Store(text ? text : u"", CTL_TEXT_LITERAL);
    FrameInvalidateFlags(obj->m_frameId, CTL_TEXT_LAYER_BIT);
    FrameRequestLayout(obj->m_frameId);
}

// Resolves the coded text anew for the new scale. The message's flag travels as the tag and
// reaches the parent as p1 of the resolved notification.
void CtlTextOnUiScale(CCtlText* obj, const FrameUiScaleMsg* msg) {
    if (!obj->HasText() || obj->m_decodedStart == CTL_TEXT_LITERAL) return;
    obj->DropDisplay();
    obj->m_decodedStart = CTL_TEXT_UNRESOLVED;
    CtlTextResolve(obj, msg->flag);
}

void CtlTextOnMsg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CCtlText* obj = CtlTextObj(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: obj->Draw(hdr, (const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_MEASURE: obj->Measure(hdr, (const FrameMeasureMsg*)p1); break;
        case FRAME_MSG_TEXT_STYLE:
            FrameInvalidate(hdr->frameId);
            FrameRequestLayout(hdr->frameId);
            break;
        case FRAME_MSG_TEXT_RESOLVED: obj->OnResolved((const FrameTextResolvedMsg*)p1); break;
        case FRAME_MSG_UI_SCALE: CtlTextOnUiScale(obj, (const FrameUiScaleMsg*)p1); break;
        case CTL_TEXT_MSG_GET_CODED_TEXT:
            ASSERT_TEXT(p2, "codedText");
            // Copying stops at the first terminator, so a display text behind the coded one is
            // left out. For a literal text this returns the literal.
            CtlTextCopyOut((Array<char16_t>*)p2, obj->HasText() ? obj->m_text.Ptr() : u"");
            break;
        case CTL_TEXT_MSG_GET_COLOR:
            ASSERT_TEXT(p2, "color");
            *(uint32_t*)p2 = obj->m_color;
            break;
        case CTL_TEXT_MSG_GET_TEXT:
            ASSERT_TEXT(p2, "decodedText");
            CtlTextCopyOut((Array<char16_t>*)p2, obj->HasDisplay() ? obj->Display() : u"");
            break;
        case CTL_TEXT_MSG_SET_MODEL_COLOR:
            ASSERT_TEXT(FrameTestStyles(hdr->frameId, CTLTEXT_STYLE_MODEL),
                        "FrameTestStyles(hdr.frameId, CTLTEXT_STYLE_MODEL)");
            ((CCtlTextModel*)obj)->SetModelColor(*(const uint32_t*)p1);
            break;
        case CTL_TEXT_MSG_SET_COLOR:
            // An unchanged colour causes no rebuild; a changed one needs no layout, since the size
            // stays the same.
            if (*(const uint32_t*)p1 != obj->m_color) {
                obj->m_color = *(const uint32_t*)p1;
                FrameInvalidateFlags(hdr->frameId, CTL_TEXT_LAYER_BIT);
            }
            break;
        case CTL_TEXT_MSG_SET_FLAGS:
            // Here p1 is the value itself, not a pointer as with the colours. The flags also go
            // into measuring, hence the layout request.
            if ((uint32_t)(uintptr_t)p1 != obj->m_textFlags) {
                obj->m_textFlags = (uint32_t)(uintptr_t)p1;
                FrameInvalidateFlags(hdr->frameId, CTL_TEXT_LAYER_BIT);
                FrameRequestLayout(hdr->frameId);
            }
            break;
        case CTL_TEXT_MSG_SET_CODED_TEXT: CtlTextSetCoded(obj, (const char16_t*)p1); break;
        case CTL_TEXT_MSG_SET_TEXT: CtlTextSetLiteral(obj, (const char16_t*)p1); break;
        default: break;
    }
}

}  // namespace

// Class messages are handled apart because they must not reach CtlTextOnMsg, which demands an
// object.
void CtlTextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc; break;
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: break;
        case FRAME_MSG_CREATE: CtlTextCreate(hdr, *(void**)p1); break;
        case FRAME_MSG_DESTROY:
            delete CtlTextObj(hdr);
            *hdr->param = 0;
            break;
        default: CtlTextOnMsg(hdr, p1, p2); break;
    }
    FrameDefProc(hdr, p1, p2);
}

void CtlTextGetCodedText(uint32_t frameId, Array<char16_t>* codedText) {
    ASSERT_TEXT(codedText, "codedText");
    FrameSendMsg(frameId, CTL_TEXT_MSG_GET_CODED_TEXT, nullptr, codedText);
}

void CtlTextGetText(uint32_t frameId, Array<char16_t>* decodedText) {
    ASSERT_TEXT(decodedText, "decodedText");
    // Leaves the caller with an empty text if nothing answers the message.
    CtlTextCopyOut(decodedText, u"");
    FrameSendMsg(frameId, CTL_TEXT_MSG_GET_TEXT, nullptr, decodedText);
}

void CtlTextSetCodedText(uint32_t frameId, const char16_t* codedText) {
    // Null is accepted by the message itself, where it removes the text, but not by this wrapper.
    ASSERT_TEXT(codedText, "codedText");
    FrameSendMsg(frameId, CTL_TEXT_MSG_SET_CODED_TEXT, (void*)codedText, nullptr);
}

void CtlTextSetText(uint32_t frameId, const char16_t* text) {
    ASSERT_TEXT(text, "text");
    FrameSendMsg(frameId, CTL_TEXT_MSG_SET_TEXT, (void*)text, nullptr);
}
