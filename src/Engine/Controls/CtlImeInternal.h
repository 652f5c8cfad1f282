// What the candidate and reading windows share: the records read from their messages, and
// the device commands back to the input method.
#pragma once

#include <cstdint>

#include "Engine/Controls/CtlIme.h"
#include "Engine/Frame/FrameKey.h"

namespace ICtlIme {

constexpr uint32_t CANDIDATES_MAX = CHILD_CANDIDATE_TERM - CHILD_CANDIDATE_FIRST;

// A candidate record: its words and the page's strings (pointers into the record's data,
// each terminated inside it; null past the strings present).
struct CandidateList {
    uint32_t vertical;
    uint32_t total;
    uint32_t firstLabel;
    int32_t selection;  // absolute, -1 none
    uint32_t pageStart;
    uint32_t pageSize;
    uint32_t curPageSize;
    const char16_t* strings[CANDIDATES_MAX];
};
// False for a record the window cannot show: more than ten entries a page, or strings that
// run past the record.
bool CandidateListRead(const FrameImeCandMsg* msg, CandidateList* out);

// Splits count terminated strings out of bytes of data; false when they run past it. The
// strings point into data.
bool SplitStrings(const void* data, uint32_t bytes, uint32_t count, const char16_t** out);

// A device input-method command (first argument 0, as the edits and these windows give it),
// carried by the device to the input method of its window. Without a device (a frame system
// drawing nowhere) there is no input method to tell.
void ImeCommand(uint32_t command, uint32_t index);

}  // namespace ICtlIme
