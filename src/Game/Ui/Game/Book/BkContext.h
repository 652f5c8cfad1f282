// The open book: the window's one context (the book item, its row of the book table, its
// pages and which of them are inserted) and the page queries every book page uses. The
// context lives exactly as long as the book window; every use without one is fatal
// ("s_context"). Game thread.
#pragma once

#include <cstdint>

struct ConstItemBook;
struct ConstItemBookPage;

constexpr uint32_t BK_BOOK_TYPES = 4;     // page-turning, slot book, album, note
constexpr uint32_t BK_PAGE_INDEX_TOC = 0;  // page index 0 is the contents; i shows definition i - 1
constexpr uint32_t BK_BOOK_FLAG_ACTION = 0x2;
constexpr uint32_t BK_PAGE_FLAG_COMPOSITE = 0x1;  // the picture is a composite id, not an archive file
constexpr uint32_t BK_PAGE_FLAG_SMALL = 0x2;      // a 64 x 64 picture rather than 240 x 330
constexpr uint32_t BK_PAGE_FLAG_REMOVABLE = 0x4;  // an inserted page may be taken out again
constexpr uint32_t BK_CAPTION_NONE = 100298;

struct BkBookDef {
    uint32_t row;  // of the book table; ITEM_BOOKS before a book is set
    uint32_t flags;
    uint32_t pictureFile;
    uint32_t captionText;
    uint32_t bookType;   // BK_BOOK_TYPES before a book is set
    uint32_t pageCount;  // page definitions + 1 (the contents)
    uint32_t pageMask;   // bit i - 1: page i is inserted
};

struct BkContext {
    uint32_t itemId;
    BkBookDef bookDef;
};

// What a page shows. The page data are the item client's coded texts, null when the server
// sent none; `def` is null for the contents.
struct BkPageInfo {
    uint32_t pageIndex;
    uint32_t itemId;  // a page item of this page's kind in the inventory; 0: none
    bool inserted;
    const char16_t* title;
    const char16_t* missingTitle;
    const char16_t* body;
    const char16_t* note;
    const ConstItemBookPage* def;
};

// --- The context -------------------------------------------------------------------------

void BkContextCreate();   // fatal when one exists ("!s_context")
void BkContextDestroy();  // nothing without one
BkContext* BkContextGet();
bool BkContextExists();
// Whether the item is a detailed book naming a row of the book table with pages of a known
// type; else false and logged (the id comes from the server, so it is never fatal).
bool BkContextIsBook(uint32_t itemId);
// Fills the context from a book item (fatal unless BkContextIsBook). A page mask with bits
// past the book's pages is cut to its pages (logged).
void BkContextSetBook(uint32_t itemId);
// The pages the item client knows to be inserted, cut to the open book's pages.
uint32_t BkContextReadMask(uint32_t itemId, uint32_t pageCount);

// --- Page queries ------------------------------------------------------------------------

// The page definitions of the open book (without the contents page).
uint32_t BkPageCount();
// The first inventory item of the page's kind; 0 for the contents or none. Fatal: an index
// past the definitions ("pageIndexConst + bookDef.pageStart < bookDef.pageTerm").
uint32_t BkPageGetItem(uint32_t pageIndex);
void BkPageGetInfo(uint32_t pageIndex, BkPageInfo* out);
bool BkPageIsInserted(uint32_t pageIndex);
// The open book's item name (coded text).
const char16_t* BkBookGetName();
// Coded text: the contents' heading for page 0; a missing page's missing title when it has
// one; otherwise its title. Null when the server sent no title.
const char16_t* BkPageGetCaption(const BkPageInfo* info);
// The page index whose kind the item carries, or -1 (no kind, or no page of this book).
int32_t BkPageOfItem(uint32_t itemId);
// The book table's row of the open book.
const ConstItemBook* BkBookGetRow();
