#pragma once
// The item records of a load read side by side. Each job is one record's block (header and data)
// as the read-ahead holds it and its table; several threads make the objects and read the blocks
// into them. A job is decoded only when its data check holds and its reading shows that it
// packs again: every other one (no block, damaged, of another version) is left for the caller to
// read as a single record, with the checks and reports of that road.
//
// The helpers can be started before the jobs are known (the caller makes the first one; the
// helpers make the others, each two more) and decode the jobs while the caller is still adding
// them; the caller then takes the jobs, each once it is through, and decodes with them meanwhile.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "records/RecordPool.h"

class CRecordDecodeBatch {
public:
    struct Job {
        // Header and data, or null: left for the caller.
        const uint8_t* block = nullptr;
        // Made by the batch (null when it could not be made), or given.
        void* item = nullptr;
        // The record's code and sequence as decoded.
        uint32_t code = 0;
        uint32_t sequence = 0;
        uint8_t table = 0;
        bool decoded = false;
        // The item was made by the batch (it frees it should the job not be taken).
        bool made = false;
    };
    // Makes the object of a record of the table; any thread calls it.
    using MakeItem = void* (*)(uint8_t table);
    // Deletes an object MakeItem made.
    using FreeItem = void (*)(uint8_t table, void* item);

    CRecordDecodeBatch() = default;
    // Stops and waits for the helpers; frees the objects it made that were not taken (an item
    // taken is the caller's once it sets the job's item to null).
    ~CRecordDecodeBatch();
    CRecordDecodeBatch(const CRecordDecodeBatch&) = delete;
    CRecordDecodeBatch& operator=(const CRecordDecodeBatch&) = delete;

    // Starts `threads` - 1 helpers, which decode the jobs from Reserve on, as they are added.
    void Start(unsigned threads, MakeItem make, FreeItem free = nullptr);
    // Room for `jobs` jobs (or those added so far), which then keep their addresses: the batch
    // takes no more (Add throws std::length_error).
    void Reserve(size_t jobs);
    void Add(const uint8_t* block, uint8_t table, void* item = nullptr);
    // No more jobs.
    void Close();
    // Leaves every job to the caller (the held blocks are no longer those of the file): from now
    // on no block is read, and a job whose record was read already is given back undecoded, with
    // a new object in place of the one read when the batch made it. Any time before Take.
    void DropBlocks();
    // Job k once it is through; meanwhile this thread decodes jobs not taken by a helper yet.
    // After Close, in any order.
    Job& Take(size_t k);
    // Ends the helpers: jobs not taken by then are left as they are (the batch frees their
    // objects when it goes).
    void Finish();
    size_t Size() const { return m_nJobs; }
    // Reserved, and no room for another job.
    bool Full() const { return m_bReserved && m_nJobs >= m_nCapacity; }

    // Everything at once: the jobs added so far decoded on `threads` threads, this one included.
    void Run(unsigned threads, MakeItem make = nullptr);
    // Job k as it is (after Run, or once taken).
    Job& JobAt(size_t k) { return m_aBlocks[k / kJobsPerBlock][k % kJobsPerBlock]; }

    // The threads worth using for about `jobs` jobs on this machine.
    static unsigned ThreadsFor(size_t jobs);

private:
    // Jobs taken a chunk at a time; each chunk marked done once it is through.
    static constexpr size_t kChunk = 64;
    // Jobs are kept in blocks of this many, made as they fill: a job keeps its address, and room
    // reserved for many more jobs than come costs nothing.
    static constexpr size_t kJobsPerBlock = 2048;
    // The bit of m_nPublished that says no more jobs come.
    static constexpr uint32_t kClosed = 1u << 31;

    void Decode(Job& job) const;
    // Takes the next chunk of the published jobs, [from, to): false when there is none now.
    bool TryClaim(uint32_t published, size_t& from, size_t& to);
    void DecodeChunk(size_t from, size_t to);
    // A helper: starts helpers 2n and 2n+1 (of m_nHelpers), then decodes until no jobs come.
    void Helper(unsigned n);
    void Work();
    void Publish(uint32_t value);
    // Waits until ready() holds: a short spin (the jobs come and go fast), then asleep until
    // Wake. Wake is called after every change that a waiter may wait for.
    template <class Ready>
    void WaitFor(Ready ready) const;
    void Wake() const;

    // The caller's, written while the helpers run: on cache lines apart from what the helpers
    // read at every job, so that an added job does not take those lines from them.
    alignas(64) std::vector<std::unique_ptr<Job[]>> m_aBlocks;
    size_t m_nJobs = 0;
    bool m_bStarted = false;
    bool m_bReserved = false;
    std::thread m_FirstHelper;
    // The slots of the records the caller's thread makes, from Close on.
    std::unique_ptr<CRecordPool::ThreadCache> m_pCallerSlots;
    // Read by the helpers; set before they start, or before the first job is published.
    alignas(64) MakeItem m_pMake = nullptr;
    FreeItem m_pFree = nullptr;
    unsigned m_nHelpers = 0;
    // The blocks of jobs, once reserved (the list does not move).
    const std::unique_ptr<Job[]>* m_pBlocks = nullptr;
    size_t m_nCapacity = 0;
    std::unique_ptr<std::atomic<uint32_t>[]> m_aDone;
    // Jobs the helpers may take (with kClosed once no more come), the next chunk to take, and
    // the flags every job looks at, each on a cache line of its own.
    alignas(64) std::atomic<uint32_t> m_nPublished{0};
    alignas(64) std::atomic<size_t> m_nNextChunk{0};
    alignas(64) std::atomic<bool> m_bDropped{false};
    std::atomic<bool> m_bStop{false};
    alignas(64) mutable std::atomic<int> m_nSleepers{0};
    mutable std::mutex m_WaitLock;
    mutable std::condition_variable m_Woken;
};
