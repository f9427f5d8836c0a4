#include "WindowProc.h"

#include "Application.h"

namespace vcl {

void TWindowProcedure::RegisterOwnClass(WNDCLASSEXW settings) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(settings.hInstance, settings.lpszClassName, &existing)) return;
    settings.cbSize = sizeof(settings);
    settings.lpfnWndProc = Procedure;
    RegisterClassExW(&settings);
}

LRESULT CALLBACK TWindowProcedure::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<TWindowProcedure*>(create->lpCreateParams);
        self->Attach(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TWindowProcedure*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->Attach(nullptr);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    return Guarded([&] { return self->WndProc(msg, wParam, lParam); });
}

}  // namespace vcl
