#include "tessaly/parallel/Workers.h"

#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tessaly {

void runWorkers(int count, const std::function<void(int)>& work)
{
    std::mutex guard;
    std::exception_ptr failure;
    auto share = [&](int index) {
        try {
            work(index);
        } catch (...) {
            std::lock_guard<std::mutex> lock(guard);
            if (!failure)
                failure = std::current_exception();
        }
    };

    std::vector<std::thread> threads;
    int started = 1;  // share 0 is the calling thread's own
    try {
        threads.reserve(static_cast<std::size_t>(count > 1 ? count - 1 : 0));
        for (; started < count; ++started)
            threads.emplace_back(share, started);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    share(0);
    for (int index = started; index < count; ++index)
        share(index);
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tessaly
