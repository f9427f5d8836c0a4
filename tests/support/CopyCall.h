// One CopyReplacing call as a test records it.
#pragma once

#include <cstdint>
#include <string>

struct CopyCall {
    std::string source;
    std::string target;
    std::uint32_t result;  // 0 for success, else the error code
};
