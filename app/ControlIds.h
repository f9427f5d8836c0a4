// Control identifiers of the main window's children (GetDlgCtrlID). Shared
// by the window, its resources and the tests that drive the program from
// another process. The input controls are children of GroupBox1.
#pragma once

#define IDC_BE 101
#define IDC_TXTRESULTADO 102
#define IDC_LWEB 103
#define IDC_GROUPBOX1 104
#define IDC_LABEL1 105
#define IDC_LABEL2 106
#define IDC_TXTCARPETA 107
#define IDC_STATICTEXT1 108
#define IDC_BINICIAR 109
#define IDC_TXTNOMBREFICHERO 110
#define IDC_BP 111
#define IDC_SPLITTER1 112
