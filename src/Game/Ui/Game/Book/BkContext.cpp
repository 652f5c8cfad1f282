/*
 * Holds the one book context and answers page queries from it, the constant book table and the
 * item client. BkContextCreate makes it without a book, and BkContextSetBook fills it once
 * BkContextIsBook accepts the item; until then BkBookGetRow, and the queries built on it, are
 * fatal. Page index 0 is the contents and definitions start at 1, so table and mask lookups
 * subtract one.
 */
#include "Game/Ui/Game/Book/BkContext.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"

namespace {

constexpr uint32_t TEXT_CONTENTS = 71972;
constexpr uint32_t NO_PAGE_KIND = 0xFFFFFFFF;

BkContext* s_context;

const char16_t* NonEmpty(const char16_t* text) { return text && text[0] ? text : nullptr; }

const ConstItemBookPage* PageDef(uint32_t pageIndex) {
    const ConstItemBook* row = BkBookGetRow();
    // The unsigned subtraction lets one test cover both ends: index 0 wraps to 0xFFFFFFFF and
    // fails like an index past the end. With 5 definitions, indexes 1 to 5 pass as 0 to 4.
    ASSERT_TEXT(pageIndex - 1 < (uint32_t)(row->endPage - row->firstPage),
                "pageIndexConst + bookDef.pageStart < bookDef.pageTerm");
    return row->firstPage + (pageIndex - 1);
}

}  // namespace

void BkContextCreate() {
    ASSERT_TEXT(!s_context, "!s_context");
    s_context = new BkContext();
    // Row and type start one past their valid ranges, which marks the context as having no book
    // yet.
    s_context->bookDef.row = ITEM_BOOKS;
    s_context->bookDef.bookType = BK_BOOK_TYPES;
}

void BkContextDestroy() {
    delete s_context;
    s_context = nullptr;
}

BkContext* BkContextGet() {
    ASSERT_TEXT(s_context, "s_context");
    return s_context;
}

bool BkContextExists() { return s_context != nullptr; }

uint32_t BkContextReadMask(uint32_t itemId, uint32_t pageCount) {
    const uint32_t mask = ItemCliGetBookParam(itemId);
    // The count includes the contents: 6 gives 5 pages and a valid mask of (1 << 5) - 1 = 0x1F, so
    // 0x25 is cut to 0x05. From 32 pages on the mask is written out, as a shift by 32 is
    // undefined.
    const uint32_t pages = pageCount ? pageCount - 1 : 0;
    const uint32_t valid = pages >= 32 ? 0xFFFFFFFFu : (1u << pages) - 1;
    if (mask & ~valid) {
        LogMsg(LOG_ERROR, u"BkContext: book item %u has page mask 0x%x past its %u pages; cut to them", itemId, mask,
               pages);
    }
    return mask & valid;
}

bool BkContextIsBook(uint32_t itemId) {
    // Never fatal, unlike the book getters: 0 for an unknown item or one without details.
    uint32_t kind = 0;
    if (!ItemCliGetKindValue(itemId, &kind)) {
        LogMsg(LOG_ERROR, u"BkContext: item %u to show as a book is unknown or has no details", itemId);
        return false;
    }
    const uint32_t book = ItemCliGetBook(itemId);
    if (book >= ITEM_BOOKS) {
        LogMsg(LOG_ERROR, u"BkContext: item %u is not a book", itemId);
        return false;
    }
    const ConstItemBook* row = ConstItemGetBook(book);
    // The index can be in range while the row it names is empty, so the row's own fields are
    // checked too. BkContextSetBook relies on this for a valid bookType.
    if (row->book >= ITEM_BOOKS || row->type >= BK_BOOK_TYPES) {
        LogMsg(LOG_ERROR, u"BkContext: item %u names book row %u, which is empty", itemId, book);
        return false;
    }
    return true;
}

void BkContextSetBook(uint32_t itemId) {
    BkContext* context = BkContextGet();
    ASSERT_TEXT(BkContextIsBook(itemId), "book != ITEM_BOOKS");
    const uint32_t book = ItemCliGetBook(itemId);
    const ConstItemBook* row = ConstItemGetBook(book);
    BkBookDef& def = context->bookDef;
    context->itemId = itemId;
    def.row = book;
    def.flags = row->flags;
    def.pictureFile = row->pictureFile;
    def.captionText = row->captionText;
    def.bookType = row->type;
    def.pageCount = (uint32_t)(row->endPage - row->firstPage) + 1;
    // A copy taken now: later changes in the item client reach pageMask only when it is read
    // again.
    def.pageMask = BkContextReadMask(itemId, def.pageCount);
}

const ConstItemBook* BkBookGetRow() {
    const BkContext* context = BkContextGet();
    ASSERT_TEXT(context->bookDef.row < ITEM_BOOKS, "book != ITEM_BOOKS");
    return ConstItemGetBook(context->bookDef.row);
}

uint32_t BkPageCount() {
    const ConstItemBook* row = BkBookGetRow();
    return (uint32_t)(row->endPage - row->firstPage);
}

uint32_t BkPageGetItem(uint32_t pageIndex) {
    if (pageIndex == BK_PAGE_INDEX_TOC) return 0;
    const ConstItemBookPage* def = PageDef(pageIndex);
    if (def->kind == NO_PAGE_KIND) return 0;
    return ItemCliFindNextInBags(def->kind, 0);
}

bool BkPageIsInserted(uint32_t pageIndex) {
    const BkBookDef& def = BkContextGet()->bookDef;
    if (pageIndex == BK_PAGE_INDEX_TOC) return def.pageCount != 0;
    // Mask 0x5 means pages 1 and 3 are inserted. The limit keeps the shift below 32; pages past 32
    // count as not inserted.
    return pageIndex <= 32 && (def.pageMask & (1u << (pageIndex - 1)));
}

void BkPageGetInfo(uint32_t pageIndex, BkPageInfo* out) {
    *out = {};
    out->pageIndex = pageIndex;
    out->inserted = BkPageIsInserted(pageIndex);
    // The contents have no definition, and PageDef would be fatal for index 0.
    if (pageIndex == BK_PAGE_INDEX_TOC) return;
    out->def = PageDef(pageIndex);
    out->itemId = BkPageGetItem(pageIndex);
    const char16_t* data[4] = {};
    // Without data the texts stay null from the reset above. Empty strings become null as well, so
    // callers have one case to test.
    if (ItemCliGetBookPage(BkContextGet()->itemId, pageIndex - 1, data)) {
        out->title = NonEmpty(data[0]);
        out->missingTitle = NonEmpty(data[1]);
        out->body = NonEmpty(data[2]);
        out->note = NonEmpty(data[3]);
    }
}

const char16_t* BkBookGetName() { return ItemCliGetNameEx(BkContextGet()->itemId, 0, 0, 0, nullptr, nullptr); }

const char16_t* BkPageGetCaption(const BkPageInfo* info) {
    if (info->pageIndex == BK_PAGE_INDEX_TOC) return TextCode(TEXT_CONTENTS);
    if (!info->inserted && info->missingTitle) return info->missingTitle;
    return info->title;
}

int32_t BkPageOfItem(uint32_t itemId) {
    uint32_t kind = 0;
    if (!ItemCliGetKindValue(itemId, &kind)) return -1;
    const ConstItemBook* row = BkBookGetRow();
    // The first match wins if two pages share a kind. The third definition has offset 2 and gives
    // page index 3.
    for (const ConstItemBookPage* page = row->firstPage; page != row->endPage; ++page)
        if (page->kind != NO_PAGE_KIND && page->kind == kind) return (int32_t)(page - row->firstPage) + 1;
    return -1;
}
