// Models the frame's own builders made for a layer alone (no caller holds them), kept by
// their inputs through one content update: a frame rebuilt with unchanged content, or
// another frame showing the same thing, takes them back instead of making new models and
// tearing the old ones down. What the layers change on their models (alpha, visibility) is
// put back as built; the frusta are set again by every rebuild.
#include <cstring>
#include <unordered_map>

#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/GrMat.h"

namespace {

// Word by word: every release and every builder's look-up hashes a key.
struct KeyHash {
    size_t operator()(const IFrame::FrameModelKey& key) const {
        static_assert(sizeof(key) % sizeof(uint64_t) == 0);
        uint64_t words[sizeof(key) / sizeof(uint64_t)];
        memcpy(words, &key, sizeof(key));
        uint64_t h = 0;
        for (uint64_t word : words) {
            h = (h ^ word) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 32;
        }
        return (size_t)h;
    }
};
struct KeyEqual {
    bool operator()(const IFrame::FrameModelKey& a, const IFrame::FrameModelKey& b) const {
        return memcmp(&a, &b, sizeof(a)) == 0;
    }
};

struct Recycler {
    bool on = false;
    std::unordered_map<HGrModel, IFrame::FrameModelKey> inputs;  // every registered model alive
    std::unordered_multimap<IFrame::FrameModelKey, HGrModel, KeyHash, KeyEqual> kept;  // released this update
};
Recycler* s_recycler;

void Close(HGrModel model) {
    s_recycler->inputs.erase(model);
    HandleClose(HandleOf(model));
}

}  // namespace

namespace IFrame {

FrameModelKey FrameModelKeyOf(uint32_t kind, const MathRect* rect, const uint32_t extra[4], HGrMaterial material) {
    static_assert(sizeof(MathRect) == 4 * sizeof(uint32_t));
    FrameModelKey key;
    memset(&key, 0, sizeof(key));
    key.kind = kind;
    memcpy(key.words, rect, sizeof(MathRect));  // the exact bits: -0 and +0 may place differently
    memcpy(key.words + 4, extra, 4 * sizeof(uint32_t));
    key.material = material ? HandleGet(HandleOf(material), GR_MATERIAL_KEY) : nullptr;
    return key;
}

HGrModel FrameModelTake(const FrameModelKey& key) {
    if (!s_recycler || !s_recycler->on) return nullptr;
    auto it = s_recycler->kept.find(key);
    if (it == s_recycler->kept.end()) return nullptr;
    HGrModel model = it->second;
    s_recycler->kept.erase(it);
    GrModelSetAlpha(model, 0xFF);
    GrModelSetVisible(model, 1);
    return model;
}

void FrameModelRegister(HGrModel model, const FrameModelKey& key) {
    if (!s_recycler) s_recycler = new Recycler;
    s_recycler->inputs[model] = key;
}

void FrameModelRelease(HGrModel model) {
    if (!s_recycler) {
        HandleClose(HandleOf(model));
        return;
    }
    auto it = s_recycler->inputs.find(model);
    if (it == s_recycler->inputs.end()) {
        HandleClose(HandleOf(model));
        return;
    }
    if (s_recycler->on) s_recycler->kept.emplace(it->second, model);
    else Close(model);
}

void FrameModelRecycleBegin() {
    if (!s_recycler) s_recycler = new Recycler;
    s_recycler->on = true;
}

void FrameModelRecycleEnd() {
    if (!s_recycler) return;
    s_recycler->on = false;
    for (auto& entry : s_recycler->kept) Close(entry.second);
    s_recycler->kept.clear();
    if (s_recycler->inputs.empty()) {
        delete s_recycler;
        s_recycler = nullptr;
    }
}

}  // namespace IFrame
