// Models the frame's own builders made for a layer alone (no caller holds them), kept by
// their inputs through one content update: a frame rebuilt with unchanged content, or
// another frame showing the same thing, takes them back instead of making new models and
// tearing the old ones down. What the layers change on their models (alpha, visibility) is
// put back as built; the frusta are set again by every rebuild.
#include <cstring>
#include <unordered_map>
#include <vector>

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

// The inputs of every registered model alive, by model: every release of a layer's model
// looks it up. Open addressing with linear probing in a power-of-two table at most half
// full, so that a look-up reads one or two adjacent slots instead of a chain of nodes.
class CModelInputs {
public:
    bool IsEmpty() const { return m_count == 0; }

    const IFrame::FrameModelKey* Find(HGrModel model) const {
        if (!m_count) return nullptr;
        for (size_t i = Home(model);; i = (i + 1) & Mask()) {
            if (m_slots[i].model == model) return &m_slots[i].key;
            if (!m_slots[i].model) return nullptr;
        }
    }

    void Set(HGrModel model, const IFrame::FrameModelKey& key) {
        if (2 * (m_count + 1) > m_slots.size()) Grow();
        size_t i = Home(model);
        while (m_slots[i].model && m_slots[i].model != model) i = (i + 1) & Mask();
        if (!m_slots[i].model) ++m_count;
        m_slots[i] = {model, key};
    }

    void Erase(HGrModel model) {
        if (!m_count) return;
        size_t i = Home(model);
        while (m_slots[i].model != model) {
            if (!m_slots[i].model) return;
            i = (i + 1) & Mask();
        }
        // Moves back every later slot of the run that may sit at the emptied one, so that no
        // look-up stops at a hole before its model.
        for (size_t j = (i + 1) & Mask(); m_slots[j].model; j = (j + 1) & Mask()) {
            size_t home = Home(m_slots[j].model);
            bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (between) continue;
            m_slots[i] = m_slots[j];
            i = j;
        }
        m_slots[i].model = nullptr;
        --m_count;
    }

private:
    struct Slot {
        HGrModel model = nullptr;
        IFrame::FrameModelKey key;
    };
    size_t Mask() const { return m_slots.size() - 1; }
    size_t Home(HGrModel model) const {
        return (size_t)(((uint64_t)(uintptr_t)model * 0x9E3779B97F4A7C15ull) >> 32) & Mask();
    }
    void Grow() {
        std::vector<Slot> old(m_slots.empty() ? 64 : 2 * m_slots.size());
        old.swap(m_slots);
        m_count = 0;
        for (const Slot& slot : old)
            if (slot.model) Set(slot.model, slot.key);
    }

    std::vector<Slot> m_slots;  // empty, or a power of two
    size_t m_count = 0;
};

struct Recycler {
    bool on = false;
    CModelInputs inputs;  // every registered model alive
    std::unordered_multimap<IFrame::FrameModelKey, HGrModel, KeyHash, KeyEqual> kept;  // released this update
};
Recycler* s_recycler;

void Close(HGrModel model) {
    s_recycler->inputs.Erase(model);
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
    s_recycler->inputs.Set(model, key);
}

void FrameModelRelease(HGrModel model) {
    if (!s_recycler) {
        HandleClose(HandleOf(model));
        return;
    }
    const FrameModelKey* key = s_recycler->inputs.Find(model);
    if (!key) {
        HandleClose(HandleOf(model));
        return;
    }
    if (s_recycler->on) s_recycler->kept.emplace(*key, model);
    else Close(model);
}

bool FrameModelIsRegistered(HGrModel model) { return s_recycler && s_recycler->inputs.Find(model); }

void FrameModelRecycleBegin() {
    if (!s_recycler) s_recycler = new Recycler;
    s_recycler->on = true;
}

void FrameModelRecycleEnd() {
    if (!s_recycler) return;
    s_recycler->on = false;
    for (auto& entry : s_recycler->kept) Close(entry.second);
    s_recycler->kept.clear();
    if (s_recycler->inputs.IsEmpty()) {
        delete s_recycler;
        s_recycler = nullptr;
    }
}

}  // namespace IFrame
