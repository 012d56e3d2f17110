#include "tessaly/driver/Progress.h"

#include <cstdio>

namespace tessaly {

Progress::Progress(std::ostream& err, bool shown) : err_(err), shown_(shown) {}

void Progress::startDataSet(int number, int dataSets, long double trees)
{
    number_ = number;
    dataSets_ = dataSets;
    trees_ = trees;
    start_ = last_ = std::chrono::steady_clock::now();
}

void Progress::treesDone(std::uint64_t done)
{
    if (!shown_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(250))
        return;
    last_ = now;
    const long double seconds = std::chrono::duration<long double>(now - start_).count();
    const long double rate = seconds > 0 ? static_cast<long double>(done) / seconds : 0;
    char line[200];
    std::snprintf(line, sizeof line, "\r\033[Kdata set %d of %d: %llu of %.4Lg trees, %.0Lf trees/s, %s left",
                  number_, dataSets_, static_cast<unsigned long long>(done), trees_, rate,
                  rate > 0 ? readableTime((trees_ - static_cast<long double>(done)) / rate).c_str() : "?");
    err_ << line << std::flush;
}

void Progress::endDataSet()
{
    if (shown_ && last_ != start_)
        err_ << "\r\033[K" << std::flush;
}

std::string readableTime(long double seconds)
{
    struct Unit {
        const char* name;
        long double seconds;
    };
    const Unit units[] = {{"s", 1}, {"min", 60}, {"h", 3600}, {"days", 86400}, {"years", 365.25L * 86400}};
    const Unit* unit = &units[0];
    for (const Unit& next : units) {
        if (seconds >= next.seconds)
            unit = &next;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2Lg %s", seconds / unit->seconds, unit->name);
    return text;
}

long double treeLineBytes(int n)
{
    // The labels, ":1" on the 2n - 3 edges, the parentheses of the n - 1
    // inner nodes, n - 1 commas, and ";\n".
    long double digits = 0;
    for (int taxon = 0; taxon < n; ++taxon)
        digits += static_cast<long double>(std::to_string(taxon).size());
    return digits + 2.0L * (2 * n - 3) + 2.0L * (n - 1) + (n - 1) + 2;
}

} // namespace tessaly
