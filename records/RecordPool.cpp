#include "records/RecordPool.h"

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define DQ_RECORD_POOL_PLAIN_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DQ_RECORD_POOL_PLAIN_NEW 1
#endif
#endif

namespace {
// Bytes of one block of slots.
constexpr size_t kRecordPoolBlockBytes = 64 * 1024;
}

CRecordPool::CRecordPool(size_t size, size_t align)
    : m_nSlotSize((std::max(size, sizeof(FreeSlot)) + std::max(align, alignof(FreeSlot)) - 1) /
                  std::max(align, alignof(FreeSlot)) * std::max(align, alignof(FreeSlot))),
      m_nSize(size)
{
}

#ifdef DQ_RECORD_POOL_PLAIN_NEW

void* CRecordPool::Allocate()
{
    return ::operator new(m_nSize);
}

void CRecordPool::Release(void* slot) noexcept
{
    ::operator delete(slot);
}

#else

void* CRecordPool::Allocate()
{
    Lock();
    if (m_pFree != nullptr) {
        FreeSlot* slot = m_pFree;
        m_pFree = slot->next;
        Unlock();
        return slot;
    }
    if (static_cast<size_t>(m_pBlockEnd - m_pUnused) < m_nSlotSize) {
        // Blocks come from plain new, aligned for any record; they are never given back.
        const size_t bytes = std::max(kRecordPoolBlockBytes, m_nSlotSize);
        char* block = nullptr;
        try {
            block = static_cast<char*>(::operator new(bytes));
        } catch (...) {
            Unlock();
            throw;
        }
        m_pUnused = block;
        m_pBlockEnd = block + bytes / m_nSlotSize * m_nSlotSize;
    }
    void* slot = m_pUnused;
    m_pUnused += m_nSlotSize;
    Unlock();
    return slot;
}

void CRecordPool::Release(void* slot) noexcept
{
    Lock();
    auto* freed = static_cast<FreeSlot*>(slot);
    freed->next = m_pFree;
    m_pFree = freed;
    Unlock();
}

#endif
