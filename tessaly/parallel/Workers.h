#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaly {

// A fixed set of threads that run one task after another, made once for a
// whole run: run(shares, work) calls work(0), ..., work(shares - 1) at the
// same time, share 0 on the calling thread, and returns when all have ended.
// A thread that cannot be made (a process or memory limit) does not end the
// run: its share runs on the calling thread instead, so the result is the
// same. The first exception a share throws is thrown again by run, once
// every share has ended.
class WorkerPool {
public:
    explicit WorkerPool(int size);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int size() const { return size_; }

    // Shares for `units` of work of which each share should have at least
    // `unitsPerShare`, so that waking a thread costs less than it saves:
    // from 1 to size().
    int sharesFor(std::uint64_t units, std::uint64_t unitsPerShare) const;

    // At most size() shares; one share runs on the calling thread alone.
    void run(int shares, const std::function<void(int)>& work);

private:
    void serve(int share);
    void runShare(int share);

    int size_;
    std::vector<std::thread> threads_;  // shares 1 .. threads_.size()
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* work_ = nullptr;
    int shares_ = 0;
    unsigned long long round_ = 0;
    int pending_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
};

} // namespace tessaly
