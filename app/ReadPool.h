// CReadPool: runs a list of jobs (each typically the read of one file) on a few worker
// threads and hands the finished ones back, in list order, to the thread that owns the
// pool. A job starts only while the estimated memory of the jobs in flight (started and
// not yet taken back) stays within the budget, so that many large files do not all sit
// in memory at once; the first job not taken always may start, so the list never stalls.
//
//   CReadPool pool(std::move(jobs));          // the hardware's threads, 1 GB
//   pool.Start();
//   while (!pool.IsFinished()) { std::unique_ptr<CReadJob> job; if (pool.TakeNext(job, 20)) use(*job); }
//
// Cancel lets no further job start; jobs already running finish and are dropped. The
// destructor cancels, waits for the workers and frees every job not taken. A pool whose
// threads cannot be started runs each job on the owner's thread inside TakeNext.
#pragma once

#include "CObjReader.h"
#include "String.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CReadJob
{
public:
    virtual ~CReadJob() = default;
    // On a worker thread; must not touch the user interface.
    virtual void Run() = 0;
    // Bytes the job is expected to take while it runs.
    virtual double EstimatedBytes() const { return 0.0; }
    // Bytes it holds once it has run, until it is taken back.
    virtual double HeldBytes() const { return EstimatedBytes(); }
};

// The read of one OBJ file; Run leaves the mesh in m_reader (not detached).
class CObjReadJob : public CReadJob
{
public:
    explicit CObjReadJob(CString path);
    void Run() override;
    // The file's size times what a mesh takes per byte of OBJ text, at least 1 MB.
    double EstimatedBytes() const override { return m_estimate; }
    // The estimate while the mesh is kept; 0 once it is gone.
    double HeldBytes() const override;

    CString m_path;
    CObjReader m_reader;

private:
    double m_estimate;
};

class CReadPool
{
public:
    static constexpr double kDefaultBudget = 1024.0 * 1024.0 * 1024.0;

    // threads 0: as many as the hardware runs at once.
    explicit CReadPool(std::vector<std::unique_ptr<CReadJob>> jobs, int threads = 0,
                       double budgetBytes = kDefaultBudget);
    CReadPool(const CReadPool&) = delete;
    CReadPool& operator=(const CReadPool&) = delete;
    ~CReadPool();

    void Start();
    // The next job in list order once it has run: true and job set. Waits up to waitMs
    // milliseconds for it; false when it is not ready yet or none is left.
    bool TakeNext(std::unique_ptr<CReadJob>& job, int waitMs = 0);
    void Cancel();
    bool IsCancelled() const;
    // Every job was taken back, or the pool was cancelled and the rest dropped.
    bool IsFinished() const;
    // Some job is running on a worker now (after Cancel: one that is still to finish).
    bool IsRunning() const;
    int GetCount() const { return static_cast<int>(m_jobs.size()); }
    int GetTaken() const;
    int GetThreadCount() const { return m_nThreads; }
    // The most jobs that were in flight at one moment, and the most that ran at once.
    int GetMaxInFlight() const;
    int GetMaxRunning() const;

private:
    void Work();
    // With the lock held: whether job i may start now.
    bool MayStart(size_t i) const;

    std::vector<std::unique_ptr<CReadJob>> m_jobs;
    std::vector<char> m_done;
    std::vector<double> m_charged; // what job i counts for in m_inFlightBytes
    std::vector<std::thread> m_workers;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nThreads;
    double m_budget;
    size_t m_nextStart = 0;
    size_t m_nextTake = 0;
    double m_inFlightBytes = 0.0;
    int m_nInFlight = 0;
    int m_nRunning = 0;
    int m_nMaxRunning = 0;
    int m_nMaxInFlight = 0;
    bool m_bCancelled = false;
    bool m_bStarted = false;
};
