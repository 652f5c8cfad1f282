// The linked models of a composite (weapons and held items): which link shows an item type,
// and how a link model is scaled to the composite's height. Pure rules; any thread.
#pragma once

#include <cstdint>

constexpr uint32_t CPS_LINKS = 4;
constexpr uint32_t CPS_LINK_NONE = 0xFFFFFFFF;
constexpr float CPS_LINK_SCALE_MAX = 10000.0f;  // the model engine's bound

namespace ICpsLink {

// The links an item type occupies: first and second (CPS_LINK_NONE when unused). A
// two-handed item (type 32) takes links 0 and 1.
void ForItemType(uint32_t itemType, uint32_t* first, uint32_t* second);
// The scale of a link model on a composite whose attach scale is `attachScale` and whose
// height (bounding cylinder 0 times the model's scale) is `height`: an attach scale other
// than exactly 1 is kept (one the model engine refuses, not positive or not below
// CPS_LINK_SCALE_MAX, counts as 1); otherwise a composite outside 48..96 units high scales
// the link by height / 72, within 0.8..1.2 (a height that is no number: 1).
float Scale(float attachScale, float height);

}  // namespace ICpsLink
