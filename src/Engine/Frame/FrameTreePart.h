// The relation part of a frame record: its place in the tree (parent, child and depth
// lists, depth layer) and in the code and name tables.
#pragma once

#include <cstdint>

#include "Base/Rtl/List.h"

struct Frame;

namespace IFrame {

class CRelation {
public:
    Frame* m_parent = nullptr;
    uint32_t m_childCode = 0;
    uint32_t m_nameHash = 0;
    int32_t m_depthLayer = 0;
    CLink m_childLink;  // in the parent's child list
    CLink m_depthLink;  // in the parent's depth list
    List<Frame> m_childList;
    List<Frame> m_depthList;
};

}  // namespace IFrame
