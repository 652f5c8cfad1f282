/*
 * Shows an NPC's text with a column of buttons under it and turns the player's click into at most
 * one message to the server. GmNpcBodyProc keeps a Body in the frame's parameter word from create
 * to destroy, and the helpers work on it. Buttons come from two sources: the text control reports
 * its anchors, which SetLinks turns into link buttons, and each choice notification goes through
 * AddChoice. A click passes through OnClick, which closes, opens a web link or answers; a web link
 * reaches Answer later, through OnUrl. Layout and Measure walk the same children and must agree on
 * heights and gaps.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Services/Url.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Ui/Game/GmNpc.h"
#include "Game/Ui/UiUrl.h"

// The dialogue body: the NPC's coded text, the links found in it and the server's choices,
// and the one answer it sends in its life. A web-link choice answers only once the root has
// opened (or confirmed) the address of that very link: an address the interface opened for
// anything else answers nothing, and without a link waiting nothing is sent.

namespace {

constexpr uint32_t TEXT_STYLE = 0x4300;
constexpr uint32_t TEXT_COLOR = 0xFFF0F0F0;
constexpr uint32_t BUTTON_STYLE = 0x300;
constexpr float BUTTON_WIDTH = 250.0f;
constexpr float BUTTON_GAP = 4.0f;
constexpr uint32_t SPEAKER_GADGET = 0;
constexpr uint32_t CHOICE_CLOSE = 128;
constexpr uint32_t KIND_BOTTOM_BUTTON = 12;
constexpr uint32_t KIND_WEB_LINK = 28;
constexpr uint32_t TEXT_LITERAL = 8;  // shows its one string parameter
constexpr uint32_t URL_CHARS = 256;

constexpr uint32_t FLAG_ANSWERED = 0x1;

// One per body frame, allocated on create and deleted on destroy. pendingLink has a meaning only
// while pendingUrl is non-empty: OpenLink sets the two together and Answer clears them together.
struct Body {
    uint32_t frame = 0;
    uint32_t firstButton = 0;
    uint32_t flags = 0;
    uint32_t speakerKind = 0;
    uint32_t pendingLink = 0;
    std::string pendingUrl;  // the address the pending link choice waits for; empty: none
};

Body& Get(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return *(Body*)*hdr->param;
}

// Whatever is not a gadget counts as an agent: speakerKind 0 takes message 53, 1 or any other
// value takes the dialog choice.
void Send(const Body& b, uint32_t choiceId) {
    if (b.speakerKind == SPEAKER_GADGET) CharCliSendMessage53(choiceId);
    else CharCliSendDialogChoice(choiceId);
}

// Every send goes through here. The flag is set before Send, so a repeated click, or one that
// comes in during the send, returns at once. With the pending link cleared, a late URL
// notification matches nothing. Nothing resets the flag: another answer needs a new body.
void Answer(Body& b, uint32_t choiceId) {
    if (b.flags & FLAG_ANSWERED) return;
    b.flags |= FLAG_ANSWERED;
    b.pendingLink = 0;
    b.pendingUrl.clear();
    Send(b, choiceId);
}

bool IsChoice(uint32_t child) {
    const uint32_t code = FrameGetChildCode(child);
    return code == GM_NPC_BODY_CHILD_CHOICE || code == GM_NPC_BODY_CHILD_LINK;
}

uint32_t CountChoices(uint32_t frame) {
    uint32_t count = 0;
    for (uint32_t c = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, c))
        count += IsChoice(c) ? 1 : 0;
    return count;
}

// The first server choice among the children, before which links go.
uint32_t FirstServerChoice(uint32_t frame) {
    for (uint32_t c = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, c))
        if (FrameGetChildCode(c) == GM_NPC_BODY_CHILD_CHOICE) return c;
    return 0;
}

// A kind-12 choice goes up to the window, which has its own row for such buttons, and gets no
// child here, so CountChoices leaves it out. The copy lives on the stack: the receiver must take
// what it needs during the notification.
void AddChoice(Body& b, const GmNpcChoice& choice) {
    if (choice.kind == KIND_BOTTOM_BUTTON) {
        GmNpcChoice copy = choice;
        FrameNotifyParent(b.frame, GM_NPC_NOTIFY_BOTTOM_BUTTON, &copy, nullptr);
        return;
    }
    const uint32_t button =
        FrameCreate(b.frame, BUTTON_STYLE, GM_NPC_BODY_CHILD_CHOICE, GmNpcButtonProc, (void*)&choice, nullptr);
    FrameSetUserData(button, choice.choiceId);
    if (!b.firstButton) b.firstButton = button;
    FrameInvalidateLayout(b.frame);
}

// Gives a link a choice kind so that the button can pick an icon for it: link 128 becomes kind 15,
// which GmNpcButton.cpp draws with small image 2, or 3 while hovered. No link gets kind 28, so a
// click on one does not go through OpenLink.
uint32_t LinkKind(uint32_t linkId) {
    switch (linkId) {
        case 127: return 26;
        case 128: return 15;
        case 130: return 21;
        default: return 11;
    }
}

// Each report carries the whole list, so the old link buttons go first; otherwise a second report
// would show them twice. They share one child code, hence the loop that looks the code up again
// until no child has it.
void SetLinks(Body& b, const CtlTextMlAnchorList& list) {
    for (uint32_t old; (old = FrameGetChild(b.frame, GM_NPC_BODY_CHILD_LINK)) != 0;) FrameDestroy(old);
    for (uint32_t i = 0; i < list.count; ++i) {
        const CtlTextMlAnchor& anchor = list.entries[i];
        // Owns the characters that text and choice.text point to, so it must outlive the
        // FrameCreate below, during which the button hands them to its label.
        Array<char16_t> coded;
        const char16_t* text = TextCodeFormatToBuffer(&coded, TEXT_LITERAL, TEXT_PARAM_STR1,
                                                      anchor.text ? anchor.text : u"", TEXT_PARAM_END);
        GmNpcChoice choice = {LinkKind(anchor.anchorId), text, anchor.anchorId, 0};
        const uint32_t button =
            FrameCreate(b.frame, BUTTON_STYLE, GM_NPC_BODY_CHILD_LINK, GmNpcButtonProc, &choice, nullptr);
        FrameSetUserData(button, anchor.anchorId);
        // Keeps the links above the server's choices whichever arrived first. Each new link lands
        // directly before the first choice, so links A and B before choice X end as A, B, X, in
        // list order.
        if (uint32_t first = FirstServerChoice(b.frame)) FrameMoveChild(button, 1, first);
    }
    FrameInvalidateLayout(b.frame);
}

// A web link's URL id comes with the server's choice: one outside the program's table is
// the server's fault, not ours, and opens nothing.
void OpenLink(Body& b, const GmNpcClick& click) {
    if (b.flags & FLAG_ANSWERED) return;
    if (click.skillId >= URL_IDS) {
        LogMsg(LOG_ERROR, u"GmNpc: link choice %u names URL id %u, which is not known; ignored", click.choiceId,
               click.skillId);
        return;
    }
    char url[URL_CHARS];
    UrlGet(click.skillId, URL_CHARS, url);
    if (!UiUrlIsOpenable(url)) {
        LogMsg(LOG_ERROR, u"GmNpc: link choice %u has no http or https address; ignored", click.choiceId);
        return;
    }
    // Stored before the broadcast, so that a confirmation arriving during it already finds the
    // link waiting. Clicking another link meanwhile overwrites both values, and the earlier
    // address, if different, then answers nothing.
    b.pendingLink = click.choiceId;
    b.pendingUrl = url;
    // The server chose the link: the root asks the player before anything opens.
    FrameBroadcastMsg(UI_MSG_OPEN_URL, url, (void*)(uintptr_t)UI_URL_FLAG_CONFIRM);
}

// Serves the confirmed and the opened notification alike. Whichever matches first answers and
// empties pendingUrl, so the other one is dropped. The null test must come before the comparison,
// which reads url as a string.
void OnUrl(Body& b, const char* url) {
    if (b.pendingUrl.empty() || !url || b.pendingUrl != url) return;
    Answer(b, b.pendingLink);
}

// The close id is tested first, so it closes the window whatever the kind and even after an answer
// was sent; nothing goes to the server for it. A kind-28 choice with URL id 0 has no link to open
// and answers at once like an ordinary choice.
void OnClick(Body& b, const GmNpcClick& click) {
    if (click.choiceId == CHOICE_CLOSE) {
        FrameNotifyParent(b.frame, GM_NPC_NOTIFY_CLOSE, nullptr, nullptr);
        return;
    }
    if (click.kind == KIND_WEB_LINK && click.skillId) {
        OpenLink(b, click);
        return;
    }
    Answer(b, click.choiceId);
}

// The height limit is far beyond real content, so in effect only the width constrains the child,
// and wrapped text can report its full height.
MathVec2 Desired(uint32_t child, float width) {
    MathVec2 size = {0.0f, 0.0f};
    const MathVec2 max = {width, 100000.0f};
    FrameGetDesiredSize(&size, child, &max);
    return size;
}

// The text on top at full width, a line's space, then the buttons stacked downwards, each
// at most 250 wide and centred. y grows upwards in client space.
void Layout(uint32_t frame, const FrameSizedMsg& m) {
    float top = m.clientH;
    if (uint32_t text = FrameGetChild(frame, GM_NPC_BODY_CHILD_TEXT)) {
        const MathVec2 size = {m.clientW, Desired(text, m.clientW).y};
        top -= size.y;
        const MathVec2 at = {0.0f, top};
        FrameSetRect(text, &at, &size);
    }
    top -= FrameGetFontHeight(frame);
    // In a client 400 wide the buttons are 250 wide and start at x = 75; in one 200 wide they fill
    // the width from x = 0.
    const float width = std::min(m.clientW, BUTTON_WIDTH);
    for (uint32_t c = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, c)) {
        if (!IsChoice(c)) continue;
        const MathVec2 size = {width, Desired(c, width).y};
        top -= size.y;
        const MathVec2 at = {(m.clientW - width) * 0.5f, top};
        FrameSetRect(c, &at, &size);
        top -= BUTTON_GAP;
    }
}

// Must add up to what Layout uses, or the last button is cut off. Gaps count only between buttons:
// three of height 20 need 20 + 24 + 24 = 68, and Layout then puts their lower edges at 48, 24 and
// 0. Its last gap falls below the content.
void Measure(uint32_t frame, const FrameMeasureMsg& m) {
    if (!m.result) return;
    float height = FrameGetFontHeight(frame);
    if (uint32_t text = FrameGetChild(frame, GM_NPC_BODY_CHILD_TEXT)) height += Desired(text, m.availW).y;
    const float width = std::min(m.availW, BUTTON_WIDTH);
    uint32_t buttons = 0;
    for (uint32_t c = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, c)) {
        if (!IsChoice(c)) continue;
        height += Desired(c, width).y + (buttons++ ? BUTTON_GAP : 0.0f);
    }
    *m.result = {m.availW, height};
}

// frame is filled in before the text is set, because SetLinks needs it should the text control
// report anchors at that point. Of param only speakerKind is kept.
void Create(uint32_t frame, Body& b, const GmNpcInteractParam& param) {
    b.frame = frame;
    b.speakerKind = param.speakerKind;
    const uint32_t text = FrameCreate(frame, TEXT_STYLE, GM_NPC_BODY_CHILD_TEXT, CtlTextMlProc, nullptr, nullptr);
    FrameSendMsg(text, CTL_TEXTML_MSG_SET_COLOR, (void*)&TEXT_COLOR, nullptr);
    // The server's own coded text: its markup (links among it) is the dialogue's.
    CtlTextMlSetCodedText(text, param.codedText);
    FrameSubscribeMsg(frame, GM_NPC_UI_MSG_CHOICE);
    FrameSubscribeMsg(frame, GM_NPC_UI_MSG_URL_CONFIRMED);
    FrameSubscribeMsg(frame, GM_NPC_UI_MSG_URL_OPENED);
}

}  // namespace

void GmNpcBodyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            const GmNpcInteractParam* param = p1 ? *(const GmNpcInteractParam* const*)p1 : nullptr;
            ASSERT_TEXT(param, "msg.createParam");
            // Stored in the parameter word before Create, since a child's notification during
            // creation goes through Get, which asserts on an empty word.
            Body* b = new Body;
            *hdr->param = (uintptr_t)b;
            Create(hdr->frameId, *b, *param);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete &Get(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            Body& b = Get(hdr);
            if (n->childCode == GM_NPC_BODY_CHILD_TEXT && n->notifyId == CTL_TEXTML_NOTIFY_ANCHORS && n->p1) {
                SetLinks(b, *(const CtlTextMlAnchorList*)n->p1);
                return;
            }
            if ((n->childCode == GM_NPC_BODY_CHILD_CHOICE || n->childCode == GM_NPC_BODY_CHILD_LINK) &&
                n->notifyId == GM_NPC_BUTTON_NOTIFY_CLICK && n->p1) {
                OnClick(b, *(const GmNpcClick*)n->p1);
                return;
            }
            break;
        }
        case FRAME_MSG_SIZED: Layout(hdr->frameId, *(const FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE: Measure(hdr->frameId, *(const FrameMeasureMsg*)p1); return;
        // The window's bottom buttons come in here. p1 is the choice id itself, not a pointer, and
        // goes straight to Answer without the close and web-link cases of OnClick.
        case GM_NPC_BODY_MSG_ANSWER: Answer(Get(hdr), (uint32_t)(uintptr_t)p1); return;
        case GM_NPC_BODY_MSG_COUNT_CHOICES:
            ASSERT_TEXT(p2, "count");
            *(uint32_t*)p2 = CountChoices(hdr->frameId);
            return;
        case GM_NPC_UI_MSG_CHOICE:
            if (p1) AddChoice(Get(hdr), *(const GmNpcChoice*)p1);
            return;
        case GM_NPC_UI_MSG_URL_CONFIRMED:
        case GM_NPC_UI_MSG_URL_OPENED: OnUrl(Get(hdr), (const char*)p1); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

