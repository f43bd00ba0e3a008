/*
 * Hands out fixed-size slots for one record size, carved from 64 KiB blocks that are kept for the
 * pool's lifetime; freed slots are chained through their first bytes. The first kCachedPools pools
 * register by index, and a ThreadCache gives each thread one slot list per registered pool,
 * refilled under the pool's lock 64 slots at a time and handed back when the owning ThreadCache
 * ends. Other pools, and threads without a cache, lock on every allocation. Under the address
 * sanitizer each slot comes from plain new so that the sanitizer sees every record.
 */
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
// Slots a thread's cache takes from a pool at a time.
constexpr size_t kRecordPoolCacheBatch = 64;
}

CRecordPool* CRecordPool::s_aPools[kCachedPools] = {};
std::atomic<size_t> CRecordPool::s_nPools{0};
thread_local CRecordPool::CachedSlots* CRecordPool::t_pCache = nullptr;

CRecordPool::CRecordPool(size_t size, size_t align)
    : m_nSlotSize((std::max(size, sizeof(FreeSlot)) + std::max(align, alignof(FreeSlot)) - 1) /
                  std::max(align, alignof(FreeSlot)) * std::max(align, alignof(FreeSlot))),
      m_nSize(size)
{
    // Pools beyond kCachedPools keep the default m_nIndex and always take the locked path.
    const size_t index = s_nPools.fetch_add(1);
    if (index < kCachedPools) {
        s_aPools[index] = this;
        m_nIndex = index;
    }
}

#ifdef DQ_RECORD_POOL_PLAIN_NEW

CRecordPool::ThreadCache::ThreadCache() {}

CRecordPool::ThreadCache::~ThreadCache() {}

void* CRecordPool::Allocate()
{
    return ::operator new(m_nSize);
}

void CRecordPool::Release(void* slot) noexcept
{
    ::operator delete(slot);
}

#else

CRecordPool::ThreadCache::ThreadCache()
{
    // Only the first ThreadCache on a thread creates the caches and owns them; nested ones do
    // nothing.
    if (t_pCache != nullptr) return;
    t_pCache = new CachedSlots[kCachedPools];
    m_bOwner = true;
}

CRecordPool::ThreadCache::~ThreadCache()
{
    if (!m_bOwner) return;
    CachedSlots* caches = t_pCache;
    t_pCache = nullptr;
    // Only registered pools have caches.
    const size_t pools = std::min(s_nPools.load(), kCachedPools);
    for (size_t i = 0; i < pools; ++i)
        if (caches[i].count > 0) s_aPools[i]->GiveBack(caches[i]);
    delete[] caches;
}

void* CRecordPool::Allocate()
{
    if (t_pCache != nullptr && m_nIndex < kCachedPools) {
        CachedSlots& cache = t_pCache[m_nIndex];
        // Refill always leaves at least one slot, because ReadyBlockLocked guarantees room for
        // one.
        if (cache.first == nullptr) Refill(cache);
        FreeSlot* slot = cache.first;
        cache.first = slot->next;
        --cache.count;
        return slot;
    }
    Lock();
    void* slot = nullptr;
    // The lock is released before rethrowing, so a failed block allocation leaves the pool usable.
    try {
        slot = TakeLocked();
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
    return slot;
}

void CRecordPool::Refill(CachedSlots& cache)
{
    // Freed slots first (their memory is in use already), else a run cut from the block and
    // linked once the lock is let go, so that no other thread waits while its pages come in.
    char* run = nullptr;
    size_t runCount = 0;
    Lock();
    try {
        FreeSlot** tail = &cache.first;
        while (m_pFree != nullptr && cache.count < kRecordPoolCacheBatch) {
            FreeSlot* slot = m_pFree;
            m_pFree = slot->next;
            *tail = slot;
            tail = &slot->next;
            ++cache.count;
            // Slots sitting in a cache count as live, so the reset in Release cannot occur while
            // any cache still holds slots.
            ++m_nLive;
        }
        *tail = nullptr;
        if (cache.count == 0) {
            ReadyBlockLocked();
            // The run is capped by what is left in the block; with 24-byte slots a block holds
            // 2730 slots.
            runCount = std::min(kRecordPoolCacheBatch, static_cast<size_t>(m_pBlockEnd - m_pUnused) / m_nSlotSize);
            run = m_pUnused;
            m_pUnused += runCount * m_nSlotSize;
            m_nLive += runCount;
        }
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
    // Linking from last to first leaves the cache in address order, starting at the run's first
    // slot.
    for (size_t i = runCount; i-- > 0;) {
        auto* slot = reinterpret_cast<FreeSlot*>(run + i * m_nSlotSize);
        slot->next = cache.first;
        cache.first = slot;
        ++cache.count;
    }
}

void CRecordPool::GiveBack(CachedSlots& cache) noexcept
{
    while (cache.first != nullptr) {
        FreeSlot* slot = cache.first;
        cache.first = slot->next;
        // Each slot goes back through Release, which keeps m_nLive in step.
        Release(slot);
    }
    cache.count = 0;
}

void CRecordPool::ReadyBlockLocked()
{
    if (static_cast<size_t>(m_pBlockEnd - m_pUnused) >= m_nSlotSize) return;
    // The next block kept, else a new one from plain new (aligned for any record); blocks are
    // never given back.
    const size_t bytes = std::max(kRecordPoolBlockBytes, m_nSlotSize);
    // After a reset the blocks already kept are reused in order before a new one is allocated.
    if (!m_aBlocks.empty() && m_pUnused != nullptr && m_nBlock + 1 < m_aBlocks.size()) {
        ++m_nBlock;
    } else {
        // Reserving first means push_back cannot fail once the block exists, so the block is not
        // lost.
        m_aBlocks.reserve(m_aBlocks.size() + 1);
        m_aBlocks.push_back(static_cast<char*>(::operator new(bytes)));
        m_nBlock = m_aBlocks.size() - 1;
    }
    m_pUnused = m_aBlocks[m_nBlock];
    // The end is rounded down to whole slots: 65536 / 24 * 24 = 65520.
    m_pBlockEnd = m_pUnused + bytes / m_nSlotSize * m_nSlotSize;
}

void* CRecordPool::TakeLocked()
{
    if (m_pFree != nullptr) {
        FreeSlot* slot = m_pFree;
        m_pFree = slot->next;
        ++m_nLive;
        return slot;
    }
    ReadyBlockLocked();
    void* slot = m_pUnused;
    m_pUnused += m_nSlotSize;
    ++m_nLive;
    return slot;
}

void CRecordPool::Release(void* slot) noexcept
{
    Lock();
    // When the last slot returns, the free list is dropped and carving restarts at the first
    // block, because every slot is free again.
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
