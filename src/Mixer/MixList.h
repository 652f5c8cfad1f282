// The library's intrusive circular lists: a sentinel node heads each list, nodes point at
// the object that holds them, and lists never own their nodes. Users lock around them.
#pragma once

namespace IMixer {

struct MixLink {
    MixLink* m_next = this;
    MixLink* m_prev = this;
    void* m_owner = nullptr;

    MixLink() = default;
    MixLink(const MixLink&) = delete;
    MixLink& operator=(const MixLink&) = delete;

    bool IsEmpty() const { return m_next == this; }
    bool IsLinked() const { return m_next != this; }
    void Unlink() {
        m_prev->m_next = m_next;
        m_next->m_prev = m_prev;
        m_next = m_prev = this;
    }
    void InsertBefore(MixLink* node) {  // `node` goes just before this one
        node->m_next = this;
        node->m_prev = m_prev;
        m_prev->m_next = node;
        m_prev = node;
    }
    void InsertAfter(MixLink* node) {
        node->m_prev = this;
        node->m_next = m_next;
        m_next->m_prev = node;
        m_next = node;
    }
    void PushBack(MixLink* node) { InsertBefore(node); }   // on a sentinel: append
    void PushFront(MixLink* node) { InsertAfter(node); }   // on a sentinel: prepend
    template <class T>
    T* Owner() const {
        return (T*)m_owner;
    }
};

}  // namespace IMixer
