// The store's art cache: the archive files of the entries' pictures, asked of the content
// download once each and polled until they are in the archive. A page asks with
// StoreFileRequest on every draw and on every STORE_MSG_FILE_READY until it answers 1; the
// ready message goes out once per file while the cache holds it. Game thread; the records
// live until the store frame is destroyed (StoreFileReleaseAll).
#pragma once

#include <cstdint>

struct ConstStoreRange;

// 1 when the file is in the archive, else 0 (file id 0 is never ready). closeWhenReady
// drops the open handle once the file is ready; the pages pass 1.
uint32_t StoreFileRequest(uint32_t fileId, uint32_t closeWhenReady);
// Asks for the art of every entry of a category that fits the player's region, keeping the
// handles open so the files stay loaded.
void StoreFilePrefetch(const ConstStoreRange* range);
void StoreFileReleaseAll();

// The content download's flag for store art (passed as given).
constexpr uint32_t STORE_FILE_DOWNLOAD_FLAGS = 0x10;
