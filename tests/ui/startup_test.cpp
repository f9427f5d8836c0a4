// The start-up sequence's hold on the thread: COM is initialised for the
// shell functions while the program runs, and released when it ends, however
// start-up went. A program of its own, so that no other test has touched COM
// on this thread before.
#include <gtest/gtest.h>

#include <objbase.h>

#include "Exceptions.h"
#include "ui_support.h"

namespace {

// What COM answers on this thread inside the start-up sequence.
HRESULT g_sameMode = E_FAIL;
HRESULT g_otherMode = E_FAIL;

void AskCom() {
    g_sameMode = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(g_sameMode)) CoUninitialize();
    g_otherMode = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(g_otherMode)) CoUninitialize();
}

// S_OK from a fresh initialisation means COM was not initialised before.
HRESULT ComStateAfterInitialising() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(hr)) CoUninitialize();
    return hr;
}

TEST(ComApartment, ApartmentThreadedWhileTheProgramRunsAndReleasedOnEveryPath) {
    struct Row {
        const char* name;
        void (*createForms)(vcl::TApplication&);
        int code;
    } rows[] = {
        {"the loop ends",
         [](vcl::TApplication& a) {
             AskCom();
             a.CreateForm(formMenuPrincipal);
             PostMessageW(formMenuPrincipal->Handle(), WM_CLOSE, 0, 0);
         },
         0},
        {"start-up fails",
         [](vcl::TApplication&) {
             AskCom();
             throw Exception("fallo al crear");
         },
         1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(ComStateAfterInitialising(), S_OK);
        uitest::Boxes().clear();
        vcl::ShowBox = uitest::RecordBox;
        g_sameMode = g_otherMode = E_FAIL;
        {
            vcl::TApplication app;
            EXPECT_EQ(vcl::StartProgram(app, "Quorvane", r.createForms), r.code);
            formMenuPrincipal = nullptr;
        }
        // Already initialised, and in the single-threaded apartment.
        EXPECT_EQ(g_sameMode, S_FALSE);
        EXPECT_EQ(g_otherMode, RPC_E_CHANGED_MODE);
        // Released again: a new initialisation in another mode succeeds.
        EXPECT_EQ(ComStateAfterInitialising(), S_OK);
    }
}

}  // namespace
