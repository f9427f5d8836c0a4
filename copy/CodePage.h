// The one fact of the ANSI code page that the text rules need: which bytes
// begin a double-byte character. A plain value, obtained once per run from
// the file system (FileOps::LeadBytes), so that the rules themselves do not
// depend on it.
#pragma once

#include <array>

class CodePage {
public:
    // A single-byte code page: no byte leads.
    CodePage() = default;

    // Bytes first..last begin a double-byte character.
    CodePage& AddLeadBytes(unsigned char first, unsigned char last) {
        for (unsigned byte = first; byte <= last; ++byte) lead_[byte] = true;
        return *this;
    }

    bool IsLeadByte(unsigned char byte) const { return lead_[byte]; }

private:
    std::array<bool, 256> lead_{};
};
