// Program entry: the start-up sequence of the application object.
#include "app/UnidadMenuPrincipal.h"
#include "vcl/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything loads a DLL on demand: the program moves its current
    // directory into folders that the user names.
    vcl::RestrictDllSearch();
    vcl::TApplication application;
    return vcl::StartProgram(application, "Quorvane",
                             [](vcl::TApplication& app) { app.CreateForm(formMenuPrincipal); });
}
