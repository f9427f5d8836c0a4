// The benchmark's samples (seconds, bytes or microseconds by key, such as
// "present/10000/window") and the formatting of the table they end up in.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace bench {

[[noreturn]] void Fail(const std::string& what);

// A moment in seconds, from the performance counter.
double Now();

void Record(const std::string& key, double value);
bool Has(const std::string& key);
double Last(const std::string& key);
// The median of the key's samples; -1 when there are none.
double Median(const std::string& key);

std::string Seconds(double s);
std::string Ratio(double a, double b);
std::string Mib(double bytes);
// One row of a Markdown table, each cell right-aligned to its width.
void PrintRow(const std::vector<std::string>& cells, const std::vector<int>& widths);

}  // namespace bench
