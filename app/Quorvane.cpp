// Program entry: the start-up sequence of the application object.
#include "UnidadMenuPrincipal.h"
#include "Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything loads a DLL on demand: the program moves its current
    // directory into folders that the user names.
    vcl::RestrictDllSearch();
    // Before the first window: a copy run holds the thread for as long as it
    // takes, and the system must not lay a "not responding" ghost over the
    // window whose progress it paints.
    DisableProcessWindowsGhosting();
    vcl::TApplication application;
    return vcl::StartProgram(application, "Quorvane",
                             [](vcl::TApplication& app) { app.CreateForm(formMenuPrincipal); });
}
