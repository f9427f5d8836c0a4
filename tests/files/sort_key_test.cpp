// The listing sorts by the keys of LCMapStringA: they must order names as
// CompareStringA does, and compare equal exactly where it does; with keys or
// without, the names come out in the order of the user's locale. ctest runs
// this program twice: in the C locale (Wine's en-US) and in Spanish (es-ES),
// as QUORVANE_USER_LOCALE says.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "FilesTest.h"
#include "ForwardingFileOps.h"
#include "Listing.h"
#include "AnsiText.h"
#include "Win32FileOps.h"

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
        {" a", "_a"},
        {"_a", "1a"},
        {"1a", "aa"},
        {"10", "9"},
        {"ano", "a\xF1o"},
        {"a\xF1o", "anp"},
        {"Alfa", "alfa"},
        {"alfa", "Beta"},
        {"Beta", "gamma"},
        {"a-b", "ab"},
        {"a'b", "ab"},
        {"co-op", "coop"},
        {"", "a"},
        {"\xC9t\xE9", "ete"},
        {"stra\xDF"
         "e",
         "strasse"},
        {"a b", "a-b"},
        {"x.1", "x_1"},
        {"\xE6", "ae"},
        {"A", "a"},
        {"2023", "2023 (copia)"},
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
    const std::vector<std::string> made = {"gamma",
                                           "Beta",
                                           "alfa",
                                           "10",
                                           "9",
                                           "a-b",
                                           "ab",
                                           "a b",
                                           "_x",
                                           " y",
                                           "a\xF1o",
                                           "ano",
                                           "anp",
                                           "co-op",
                                           "coop",
                                           "\xC9t\xE9",
                                           "ete",
                                           "x.1",
                                           "x_1",
                                           "stra\xDF"
                                           "e",
                                           "strasse"};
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
    for (const char* name : {"co-op", "coop",
                             "stra\xDF"
                             "e",
                             "strasse", "a-b", "ab"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

    DeleteFileA(file.c_str());
    SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(hidden.c_str());
    for (const std::string& name : made) RemoveDirectoryA((folder + "\\" + name).c_str());
    EXPECT_TRUE(RemoveDirectoryA(folder.c_str()));
}

// The same operations without sort keys: the listing then sorts with
// CompareNoCase, one call into the locale per comparison.
class WithoutSortKeys final : public ForwardingFileOps {
public:
    using ForwardingFileOps::ForwardingFileOps;
    bool SortKey(const std::string& name, std::string& key) override {
        (void)name;
        key.clear();
        return false;
    }
};

class UserCollation : public FilesTest {};

TEST_F(UserCollation, ListingFollowsTheUsersLocaleWithAndWithoutSortKeys) {
    wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
    ASSERT_GT(GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH), 0);
    ASSERT_EQ(rtl::AnsiFromWide(locale), QUORVANE_USER_LOCALE) << "ctest did not start this program in its locale";
    const bool spanish = std::string(QUORVANE_USER_LOCALE) == "es-ES";

    // Names of a Spanish user, accents and capitals among them; no two of
    // them compare equal, so the order is one and only one.
    const std::vector<std::wstring> made = {
        L"año",   L"anp",      L"ano",   L"ñu",      L"nube",     L"Ñandú", L"oso",   L"Árbol", L"arce",
        L"café",  L"CAFETERA", L"Éxito", L"ejemplo", L"pingüino", L"pinza", L"NZ",    L"Ñoño",  L"zorro",
        L"llama", L"lugar",    L"chico", L"cuna",    L"Óleo",     L"olmo",  L"único", L"UVA",
    };
    tree.Folder("d");
    for (const std::wstring& name : made) tree.Folder(L"d\\" + name);

    std::vector<std::wstring> expected = made;
    auto compare = [](const std::wstring& a, const std::wstring& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()));
    };
    std::sort(expected.begin(), expected.end(),
              [&](const std::wstring& a, const std::wstring& b) { return compare(a, b) == CSTR_LESS_THAN; });
    for (std::size_t i = 1; i < expected.size(); ++i)
        ASSERT_NE(compare(expected[i - 1], expected[i]), CSTR_EQUAL) << Bytes(rtl::AnsiFromWide(expected[i]));

    // Pairs that English puts in this order and Spanish the other way round,
    // its ñ being a letter of its own after n: the run is in the locale it
    // says it is in.
    const struct {
        const wchar_t* englishFirst;
        const wchar_t* englishSecond;
    } differing[] = {{L"año", L"anp"}, {L"ñu", L"nube"}, {L"Ñoño", L"NZ"}};

    WithoutSortKeys keyless(fs);
    const struct {
        const char* what;
        FileOps& ops;
    } ways[] = {{"with sort keys", fs}, {"without sort keys", keyless}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        std::vector<std::wstring> listed;
        for (const std::string& name : ObtenerSubcarpetas(tree.Path("d"), way.ops))
            listed.push_back(rtl::WideFromAnsi(name));
        EXPECT_EQ(listed, expected);
        for (const auto& pair : differing) {
            const std::wstring first = spanish ? pair.englishSecond : pair.englishFirst;
            const std::wstring second = spanish ? pair.englishFirst : pair.englishSecond;
            SCOPED_TRACE(Bytes(rtl::AnsiFromWide(first)) + " before " + Bytes(rtl::AnsiFromWide(second)));
            const auto at = [&](const std::wstring& name) {
                return std::find(listed.begin(), listed.end(), name) - listed.begin();
            };
            EXPECT_LT(at(first), at(second));
            EXPECT_LT(at(second), static_cast<std::ptrdiff_t>(listed.size())) << "listed";
        }
    }
}

}  // namespace
