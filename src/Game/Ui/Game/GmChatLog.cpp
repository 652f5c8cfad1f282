/*
 * Keeps a scrolling list of chat lines, up to CHAT_LOG_SIZE of them, and reuses the oldest line's
 * frame once the list is full. The log frame replays the stored lines when created, then turns
 * broadcast messages into coded text and hands each to AddLine. Each line's text child sends its
 * text back through Rewrite, which marks the links that Activate later answers. An inactive log
 * lets lines fade on a timer per line, while an active one shows expired lines too. A line's list
 * code doubles as its timer id.
 */
#include "Game/Ui/Game/GmChatLog.h"

#include <cstring>
#include <string>
#include <vector>

#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTouch.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Account/AcctTemplate.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Chat/Chat.h"
#include "Game/Chat/ChatFilter.h"
#include "Game/Chat/ChatLog.h"
#include "Game/Comm/CommCli.h"
#include "Game/Const/ConstTime.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/GmChatLogText.h"
#include "Game/Ui/Game/GmChatMessage.h"

namespace {

constexpr uint32_t VIEW_STYLE = 0x92080;
constexpr uint32_t LINE_TEXT_STYLE = 0x8200;
constexpr uint32_t LINE_TEXT_FLAGS = 24;
constexpr uint32_t LINE_HOVER_COLOR = 0xFFFF0000;
constexpr uint32_t STAMP_COLOR = 0xC8FFFFFF;
constexpr uint32_t TEXT_STAMP = 100270;
// Wraps a plain string as coded text, for places that take coded text only.
constexpr uint32_t TEXT_LITERAL = 8;
constexpr uint32_t TEXT_EMPTY = 1;
constexpr uint32_t TEXT_COMM13_PREFIX = 57736;
constexpr uint32_t TEXT_SPEAKER_LINE = 1643;
constexpr uint32_t TEXT_OBSERVED_TEAM = 1644;
constexpr uint32_t TEXT_ALLIANCE_LINE = 36304;
constexpr uint32_t TEXT_NAME_PAIR = 2067;
constexpr uint32_t DISCLAIMERS[ACCOUNT_TEMPLATE_TYPES] = {75648, 75647};
constexpr uint32_t COMM_TYPE_NOTICE = 7;
constexpr uint32_t PREF_FLAG_TIME_STAMPS = 86;
constexpr uint32_t UI_MSG_CHAT_LINE = 0x1000007F;
constexpr uint32_t UI_MSG_AGENT_TEXT = 0x10000080;
constexpr uint32_t UI_MSG_NAMED_TEXT = 0x10000081;
constexpr uint32_t UI_MSG_PLAYER_TEXT = 0x10000082;
constexpr uint32_t UI_MSG_FILTER_LEVEL = 0x1000013F;
constexpr uint32_t NOTIFY_WHISPER = 7;
constexpr uint32_t NAME_CHARS = 256;

struct Log {
    uint32_t frameId = 0;
    // Doubles as the code of the next new line: with 5 lines the codes 0 to 4 are taken and 5
    // comes next. It stops growing at CHAT_LOG_SIZE.
    uint32_t lineCount = 0;
    uint32_t active = 0;
    std::u16string disclaimers[ACCOUNT_TEMPLATE_TYPES];
};

struct Line {
    uint32_t frameId = 0;
    uint32_t commType = 3;
    // Set when the line's timer fires, or at once for replayed history; it hides the line when the
    // log turns inactive.
    uint32_t expired = 0;
    // Set by Rewrite when nothing is left to show, and cleared by the next SetContent.
    uint32_t empty = 0;
    std::vector<GmChatLogLink> links;
};

// Finds the log at or above a frame. The class test is needed because user data differs by frame:
// on a line it holds the comm type, not a Log pointer.
Log* LogOf(uint32_t frameId) {
    for (uint32_t f = frameId; f; f = FrameGetParent(f))
        if (FrameHasClass(f, GmChatLogProc)) return (Log*)FrameGetUserData(f);
    return nullptr;
}

uint32_t ListOf(const Log& log) {
    const uint32_t view = FrameGetChild(log.frameId, GM_CHAT_LOG_CHILD_VIEW);
    return view ? CtlViewGetPage(view) : 0;
}

// A type outside the table counts as not hidden, and ChatLogIsHidden is never asked about it.
bool IsFiltered(uint32_t commType) { return commType < COMM_TYPES && ChatLogIsHidden(commType); }

// Walks the list from first to last. The next item is looked up by the current code after the
// callback, so a callback may show or hide the line but must not move or remove it.
template <class F>
void ForEachLine(const Log& log, F f) {
    const uint32_t list = ListOf(log);
    if (!list) return;
    uint32_t item = 0, code = 0;
    CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &item, &code);
    while (item) {
        f(list, item, code);
        uint32_t next = 0;
        CtlFrameListGetItem(list, CTL_FRAME_LIST_AFTER, code, &next, &code);
        item = next;
    }
}

uint32_t LineAnswer(uint32_t line, uint32_t msg) {
    uint32_t out = 0;
    FrameSendMsg(line, msg, nullptr, &out);
    return out;
}

// Puts a message in the last place of the list, in a new line frame or in the recycled oldest one,
// and restarts that line's life.
void AddLine(Log& log, uint32_t commType, const char16_t* codedText, uint64_t time, bool history) {
    ASSERT_TEXT(log.lineCount <= CHAT_LOG_SIZE, "m_itemCount <= CHAT_LOG_SIZE");
    const uint32_t view = FrameGetChild(log.frameId, GM_CHAT_LOG_CHILD_VIEW);
    const uint32_t list = ListOf(log);
    uint32_t line = 0, code = 0;
    if (log.lineCount == CHAT_LOG_SIZE) {
        CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &line, &code);
        ASSERT_TEXT(line, "itemFrameId");
        CtlViewScrollData scroll = {};
        CtlViewGetScrollData3(view, &scroll);
        // The scroll position at which the end is in view: rangeMax 999 with a page of 200 gives
        // 800. A smaller position means the reader has scrolled up.
        const int32_t end = scroll.rangeMax - (int32_t)scroll.pageSize + 1;
        if (log.active && FrameIsShown(line) && scroll.position < end) {
            // The oldest line leaves the top: keep the lines in view where they are.
            MathVec2 offset = {}, size = {};
            FrameGetPlacement(line, &offset, &size, nullptr, nullptr);
            const int32_t lowered = scroll.position - MathRoundToInt(size.y);
            CtlViewSetScroll(view, (uint32_t)(lowered > 0 ? lowered : 0));
        }
        // The line keeps its code when it moves, so after the first reuse the codes run 1, 2 and
        // so on, with 0 last. OnPrefChanged relies on this rotation.
        CtlFrameListMoveItem(list, code, CTL_FRAME_LIST_LAST, 0);
    } else {
        code = log.lineCount;
        line = CtlFrameListAddItem(list, 0, code, GmChatLogLineProc, nullptr);
        FrameSetMouseFlags(line, 0, 0xFFFFFFFF);
        ++log.lineCount;
    }
    // The channel filter decides visibility before the text is set; Rewrite may then hide a line
    // with no text, which a later show call would undo.
    CtlFrameListShowItem(list, code, !IsFiltered(commType));
    GmChatLogLineSet set = {codedText, commType, time};
    FrameSendMsg(line, GM_CHAT_LOG_LINE_MSG_SET, &set, nullptr);
    FrameSendMsg(line, GM_CHAT_LOG_LINE_MSG_SET_EXPIRED, (void*)(uintptr_t)(history ? 1 : 0), nullptr);
    FrameSetOpacity(line, history ? 0.0f : 1.0f);
    // An inactive log follows the newest line. In an active one the position is left alone here,
    // and KeepEndInView moves it.
    if (!log.active) {
        CtlViewScrollData scroll = {};
        CtlViewGetScrollData3(view, &scroll);
        CtlViewSetScroll(view, (uint32_t)(scroll.rangeMax > 0 ? scroll.rangeMax : 0));
    }
    // SetActive and OnPrefChanged read the type back from here to apply the channel filter.
    FrameSetUserData(line, commType);
    // A recycled line may still have its old timer running, which would end the new text too
    // early.
    FrameKillTimer(log.frameId, code);
    FrameSetTimer(log.frameId, code, GM_CHAT_LOG_LINE_LIFE);
}

// Adds a live message with the current time. Notices of type 7 and null texts are dropped.
void AddNew(Log& log, uint32_t commType, const char16_t* codedText) {
    if (commType == COMM_TYPE_NOTICE || !codedText) return;
    AddLine(log, commType, codedText, TimeGetFileTime(), false);
}

void Replay(Log& log) {
    uint32_t position = 0, commType = 0;
    uint64_t time = 0;
    while (const char16_t* text = ChatLogNextLine(&position, &commType, &time)) AddLine(log, commType, text, time, true);
}

// Unless the reader had scrolled up from the end, the end stays in view when the page grows.
void KeepEndInView(const Log& log, const CtlViewChange& change) {
    const CtlViewScrollData& was = change.oldV;
    // A page size of 0 means there was no earlier layout to respect, so the log goes to the end.
    if (was.pageSize != 0 && was.position < was.rangeMax - (int32_t)was.pageSize + 1) return;
    const CtlViewScrollData& now = change.newV;
    // With rangeMax 499 and a page of 100 the end is 400; content shorter than the page gives a
    // negative value, which becomes 0.
    const int32_t end = now.rangeMax - (int32_t)now.pageSize + 1;
    CtlViewSetScroll(FrameGetChild(log.frameId, GM_CHAT_LOG_CHILD_VIEW), (uint32_t)(end > 0 ? end : 0));
}

void SetActive(Log& log, uint32_t active) {
    log.active = active;
    const uint32_t view = FrameGetChild(log.frameId, GM_CHAT_LOG_CHILD_VIEW);
    const uint32_t page = ListOf(log);
    if (active) {
        FrameSetMouseFlags(view, 0x11, 0x28);
        if (page) FrameSetMouseFlags(page, 0x11, 0x28);
    } else {
        FrameSetMouseFlags(view, 0, 0xFFFFFFFF);
        if (page) FrameSetMouseFlags(page, 0, 0xFFFFFFFF);
    }
    CtlViewShowScrollBars(view, active != 0);
    ForEachLine(log, [&](uint32_t list, uint32_t line, uint32_t code) {
        // An active log considers every line and restores its opacity, since it may have faded; an
        // inactive one drops expired lines. Either way an empty or filtered line stays hidden.
        bool candidate = true;
        if (active) FrameSetOpacity(line, 1.0f);
        else candidate = LineAnswer(line, GM_CHAT_LOG_LINE_MSG_GET_EXPIRED) == 0;
        const bool show = candidate && LineAnswer(line, GM_CHAT_LOG_LINE_MSG_HAS_TEXT) &&
                          !IsFiltered((uint32_t)FrameGetUserData(line));
        CtlFrameListShowItem(list, code, show);
    });
}

void OnPrefChanged(Log& log, const PrNotify* note) {
    if (!note) return;
    if (note->pref >= 4 && note->pref <= 10) {
        ForEachLine(log, [&](uint32_t list, uint32_t line, uint32_t code) {
            FrameSetOpacity(line, 1.0f);
            CtlFrameListShowItem(list, code,
                                 LineAnswer(line, GM_CHAT_LOG_LINE_MSG_HAS_TEXT) &&
                                     !IsFiltered((uint32_t)FrameGetUserData(line)));
        });
    } else if (note->pref == PREF_FLAG_TIME_STAMPS) {
        // The ring holds the lines in the order the list does: refill them with their times.
        const uint32_t list = ListOf(log);
        uint32_t first = 0, code = 0;
        CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &first, &code);
        uint32_t position = 0, commType = 0;
        uint64_t time = 0;
        for (uint32_t n = 0; first && n < log.lineCount; ++n) {
            const char16_t* text = ChatLogNextLine(&position, &commType, &time);
            if (!text) break;
            // Codes run in a ring once lines are recycled: if the size were 4 and the first code
            // 2, the order would be 2, 3, 0, 1. Before that the first code is 0 and the sum never
            // wraps.
            const uint32_t line = CtlFrameListGetItemFrameId(list, (code + n) % CHAT_LOG_SIZE);
            if (!line) continue;
            // Only the content is set again; timers, expiry and opacity go on as they were.
            GmChatLogLineSet set = {text, commType, time};
            FrameSendMsg(line, GM_CHAT_LOG_LINE_MSG_SET, &set, nullptr);
        }
    }
}

// Converts each chat broadcast to one coded line and adds it as live text; a message lacking its
// record or text is ignored.
void OnBus(Log& log, uint32_t msgId, void* p1) {
    switch (msgId) {
        case UI_MSG_CHAT_LINE: {
            const CommCliChatLine* m = (const CommCliChatLine*)p1;
            if (m) AddNew(log, m->commType, m->codedText);
            return;
        }
        case UI_MSG_AGENT_TEXT: {
            const CharCliNoteText80* m = (const CharCliNoteText80*)p1;
            if (!m || !m->text || !m->c) return;
            AddNew(log, m->b,
                   TextCodeFormat(TEXT_SPEAKER_LINE, TEXT_PARAM_CODED1, m->c, TEXT_PARAM_CODED2, m->text, TEXT_PARAM_END));
            return;
        }
        case UI_MSG_NAMED_TEXT: {
            const CharCliNoteText81* m = (const CharCliNoteText81*)p1;
            if (!m || !m->text || !m->senderName) return;
            std::u16string sender;
            // A second name joins the first in a pair; otherwise the sender is wrapped as a
            // literal, because the speaker line takes coded text for its first parameter.
            if (m->c && m->c[0])
                sender = TextCodeFormat(TEXT_NAME_PAIR, TEXT_PARAM_STR1, m->senderName, TEXT_PARAM_STR2, m->c,
                                        TEXT_PARAM_END);
            else
                sender = TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, m->senderName, TEXT_PARAM_END);
            AddNew(log, m->b,
                   TextCodeFormat(TEXT_SPEAKER_LINE, TEXT_PARAM_CODED1, sender.c_str(), TEXT_PARAM_CODED2, m->text,
                                  TEXT_PARAM_END));
            return;
        }
        case UI_MSG_PLAYER_TEXT: {
            const CharCliNoteText82* m = (const CharCliNoteText82*)p1;
            if (!m || !m->text) return;
            // Type 11 gets the observed-team wording only for an observer; anyone else gets the
            // ordinary speaker line for it.
            const uint32_t textId = m->value == 11 && MissionCliIsObserver() ? TEXT_OBSERVED_TEAM
                                    : m->value == 1                          ? TEXT_ALLIANCE_LINE
                                                                             : TEXT_SPEAKER_LINE;
            // The player's name is coded text already: it nests as such, so the speaker's link
            // holds the name the player sees and a click whispers to or targets that name.
            const char16_t* name = CharCliPlayerGetName(m->player);
            // A player without a name gives coded empty text, so the format still receives a coded
            // parameter.
            const std::u16string speaker = name ? name : TextCode(TEXT_EMPTY);
            AddNew(log, m->value,
                   TextCodeFormat(textId, TEXT_PARAM_CODED1, speaker.c_str(), TEXT_PARAM_CODED2, m->text,
                                  TEXT_PARAM_END));
            return;
        }
        case UI_MSG_FILTER_LEVEL:
            // Rewrite reads the filter level itself, so the lines need only a refresh, not the new
            // level.
            ForEachLine(log, [](uint32_t, uint32_t line, uint32_t) {
                FrameSendMsg(line, GM_CHAT_LOG_LINE_MSG_REFRESH, nullptr, nullptr);
            });
            return;
        case UI_MSG_PREF_FLAG_CHANGED: OnPrefChanged(log, (const PrNotify*)p1); return;
        default: return;
    }
}

// Asks for each disclaimer's text with its template type as the tag; the answer arrives as
// FRAME_MSG_TEXT_RESOLVED and is stored by that tag.
void DecodeDisclaimers(const Log& log) {
    for (uint32_t type = ACCOUNT_TEMPLATE_TYPES; type-- > 0;)
        FrameTextSetString(log.frameId, TextCode(DISCLAIMERS[type]), type);
}

// --- Lines -----------------------------------------------------------------------------------

uint32_t TemplateTypeOf(const char16_t* code) {
    AccountTemplateDataSkill skills = {};
    AccountTemplateDataEquip equip = {};
    uint32_t error = 0;
    if (AcctTemplateDecodeSkills(code, &skills, &error)) return ACCOUNT_TEMPLATE_TYPE_SKILL;
    if (AcctTemplateDecodeEquipment(code, &equip, &error)) return ACCOUNT_TEMPLATE_TYPE_EQUIP;
    // This value, one past the last type, means the code decodes as neither kind.
    return ACCOUNT_TEMPLATE_TYPES;
}

// Hook called with the Log that Rewrite passes as context. It gives empty text without a log, or
// before the disclaimer has been resolved.
std::u16string DisclaimerOf(uint32_t type, void* context) {
    ASSERT_TEXT(type < ACCOUNT_TEMPLATE_TYPES, "templateType < arrsize(m_decodedTemplateDisclaimers)");
    const Log* log = (const Log*)context;
    return log ? log->disclaimers[type] : u"";
}

// Gives the last inset of a line: 6 for languages 1, 6, 7 and 8, and 2 for the rest.
float LineSpacing() {
    const uint32_t language = TextGetLanguage();
    return language == 1 || (language >= 6 && language <= 8) ? 6.0f : 2.0f;
}

// Builds the coded text in order: optional time stamp and space, prefix for type 13, then the
// message.
void SetContent(Line& line, const GmChatLogLineSet& set) {
    // A recycled line may have been empty before; until Rewrite finds otherwise it counts as
    // having text.
    line.empty = 0;
    line.commType = set.commType;
    std::u16string coded;
    if (PrGetFlag(PREF_FLAG_TIME_STAMPS)) {
        char16_t color[16];
        // The stamp format takes its colour as a decimal string: 0xC8FFFFFF becomes 3372220415.
        StrPrintf(color, 16, u"%u", STAMP_COLOR);
        const std::u16string clock = ConstTimeFormatClock(set.time, OsTimeGetClockFormat());
        coded = TextCodeFormat(TEXT_STAMP, TEXT_PARAM_STR1, color, TEXT_PARAM_CODED2, clock.c_str(), TEXT_PARAM_END);
        coded = TextConcatCoded(coded.c_str(), TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, u" ", TEXT_PARAM_END));
    } else {
        coded = TextCode(TEXT_EMPTY);
    }
    if (set.commType == 13) coded = TextConcatCoded(coded.c_str(), TextCode(TEXT_COMM13_PREFIX));
    coded = TextConcatCoded(coded.c_str(), set.codedText);
    const uint32_t text = FrameGetChild(line.frameId, 0);
    const uint32_t textColor = GmChatTextColor(set.commType), accent = GmChatAccentColor(set.commType);
    CtlTextMlSetColor(text, &textColor);
    FrameSendMsg(text, CTL_TEXTML_MSG_SET_ANCHOR_COLOR, (void*)&accent, nullptr);
    CtlTextMlSetCodedText(text, coded.c_str());
}

// Replaces the text child's text in place, so the array must end with a terminator again: two
// characters leave three elements.
void Rewrite(Line& line, Array<char16_t>* shown) {
    if (!shown) return;
    std::u16string text = shown->Count() ? shown->Ptr() : u"";
    Log* log = LogOf(line.frameId);
    GmChatLogTextHooks hooks = {TemplateTypeOf, ChatFilterApply, DisclaimerOf, log, PrGetChatFilterLevel()};
    // Paragraphs are split first, so the links are marked in the text as it will be shown.
    GmChatLogSplitParagraphs(&text, line.commType);
    // Replaces the links of the previous text, so Activate matches ids against the current one.
    line.links = GmChatLogMarkLinks(&text, line.commType, hooks);
    shown->SetCount(0);
    for (char16_t c : text) shown->Add(c);
    shown->Add(0);
    // Hiding alone would not last, as SetActive and OnPrefChanged show lines again; the flag makes
    // them skip this one.
    if (text.empty()) {
        line.empty = 1;
        const uint32_t list = FrameGetParent(line.frameId);
        if (list) CtlFrameListShowItem(list, FrameGetChildCode(line.frameId), false);
    }
}

// Answers a click on a link: the speaker link asks for a whisper on a single click and targets on
// a double click, while other ids look up a template.
void Activate(Line& line, uint32_t linkId, uint32_t doubleClick) {
    const uint32_t text = FrameGetChild(line.frameId, 0);
    if (linkId == GM_CHAT_LOG_SPEAKER_LINK) {
        char16_t name[NAME_CHARS] = {};
        CtlTextMlGetAnchorText(text, linkId, name, NAME_CHARS);
        if (doubleClick) {
            char16_t copy[GM_CHAT_WHISPER_NAME_CHARS + 1];
            ChatCopyName(copy, name, GM_CHAT_WHISPER_NAME_CHARS + 1);
            const uint32_t player = CharCliFindPlayerByName(copy);
            const uint32_t agent = player ? CharCliPlayerGetAgentId(player) : 0;
            // A speaker with no player, no agent or an agent that fails validation leaves focus
            // and selection alone.
            if (agent && AvValidate(agent)) {
                FrameSetKeyFocus(0);
                AvSelectSetManual(agent);
            }
        } else if (Log* log = LogOf(line.frameId)) {
            // The name is in a local buffer, so the parent must use it during the notification.
            FrameNotifyParent(log->frameId, NOTIFY_WHISPER, name, nullptr);
        }
        return;
    }
    for (const GmChatLogLink& link : line.links) {
        if (link.linkId != linkId) continue;
        ASSERT_TEXT(link.templateType < ACCOUNT_TEMPLATE_TYPES, "ptr->templateType < ACCOUNT_TEMPLATE_TYPES");
        // The note borrows its strings from the line's link record rather than copying them.
        GmChatLogTemplateNote note = {link.templateType, link.code.c_str(), link.name.c_str()};
        FrameBroadcastMsg(UI_MSG_TEMPLATE_LINK, &note, nullptr);
    }
}

}  // namespace

// Pushed over the frame list to give it a fixed inset of 12 on the first side; other messages pass
// through.
void GmChatLogPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_GET_INSETS && p2) {
        MathRect* insets = (MathRect*)p2;
        *insets = {12.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmChatLogProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Log* log = hdr->param && *hdr->param ? (Log*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "!obj");
            log = new Log();
            log->frameId = hdr->frameId;
            *hdr->param = (uintptr_t)log;
            // A second copy of the pointer, for LogOf and GmChatLogGetLineCount, which start from
            // a frame id.
            FrameSetUserData(hdr->frameId, (uintptr_t)log);
            FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
            const uint32_t view =
                FrameCreate(hdr->frameId, VIEW_STYLE, GM_CHAT_LOG_CHILD_VIEW, UiCtlViewProc, nullptr, nullptr);
            // The page must exist before Replay, because AddLine puts its lines in it.
            CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
            if (const uint32_t page = CtlViewGetPage(view)) FramePushClass(page, GmChatLogPageProc, 0);
            Replay(*log);
            DecodeDisclaimers(*log);
            FrameSubscribeMsg(hdr->frameId, FRAME_MSG_UI_SCALE);
            for (uint32_t code : {UI_MSG_CHAT_LINE, UI_MSG_AGENT_TEXT, UI_MSG_NAMED_TEXT, UI_MSG_PLAYER_TEXT,
                                  UI_MSG_FILTER_LEVEL, UI_MSG_PREF_FLAG_CHANGED})
                FrameSubscribeMsg(hdr->frameId, code);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (log) {
                delete log;
                *hdr->param = 0;
            }
            break;
        default:
            if (!log) break;
            switch (hdr->msgId) {
                case FRAME_MSG_TEXT_RESOLVED: {
                    const FrameTextResolvedMsg* m = (const FrameTextResolvedMsg*)p1;
                    if (!m) return;
                    ASSERT_TEXT(m->tag < ACCOUNT_TEMPLATE_TYPES, "templateType < arrsize(m_decodedTemplateDisclaimers)");
                    log->disclaimers[m->tag] = m->text ? m->text : u"";
                    // Lines rewritten before this answer may have had an empty disclaimer, so they
                    // are refreshed.
                    ForEachLine(*log, [](uint32_t, uint32_t line, uint32_t) {
                        FrameSendMsg(line, GM_CHAT_LOG_LINE_MSG_REFRESH, nullptr, nullptr);
                    });
                    return;
                }
                case FRAME_MSG_TIMER: {
                    const FrameTimerMsg* t = (const FrameTimerMsg*)p1;
                    const uint32_t line = t ? CtlFrameListGetItemFrameId(ListOf(*log), t->timerId) : 0;
                    if (!line) return;
                    // Expiry is recorded even in an active log, where the line stays visible;
                    // SetActive hides it once the log turns inactive.
                    FrameSendMsg(line, GM_CHAT_LOG_LINE_MSG_SET_EXPIRED, (void*)1, nullptr);
                    if (!log->active) FrameFadeOpacity(line, 1.0f, 0.0f, GM_CHAT_LOG_FADE, 0);
                    return;
                }
                case FRAME_MSG_UI_SCALE: DecodeDisclaimers(*log); break;
                case FRAME_MSG_NOTIFY: {
                    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
                    if (n && n->childCode == GM_CHAT_LOG_CHILD_VIEW && n->notifyId == CTL_VIEW_NOTIFY_CHANGED && n->p1) {
                        KeepEndInView(*log, *(const CtlViewChange*)n->p1);
                        return;
                    }
                    break;
                }
                case GM_CHAT_LOG_MSG_ACTIVE: SetActive(*log, (uint32_t)(uintptr_t)p1); return;
                case GM_CHAT_LOG_MSG_TOUCH: {
                    const uint32_t view = FrameGetChild(hdr->frameId, GM_CHAT_LOG_CHILD_VIEW);
                    if (p1) FrameSetTouchFlags(view, 1, 0);
                    else FrameSetTouchFlags(view, 0, 1);
                    return;
                }
                default:
                    if (hdr->msgId >= UI_MSG_BASE) {
                        OnBus(*log, hdr->msgId, p1);
                        return;
                    }
                    break;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmChatLogLineProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Line* line = hdr->param && *hdr->param ? (Line*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "!obj");
            line = new Line();
            line->frameId = hdr->frameId;
            *hdr->param = (uintptr_t)line;
            const uint32_t text = FrameCreate(hdr->frameId, LINE_TEXT_STYLE, 0, CtlTextMlProc, nullptr, nullptr);
            FrameSetMouseFlags(text, 0, 0xFFFFFFFF);
            FrameSendMsg(text, CTL_TEXTML_MSG_SET_FILTER, (void*)1, nullptr);
            CtlTextMlSetFlags(text, LINE_TEXT_FLAGS);
            FrameSendMsg(text, CTL_TEXTML_MSG_SET_ANCHOR_FLAGS, (void*)(uintptr_t)LINE_TEXT_FLAGS, nullptr);
            FrameSendMsg(text, CTL_TEXTML_MSG_SET_HOVER_COLOR, (void*)&LINE_HOVER_COLOR, nullptr);
            FrameSubscribeMsg(hdr->frameId, FRAME_MSG_UI_SCALE);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (line) {
                delete line;
                *hdr->param = 0;
            }
            break;
        default:
            if (!line) break;
            switch (hdr->msgId) {
                case FRAME_MSG_GET_INSETS:
                    if (p2) *(MathRect*)p2 = {0.0f, 0.0f, 0.0f, LineSpacing()};
                    return;
                case FRAME_MSG_NOTIFY: {
                    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
                    if (!n || n->childCode != 0) return;
                    // A link notification carries the link id and the double-click flag; a filter
                    // notification carries the text to rewrite in place.
                    if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR)
                        Activate(*line, (uint32_t)(uintptr_t)n->p1, (uint32_t)(uintptr_t)n->p2);
                    else if (n->notifyId == CTL_TEXTML_NOTIFY_FILTER) Rewrite(*line, (Array<char16_t>*)n->p2);
                    return;
                }
                case FRAME_MSG_SIZED: {
                    const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
                    if (!m) return;
                    const MathVec2 at = {0.0f, 0.0f}, size = {m->clientW, m->clientH};
                    if (const uint32_t text = FrameGetChild(hdr->frameId, 0)) FrameSetRect(text, &at, &size);
                    return;
                }
                case FRAME_MSG_MEASURE: {
                    // The default answer comes first, and the text's desired size then replaces
                    // it.
                    FrameDefProc(hdr, p1, p2);
                    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
                    const uint32_t text = FrameGetChild(hdr->frameId, 0);
                    if (m && m->result && text) {
                        const MathVec2 limit = {m->availW, m->availH};
                        FrameGetDesiredSize(m->result, text, &limit);
                    }
                    return;
                }
                case FRAME_MSG_UI_SCALE:
                    FrameInvalidateLayout(hdr->frameId);
                    FrameRequestLayout(hdr->frameId);
                    break;
                case GM_CHAT_LOG_LINE_MSG_REFRESH: CtlSendMsg85(FrameGetChild(hdr->frameId, 0)); return;
                case GM_CHAT_LOG_LINE_MSG_GET_EXPIRED:
                    if (p2) *(uint32_t*)p2 = line->expired;
                    return;
                case GM_CHAT_LOG_LINE_MSG_SET_EXPIRED: line->expired = (uint32_t)(uintptr_t)p1; return;
                case GM_CHAT_LOG_LINE_MSG_SET:
                    if (p1) SetContent(*line, *(const GmChatLogLineSet*)p1);
                    return;
                case GM_CHAT_LOG_LINE_MSG_HAS_TEXT:
                    if (p2) *(uint32_t*)p2 = line->empty ? 0 : 1;
                    return;
                default: break;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

// An invalid frame gives 0. A valid one must be the log frame itself, as its user data is read as
// a Log without a class test.
uint32_t GmChatLogGetLineCount(uint32_t logFrame) {
    const Log* log = FrameIsValid(logFrame) ? (const Log*)FrameGetUserData(logFrame) : nullptr;
    return log ? log->lineCount : 0;
}
