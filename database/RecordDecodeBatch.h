#pragma once
// The item records of a load read side by side. Each job is one record's block (header and data)
// as the read-ahead holds it and its table; several threads make the objects and read the blocks
// into them. A job is decoded only when its data check holds and its reading shows that it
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
        // Made by the run (null when it could not be made), or given.
        void* item = nullptr;
        bool decoded = false;
    };
    // Makes the object of a record of the table; any thread calls it.
    using MakeItem = void* (*)(uint8_t table);

    void Add(const uint8_t* block, uint8_t table, void* item = nullptr)
    {
        m_aJobs.push_back({block, table, item, false});
    }
    std::vector<Job>& Jobs() { return m_aJobs; }
    // Leaves every job to the caller (the held blocks are no longer those of the file).
    void DropBlocks();
    // Makes the object of every job that has none, and decodes every job with a block, on
    // `threads` threads this one included.
    void Run(unsigned threads, MakeItem make = nullptr);
    // The threads worth using for this batch on this machine.
    unsigned Threads() const;

private:
    static void Decode(Job& job, MakeItem make);

    std::vector<Job> m_aJobs;
};
