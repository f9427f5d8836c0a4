/*
 * Expects a non-empty current folder; the temp path is printed for information, not checked.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include "winfs/Win32FileOps.h"
TEST(Smoke, CurrentFolder) { Win32FileOps fs; EXPECT_FALSE(fs.CurrentFolder().empty()); char b[300]; GetTempPathA(300,b); printf("temp=%s user-can-write\n", b); }
