// The search's own records: nodes from a pool, at most one per trapezoid, in a binary heap
// keyed by -f. They live in the path object between searches only as the pool. Game thread.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "Engine/Map/Path/PathData.h"

namespace IPath {

struct PathNode {
    uint32_t closed;
    float g;
    bool queued;
    uint32_t heapIndex;
    float priority;  // -f: the greatest is the smallest f
    PathPosition entry;
    PathNode* parent;
    PathNode* next;  // the found path, start to goal
};

// A queue entry carries its node's priority, so that sifting compares without visiting
// the nodes.
struct PathQueued {
    float priority;
    PathNode* node;
};

struct PathSearch {
    std::vector<PathQueued> heap;
    std::vector<PathNode*> closed;  // in the order the search closed them
    std::deque<PathNode> pool;  // never shrinks; nodes keep their addresses
    std::vector<PathNode*> free;
    std::vector<PathNode*> taken;  // every node taken during the search
};

}  // namespace IPath
