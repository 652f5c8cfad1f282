/*
 * Forwards a lock to a CSyncCritSect that Init allocates and Delete frees, asserting that it
 * exists before each locking call.
 */
#include "Base/Os/Win32/OsCritSect.h"

#include "Base/Rtl/Err.h"
#include "Platform/Sync/Sync.h"

void CCritSect::Init() {
    ASSERT(!m_sect);
    m_sect = new CSyncCritSect;
}

void CCritSect::Delete() {
    delete m_sect;
    m_sect = nullptr;
}

void CCritSect::Enter() {
    ASSERT(m_sect);
    m_sect->Enter();
}

bool CCritSect::TryEnter() {
    ASSERT(m_sect);
    return m_sect->TryEnter();
}

void CCritSect::Leave() {
    ASSERT(m_sect);
    m_sect->Leave();
}
