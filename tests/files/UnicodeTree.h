// A tree of folder names from many scripts, some of which a best-fit
// conversion to code page 1252 would turn into other names (a fullwidth
// reverse solidus into a backslash, a division slash into a slash, Omega
// into O), run through the whole copy. Shared by the program that runs in
// the UTF-8 code page and the one that runs in code page 1252.
#pragma once

#include "FilesTest.h"

// Builds the tree below `tree`, runs the copy over it and checks: one line
// per subfolder in the locale's order, each name as the code page holds it
// exactly or with '?' for what it lacks; a name that is no plain name gets
// its "Invalid name" line and touches nothing; every other target is a copy
// of its own folder's file and nothing else in the tree changes. Returns the
// log.
std::vector<std::string> CheckUnicodeTree(TempTree& tree, Win32FileOps& fs);
