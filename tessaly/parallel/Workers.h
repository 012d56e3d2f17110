#pragma once

#include <functional>

namespace tessaly {

// Runs work(0), ..., work(count - 1) at the same time, each on a thread of
// its own, and returns when all have ended. A thread that cannot be made
// (a process or memory limit) does not end the run: its share runs on the
// calling thread instead, so the result is the same. The first exception a
// share throws is thrown again here, once every share has ended.
void runWorkers(int count, const std::function<void(int)>& work);

} // namespace tessaly
