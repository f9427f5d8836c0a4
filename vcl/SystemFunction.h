// A function of a system DLL that older systems lack, looked up at run time.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vcl {

// The function `name` of the loaded DLL `dll` as a pointer of type F; null
// when the DLL is not loaded or has no such function.
template <class F>
F SystemFunction(const wchar_t* dll, const char* name) {
    HMODULE module = GetModuleHandleW(dll);
    // Through a plain function pointer: a direct cast of FARPROC warns.
    return module ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace vcl
