// Tag lists: name and value pairs read from files and streams, in the order they came.
#include <cstring>

#include "Mixer/MixCodec.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"

namespace IMixer {

// One tag. The node owns its name and data buffers, and m_length includes the text terminator.
// m_updated marks a tag not yet read; m_unique lets Merge replace an older tag of the same name.
struct MixTagList::Node {
    MixLink m_link;
    int32_t m_type;
    int32_t m_dataType;
    char* m_name;
    uint8_t* m_data;
    uint32_t m_length;
    bool m_updated;
    bool m_unique;
};

// Text gets its terminator (one zero byte, two for 16-bit text), counted in the length.
static uint32_t TagTerminator(int32_t dataType) {
    switch (dataType) {
    case MIX_TAGDATA_STRING: case MIX_TAGDATA_STRING_UTF8: return 1;
    case MIX_TAGDATA_STRING_UTF16: case MIX_TAGDATA_STRING_UTF16BE: return 2;
    default: return 0;
    }
}

// The zeroed allocation supplies the terminator. One further byte keeps the size above zero for
// empty data, so a null result means failure: the text "abc" in UTF-8 stores length 4 in 5 bytes.
// `stored` is written only on success.
static uint8_t* TagCopyData(const void* data, uint32_t length, int32_t dataType, uint32_t* stored) {
    uint32_t extra = TagTerminator(dataType);
    if ((uint64_t)length + extra > 0x7FFFFFFF) return nullptr;
    uint8_t* copy = (uint8_t*)MIX_CALLOC(length + extra + 1);
    if (!copy) return nullptr;
    if (length && data) memcpy(copy, data, length);
    *stored = length + extra;
    return copy;
}

// With `unique`, a tag of the same type and name is replaced in place and keeps its position;
// otherwise a new node goes to the end, so repeated names are possible.
MIX_RESULT MixTagList::Add(int32_t type, const char* name, const void* data, uint32_t length, int32_t dataType,
                           bool unique) {
    if (!name) return MIX_ERR_BAD_PARAM;
    if (unique) {
        for (MixLink* l = m_tags.m_next; l != &m_tags; l = l->m_next) {
            Node* n = l->Owner<Node>();
            if (n->m_type != type || MixStrCmp(n->m_name, name) != 0) continue;
            uint32_t stored = length + TagTerminator(dataType);
            // Identical content skips the copy but is still marked updated below. When it differs,
            // the new copy is made before the old data is freed, so running out of memory leaves
            // the old tag intact.
            if (stored != n->m_length || !data || memcmp(n->m_data, data, length) != 0) {
                uint8_t* copy = TagCopyData(data, length, dataType, &stored);
                if (!copy) return MIX_ERR_NO_MEMORY;
                MIX_FREE(n->m_data);
                n->m_data = copy;
                n->m_length = stored;
                n->m_dataType = dataType;
            }
            n->m_updated = true;
            n->m_unique = true;
            return MIX_OK;
        }
    }
    Node* n = MIX_NEW(Node);
    if (!n) return MIX_ERR_NO_MEMORY;
    // The list walks get from link to node through this pointer, so it must be set before the node
    // is linked.
    n->m_link.m_owner = n;
    n->m_name = MixStrDup(name);
    n->m_data = TagCopyData(data, length, dataType, &n->m_length);
    // Either copy can fail alone. The node is not in the list yet, so it can simply be dropped.
    if (!n->m_name || !n->m_data) {
        MIX_FREE(n->m_name);
        MIX_FREE(n->m_data);
        MIX_DELETE(n);
        return MIX_ERR_NO_MEMORY;
    }
    n->m_type = type;
    n->m_dataType = dataType;
    n->m_updated = true;
    n->m_unique = unique;
    m_tags.PushBack(&n->m_link);
    return MIX_OK;
}

// A null name matches every tag. An index of zero or more counts only the matches: among A, B, A,
// asking for "A" with index 1 gives the third tag. A negative index gives the first unread match,
// so repeating it with `markRead` steps through the new tags. The result points into the node's
// own buffers.
MIX_RESULT MixTagList::Get(const char* name, int32_t index, MixTag* tag, bool markRead) {
    if (!tag) return MIX_ERR_BAD_PARAM;
    int32_t seen = 0;
    for (MixLink* l = m_tags.m_next; l != &m_tags; l = l->m_next) {
        Node* n = l->Owner<Node>();
        if (name && MixStrCmp(n->m_name, name) != 0) continue;
        if (index < 0 ? !n->m_updated : seen++ != index) continue;
        *tag = {n->m_type, n->m_dataType, n->m_name, n->m_data, n->m_length, n->m_updated};
        if (markRead) n->m_updated = false;
        return MIX_OK;
    }
    return MIX_ERR_TAG_NOT_FOUND;
}

MIX_RESULT MixTagList::Count(int32_t* count, int32_t* updated) {
    int32_t all = 0, fresh = 0;
    for (MixLink* l = m_tags.m_next; l != &m_tags; l = l->m_next) {
        ++all;
        if (l->Owner<Node>()->m_updated) ++fresh;
    }
    if (count) *count = all;
    if (updated) *updated = fresh;
    return MIX_OK;
}

// Moves the nodes over without allocating and leaves `other` empty. A unique tag hands its data to
// the first tag of that name here, which keeps its place and type.
MIX_RESULT MixTagList::Merge(MixTagList* other) {
    if (!other || other == this) return MIX_OK;
    while (!other->m_tags.IsEmpty()) {
        Node* n = other->m_tags.m_next->Owner<Node>();
        n->m_link.Unlink();
        Node* match = nullptr;
        if (n->m_unique) {
            for (MixLink* l = m_tags.m_next; l != &m_tags && !match; l = l->m_next)
                if (MixStrCmp(l->Owner<Node>()->m_name, n->m_name) == 0) match = l->Owner<Node>();
        }
        if (!match) {
            m_tags.PushBack(&n->m_link);
            continue;
        }
        MIX_FREE(match->m_data);
        // The buffer changes owner, so only the name and the node are freed below.
        match->m_data = n->m_data;
        match->m_length = n->m_length;
        match->m_dataType = n->m_dataType;
        match->m_updated = true;
        MIX_FREE(n->m_name);
        MIX_DELETE(n);
    }
    return MIX_OK;
}

// Each node is unlinked before it is freed, which leaves an empty list that can be used again.
void MixTagList::Free() {
    while (!m_tags.IsEmpty()) {
        Node* n = m_tags.m_next->Owner<Node>();
        n->m_link.Unlink();
        MIX_FREE(n->m_name);
        MIX_FREE(n->m_data);
        MIX_DELETE(n);
    }
}

}  // namespace IMixer
