/*
 * Runs a list of jobs on worker threads, holds back further starts while their memory charge would
 * pass a budget, and returns the jobs in list order. Workers claim jobs at m_nextStart and the
 * owner takes them at m_nextTake, so the jobs between the two are in flight. One mutex guards
 * these counters, and one condition variable tells workers and owner that they have moved. Run
 * itself is called with the mutex released, so a long read blocks nobody else.
 */
#include "ReadPool.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace
{
// A mesh holds about this many bytes for each byte of its OBJ text: 0.88 for a head of a
// million textured quads with normals (positions, texture coordinates and normals as
// 24-byte vectors, three lists of indices a face), 0.9 with the reader's buffer.
constexpr double kMeshBytesPerFileByte = 0.9;
constexpr double kMinJobBytes = 1024.0 * 1024.0;
} // namespace

// The estimate is fixed before any reading, because the pool weighs a job before starting it. A
// 100 MB file counts as 90 MB; a 500 KB file, or one whose size cannot be had, counts as 1 MB.
CObjReadJob::CObjReadJob(CString path) : m_path(std::move(path))
{
    std::error_code error;
    const auto size = std::filesystem::file_size(m_path.GetString(), error);
    const double bytes = error ? 0.0 : static_cast<double>(size);
    m_estimate = std::max(kMinJobBytes, bytes * kMeshBytesPerFileByte);
}

void CObjReadJob::Run()
{
    m_reader.Load(m_path);
}

double CObjReadJob::HeldBytes() const
{
    return m_reader.m_pMesh && !m_reader.m_bDetached ? m_estimate : 0.0;
}

CReadPool::CReadPool(std::vector<std::unique_ptr<CReadJob>> jobs, int threads, double budgetBytes)
    : m_jobs(std::move(jobs)), m_done(m_jobs.size(), 0), m_charged(m_jobs.size(), 0.0),
      m_budget(budgetBytes)
{
    int n = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    // Eight threads for three jobs become three; an empty list or an unknown hardware count still
    // gives one.
    m_nThreads = std::clamp(n, 1, std::max(1, static_cast<int>(m_jobs.size())));
}

CReadPool::~CReadPool()
{
    // Without this a worker waiting for budget would never wake, and the join would hang.
    Cancel();
    for (std::thread& worker : m_workers)
    {
        worker.join();
    }
}

void CReadPool::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStarted)
    {
        return;
    }
    m_bStarted = true;
    for (int i = 0; i < m_nThreads; ++i)
    {
        try
        {
            m_workers.emplace_back(&CReadPool::Work, this);
        }
        catch (const std::system_error&)
        {
            break; // fewer workers; with none, TakeNext runs the jobs itself
        }
    }
}

bool CReadPool::MayStart(size_t i) const
{
    // With a budget of 1024 MB and two jobs of 600 MB, the second waits, since 1200 is too much,
    // until the first is taken or its charge drops.
    return !m_bCancelled && i < m_jobs.size() &&
           (i == m_nextTake || m_inFlightBytes + m_jobs[i]->EstimatedBytes() <= m_budget);
}

void CReadPool::Work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_changed.wait(lock, [this]
                       { return m_bCancelled || m_nextStart >= m_jobs.size() || MayStart(m_nextStart); });
        if (m_bCancelled || m_nextStart >= m_jobs.size())
        {
            return;
        }
        // Claimed under the lock, so no two workers get the same job. Starts keep list order: a
        // large job waiting here also holds back smaller ones behind it.
        const size_t i = m_nextStart++;
        m_charged[i] = m_jobs[i]->EstimatedBytes();
        m_inFlightBytes += m_charged[i];
        m_nMaxInFlight = std::max(m_nMaxInFlight, ++m_nInFlight);
        m_nMaxRunning = std::max(m_nMaxRunning, ++m_nRunning);
        // The pointer stays good without the lock, because TakeNext moves a job out only after its
        // m_done is set.
        CReadJob* job = m_jobs[i].get();
        lock.unlock();
        job->Run();
        const double held = job->HeldBytes();
        lock.lock();
        // The estimate gives way to what the job really holds; a read that left no mesh frees its
        // whole charge at once.
        m_inFlightBytes += held - m_charged[i];
        m_charged[i] = held;
        m_done[i] = 1;
        --m_nRunning;
        m_changed.notify_all();
    }
}

bool CReadPool::TakeNext(std::unique_ptr<CReadJob>& job, int waitMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_bCancelled || m_nextTake >= m_jobs.size())
    {
        return false;
    }
    const size_t i = m_nextTake;
    if (m_workers.empty())
    {
        // No thread could be started: the job runs here.
        m_nextStart = std::max(m_nextStart, i + 1);
        m_charged[i] = m_jobs[i]->EstimatedBytes();
        m_inFlightBytes += m_charged[i];
        m_nMaxInFlight = std::max(m_nMaxInFlight, ++m_nInFlight);
        lock.unlock();
        m_jobs[i]->Run();
        lock.lock();
        m_inFlightBytes += m_jobs[i]->HeldBytes() - m_charged[i];
        m_charged[i] = m_jobs[i]->HeldBytes();
        m_done[i] = 1;
    }
    else if (!m_changed.wait_for(lock, std::chrono::milliseconds(std::max(0, waitMs)),
                                 [this, i] { return m_bCancelled || m_done[i] != 0; }) ||
             m_bCancelled)
    {
        return false;
    }
    job = std::move(m_jobs[i]);
    // Both the freed bytes and the advance of m_nextTake can let a waiting worker start, hence the
    // wake-up below.
    m_inFlightBytes -= m_charged[i];
    --m_nInFlight;
    ++m_nextTake;
    m_changed.notify_all();
    return true;
}

void CReadPool::Cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bCancelled = true;
    m_changed.notify_all();
}

bool CReadPool::IsCancelled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bCancelled;
}

bool CReadPool::IsFinished() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bCancelled || m_nextTake >= m_jobs.size();
}

int CReadPool::GetTaken() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_nextTake);
}

int CReadPool::GetMaxInFlight() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nMaxInFlight;
}

bool CReadPool::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nRunning > 0;
}

int CReadPool::GetMaxRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nMaxRunning;
}
