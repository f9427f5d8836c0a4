/*
 * Keeps the samples of the whole process in one map, from key to values in the order recorded, and
 * formats figures for the table. A key without samples reads as -1, which the formatters turn into
 * "-", so a measurement that was not made still gets its cell.
 */
#include "Samples.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

std::map<std::string, std::vector<double>>& Samples() {
    static std::map<std::string, std::vector<double>> samples;
    return samples;
}

}  // namespace

// Reports the thread's last error, so call it before another system call replaces that value.
void Fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s (error %lu)\n", what.c_str(), GetLastError());
    std::exit(2);
}

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / frequency;
}

void Record(const std::string& key, double value) { Samples()[key].push_back(value); }

bool Has(const std::string& key) {
    auto it = Samples().find(key);
    return it != Samples().end() && !it->second.empty();
}

// Has comes first because indexing the map would insert an empty entry for an unknown key.
double Last(const std::string& key) { return Has(key) ? Samples()[key].back() : -1; }

double Median(const std::string& key) {
    if (!Has(key)) return -1;
    // Sorts a copy, since Last relies on the recorded order. Samples 10, 1, 3, 2 give (2 + 3) / 2
    // = 2.5.
    std::vector<double> v = Samples()[key];
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Seconds(double s) {
    char b[32];
    if (s < 0) return "-";
    std::snprintf(b, sizeof b, s < 10 ? "%.3f" : "%.1f", s);
    return b;
}

std::string Ratio(double a, double b) {
    char buf[32];
    // A zero divisor gives "-" as well, so nothing is divided by it.
    if (a < 0 || b <= 0) return "-";
    std::snprintf(buf, sizeof buf, "%.2f", a / b);
    return buf;
}

std::string Mib(double bytes) {
    char b[32];
    if (bytes < 0) return "-";
    std::snprintf(b, sizeof b, "%.1f", bytes / 1048576.0);
    return b;
}

void PrintRow(const std::vector<std::string>& cells, const std::vector<int>& widths) {
    std::string line = "|";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::string cell = cells[i];
        // Pads only: a cell wider than its column is printed whole. Each cell needs an entry in
        // widths.
        if (cell.size() < static_cast<std::size_t>(widths[i])) cell.insert(0, widths[i] - cell.size(), ' ');
        line += " " + cell + " |";
    }
    std::printf("%s\n", line.c_str());
}

}  // namespace bench
