/*
 * Runs numbered shares of a task on threads that sleep between tasks. run publishes the task under
 * mutex_ with a new round number and wakes the threads; serve runs its own fixed share and counts
 * pending_ down. run returns only once that is zero, so the task need live no longer than the
 * call. The threads share one set of round fields, so calls that use more than one share must not
 * overlap.
 */
#include "tessaly/parallel/Workers.h"

#include <algorithm>
#include <system_error>

namespace tessaly {

WorkerPool::WorkerPool(int size) : size_(size < 1 ? 1 : size)
{
    // Share 0 is the caller's, so size 4 asks for 3 threads. A failure keeps the threads made so
    // far, whose shares run from 1 without a gap, as run expects.
    try {
        threads_.reserve(static_cast<std::size_t>(size_ - 1));
        for (int share = 1; share < size_; ++share)
            threads_.emplace_back(&WorkerPool::serve, this, share);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

WorkerPool::~WorkerPool()
{
    {
        // Set under the lock, so that no thread can miss the wake between its test and its sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

int WorkerPool::sharesFor(std::uint64_t units, std::uint64_t unitsPerShare) const
{
    // With 4 units per share, 10 units give 2 shares; 3 units give 0, raised to 1.
    const std::uint64_t shares = units / std::max<std::uint64_t>(unitsPerShare, 1);
    return static_cast<int>(std::clamp<std::uint64_t>(shares, 1, static_cast<std::uint64_t>(size_)));
}

void WorkerPool::runShare(int share)
{
    try {
        (*work_)(share);
    } catch (...) {
        // An exception that left a thread's function would end the program, so it is kept for run.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_)
            failure_ = std::current_exception();
    }
}

void WorkerPool::serve(int share)
{
    unsigned long long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The round number keeps a thread from running its share twice when it wakes without a
            // new task.
            wake_.wait(lock, [&] { return stopping_ || (round_ != seen && share < shares_); });
            if (stopping_)
                return;
            seen = round_;
        }
        runShare(share);
        std::lock_guard<std::mutex> lock(mutex_);
        if (--pending_ == 0)
            done_.notify_one();
    }
}

void WorkerPool::run(int shares, const std::function<void(int)>& work)
{
    shares = std::clamp(shares, 1, size_);
    if (shares == 1) {
        work(0);
        return;
    }
    // With 4 shares but only 2 threads made, shares 1 and 2 go to the threads, and 0 and 3 run
    // here.
    const int threaded = std::min(shares - 1, static_cast<int>(threads_.size()));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work_ = &work;
        shares_ = threaded + 1;
        failure_ = nullptr;
        pending_ = threaded;
        ++round_;
    }
    wake_.notify_all();
    runShare(0);
    // The shares whose thread could not be made.
    for (int share = threaded + 1; share < shares; ++share)
        runShare(share);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
    work_ = nullptr;
    if (failure_)
        std::rethrow_exception(failure_);
}

} // namespace tessaly
