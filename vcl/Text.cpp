#include "Text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vcl {

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int length = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), n);
    return wide;
}

std::string WithClosingPeriod(const std::string& message) {
    if (message.empty()) return message;
    // The last character's first byte: a trail byte belongs to the lead byte
    // before it, which only a walk from the start can tell.
    std::size_t last = 0;
    for (std::size_t i = 0; i < message.size(); ++i) {
        last = i;
        if (IsDBCSLeadByte(static_cast<BYTE>(message[i])) && i + 1 < message.size()) ++i;
    }
    if (static_cast<unsigned char>(message[last]) > static_cast<unsigned char>('.')) return message + ".";
    return message;
}

}  // namespace vcl
