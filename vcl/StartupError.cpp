#include "StartupError.h"

#include <cstdint>
#include <cstdio>

#if !defined(_MSC_VER)
#include <cxxabi.h>
#include <unwind.h>
#endif

#include "AnsiText.h"
#include "Application.h"
#include "SystemFunction.h"
#include "Text.h"

namespace vcl {

void ShowStartupError(const char* className, const std::string& message, const void* address) {
    wchar_t module[MAX_PATH] = L"";
    HMODULE owner = nullptr;
    if (address &&
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(address), &owner)) {
        GetModuleFileNameW(owner, module, MAX_PATH);
    } else {
        GetModuleFileNameW(nullptr, module, MAX_PATH);
    }
    const wchar_t* name = module;
    for (const wchar_t* p = module; *p; ++p)
        if (*p == L'\\' || *p == L'/') name = p + 1;
    char where[32];
    std::snprintf(where, sizeof(where), "%p", address);
    const std::wstring text = FromUtf8("Excepción ") + rtl::WideFromAnsi(className) + FromUtf8(" en el módulo ") +
                              name + FromUtf8(" en ") + rtl::WideFromAnsi(where) + L". \n" +
                              rtl::WideFromAnsi(WithClosingPeriod(message));
    ShowBox(nullptr, text.c_str(), FromUtf8("Error de la aplicación").c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

// ---- ExceptionSite

namespace {

const void* g_site = nullptr;
bool g_recording = false;

bool InMainModule(const void* address) {
    HMODULE owner = nullptr;
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &owner) &&
           owner == GetModuleHandleW(nullptr);
}

// The code with which the C++ run-time library raises a thrown object.
#if defined(_MSC_VER)
constexpr DWORD kCxxThrow = 0xE06D7363;  // "\xE0msc"
#else
constexpr DWORD kCxxThrow = 0x20474343;  // libgcc's "GCC" throw
#endif

#if defined(_M_X64) || defined(_M_ARM64) || defined(__x86_64__) || defined(__aarch64__)
#define QUORVANE_FUNCTION_TABLE 1

// Start of the function that holds `address`, from the unwind table; 0 when
// the table has no entry for it.
std::uintptr_t FunctionStart(std::uintptr_t address) {
    DWORD64 base = 0;
    const RUNTIME_FUNCTION* entry = RtlLookupFunctionEntry(address, &base, nullptr);
    return entry ? static_cast<std::uintptr_t>(base + entry->BeginAddress) : 0;
}

// The run-time library's functions through which a throw reaches the system:
// their frames lie between the raising code and this handler.
struct RaiseFunctions {
    std::uintptr_t start[4] = {};
    std::uintptr_t rethrow = 0;  // the one that throws the current exception again
};

const RaiseFunctions& Raisers() {
    static const RaiseFunctions raisers = [] {
        RaiseFunctions r;
#if defined(_MSC_VER)
        // In the C++ run-time DLL; a rethrow passes it no object.
        for (const wchar_t* dll : {L"vcruntime140.dll", L"vcruntime140d.dll"}) {
            if (const auto raise = SystemFunction<void (*)()>(dll, "_CxxThrowException")) {
                r.start[0] = FunctionStart(reinterpret_cast<std::uintptr_t>(raise));
                break;
            }
        }
#else
        r.start[0] = FunctionStart(reinterpret_cast<std::uintptr_t>(&abi::__cxa_throw));
        r.start[1] = FunctionStart(reinterpret_cast<std::uintptr_t>(&abi::__cxa_rethrow));
        r.start[2] = FunctionStart(reinterpret_cast<std::uintptr_t>(&_Unwind_RaiseException));
        r.start[3] = FunctionStart(reinterpret_cast<std::uintptr_t>(&_Unwind_Resume_or_Rethrow));
        r.rethrow = r.start[1];
#endif
        return r;
    }();
    return raisers;
}
#endif

LONG CALLBACK RecordSite(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    if (!g_recording || record.ExceptionCode != kCxxThrow) return EXCEPTION_CONTINUE_SEARCH;
    void* frames[62];
    const USHORT n = RtlCaptureStackBackTrace(0, 62, frames, nullptr);
    const void* site = nullptr;
    bool rethrow = false;
#ifdef QUORVANE_FUNCTION_TABLE
    // The raise functions' frames lie together between the system's
    // dispatcher and the raising code; the frame after the innermost run of
    // them is that code. Not the outermost: a catch block of an MSVC program
    // runs above the frames of the throw it handles.
    const RaiseFunctions& raisers = Raisers();
    bool inRun = false;
    for (USHORT i = 1; i < n; ++i) {
        // A return address lies just past its call.
        const std::uintptr_t start = FunctionStart(reinterpret_cast<std::uintptr_t>(frames[i]) - 1);
        bool raiser = false;
        for (std::uintptr_t r : raisers.start) raiser = raiser || (start && r == start);
        if (raiser) {
            inRun = true;
            rethrow = rethrow || start == raisers.rethrow;
        } else if (inRun) {
            site = frames[i];
            break;
        }
    }
#if defined(_MSC_VER)
    rethrow = record.NumberParameters > 1 && record.ExceptionInformation[1] == 0;
#endif
#endif
    if (!site) {
        // Walk out of this handler and the system's dispatcher: the next
        // frame inside the program.
        USHORT i = 0;
        while (i < n && InMainModule(frames[i])) ++i;
        while (i < n && !InMainModule(frames[i])) ++i;
        site = i < n ? frames[i] : record.ExceptionAddress;
    }
    // The same exception thrown again keeps the site where it first arose.
    if (!(rethrow && g_site)) g_site = site;
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

ExceptionSite::ExceptionSite() {
    g_site = nullptr;
    g_recording = true;
    handler_ = AddVectoredExceptionHandler(1, RecordSite);
}

ExceptionSite::~ExceptionSite() {
    g_recording = false;
    if (handler_) RemoveVectoredExceptionHandler(handler_);
}

const void* ExceptionSite::Address() const { return g_site; }

}  // namespace vcl
