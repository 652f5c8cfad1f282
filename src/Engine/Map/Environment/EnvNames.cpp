// The process-wide table of texture names every environment record points into: one
// reference-counted copy of each name, found without regard to letter case.
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Str.h"
#include "Engine/Map/Environment/EnvApi.h"

namespace {

// The key inherited from CHashKeyStrI points at text, so text has to live as long as the node is
// in the table.
struct NameNode : CHashKeyStrI {
    uint32_t refCount = 0;
    CHashLink hashLink;
    char16_t* text = nullptr;
};

Hash<NameNode, CHashKeyStrI>& Names() {
    static Hash<NameNode, CHashKeyStrI> s_envNames(LINK_OFFSET(NameNode, hashLink));
    return s_envNames;
}

NameNode* FindNode(const char16_t* name) { return Names().Find(CHashKeyStrI(name)); }

// Every name field of a parameter block, in one order.
template <typename P, typename F>
void ForEachName(P* params, F&& f) {
    // The callback gets the field itself by reference, which lets EnvRecordAcquireNames replace
    // the pointer with the shared one.
    f(params->cloud.cloudTexture);
    f(params->auxTexture);
    for (auto& name : params->sky.skyTexture) f(name);
    f(params->sky.sunTexture);
    f(params->water.waterTexture0);
    f(params->water.waterTexture1);
}

}  // namespace

// Names that differ only in letter case share one node and keep the spelling that came first, so
// two acquired names can be compared as pointers. Each call adds one reference that EnvNameRelease
// must give back.
const char16_t* EnvNameAcquire(const char16_t* name) {
    if (!name) return nullptr;
    NameNode* node = FindNode(name);
    if (!node) {
        node = new NameNode;
        size_t chars = StrLen(name);
        node->text = new char16_t[chars + 1];
        std::memcpy(node->text, name, (chars + 1) * sizeof(char16_t));
        // The key is set to the node's own copy, since the caller's buffer may be gone by the next
        // lookup.
        node->m_str = node->text;
        Names().Add(node);
    }
    ++node->refCount;
    return node->text;
}

void EnvNameRelease(const char16_t* name) {
    if (!name) return;
    NameNode* node = FindNode(name);
    ASSERT_TEXT(node, "obj");
    ASSERT_TEXT(node->refCount, "prevCount");
    if (--node->refCount) return;
    // The node leaves the table before its text is deleted, because the text is its key.
    Names().Remove(node);
    delete[] node->text;
    delete node;
}

uint32_t EnvNameRefCount(const char16_t* name) {
    NameNode* node = name ? FindNode(name) : nullptr;
    return node ? node->refCount : 0;
}

void EnvRecordAcquireNames(EnvParams* params) {
    ForEachName(params, [](const char16_t*& name) { name = EnvNameAcquire(name); });
}

// The fields keep their old pointers, so the block's names must not be read or released again
// until new ones are acquired.
void EnvRecordReleaseNames(EnvParams* params) {
    ForEachName(params, [](const char16_t*& name) { EnvNameRelease(name); });
}
