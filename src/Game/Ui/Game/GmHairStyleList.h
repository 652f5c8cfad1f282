// The stylist's picker list: its items (small figures of one wanted size each) stand in one
// row from the left, a small gap apart, inside a view that scrolls sideways. The mercenary
// roster's slot picker lays out its icons the same way. These are the frame list's place and
// measure callbacks (CtlFrameList.h). Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

// args -> FrameSizedMsg: each item at its wanted size (no taller than the list), bottom-aligned.
void GmHairStyleListPlace(const Array<uint32_t>* items, void* args);
// args -> FrameMeasureMsg: the row's width and its tallest item.
void GmHairStyleListMeasure(const Array<uint32_t>* items, void* args);

constexpr float GM_HAIR_STYLE_LIST_GAP = 4.0f;
