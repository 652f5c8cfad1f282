// The auto-complete edit: its words, the candidate list, completion and the walk.

#include "Engine/Controls/CtlEditAutoComplete.h"

#include <algorithm>
#include <string>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"

namespace {

// The list: a popup (0x20) that is measured (0x100) and scrolls vertically with its bar on
// the right (0x20000). The rows: hidden (0x1) until their word resolves, single-line
// (0x4000), selected under the mouse (0x8000) and taken on release (0x2000).
constexpr uint32_t CTL_AUTO_LIST_STYLE = 0x20128;
constexpr uint32_t CTL_AUTO_ITEM_STYLE = 0xE001;
constexpr int32_t CTL_AUTO_LIST_DEPTH = -1;
// OnItem ignores a resolved notification whose first argument differs from this tag.
constexpr uint32_t CTL_AUTO_RESOLVED_TAG = 0;

// One offered word, linked into the hash through its own member. The inherited key points into
// text's buffer, so an entry must not be copied, nor its text changed, while it is in the hash.
struct AutoCompleteWord : CHashKeyStrI {
    std::u16string text;  // the coded word; the key points at it
    uint32_t generation;
    uint32_t wordId;  // the row's item code
    CHashLink link;
};

// Adds a list of matching words to an edit. The words live in a hash for as long as the object
// does, while the list is a child frame that comes and goes and is rebuilt from the hash by
// OpenList. TextChanged filters the rows and completes the text, Walk moves through the shown
// rows, and OnItem reacts to what a row reports. Calls into frames may destroy the list or the
// edit, and this object with it, hence the repeated FrameIsValid checks.
class CCtlEditAutoComplete {
public:
    // The last text starts with a count of 1, its terminator, so that the first typed character
    // already counts as growth in TextChanged.
    explicit CCtlEditAutoComplete(uint32_t frameId) : m_frameId(frameId) { m_lastText.Copy(u"", 1); }
    ~CCtlEditAutoComplete() {
        while (AutoCompleteWord* w = m_words.Head()) Delete(w);
    }
    CCtlEditAutoComplete(const CCtlEditAutoComplete&) = delete;
    CCtlEditAutoComplete& operator=(const CCtlEditAutoComplete&) = delete;

    void SetWords(const Array<char16_t>* block);
    void OpenList();
    void CloseList();
    void TextChanged();
    void Walk(bool forward);
    void OnItem(const FrameNotifyMsg* item);
    void Place();

private:
    // Looked up afresh each time rather than stored, so no id of a destroyed list is kept. 0 means
    // that no list is open.
    uint32_t List() const { return FrameGetChild(m_frameId, CTL_EDIT_CHILD_CANDIDATE_LIST); }
    AutoCompleteListSetup Setup() const;
    void AddRow(uint32_t list, const AutoCompleteListSetup& setup, const AutoCompleteWord* w) const;
    void Filter(uint32_t list, const Array<char16_t>& text);
    void Delete(AutoCompleteWord* w) {
        m_words.Remove(w);
        delete w;
    }

    uint32_t m_frameId;
    Array<char16_t> m_lastText{64};  // the edit's text at the last change, terminated
    // Owns its words: Delete unlinks each one before freeing it, and the destructor empties the
    // hash the same way.
    Hash<AutoCompleteWord, CHashKeyStrI> m_words{LINK_OFFSET(AutoCompleteWord, link)};
    // Only ever counts up, so a new word does not take the item code of a word dropped earlier.
    uint32_t m_nextWordId = 0;
    // 0 or 1. Between calls of SetWords every word carries this value.
    uint32_t m_generation = 0;
};

// The edit's text, terminated (count = length + 1).
void CtlAutoReadText(uint32_t edit, Array<char16_t>* text) {
    // The length excludes the terminator, so "cat" gives length 3 and a count of 4. Callers rely
    // on the count being at least 1.
    const uint32_t length = CtlQueryMsg87(edit);
    text->SetCount(length + 1);
    CtlEditGetText(edit, length + 1, text->Ptr());
    (*text)[length] = 0;
}

void CtlAutoRowText(uint32_t row, Array<char16_t>* text) { CtlTextSelectableGetText(row, text); }

// Whether a row's display text is non-empty and starts with the first count - 1 characters
// of text, ignoring the case of A-Z.
bool CtlAutoMatches(const Array<char16_t>& row, const Array<char16_t>& text) {
    // The count includes the terminator. For "ca" it is 3, so 2 characters are compared: "Cat"
    // matches, "c" is too short. Empty text matches every row that has text, and an unresolved
    // row, still empty, matches nothing.
    const uint32_t chars = text.Count() - 1;
    return row.Count() > 1 && StrLen(row.Ptr()) >= chars && !StrCmpI(row.Ptr(), text.Ptr(), chars);
}

AutoCompleteListSetup CCtlEditAutoComplete::Setup() const {
    // The defaults are filled in first, then the edit's class stack is asked, so a class pushed
    // above may overwrite single fields. CtlAutoOnMsg ends the request without changing it. The
    // question is repeated at each use, so the answer is not cached.
    AutoCompleteListSetup setup = {CtlTextSelectableProc, CtlViewProc, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f};
    FrameSendMsg(m_frameId, CTL_EDIT_MSG_GET_LIST_SETUP, nullptr, &setup);
    return setup;
}

void CCtlEditAutoComplete::AddRow(uint32_t list, const AutoCompleteListSetup& setup, const AutoCompleteWord* w) const {
    CtlFrameListAddItem(list, CTL_AUTO_ITEM_STYLE, w->wordId, setup.itemProc, (void*)w->text.c_str());
}

// Replaces the word set while keeping words that appear in both, along with their ids and rows.
// The block holds terminated words one after another; a null block removes all words.
void CCtlEditAutoComplete::SetWords(const Array<char16_t>* block) {
    const uint32_t list = List();
    const AutoCompleteListSetup setup = Setup();
    // Marks and sweeps with one bit: words found in the block get the flipped value, and those
    // left with the old one are deleted below. If m_generation is 0, kept and new words get 1.
    const uint32_t g = m_generation ^ 1;
    const char16_t* at = block ? block->Ptr() : nullptr;
    const uint32_t count = block ? block->Count() : 0;
    for (uint32_t i = 0; i < count;) {
        // A last word without its terminator ends with the block.
        uint32_t chars = 0;
        while (i + chars < count && at[i + chars]) ++chars;
        // An empty word is skipped. For "cat", 0, "dog" without a last terminator the count is 7:
        // i goes 0, 4, 8 and the loop ends.
        if (chars) {
            std::u16string text(at + i, chars);
            // A word repeated within the block is found here too, so it gets one entry and one
            // row.
            if (AutoCompleteWord* same = m_words.Find(CHashKeyStrI(text.c_str()))) {
                same->generation = g;
            } else {
                AutoCompleteWord* w = new AutoCompleteWord;
                w->text = std::move(text);
                // Taken after the move, because moving a short string can put its characters at a
                // new address. It must be set before Add, which needs the key.
                w->m_str = w->text.c_str();
                w->generation = g;
                w->wordId = m_nextWordId++;
                m_words.Add(w);
                if (list && FrameIsValid(list)) AddRow(list, setup, w);
            }
        }
        i += chars + 1;
    }
    for (AutoCompleteWord* w = m_words.Head(); w;) {
        // Fetched first, since Delete unlinks and frees w.
        AutoCompleteWord* next = m_words.Next(w);
        if (w->generation != g) {
            // The list is told the word's item code while the word still exists to supply it.
            if (list && FrameIsValid(list)) VnQuantitySetMax(list, w->wordId);
            Delete(w);
        }
        w = next;
    }
    m_generation = g;
}

// Must not be called while a list is open. Creates the popup and gives it a row for each known
// word.
void CCtlEditAutoComplete::OpenList() {
    ASSERT_TEXT(!List(), "!FrameGetChild(m_frameId, CHILD_CANDIDATE_LIST)");
    const AutoCompleteListSetup setup = Setup();
    // A list class supplied through Setup receives this same page description as its create
    // parameter.
    CtlViewFrameDesc page = {0, CtlFrameListSelectProc, nullptr};
    const uint32_t list =
        FrameCreate(m_frameId, CTL_AUTO_LIST_STYLE, CTL_EDIT_CHILD_CANDIDATE_LIST, setup.listProc, &page, nullptr);
    FrameSetDepthLayer(list, CTL_AUTO_LIST_DEPTH);
    // Adding a row runs other frames' code, so the list is checked again before each one.
    for (const AutoCompleteWord* w = m_words.Head(); w && FrameIsValid(list); w = m_words.Next(w))
        AddRow(list, setup, w);
    if (FrameIsValid(list)) CtlFrameListSetSortHandler(list, CtlTextSelectableCompare);
}

void CCtlEditAutoComplete::CloseList() {
    if (uint32_t list = List()) FrameDestroy(list);
}

// Steps through hidden rows as well as shown ones, because a row hidden for "cat" must come back
// when the text shrinks to "ca". It moves on by item code, and an item of 0 ends the walk.
void CCtlEditAutoComplete::Filter(uint32_t list, const Array<char16_t>& text) {
    Array<char16_t> row(100);
    uint32_t item = 0, code = 0;
    CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &item, &code);
    while (item && FrameIsValid(list)) {
        CtlAutoRowText(item, &row);
        CtlFrameListShowItem(list, code, CtlAutoMatches(row, text));
        if (!FrameIsValid(list)) return;
        CtlFrameListGetItem(list, CTL_FRAME_LIST_AFTER, code, &item, &code);
    }
}

void CCtlEditAutoComplete::TextChanged() {
    // Kept in a local because the object dies with its frame: after a call that destroyed the
    // edit, the local can still be tested but the member cannot be read.
    const uint32_t edit = m_frameId;
    Array<char16_t> text(64);
    CtlAutoReadText(edit, &text);
    const uint32_t chars = text.Count() - 1;
    if (!chars && !FrameTestStyles(edit, CTL_EDIT_STYLE_SHOW_LIST_WHEN_EMPTY)) {
        // Without the keyboard focus no list opens and nothing is completed, though the text is
        // still remembered below.
        CloseList();
    } else if (FrameHasKeyFocus(edit)) {
        // A list opened here is filtered as well, so the completion below never offers a
        // word that does not start with the text.
        if (!List()) OpenList();
        uint32_t list = List();
        if (list) Filter(list, text);
        // List() reads a member, so the edit must be known to be alive before it is called.
        list = FrameIsValid(edit) ? List() : 0;
        // Completes only when the text grew. Otherwise deleting the proposed ending would bring it
        // straight back.
        if (list && text.Count() > m_lastText.Count()) {
            uint32_t first = 0, code = 0;
            CtlFrameListGetShownItem(list, CTL_FRAME_LIST_FIRST, 0, &first, &code);
            Array<char16_t> word(100);
            if (first) CtlAutoRowText(first, &word);
            const uint32_t wordChars = first ? StrLen(word.Ptr()) : 0;
            // Typing "ca" with "cat" as the first shown row puts "cat" in the edit with the cursor
            // at 3 and the other end of the selection at 2. The "t" is selected, so the next typed
            // character replaces it. CtlEditSetText sends no notification, so this does not
            // re-enter TextChanged.
            if (first && wordChars >= chars) {
                CtlEditSetText(edit, word.Ptr());
                CtlEditSetSelection(edit, wordChars, chars);
            }
        } else if (list) {
            CtlFrameListClearSelection(list);
        }
    }
    // Remembers what was typed, not the completed word, so that Walk can restore it and the next
    // growth is measured from it.
    if (FrameIsValid(edit)) m_lastText.Copy(text.Ptr(), text.Count());
}

// Moves the selection one shown row and copies that row's word into the edit. With rows "cat" and
// "cow" and "c" typed, going forward gives "cat", "cow", then "c" again with nothing selected,
// then "cat". Going backward from no selection starts at the last row.
void CCtlEditAutoComplete::Walk(bool forward) {
    const uint32_t list = List();
    if (!list) return;
    const uint32_t edit = m_frameId;
    uint32_t selected = 0, next = 0, code = 0;
    if (CtlFrameListGetSelection(list, &selected)) {
        CtlFrameListGetShownItem(list, forward ? CTL_FRAME_LIST_AFTER : CTL_FRAME_LIST_BEFORE, selected, &next, &code);
        if (!next) {
            // Past either end: back to what the user typed.
            CtlFrameListClearSelection(list);
            if (FrameIsValid(edit)) CtlEditSetText(edit, m_lastText.Ptr());
            return;
        }
    } else {
        CtlFrameListGetShownItem(list, forward ? CTL_FRAME_LIST_FIRST : CTL_FRAME_LIST_LAST, 0, &next, &code);
        if (!next) return;
    }
    CtlFrameListSelect(list, code);
    // Selecting runs the list's code, which may have destroyed the list or the row whose text is
    // read next.
    if (!FrameIsValid(list) || !FrameIsValid(next)) return;
    Array<char16_t> word(100);
    CtlAutoRowText(next, &word);
    CtlEditSetText(edit, word.Ptr());
    if (!FrameIsValid(list) || !FrameIsValid(next)) return;
    MathRect rect;
    CtlFrameListGetItemRect(list, code, &rect);
    const uint32_t page = CtlViewGetPage(list);
    if (!page) return;
    // The rectangle is relative to the root (frame 0), while the view scrolls in its page's
    // coordinates, so both corners are converted.
    MathVec2 corner0 = {rect.x0, rect.y0}, corner1 = {rect.x1, rect.y1}, a, b;
    FrameMapPoint(&a, 0, &corner0, page);
    FrameMapPoint(&b, 0, &corner1, page);
    MathRect inPage = {a.x, a.y, b.x, b.y};
    CtlViewScrollToRect(list, &inPage);
}

void CCtlEditAutoComplete::OnItem(const FrameNotifyMsg* item) {
    const uint32_t edit = m_frameId;
    const uint32_t list = List();
    Array<char16_t> word(100);
    switch (item->notifyId) {
        case CTL_TEXT_SEL_NOTIFY_ACTIVATE: {
            // The word is copied out before CloseList destroys the row that holds it.
            CtlAutoRowText(item->frameId, &word);
            CtlEditSetText(edit, word.Ptr());
            if (!FrameIsValid(edit)) return;
            // Cursor at the end and the other end at 0 select the whole word: for "cat" that is 3
            // and 0, and typing on replaces it.
            CtlEditSetSelection(edit, CtlQueryMsg87(edit), 0);
            CloseList();
            break;
        }
        case CTL_TEXT_SEL_NOTIFY_RESOLVED: {
            // Rows start hidden and Filter rejects them while they have no text, so each is judged
            // again here once its text arrives.
            if ((uintptr_t)item->p1 != CTL_AUTO_RESOLVED_TAG || !list) return;
            CtlSendMsg96(list, item->childCode);
            if (!FrameIsValid(list) || !FrameIsValid(item->frameId)) return;
            Array<char16_t> text(64);
            // Read anew, because the edit's text may have changed since the row was created.
            CtlAutoReadText(edit, &text);
            CtlAutoRowText(item->frameId, &word);
            CtlFrameListShowItem(list, item->childCode, CtlAutoMatches(word, text));
            break;
        }
        default: break;
    }
}

// Below the field, its top offsetY over the field's bottom edge; above it when that would
// put the list's bottom under the screen's.
void CCtlEditAutoComplete::Place() {
    const uint32_t list = List();
    if (!list) return;
    const uint32_t edit = m_frameId;
    const AutoCompleteListSetup setup = Setup();
    if (!FrameIsValid(list)) return;
    MathVec2 offset, size, p;
    FrameGetPlacement(edit, &offset, &size, nullptr, nullptr);
    // The placement is given in the parent's coordinates, but the list is a child of the edit and
    // is placed in the edit's own.
    FrameMapPoint(&p, FrameGetParent(edit), &offset, edit);
    // Clamped at 0, since a large offset or a negative adjustment could exceed the field's width.
    // A width of 200 with offset 4 and adjustment 0 gives 196.
    const float width = std::max(0.0f, size.x - setup.offsetX + setup.widthAdjust);
    MathVec2 desired, max = {width, setup.maxHeight};
    FrameGetDesiredSize(&desired, list, &max);
    if (!FrameIsValid(list)) return;
    // y grows upward and at is the list's lower left corner. With p.y 50, offsetY 0 and a desired
    // height of 80 its y is -30. If that point is also below 0 in root coordinates, the list moves
    // above the field: for a field 20 high and a gap of 2, at.y becomes 72.
    MathVec2 at = {p.x + setup.offsetX, p.y + setup.offsetY - desired.y}, root;
    FrameMapPoint(&root, edit, &at, 0);
    if (root.y < 0.0f) at.y = p.y + size.y + setup.gapBelow;
    const MathVec2 listSize = {width, desired.y};
    FrameSetRect(list, &at, &listSize);
}

// Valid only between create and destroy; an empty slot is fatal.
CCtlEditAutoComplete* CtlAutoGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "ptr");
    return (CCtlEditAutoComplete*)*hdr->param;
}

// True when the message is the auto-complete's alone.
bool CtlAutoOnMsg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CCtlEditAutoComplete* obj = CtlAutoGet(hdr);
    const uint32_t edit = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_KEY_DOWN: {
            const uint32_t key = ((const FrameKeyMsg*)p1)->key;
            // Only these two keys are kept from the edit, and they are kept even when no list is
            // open.
            if (key != OS_INPUT_KEY_DOWN && key != OS_INPUT_KEY_UP) return false;
            obj->Walk(key == OS_INPUT_KEY_DOWN);
            return true;
        }
        case FRAME_MSG_KEY_FOCUS:
            if (!p1) obj->CloseList();
            else if ((hdr->style & CTL_EDIT_STYLE_SHOW_LIST_WHEN_EMPTY) && !FrameGetChild(edit, CTL_EDIT_CHILD_CANDIDATE_LIST))
                obj->OpenList();
            // False passes the focus change on to the edit. True is returned only when the frame
            // died meanwhile and nothing may follow.
            return !FrameIsValid(edit);
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // A row's report arrives wrapped in the list's own notification, with the row's
            // message in p1. Comparing the frame id as well as the child code rejects a list that
            // is no longer the current one.
            if (n->childCode == CTL_EDIT_CHILD_CANDIDATE_LIST && n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM &&
                n->frameId == FrameGetChild(edit, CTL_EDIT_CHILD_CANDIDATE_LIST))
                obj->OnItem((const FrameNotifyMsg*)n->p1);
            return !FrameIsValid(edit);
        }
        case FRAME_MSG_NOTIFY_SELF:
            // Other notifications of the edit go on untouched.
            if (((const FrameNotifyMsg*)p1)->notifyId != CTL_EDIT_NOTIFY_CHANGED) return false;
            obj->TextChanged();
            // Not consumed: the parent hears of the change after the list followed it.
            if (p2) *(uint32_t*)p2 = 0;
            return !FrameIsValid(edit);
        // The list is a child placed by hand, so it is moved and resized after the edit's own size
        // changes.
        case FRAME_MSG_SIZED: obj->Place(); return !FrameIsValid(edit);
        case CTL_EDIT_MSG_SET_WORDS: obj->SetWords((const Array<char16_t>*)p1); return true;
        case CTL_EDIT_MSG_GET_LIST_SETUP: return true;  // the defaults stand
        default: return false;
    }
}

}  // namespace

void CtlEditAutoCompleteProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        // Naming the edit as base is what makes messages not kept here reach CtlEditProc.
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlEditProc; return;
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: return;
        case FRAME_MSG_CREATE:
            // This object sits in this class's own slot, beside the one CtlEditProc creates for
            // the same frame.
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            *hdr->param = (uintptr_t) new CCtlEditAutoComplete(hdr->frameId);
            return;
        case FRAME_MSG_DESTROY:
            delete CtlAutoGet(hdr);
            *hdr->param = 0;
            return;
        default:
            // True stops the message here, either because it was consumed or because its frame no
            // longer exists.
            if (CtlAutoOnMsg(hdr, p1, p2)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
