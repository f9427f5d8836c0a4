#include "SystemText.h"

std::string SystemText(DWORD code) {
    char buffer[256] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                  sizeof buffer, nullptr);
    while (length > 0 && (buffer[length - 1] == '.' || static_cast<unsigned char>(buffer[length - 1]) < 33)) --length;
    return std::string(buffer, length);
}
