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
        ++m_nLive;
        Unlock();
        return slot;
    }
    if (static_cast<size_t>(m_pBlockEnd - m_pUnused) < m_nSlotSize) {
        // The next block kept, else a new one from plain new (aligned for any record); blocks
        // are never given back.
        const size_t bytes = std::max(kRecordPoolBlockBytes, m_nSlotSize);
        if (!m_aBlocks.empty() && m_pUnused != nullptr && m_nBlock + 1 < m_aBlocks.size()) {
            ++m_nBlock;
        } else {
            try {
                m_aBlocks.reserve(m_aBlocks.size() + 1);
                m_aBlocks.push_back(static_cast<char*>(::operator new(bytes)));
            } catch (...) {
                Unlock();
                throw;
            }
            m_nBlock = m_aBlocks.size() - 1;
        }
        m_pUnused = m_aBlocks[m_nBlock];
        m_pBlockEnd = m_pUnused + bytes / m_nSlotSize * m_nSlotSize;
    }
    void* slot = m_pUnused;
    m_pUnused += m_nSlotSize;
    ++m_nLive;
    Unlock();
    return slot;
}

void CRecordPool::Release(void* slot) noexcept
{
    Lock();
    if (--m_nLive == 0 && !m_aBlocks.empty()) {
        m_pFree = nullptr;
        m_nBlock = 0;
        m_pUnused = m_aBlocks[0];
        const size_t bytes = std::max(kRecordPoolBlockBytes, m_nSlotSize);
        m_pBlockEnd = m_pUnused + bytes / m_nSlotSize * m_nSlotSize;
    } else {
        auto* freed = static_cast<FreeSlot*>(slot);
        freed->next = m_pFree;
        m_pFree = freed;
    }
    Unlock();
}

#endif
