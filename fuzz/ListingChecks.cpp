#include "ListingChecks.h"

#include <vector>

#include "ExpectedRun.h"
#include "Invariant.h"
#include "Paths.h"
#include "PlainPathRules.h"

namespace fuzz {

void CheckTextRules(const std::string& text, MemFileSystem& fs, bool dbcs) {
    const CodePage codePage = fs.LeadBytes();
    Expect(FolderPrefix(text, codePage) == PlainPrefix(text, dbcs), "folder prefix of [" + text + "]");
    Expect(Extension(text, codePage) == PlainExtension(text, dbcs), "extension of [" + text + "]");
    Expect(UltimaCarpeta(text, codePage) == PlainLastName(text, dbcs), "last name of [" + text + "]");
}

void CheckListing(const Scenario& s, MemFileSystem& fs, NameList& names, std::string& listed) {
    names = ObtenerSubcarpetas(s.folderText, fs);
    if (names.empty()) return;
    // A non-empty list is the listing of the folder left current.
    listed = PlainPrefix(fs.CurrentFolder(), s.dbcs);
    std::vector<DirEntry> entries;
    Expect(fs.ListEntries(listed + "*.*", entries), "the listed folder can be enumerated");
    Expect(names == ExpectedListing(entries, fs, s.dbcs), "listing of [" + s.folderText + "] in " + listed);
    for (const std::string& name : names) {
        Expect(!name.empty(), "a name");
        if (s.rendered == 0) Expect(!HoldsBackslash(name, s.dbcs), "a plain name: [" + name + "]");
    }
}

}  // namespace fuzz
