// Item records of a load decoded on several threads.

#include "database/RecordDecodeBatch.h"

#include <algorithm>
#include <stdexcept>

#include "database/DataHeader.h"
#include "database/Database.h"

namespace {

// The fewest jobs that are worth a thread of their own.
constexpr size_t kJobsPerDecodeThread = 256;
constexpr unsigned kMostDecodeThreads = 8;
// Looks at what a thread waits for before it sleeps: some tens of microseconds.
constexpr int kSpinsBeforeSleep = 1000;

}  // namespace

CRecordDecodeBatch::~CRecordDecodeBatch()
{
    m_bStop.store(true, std::memory_order_relaxed);
    m_bDropped.store(true, std::memory_order_relaxed);
    Publish(m_nPublished.load(std::memory_order_relaxed) | kClosed);
    Finish();
    if (m_pFree == nullptr) return;
    for (size_t k = 0; k < m_nJobs; ++k) {
        Job& job = JobAt(k);
        if (job.item == nullptr || !job.made) continue;
        try {
            m_pFree(job.table, job.item);
        } catch (...) {
        }
        job.item = nullptr;
    }
}

unsigned CRecordDecodeBatch::ThreadsFor(size_t jobs)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t wanted = std::max<size_t>(1, jobs / kJobsPerDecodeThread);
    return static_cast<unsigned>(std::min<size_t>({wanted, cores, kMostDecodeThreads}));
}

void CRecordDecodeBatch::Start(unsigned threads, MakeItem make, FreeItem free)
{
    if (m_bStarted) return;
    m_bStarted = true;
    m_pMake = make;
    m_pFree = free;
    m_nHelpers = threads > 1 ? threads - 1 : 0;
    if (m_nHelpers == 0) return;
    try {
        m_FirstHelper = std::thread(&CRecordDecodeBatch::Helper, this, 1u);
    } catch (...) {
        // No thread to be had: the caller does the work.
    }
}

void CRecordDecodeBatch::Reserve(size_t jobs)
{
    if (m_bReserved) return;
    if (jobs >= kClosed) throw std::length_error("too many jobs for one batch");
    m_nCapacity = std::max(jobs, m_nJobs);
    m_aBlocks.reserve((m_nCapacity + kJobsPerBlock - 1) / kJobsPerBlock);
    m_pBlocks = m_aBlocks.data();
    const size_t chunks = (m_nCapacity + kChunk - 1) / kChunk;
    m_aDone = std::make_unique<std::atomic<uint32_t>[]>(chunks);
    for (size_t c = 0; c < chunks; ++c) m_aDone[c].store(0, std::memory_order_relaxed);
    m_bReserved = true;
    // Jobs added before are there for the helpers.
    if (m_nJobs > 0) Publish(static_cast<uint32_t>(m_nJobs));
}

void CRecordDecodeBatch::Add(const uint8_t* block, uint8_t table, void* item)
{
    if (m_bReserved && m_nJobs >= m_nCapacity)
        throw std::length_error("decode batch is full");
    if (m_nJobs % kJobsPerBlock == 0) m_aBlocks.push_back(std::make_unique<Job[]>(kJobsPerBlock));
    Job& job = JobAt(m_nJobs);
    job = Job{};
    job.block = block;
    job.item = item;
    job.table = table;
    ++m_nJobs;
    // The helpers take whole chunks: published a chunk at a time.
    if (m_bReserved && m_nJobs % kChunk == 0) Publish(static_cast<uint32_t>(m_nJobs));
}

template <class Ready>
void CRecordDecodeBatch::WaitFor(Ready ready) const
{
    for (int spins = 0; spins < kSpinsBeforeSleep; ++spins) {
        if (ready()) return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    // Counted before the last look, so that a change made meanwhile either is seen here or
    // wakes this thread (both sides in one total order).
    m_nSleepers.fetch_add(1, std::memory_order_seq_cst);
    {
        std::unique_lock<std::mutex> lock(m_WaitLock);
        m_Woken.wait(lock, ready);
    }
    m_nSleepers.fetch_sub(1, std::memory_order_relaxed);
}

void CRecordDecodeBatch::Wake() const
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_nSleepers.load(std::memory_order_seq_cst) == 0) return;
    { std::lock_guard<std::mutex> lock(m_WaitLock); }
    m_Woken.notify_all();
}

void CRecordDecodeBatch::Publish(uint32_t value)
{
    m_nPublished.store(value, std::memory_order_seq_cst);
    Wake();
}

void CRecordDecodeBatch::Close()
{
    if (!m_bStarted) Start(1, m_pMake, m_pFree);
    if (!m_bReserved) Reserve(m_nJobs);
    if (!m_pCallerSlots) m_pCallerSlots = std::make_unique<CRecordPool::ThreadCache>();
    Publish(static_cast<uint32_t>(m_nJobs) | kClosed);
}

void CRecordDecodeBatch::DropBlocks()
{
    m_bDropped.store(true, std::memory_order_relaxed);
    // Before Reserve no helper has a job: they are let go here; after, Take lets them go.
    if (m_bReserved) return;
    for (size_t k = 0; k < m_nJobs; ++k) {
        Job& job = JobAt(k);
        job.block = nullptr;
        job.decoded = false;
    }
}

void CRecordDecodeBatch::Decode(Job& job) const
{
    job.decoded = false;
    if (m_bStop.load(std::memory_order_relaxed)) return;
    if (job.item == nullptr && m_pMake != nullptr) {
        try {
            job.item = m_pMake(job.table);
            job.made = job.item != nullptr;
        } catch (...) {
            job.item = nullptr;
        }
    }
    if (job.item == nullptr || job.block == nullptr || m_bDropped.load(std::memory_order_relaxed)) return;
    stDataHeader header;
    header.Unpack(job.block);
    const uint8_t* data = job.block + DB_HEADER_LEN;
    // A check that disagrees is left to the single-record road, which reads the record again.
    if (header.nDataLen == 0 || DataCheckDisagrees(header, data, header.nDataLen)) return;
    try {
        VisitTableItem(job.table, job.item,
                       [&](auto& record) {
                           job.decoded = ReadRecordKnownToRepack(record, data, header.nDataLen);
                           job.code = record.m_nCode;
                           job.sequence = static_cast<uint32_t>(record.m_nSequence);
                       });
    } catch (...) {
        job.decoded = false;
    }
}

bool CRecordDecodeBatch::TryClaim(uint32_t published, size_t& from, size_t& to)
{
    const size_t count = published & ~kClosed;
    size_t next = m_nNextChunk.load(std::memory_order_relaxed);
    for (;;) {
        from = next * kChunk;
        // Only a whole chunk is taken until the last one comes.
        if (from >= count || (from + kChunk > count && (published & kClosed) == 0)) return false;
        if (m_nNextChunk.compare_exchange_weak(next, next + 1, std::memory_order_relaxed)) break;
    }
    to = std::min(count, from + kChunk);
    return true;
}

void CRecordDecodeBatch::DecodeChunk(size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) Decode(m_pBlocks[i / kJobsPerBlock][i % kJobsPerBlock]);
    m_aDone[from / kChunk].store(1, std::memory_order_seq_cst);
    Wake();
}

void CRecordDecodeBatch::Work()
{
    CRecordPool::ThreadCache slots;
    for (;;) {
        uint32_t published = 0;
        // Something to take, or nothing more to come.
        WaitFor([&] {
            published = m_nPublished.load(std::memory_order_acquire);
            const size_t from = m_nNextChunk.load(std::memory_order_relaxed) * kChunk;
            return (published & kClosed) != 0 || from + kChunk <= (published & ~kClosed);
        });
        if (m_bStop.load(std::memory_order_relaxed)) return;
        size_t from = 0, to = 0;
        if (TryClaim(published, from, to)) DecodeChunk(from, to);
        else if ((published & kClosed) != 0) return;
    }
}

void CRecordDecodeBatch::Helper(unsigned n)
{
    std::thread more[2];
    for (unsigned i = 0; i < 2; ++i) {
        const unsigned next = 2 * n + i;
        if (next > m_nHelpers) break;
        try {
            more[i] = std::thread(&CRecordDecodeBatch::Helper, this, next);
        } catch (...) {
            break;
        }
    }
    Work();
    for (std::thread& t : more)
        if (t.joinable()) t.join();
}

CRecordDecodeBatch::Job& CRecordDecodeBatch::Take(size_t k)
{
    Job& job = JobAt(k);
    const size_t c = k / kChunk;
    while (m_aDone[c].load(std::memory_order_acquire) == 0) {
        // A chunk no one has taken yet is decoded here; else the one wanted is under way.
        size_t from = 0, to = 0;
        if (TryClaim(m_nPublished.load(std::memory_order_acquire), from, to))
            DecodeChunk(from, to);
        else
            WaitFor([&] { return m_aDone[c].load(std::memory_order_acquire) != 0; });
    }
    if (m_bDropped.load(std::memory_order_relaxed)) {
        job.block = nullptr;
        if (job.decoded) {
            job.decoded = false;
            // What was read came from bytes that are no longer the file's.
            if (job.made && m_pFree != nullptr && m_pMake != nullptr) {
                void* stale = job.item;
                job.item = nullptr;
                job.made = false;
                m_pFree(job.table, stale);
                try {
                    job.item = m_pMake(job.table);
                    job.made = job.item != nullptr;
                } catch (...) {
                    job.item = nullptr;
                }
            }
        }
    }
    return job;
}

void CRecordDecodeBatch::Finish()
{
    if (m_FirstHelper.joinable()) {
        // No job is begun any more; helpers waiting for jobs that never come are let go.
        m_bStop.store(true, std::memory_order_relaxed);
        m_bDropped.store(true, std::memory_order_relaxed);
        Publish(m_nPublished.load(std::memory_order_relaxed) | kClosed);
        m_FirstHelper.join();
    }
    m_pCallerSlots.reset();
}

void CRecordDecodeBatch::Run(unsigned threads, MakeItem make)
{
    if (!m_bStarted) Start(threads, make, nullptr);
    Close();
    for (size_t k = 0; k < m_nJobs; ++k) Take(k);
    Finish();
}
