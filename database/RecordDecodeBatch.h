#pragma once
// The item records of a load read side by side. Each job is one record's block (header and data)
// as the read-ahead holds it and the object made for it; several threads read the blocks into
// their objects. A job is decoded only when its data check holds and its reading shows that it
// packs again: every other one (no block, damaged, of another version) is left for the caller to
// read as a single record, with the checks and reports of that road.

#include <cstddef>
#include <cstdint>
#include <vector>

class CRecordDecodeBatch {
public:
    struct Job {
        // Header and data, or null: left for the caller.
        const uint8_t* block = nullptr;
        uint8_t table = 0;
        void* item = nullptr;
        bool decoded = false;
    };

    void Add(const uint8_t* block, uint8_t table, void* item) { m_aJobs.push_back({block, table, item, false}); }
    std::vector<Job>& Jobs() { return m_aJobs; }
    // Leaves every job to the caller (the held blocks are no longer those of the file).
    void DropBlocks();
    // Decodes every job with a block, on `threads` threads this one included.
    void Run(unsigned threads);
    // The threads worth using for this batch on this machine.
    unsigned Threads() const;

private:
    static void Decode(Job& job);

    std::vector<Job> m_aJobs;
};
