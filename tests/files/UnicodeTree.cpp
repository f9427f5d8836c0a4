#include "UnicodeTree.h"

#include <windows.h>

#include <algorithm>
#include <map>

#include "RunHelpers.h"

namespace {

// The ANSI form as the program must see it: exact where the code page holds
// the character, '?' where it does not, never a best-fit character.
std::string Exact(const std::wstring& wide) {
    const UINT cp = GetACP();
    const DWORD flags = cp == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = cp == CP_UTF8 ? nullptr : "?";
    const int length = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(cp, flags, wide.data(), length, nullptr, 0, fallback, nullptr);
    std::string ansi(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(cp, flags, wide.data(), length, ansi.data(), n, fallback, nullptr);
    return ansi;
}

std::wstring Widen(const std::string& ansi) {
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    const int length = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

}  // namespace

std::vector<std::string> CheckUnicodeTree(TempTree& tree, Win32FileOps& fs) {
    // Every subfolder holds acta.pdf, except a and c: they hold what a
    // best-fit reading of a＼b and c∕d would reach, a file beside it included.
    const std::vector<std::wstring> names = {
        L"\x3A9mega",  // Ωmega
        L"Omega",
        L"\x394"
        L"elta",                            // Δelta
        L"\x41C\x43E\x441\x43A\x432\x430",  // Москва
        L"\x65E5\x672C\x8A9E",              // 日本語
        L"\xD83D\xDCC1"
        L"fotos",               // 📁fotos, beyond the BMP
        L"\xFF21\xFF22\xFF23",  // ＡＢＣ
        L"ABC",
        L"a\xFF3C"
        L"b",  // a＼b
        L"c\x2215"
        L"d",  // c∕d
        L"x\xFF3C..\xFF3C..\xFF3C"
        L"fuera",          // x＼..＼..＼fuera
        L"\xE9t\xE9",      // été, NFC
        L"e\x301te\x301",  // été, NFD
        L"co\xAD"
        L"op",  // a soft hyphen ...
        L"coo\xAD"
        L"p",  // ... in another place
    };
    tree.Folder("u");
    tree.Folder("fuera");
    tree.File("fuera\\acta.pdf", "outside");
    tree.Folder("u\\a");
    tree.Folder("u\\a\\b");
    tree.File("u\\a\\b\\acta.pdf", "inner b");
    tree.File("u\\a\\b.pdf", "beside b");
    tree.Folder("u\\c");
    tree.Folder("u\\c\\d");
    tree.File("u\\c\\d\\acta.pdf", "inner d");
    tree.File("u\\c\\d.pdf", "beside d");
    std::map<std::wstring, std::string> contents;
    for (const std::wstring& name : names) {
        tree.Folder(L"u\\" + name);
        contents[name] = Contents(Utf8(name));
        tree.File(L"u\\" + name + L"\\acta.pdf", contents[name]);
    }
    const Snapshot before = tree.Take();

    // The subfolders in the order the system enumerates them.
    std::vector<std::wstring> enumerated;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((Widen(tree.Path("u")) + L"\\*").c_str(), &data);
    EXPECT_NE(find, INVALID_HANDLE_VALUE);
    if (find == INVALID_HANDLE_VALUE) return {};
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") enumerated.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_EQ(enumerated.size(), names.size() + 2);

    // The locale's order of the names as the program holds them; names it
    // takes for equal (the two forms of été, the soft hyphens) shorter first,
    // then as enumerated. None differs from another in letter case alone.
    std::stable_sort(enumerated.begin(), enumerated.end(), [](const std::wstring& a, const std::wstring& b) {
        const std::string x = Exact(a), y = Exact(b);
        const std::wstring wx = Widen(x), wy = Widen(y);
        const int c = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wx.data(), static_cast<int>(wx.size()),
                                     wy.data(), static_cast<int>(wy.size()));
        return c != CSTR_EQUAL ? c == CSTR_LESS_THAN : x.size() < y.size();
    });

    const std::string l = tree.Path("u");
    RecordingWindow window(l, "acta.pdf");
    RunCopy(window, fs);

    std::vector<std::string> lines;
    std::map<std::string, std::string> written;
    for (const std::wstring& name : enumerated) {
        const std::string ansi = Exact(name);
        const std::string source = l + "\\" + ansi + "\\acta.pdf";
        const std::string target = l + "\\" + ansi + ".pdf";
        if (ansi.find_first_of("\\/:*?") != std::string::npos) {
            lines.push_back(expected::ErrorLine(source, target, expected::kInvalidName));
        } else if (name == L"a" || name == L"c") {
            lines.push_back(expected::ErrorLine(source, target, expected::kFileNotFound));
        } else {
            lines.push_back(expected::CopiedLine(source, target));
            written["u\\" + ansi + ".pdf"] = contents[name];
        }
    }
    ExpectFinishedRun(window, lines, before, tree.Take(), written);
    return window.log;
}
