// What the tables of cases held against each backend of FileOps share.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// A row this file system cannot show is named in the output, so that a row
// that never runs anywhere shows.
inline void SayRowSkipped(const char* what) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::printf("[ SKIPPED  ] %s.%s, row \"%s\": this file system cannot show it\n", test->test_suite_name(),
                test->name(), what);
}

// Enough bytes that a copy is seen to be whole.
inline std::string Big(const std::string& seed) {
    std::string bytes;
    for (int i = 0; bytes.size() < 300000; ++i) bytes += seed + static_cast<char>(i % 256);
    return bytes;
}
