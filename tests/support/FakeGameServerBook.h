// What the scripted game server says around a book: a book item of a row of the book table
// with the pages the server holds inserted, a page item that fits a page of a book, and the
// word that shows a book. Each sends one message (FakeGameWire::Send); false when it could not
// be sent. The test runs Sync() before it checks what the client made of them. A book or page
// is carried like any item (FakeGameServerVendor.h: FakeGameVendorCarry).
#pragma once

#include <cstdint>

#include "support/FakeGameServer.h"

// 0x161: a book item (type 43, used by a double click as tools are) of book table `row`, whose
// inserted pages are the bits of `pageMask` (bit 0 the first page), named by text 5000 + its id.
bool FakeGameBookItem(FakeGameWire& server, uint32_t item, uint32_t row, uint32_t pageMask);
// 0x161: a page item whose kind value is `kind` (the page kind of the page it fits).
bool FakeGameBookPageItem(FakeGameWire& server, uint32_t item, uint32_t kind);
// 0x137: show the book `item`, playing `sound` (an archive sound file, 0 none).
bool FakeGameBookShow(FakeGameWire& server, uint32_t item, uint32_t sound);
