// Names of code page 932 whose second bytes differ only as letters would
// differ in case: each pair is two names, on the system as in the model,
// since letter case is never folded inside a double-byte character.
#pragma once

#include <string>
#include <vector>

struct DoubleByteCaseRow {
    const char* what;
    std::string a;
    std::string b;
    bool same;  // the same name but for letter case
};

inline const std::vector<DoubleByteCaseRow>& DoubleByteCaseRows() {
    static const std::vector<DoubleByteCaseRow> rows = {
        {"katakana a and katakana di (second bytes 'A' and 'a')", "\x83\x41", "\x83\x61", false},
        {"the same after an ASCII letter in two cases", "x\x83\x41", "X\x83\x61", false},
        {"ASCII letters around one character fold", "a\x83\x41z", "A\x83\x41Z", true},
        {"a letter after a character folds", "\x83\x41q", "\x83\x41Q", true},
    };
    return rows;
}
