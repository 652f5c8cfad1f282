// Whether a cloth's reduced level hangs together: every edge must be reached, through edges,
// from a locked vertex, or part of the cloth would fall away from the model.

#include <unordered_set>
#include <vector>

#include "Base/Rtl/Log.h"
#include "Engine/Model/Intern/MdlDecomp.h"

// Collects the unique edges of the triangles, floods the mesh from the locked vertices, which are
// vertices 0 to lockCount - 1, and refuses the cloth if an edge was not reached. Empty input, an
// index count that is no multiple of 3 and an index out of range are refused before that.
bool ModelClothValidate(uint32_t vertexCount, uint32_t indexCount, const uint16_t* indices, uint32_t lockCount) {
    if (!indexCount || !indices || indexCount % 3 || !lockCount) return false;
    std::vector<bool> used(vertexCount);
    for (uint32_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) return false;
        used[indices[i]] = true;
    }
    // A locked vertex that no triangle uses is refused as well.
    for (uint32_t v = 0; v < lockCount; ++v)
        if (v >= vertexCount || !used[v]) return false;
    // Unique edges in the order they are first named, and each vertex's edges.
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    std::vector<std::vector<uint32_t>> around(vertexCount);
    std::unordered_set<uint32_t> known;
    for (uint32_t t = 0; t < indexCount; t += 3)
        for (uint32_t k = 0; k < 3; ++k) {
            uint32_t a = indices[t + k], b = indices[t + (k + 1) % 3];
            // Ordering the ends makes (7, 3) and (3, 7) the same edge.
            if (a > b) std::swap(a, b);
            // Indices are 16-bit, so both ends fit one key without collisions: (3, 7) gives 3 *
            // 65536 + 7 = 196615.
            if (!known.insert(a << 16 | b).second) continue;
            around[a].push_back((uint32_t)edges.size());
            // A triangle that repeats a vertex yields an edge from it to itself, which is listed
            // once.
            if (b != a) around[b].push_back((uint32_t)edges.size());
            edges.push_back({a, b});
        }
    std::vector<bool> edgeSeen(edges.size()), vertexSeen(vertexCount);
    std::vector<uint32_t> stack;
    for (uint32_t v = 0; v < lockCount; ++v) {
        if (vertexSeen[v]) continue;
        vertexSeen[v] = true;
        stack.push_back(v);
        while (!stack.empty()) {
            const uint32_t x = stack.back();
            stack.pop_back();
            for (uint32_t e : around[x]) {
                edgeSeen[e] = true;
                const uint32_t y = edges[e].first == x ? edges[e].second : edges[e].first;
                if (!vertexSeen[y]) {
                    // Marked when pushed, not when popped, so a vertex enters the stack at most
                    // once.
                    vertexSeen[y] = true;
                    stack.push_back(y);
                }
            }
        }
    }
    for (size_t e = 0; e < edges.size(); ++e)
        if (!edgeSeen[e]) {
            LogMsgA(LOG_ERROR, "Cloth edge (%u, %u) is not connected to a locked vertex.", edges[e].first,
                    edges[e].second);
            return false;
        }
    return true;
}
