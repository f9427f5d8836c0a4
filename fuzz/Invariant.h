// How the fuzz target reports a broken invariant: a line on standard error
// that names it, then an abort, which libFuzzer keeps as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void Broken(const std::string& what) {
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

inline void Expect(bool ok, const std::string& what) {
    if (!ok) Broken(what);
}

}  // namespace fuzz
