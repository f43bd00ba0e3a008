// Item records of a load decoded on several threads.

#include "database/RecordDecodeBatch.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "database/DataHeader.h"
#include "database/Database.h"
#include "records/RecordPool.h"

namespace {

// Jobs one thread takes at a time, and the fewest that are worth a thread of their own.
constexpr size_t kDecodeChunk = 64;
constexpr size_t kJobsPerDecodeThread = 256;
constexpr unsigned kMostDecodeThreads = 8;

}  // namespace

void CRecordDecodeBatch::DropBlocks()
{
    for (Job& job : m_aJobs) {
        job.block = nullptr;
        job.decoded = false;
    }
}

unsigned CRecordDecodeBatch::Threads() const
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t wanted = std::max<size_t>(1, m_aJobs.size() / kJobsPerDecodeThread);
    return static_cast<unsigned>(std::min<size_t>({wanted, cores, kMostDecodeThreads}));
}

void CRecordDecodeBatch::Decode(Job& job, MakeItem make)
{
    job.decoded = false;
    if (job.item == nullptr && make != nullptr) {
        try {
            job.item = make(job.table);
        } catch (...) {
            job.item = nullptr;
        }
    }
    if (job.item == nullptr || job.block == nullptr) return;
    stDataHeader header;
    header.Unpack(job.block);
    const uint8_t* data = job.block + DB_HEADER_LEN;
    if (header.nDataLen == 0 || TestDataCheck(header, data, header.nDataLen) == 0) return;
    try {
        VisitTableItem(job.table, job.item,
                       [&](auto& record) { job.decoded = ReadRecordKnownToRepack(record, data, header.nDataLen); });
    } catch (...) {
        job.decoded = false;
    }
}

void CRecordDecodeBatch::Run(unsigned threads, MakeItem make)
{
    const size_t count = m_aJobs.size();
    std::atomic<size_t> next{0};
    auto work = [&] {
        CRecordPool::ThreadCache slots;
        for (;;) {
            const size_t from = next.fetch_add(kDecodeChunk, std::memory_order_relaxed);
            if (from >= count) return;
            const size_t to = std::min(count, from + kDecodeChunk);
            for (size_t i = from; i < to; ++i) Decode(m_aJobs[i], make);
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (...) {
            break;  // no thread to be had: the others do the work
        }
    }
    work();
    for (std::thread& helper : helpers) helper.join();
}
