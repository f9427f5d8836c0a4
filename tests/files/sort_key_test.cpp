// The listing sorts by the keys of LCMapStringA: they must order names as
// CompareStringA does, and compare equal exactly where it does.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "copy/Listing.h"
#include "winfs/Win32FileOps.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

int KeyOrder(Win32FileOps& fs, const std::string& a, const std::string& b) {
    std::string ka;
    std::string kb;
    EXPECT_TRUE(fs.SortKey(a, ka));
    EXPECT_TRUE(fs.SortKey(b, kb));
    return Sign(ka.compare(kb));
}

std::string Bytes(const std::string& s) {
    std::string out;
    char hex[8];
    for (unsigned char c : s) {
        std::snprintf(hex, sizeof hex, c >= 32 && c < 127 ? "%c" : "\\x%02X", c);
        out += hex;
    }
    return out;
}

TEST(SortKey, OrdersNamesAsCompareStringDoes) {
    struct Row {
        const char* a;
        const char* b;
    };
    const Row rows[] = {
        {" a", "_a"},          {"_a", "1a"},       {"1a", "aa"},        {"10", "9"},        {"ano", "a\xF1o"},
        {"a\xF1o", "anp"},     {"Alfa", "alfa"},   {"alfa", "Beta"},    {"Beta", "gamma"},  {"a-b", "ab"},
        {"a'b", "ab"},         {"co-op", "coop"},  {"", "a"},           {"\xC9t\xE9", "ete"}, {"stra\xDF" "e", "strasse"},
        {"a b", "a-b"},        {"x.1", "x_1"},     {"\xE6", "ae"},      {"A", "a"},         {"2023", "2023 (copia)"},
    };
    Win32FileOps fs;
    for (const Row& row : rows) {
        SCOPED_TRACE(Bytes(row.a) + " vs " + Bytes(row.b));
        EXPECT_EQ(KeyOrder(fs, row.a, row.b), Sign(fs.CompareNoCase(row.a, row.b)));
        EXPECT_EQ(KeyOrder(fs, row.b, row.a), Sign(fs.CompareNoCase(row.b, row.a)));
    }
}

TEST(SortKey, AgreesWithCompareStringOnRandomNames) {
    const std::string alphabet = " _-'.,~0129aAbBeEnNoOsSzZ\xE1\xC1\xE9\xF1\xD1\xDF\xE6\xFC\x9A\x8A";
    std::mt19937 random(20231);
    auto name = [&] {
        std::string s(random() % 7, ' ');
        for (char& c : s) c = alphabet[random() % alphabet.size()];
        return s;
    };
    Win32FileOps fs;
    int disagreements = 0;
    std::string first;
    for (int i = 0; i < 20000; ++i) {
        const std::string a = name();
        const std::string b = random() % 4 == 0 ? a : name();
        if (KeyOrder(fs, a, b) != Sign(fs.CompareNoCase(a, b))) {
            if (disagreements++ == 0) first = Bytes(a) + " vs " + Bytes(b);
        }
    }
    EXPECT_EQ(disagreements, 0) << "first: " << first;
}

// The listing of a real folder against the order built name by name: each
// name inserted at its place under CompareStringA, after equal names that are
// shorter, and a name equal to one of its own length (a case variant) dropped.
// Names that CompareStringA takes for equal though they differ in more than
// letter case (co-op and coop, stra\xDFe and strasse) are all listed.
TEST(SortKey, ListingKeepsTheCompareStringOrder) {
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string folder = std::string(temp) + "quorvane-sortkey-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::vector<std::string> made = {"gamma", "Beta", "alfa", "10",     "9",     "a-b",  "ab",   "a b",
                                           "_x",    " y",   "a\xF1o", "ano",  "anp",   "co-op", "coop", "\xC9t\xE9",
                                           "ete",   "x.1",  "x_1",  "stra\xDF" "e", "strasse"};
    for (const std::string& name : made) ASSERT_TRUE(CreateDirectoryA((folder + "\\" + name).c_str(), nullptr)) << name;
    const std::string hidden = folder + "\\oculta";
    ASSERT_TRUE(CreateDirectoryA(hidden.c_str(), nullptr));
    SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
    const std::string file = folder + "\\fichero.txt";
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);

    Win32FileOps fs;
    std::vector<std::string> expected;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        const std::string name = data.cFileName;
        if ((data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) continue;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || name == "." || name == "..") continue;
        std::size_t at = 0;
        bool variant = false;
        for (; at < expected.size(); ++at) {
            const int c = fs.CompareNoCase(name, expected[at]);
            if (c == 0 && name.size() == expected[at].size()) {
                variant = true;
                break;
            }
            if (c < 0 || (c == 0 && name.size() < expected[at].size())) break;
        }
        if (!variant) expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), name);
    } while (FindNextFileA(find, &data));
    FindClose(find);

    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    const NameList names = ObtenerSubcarpetas(folder, fs);
    SetCurrentDirectoryA(previous);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(names, expected);
    for (const char* name : {"co-op", "coop", "stra\xDF" "e", "strasse", "a-b", "ab"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

    DeleteFileA(file.c_str());
    SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(hidden.c_str());
    for (const std::string& name : made) RemoveDirectoryA((folder + "\\" + name).c_str());
    EXPECT_TRUE(RemoveDirectoryA(folder.c_str()));
}

}  // namespace
