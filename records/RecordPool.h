#pragma once
// Storage for the objects of one record class: slots cut from large blocks and kept on a free
// list when released, so that a load, which makes tens of thousands of small objects, does not
// ask the heap for each one. An object keeps its address until it is deleted, as with plain new;
// the blocks are kept for the next objects of the class. Under AddressSanitizer every request
// goes to plain new, so that a use after free is still caught there.

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

class CRecordPool {
public:
    CRecordPool(size_t size, size_t align);
    CRecordPool(const CRecordPool&) = delete;
    CRecordPool& operator=(const CRecordPool&) = delete;

    void* Allocate();
    void Release(void* slot) noexcept;

    // While one lives on a thread, that thread takes the slots it asks for from each pool a batch
    // at a time, so that threads making objects side by side do not queue for the pools; the
    // slots it did not hand out go back when it ends. Slots held so are in use for the pool.
    class ThreadCache {
    public:
        ThreadCache();
        ~ThreadCache();
        ThreadCache(const ThreadCache&) = delete;
        ThreadCache& operator=(const ThreadCache&) = delete;

    private:
        // The outermost one on its thread gives the batches back.
        bool m_bOwner = false;
    };

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    // One thread's batch of slots of one pool.
    struct CachedSlots {
        FreeSlot* first = nullptr;
        size_t count = 0;
    };
    // Pools that a thread's cache serves (the first ones made; later pools do without).
    static constexpr size_t kCachedPools = 32;

    // Takes the next slot (the lock held).
    void* TakeLocked();
    // Makes sure the block being cut has room for a slot (the lock held).
    void ReadyBlockLocked();
    // Fills the thread's batch for this pool.
    void Refill(CachedSlots& cache);
    // Takes back slots of a thread's batch that were not handed out.
    void GiveBack(CachedSlots& cache) noexcept;
    static CRecordPool* s_aPools[kCachedPools];
    static std::atomic<size_t> s_nPools;
    static thread_local CachedSlots* t_pCache;

    size_t m_nIndex = kCachedPools;

    // Held only for a few instructions: a flag, not a mutex. A waiter reads the flag until it
    // is free before it tries again, so that threads reading records side by side do not pass
    // its cache line back and forth.
    void Lock() noexcept
    {
        while (m_bLocked.exchange(true, std::memory_order_acquire)) {
            // A holder that lost its processor is let run.
            for (int spins = 0; m_bLocked.load(std::memory_order_relaxed); ++spins) {
                if (spins >= kSpinsBeforeYield) {
                    std::this_thread::yield();
                    continue;
                }
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            }
        }
    }
    void Unlock() noexcept { m_bLocked.store(false, std::memory_order_release); }

    static constexpr int kSpinsBeforeYield = 100;
    std::atomic<bool> m_bLocked{false};
    const size_t m_nSlotSize;
    const size_t m_nSize;
    // Taken from first; when it is empty, slots are cut from the blocks in address order.
    FreeSlot* m_pFree = nullptr;
    std::vector<char*> m_aBlocks;
    // The block slots are cut from, and the part of it not handed out yet.
    size_t m_nBlock = 0;
    char* m_pUnused = nullptr;
    char* m_pBlockEnd = nullptr;
    // Slots handed out and not released. When none is left, the free list is dropped and slots
    // are cut from the first block again, so that the objects of the next load lie in the order
    // they are made.
    size_t m_nLive = 0;
};

// Gives class T an operator new and delete that use T's pool. An object of a class derived from
// T (another size) takes plain new.
template <class T>
class CPooledRecord {
public:
    static void* operator new(size_t size) { return size == sizeof(T) ? Pool().Allocate() : ::operator new(size); }
    static void operator delete(void* p, size_t size) noexcept
    {
        if (p == nullptr)
            return;
        if (size == sizeof(T))
            Pool().Release(p);
        else
            ::operator delete(p);
    }

private:
    // Never destroyed: objects may be deleted while the program's statics are destroyed.
    static CRecordPool& Pool()
    {
        static CRecordPool& pool = *new CRecordPool(sizeof(T), alignof(T));
        return pool;
    }
};
