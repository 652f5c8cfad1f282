// The marked-up text control: the object, its messages and texts. The passes over the
// markup (draw, measure, layout with child frames, the anchor list) are in
// CtlTextMlPass.cpp.

#include "Engine/Controls/CtlTextMl.h"

#include <algorithm>
#include <string>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Controls/CtlTextMlInternal.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FrameText.h"

using ICtlTextMl::CtlTextMlObj;

namespace {

// Turns a stored text into what the control shows, with one object per frame tying the messages
// together. A coded text goes to the text service, its answer is appended behind the coded text in
// the same array, and a layout is then requested; a literal text skips the service and is shown at
// once. Drawing, measuring and child frames are left to the passes, which run only while there is
// a display text. decodedStart is the shared state that tells pending, resolved and literal texts
// apart. Calls that can reach the parent or the text service may end with the frame destroyed, so
// its validity is tested after them.
constexpr uint32_t CHILD_CODE_ANCHOR_IMAGE = 1;
constexpr uint32_t CHILD_CODE_ANCHOR_BUTTON = 2;
constexpr uint32_t CTL_TEXTML_TEXT_BIT = 1u << FRAME_LAYER_TEXT;

uint32_t Length(const char16_t* text) { return StrLen(text); }

// The frame's param slot holds the object from CREATE to DESTROY; a message outside that span
// fails the assertion.
CtlTextMlObj* CtlTextMlGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CtlTextMlObj*)*hdr->param;
}

// Null entries stand for files that did not load and have nothing to close. Clearing the list
// keeps a second call from closing the same handles again.
void CloseImages(CtlTextMlObj* obj) {
    for (HGrMaterial m : obj->images)
        if (m) HandleClose(HandleOf(m));
    obj->images.clear();
}

// A new text or style can change the measured size, the child frames and the drawn runs, so both
// layout and drawing are requested.
void Relayout(uint32_t frameId) {
    FrameInvalidateLayout(frameId);
    FrameRequestLayout(frameId);
    FrameInvalidate(frameId);
}

// The text service may answer before FrameTextSetString returns, into the very array it
// would read: it reads a copy.
void Resolve(CtlTextMlObj* obj, uint32_t tag) {
    std::u16string coded(obj->text.Ptr());
    FrameTextSetString(obj->frameId, coded.c_str(), tag);
}

// Cuts the array back to the coded text and its terminator: with coded text "ab" the display text
// starts at index 3, and the count returns to 3. Callers must rule out a literal text first,
// because the last line would mark it as unresolved.
void DropDisplay(CtlTextMlObj* obj) {
    if (obj->decodedStart != ICtlTextMl::UNRESOLVED && obj->decodedStart != ICtlTextMl::LITERAL)
        obj->text.SetCount(obj->decodedStart);
    obj->decodedStart = ICtlTextMl::UNRESOLVED;
}

// The state is set before Resolve because the answer may arrive inside that call. With
// decodedStart still LITERAL, OnResolved would drop the answer as stale; set afterwards, it would
// wipe out the answer just stored. Images are left alone, so each caller decides whether they are
// closed or replaced.
void SetCoded(CtlTextMlObj* obj, const char16_t* coded) {
    obj->text.Copy(coded, Length(coded) + 1);
    obj->decodedStart = ICtlTextMl::UNRESOLVED;
    obj->plain = false;
    Resolve(obj, 0);
}

// The new images are in place before SetCoded, since the resolution may answer at once and the
// markup names images by their index in this list.
void SetCodedImages(CtlTextMlObj* obj, const CtlTextMlImagesMsg* msg) {
    ASSERT_TEXT(msg && msg->codedText, "msg.codedText");
    ASSERT_TEXT(!(msg->imageCount && !msg->imageFilenames), "!(msg.imageCount && !msg.imageFilenames)");
    CloseImages(obj);
    // A file that is no image keeps its index, empty, so the other indexes stay right.
    for (uint32_t i = 0; i < msg->imageCount; ++i)
        obj->images.push_back(CtlTextMlMaterialFromFile(msg->imageFilenames[i], ICtlTextMl::IMAGE_LAYER_OPTION));
    SetCoded(obj, msg->codedText);
}

// The text occupies the whole array, with no coded part before it. A null text is stored as the
// empty text, which still has its terminator.
void SetLiteral(CtlTextMlObj* obj, const CtlTextMlLiteralMsg* msg) {
    CloseImages(obj);
    const char16_t* text = msg->text ? msg->text : u"";
    obj->text.Copy(text, Length(text) + 1);
    obj->decodedStart = ICtlTextMl::LITERAL;
    obj->plain = msg->plain != 0;
    Relayout(obj->frameId);
    if (FrameIsValid(obj->frameId)) ICtlTextMl::CtlTextMlCollectAnchors(obj);
}

void OnResolved(CtlTextMlObj* obj, const FrameTextResolvedMsg* msg) {
    // Stale: a literal text replaced the coded one that was being resolved.
    if (!obj->text.Count() || obj->decodedStart == ICtlTextMl::LITERAL) return;
    // A second answer for the same coded text, as after a change of the interface scale, replaces
    // the earlier display text instead of piling up behind it.
    DropDisplay(obj);
    obj->decodedStart = obj->text.Count();
    obj->text.AddN(msg->text, Length(msg->text) + 1);
    // The id is kept in a local because the parent may destroy the frame during a notification,
    // and OnDestroy deletes obj with it.
    uint32_t frameId = obj->frameId;
    if (obj->filter) {
        // The parent edits a separate array, so it cannot disturb the coded text that shares
        // obj->text with the display text.
        Array<char16_t> copy;
        copy.Copy(obj->Display(), Length(obj->Display()) + 1);
        FrameNotifyParent(frameId, CTL_TEXTML_NOTIFY_FILTER, nullptr, &copy);
        if (!FrameIsValid(frameId)) return;
        // The parent's array may have lost its terminator: the display text always has one.
        obj->text.SetCount(obj->decodedStart);
        // Counts up to the first terminator or the end of the array, whichever comes first. If the
        // parent leaves "abc" with no terminator, n is 3 and the terminator is added below;
        // anything behind an earlier terminator is dropped.
        uint32_t n = 0;
        while (n < copy.Count() && copy[n]) ++n;
        obj->text.AddN(copy.Ptr(), n);
        obj->text.Add(0);
    }
    Relayout(frameId);
    FrameNotifyParent(frameId, CTL_TEXTML_NOTIFY_RESOLVED, (void*)(uintptr_t)msg->tag, nullptr);
    if (FrameIsValid(frameId)) ICtlTextMl::CtlTextMlCollectAnchors(obj);
}

// Replaces what out held. count leaves out the terminator, which is added here, so an empty text
// gives an array of one element.
void CopyOut(Array<char16_t>* out, const char16_t* text, uint32_t count) {
    out->Copy(text, count);
    out->Add(0);
}

// 90 to 93 and 95: an unchanged value lays out nothing again.
void SetBaseWord(CtlTextMlObj* obj, uint32_t* field, uint32_t value) {
    if (*field == value) return;
    *field = value;
    Relayout(obj->frameId);
}

// The two kinds of child keep different things as user data: an image holds the anchor id itself,
// a button a pointer to its parameter record. The child code must therefore match the child, or an
// id would be read as a pointer. A button without a record yields 0xFFFFFFFF.
uint32_t AnchorIdOfChild(uint32_t childId, uint32_t childCode) {
    uintptr_t user = FrameGetUserData(childId);
    if (childCode == CHILD_CODE_ANCHOR_IMAGE) return (uint32_t)user;
    const ICtlTextMl::CtlTextMlAnchorParam* param = (const ICtlTextMl::CtlTextMlAnchorParam*)user;
    return param ? param->anchorId : 0xFFFFFFFF;
}

// Image anchors act on the mouse press and button anchors on their click notification; everything
// else from the children stops here. The child's p2 is handed on unchanged.
void OnNotify(const FrameMsgHdr* hdr, const FrameNotifyMsg* n) {
    bool image = n->childCode == CHILD_CODE_ANCHOR_IMAGE && n->notifyId == CTL_IMAGE_NOTIFY_MOUSE_DOWN;
    bool button = n->childCode == CHILD_CODE_ANCHOR_BUTTON && n->notifyId == CTL_TEXT_BTN_NOTIFY_CLICK;
    if (!image && !button) return;
    uint32_t anchorId = AnchorIdOfChild(n->frameId, n->childCode);
    FrameNotifyParent(hdr->frameId, CTL_TEXTML_NOTIFY_ANCHOR, (void*)(uintptr_t)anchorId, n->p2);
}

// The shown text of every anchor button of the id, joined in child order.
void GetAnchorText(uint32_t frameId, const CtlTextMlAnchorQuery* query, char16_t* out) {
    ASSERT_TEXT(out, "decodedText");
    if (!query->maxChars) return;
    uint32_t n = 0;
    bool found = false;
    for (uint32_t child = FrameGetRelated(frameId, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frameId, FRAME_RELATION_CHILD_NEXT, child)) {
        // The class test comes first, so the user data of an image child is never taken for a
        // record pointer.
        if (!FrameHasClass(child, CtlTextBtnProc) || AnchorIdOfChild(child, CHILD_CODE_ANCHOR_BUTTON) != query->anchorId)
            continue;
        found = true;
        // Stops when only the terminator still fits. With maxChars 6 and the pieces "abc" and
        // "defg", the first leaves n at 3, the second gets 3 places and adds "de", and n is 5; a
        // third piece would end the loop here.
        if (n + 1 >= query->maxChars) break;
        CtlTextBtnGetText(child, out + n, query->maxChars - n);
        n += Length(out + n);
    }
    // Without a match the caller's buffer stays as it was. A match with maxChars 1 gives the empty
    // text, as found is set before the room is checked.
    if (found) out[n] = 0;
}

// The first record with the id wins, and its text is cut to fit maxChars. An unknown id leaves the
// buffer alone.
void GetAnchorParam(const CtlTextMlObj* obj, const CtlTextMlAnchorQuery* query, char16_t* out) {
    ASSERT_TEXT(out, "decodedText");
    if (!query->maxChars) return;
    for (const ICtlTextMl::CtlTextMlAnchorParam* param : obj->anchorParams) {
        if (param->anchorId != query->anchorId) continue;
        StrCopy(out, param->text, query->maxChars);
        return;
    }
}

void OnControlMsg(const FrameMsgHdr* hdr, CtlTextMlObj* obj, void* p1, void* p2) {
    switch (hdr->msgId) {
        case CTL_TEXTML_MSG_REFRESH:
            // Resolving again is what sends the filter notification again, so the parent can apply
            // changed rules to the unfiltered text. A text still waiting for its answer needs no
            // refresh: it meets the filter when the answer arrives.
            if (obj->filter && obj->HasDisplay() && obj->decodedStart != ICtlTextMl::LITERAL) {
                DropDisplay(obj);
                Resolve(obj, 0);
            }
            break;
        case CTL_TEXTML_MSG_GET_ANCHOR_TEXT:
            GetAnchorText(hdr->frameId, (const CtlTextMlAnchorQuery*)p1, (char16_t*)p2);
            break;
        case CTL_TEXTML_MSG_GET_ANCHOR_PARAM: GetAnchorParam(obj, (const CtlTextMlAnchorQuery*)p1, (char16_t*)p2); break;
        case CTL_TEXTML_MSG_GET_TEXT: {
            ASSERT_TEXT(p2, "decodedText");
            const char16_t* display = obj->HasDisplay() ? obj->Display() : u"";
            CopyOut((Array<char16_t>*)p2, display, Length(display));
            break;
        }
        case CTL_TEXTML_MSG_GET_CODED_TEXT: {
            ASSERT_TEXT(p2, "codedText");
            Array<char16_t>* out = (Array<char16_t>*)p2;
            // An empty control gives an array of count 0, without even a terminator, unlike
            // GET_TEXT, which then gives the empty text with one.
            if (!obj->text.Count()) {
                out->SetCount(0);
                break;
            }
            uint32_t n = std::min(obj->decodedStart, obj->text.Count());
            // Length stops at the first terminator, so a display text stored behind the coded one
            // is not copied.
            CopyOut(out, obj->text.Ptr(), n ? Length(obj->text.Ptr()) : 0);
            break;
        }
        // Colours arrive as pointers and are read here; flags arrive as the value of p1 itself.
        case CTL_TEXTML_MSG_SET_ANCHOR_COLOR: SetBaseWord(obj, &obj->style.anchorColor, *(const uint32_t*)p1); break;
        case CTL_TEXTML_MSG_SET_ANCHOR_FLAGS: SetBaseWord(obj, &obj->style.anchorTextFlags, (uint32_t)(uintptr_t)p1); break;
        case CTL_TEXTML_MSG_SET_HOVER_COLOR: SetBaseWord(obj, &obj->style.hoverColor, *(const uint32_t*)p1); break;
        case CTL_TEXTML_MSG_SET_COLOR: SetBaseWord(obj, &obj->style.textColor, *(const uint32_t*)p1); break;
        // Setting the flag alone changes nothing on screen; it counts from the next resolution on.
        // REFRESH forces one, but only while the flag is non-zero.
        case CTL_TEXTML_MSG_SET_FILTER: obj->filter = (uint32_t)(uintptr_t)p1; break;
        case CTL_TEXTML_MSG_SET_FLAGS: SetBaseWord(obj, &obj->style.textFlags, (uint32_t)(uintptr_t)p1); break;
        case CTL_TEXTML_MSG_SET_CODED_TEXT:
            ASSERT_TEXT(p1, "codedText");
            CloseImages(obj);
            SetCoded(obj, (const char16_t*)p1);
            break;
        case CTL_TEXTML_MSG_SET_CODED_TEXT_IMAGES: SetCodedImages(obj, (const CtlTextMlImagesMsg*)p1); break;
        case CTL_TEXTML_MSG_SET_LITERAL: SetLiteral(obj, (const CtlTextMlLiteralMsg*)p1); break;
        default: break;
    }
}

void OnMsg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlTextMlObj* obj = CtlTextMlGet(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
            if ((msg->layers & CTL_TEXTML_TEXT_BIT) && obj->HasDisplay())
                ICtlTextMl::CtlTextMlPassDraw(hdr, obj, &msg->client);
            break;
        }
        case FRAME_MSG_NOTIFY: OnNotify(hdr, (const FrameNotifyMsg*)p1); break;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* msg = (const FrameSizedMsg*)p1;
            // Child frames are not moved to fit a new size: all are destroyed along with the
            // anchor records, and the layout pass builds them anew. Without a display text the
            // control is left with no children.
            ICtlTextMl::CtlTextMlReleaseAnchorParams(obj);
            FrameDestroyChildren(hdr->frameId);
            MathRect area = {0.0f, 0.0f, msg->clientW, msg->clientH};
            if (obj->HasDisplay()) ICtlTextMl::CtlTextMlPassLayout(hdr, obj, &area);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* msg = (const FrameMeasureMsg*)p1;
            *msg->result = {0.0f, 0.0f};
            MathRect area = {0.0f, 0.0f, msg->availW, msg->availH};
            if (obj->HasDisplay()) ICtlTextMl::CtlTextMlPassMeasure(hdr, obj, &area, msg->result);
            break;
        }
        case FRAME_MSG_TEXT_STYLE:
            FrameInvalidate(hdr->frameId);
            FrameRequestLayout(hdr->frameId);
            break;
        case FRAME_MSG_TEXT_RESOLVED: OnResolved(obj, (const FrameTextResolvedMsg*)p1); break;
        case FRAME_MSG_UI_SCALE:
            // The test is for a stored text, not a display text, so one still waiting is asked for
            // again too. The flag travels as the tag and comes back to the parent in p1 of the
            // RESOLVED notification.
            if (obj->text.Count() && obj->decodedStart != ICtlTextMl::LITERAL) {
                DropDisplay(obj);
                Resolve(obj, ((const FrameUiScaleMsg*)p1)->flag);
            }
            break;
        default: OnControlMsg(hdr, obj, p1, p2); break;
    }
}

// The object goes into the param slot before the first text is set, because an answer arriving
// inside SetCoded is handled through that slot. The frame may be gone after that call, hence the
// test before subscribing.
void OnCreate(const FrameMsgHdr* hdr, const char16_t* coded) {
    ASSERT_TEXT(!*hdr->param, "!obj");
    CtlTextMlObj* obj = new CtlTextMlObj;
    obj->frameId = hdr->frameId;
    *hdr->param = (uintptr_t)obj;
    if (coded) SetCoded(obj, coded);
    if (!FrameIsValid(hdr->frameId)) return;
    FrameSubscribeMsg(hdr->frameId, FRAME_MSG_UI_SCALE);
    FrameSetGamepadFlags(hdr->frameId, 0, 0x30);
}

// The anchor records and image handles are released while the object that lists them still exists.
// The slot is then zeroed, so it no longer points to the deleted object.
void OnDestroy(const FrameMsgHdr* hdr) {
    CtlTextMlObj* obj = CtlTextMlGet(hdr);
    ICtlTextMl::CtlTextMlReleaseAnchorParams(obj);
    CloseImages(obj);
    delete obj;
    *hdr->param = 0;
}

}  // namespace

namespace ICtlTextMl {

CtlTextMlObj::CtlTextMlObj() {
    // Everything not set below starts at zero. A text colour of 0 has alpha 0 and so leaves the
    // colour to the text style.
    style = {};
    style.anchorColor = CTL_TEXTML_ANCHOR_COLOR;
    style.anchorTextFlags = CTL_TEXTML_ANCHOR_TEXT_FLAGS;
    style.hoverColor = CTL_TEXTML_HOVER_COLOR;
    style.textStyle = 0xFFFFFFFF;
}

}  // namespace ICtlTextMl

// Class messages concern no single frame and are ignored. CREATE and DESTROY are kept apart from
// OnMsg, which needs an existing object; p1 of CREATE points to the create parameter, so it is
// read through one more pointer.
void CtlTextMlProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: break;
        case FRAME_MSG_CREATE: OnCreate(hdr, *(const char16_t**)p1); break;
        case FRAME_MSG_DESTROY: OnDestroy(hdr); break;
        default: OnMsg(hdr, p1, p2); break;
    }
}

// --- Public calls -------------------------------------------------------------------------------

void CtlTextMlSetCodedText(uint32_t frameId, const char16_t* codedText) {
    ASSERT_TEXT(codedText, "codedText");
    FrameSendMsg(frameId, CTL_TEXTML_MSG_SET_CODED_TEXT, (void*)codedText, nullptr);
}

// The record lives on this stack frame, so the handler must finish with it during the send; it
// copies the text and loads the files before returning.
void CtlTextMlSetCodedTextImages(uint32_t frameId, const char16_t* codedText, uint32_t imageCount,
                                 const char16_t* const* imageFilenames) {
    CtlTextMlImagesMsg msg = {codedText, imageCount, imageFilenames};
    FrameSendMsg(frameId, CTL_TEXTML_MSG_SET_CODED_TEXT_IMAGES, &msg, nullptr);
}

void CtlTextMlSetText(uint32_t frameId, const char16_t* markedUpText) {
    ASSERT_TEXT(markedUpText, "text");
    CtlTextMlLiteralMsg msg = {markedUpText, 0};
    FrameSendMsg(frameId, CTL_TEXTML_MSG_SET_LITERAL, &msg, nullptr);
}

void CtlTextMlSetPlainText(uint32_t frameId, const char16_t* text) {
    ASSERT_TEXT(text, "text");
    CtlTextMlLiteralMsg msg = {text, 1};
    FrameSendMsg(frameId, CTL_TEXTML_MSG_SET_LITERAL, &msg, nullptr);
}

uint32_t CtlTextMlAppendQuoted(Array<char16_t>* out, const char16_t* text, uint32_t count) {
    ASSERT_TEXT(out, "out");
    ASSERT_TEXT(text, "text");
    uint32_t n = 0;
    while (n < count && text[n]) ++n;
    // An empty text adds no tag at all.
    if (!n) return out->Count();
    // The longest tag has 7 characters, 10 digits and the closing bracket, 18 in all, so 24 leaves
    // room for the terminator. For "Hi<b>" n is 5 and out grows by "<quote=5>Hi<b>", 14
    // characters. No terminator is added, so that more text can follow.
    char16_t tag[24];
    uint32_t tagChars = StrPrintf(tag, 24, u"<quote=%u>", n);
    out->AddN(tag, tagChars);
    out->AddN(text, n);
    return out->Count();
}

void CtlTextMlGetText(uint32_t frameId, Array<char16_t>* decodedText) {
    ASSERT_TEXT(decodedText, "decodedText");
    FrameSendMsg(frameId, CTL_TEXTML_MSG_GET_TEXT, nullptr, decodedText);
}

void CtlTextMlGetCodedText(uint32_t frameId, Array<char16_t>* codedText) {
    ASSERT_TEXT(codedText, "codedText");
    FrameSendMsg(frameId, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, codedText);
}

void CtlTextMlGetAnchorText(uint32_t frameId, uint32_t anchorId, char16_t* text, uint32_t maxChars) {
    ASSERT_TEXT(text, "decodedText");
    CtlTextMlAnchorQuery query = {anchorId, maxChars};
    FrameSendMsg(frameId, CTL_TEXTML_MSG_GET_ANCHOR_TEXT, &query, text);
}

void CtlTextMlGetAnchorParamText(uint32_t frameId, uint32_t anchorId, char16_t* text, uint32_t maxChars) {
    ASSERT_TEXT(text, "decodedText");
    CtlTextMlAnchorQuery query = {anchorId, maxChars};
    FrameSendMsg(frameId, CTL_TEXTML_MSG_GET_ANCHOR_PARAM, &query, text);
}

void CtlTextMlSetBullet(const char16_t* fileName, MathVec2 artSize, MathVec2 viewPos, MathVec2 viewSize,
                        MathVec2 offset) {
    // One bullet record serves the whole process. The old material is closed and its pointer
    // cleared before anything else, so an early return leaves no closed handle behind. No layout
    // is requested here.
    CtlTextMlBullet* bullet = CtlTextMlGetBullet();
    if (bullet->material) HandleClose(HandleOf(bullet->material));
    bullet->material = nullptr;
    if (!fileName) return;
    bullet->material = CtlTextMlMaterialFromFile(fileName, ICtlTextMl::BULLET_LAYER_OPTION);
    bullet->artSize = artSize;
    bullet->viewPos = viewPos;
    bullet->viewSize = viewSize;
    bullet->offset = offset;
}

void CtlTextMlQuoteDisplay(Array<char16_t>* display) {
    if (!display || !display->Count()) return;
    // Built in a second array because display is the source being read. The count passed includes
    // the terminator, where the quoting stops: "ab" with count 3 becomes "<quote=2>ab", and the
    // terminator added afterwards makes 12 elements.
    Array<char16_t> quoted;
    CtlTextMlAppendQuoted(&quoted, display->Ptr(), display->Count());
    quoted.Add(0);
    display->Copy(quoted.Ptr(), quoted.Count());
}
