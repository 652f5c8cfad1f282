// Character summaries as the servers keep them, for tests to hand out in character lists:
// written by the game's one summary codec (CharSummaryEncode), or in the two short forms a
// server may hold. The source's lines (inside the manifest entry's block):
//
//   appearance V | chapter V | map V | level V | pvp V | secondary V    (slots of the record)
//   item ID VALUE BYTE                  (up to five, in order)
//   form codec | appearance8 | zero1    (appearance8: the appearance word and four zero
//                                        bytes; zero1: one zero byte; default codec)
//   pad N                               (zero bytes up to N in all: a count past the buffer)
//
// Any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "CntSource.h"

std::vector<uint8_t> CntSummaryFromSource(const CntNode& entry);
