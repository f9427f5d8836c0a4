// The error box of a start-up that failed, and the address in the program at
// which its exception was raised, which the box shows.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace vcl {

// Shows the box of a start-up that failed: caption "Error de la aplicación".
void ShowStartupError(const char* className, const std::string& message, const void* address);

// While it lives, remembers the address in the program at which the first
// exception was raised.
class ExceptionSite {
public:
    ExceptionSite();
    ~ExceptionSite();
    ExceptionSite(const ExceptionSite&) = delete;
    ExceptionSite& operator=(const ExceptionSite&) = delete;
    const void* Address() const;

private:
    void* handler_ = nullptr;
};

}  // namespace vcl
