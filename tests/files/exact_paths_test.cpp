// Whole runs over subfolders whose names the ordinary path rules would
// rewrite or take for devices, and over paths beyond 260 characters, on a
// drive and on a share: every target holds its own subfolder's file, a
// device gets no copy, and nothing else changes.
#include <gtest/gtest.h>

#include <windows.h>

#include "CopyCall.h"
#include "RunHelpers.h"
#include "TestEnvironment.h"
#include "Paths.h"
#include "SystemPaths.h"

namespace {

class ExactPathsTest : public CopyRunFilesTest {
protected:
    std::string InvalidName() { return expected::kInvalidName; }
};

// A file name of 80 characters, and a listed folder whose name is long
// enough that both the source and the target of a subfolder of 200
// characters pass 260 (no name may pass 255).
const std::string kLongFileName = "acta-" + std::string(71, 'f') + ".pdf";
const std::string kListed = "actas del consejo de administracion";
const std::string kLong200 = "largo" + std::string(195, 'n');

TEST_F(ExactPathsTest, EveryTargetHoldsItsOwnSubfoldersFileAndNoDeviceIsCopied) {
    const std::string invalid = InvalidName();
    ASSERT_FALSE(invalid.empty());
    const std::string& long200 = kLong200;
    const std::string x = ".pdf";
    const char* device = invalid.c_str();
    std::vector<std::string> folders = {"2023", "2023.", "2024. ", "2023 ", "nul",    "aux",
                                        "com1", "lpt1",  "con",    "prn",   "conin$", long200};
    std::vector<std::string> files;
    for (const std::string& folder : folders) files.push_back(folder + "\\" + kLongFileName);
    const NameCase row{"names the ordinary rules rewrite, device names and a path beyond 260 characters",
                       kListed,
                       folders,
                       kLongFileName,
                       files,
                       {{"2023", "2023" + x, nullptr, "", ""},
                        {"2023 ", "2023 " + x, nullptr, "", ""},
                        {"2023.", "2023." + x, nullptr, "", ""},
                        {"2024. ", "2024. " + x, nullptr, "", ""},
                        {"aux", "aux" + x, device, "", ""},
                        {"com1", "com1" + x, device, "", ""},
                        {"con", "con" + x, device, "", ""},
                        {"conin$", "conin$" + x, device, "", ""},
                        {long200, long200 + x, nullptr, "", ""},
                        {"lpt1", "lpt1" + x, device, "", ""},
                        {"nul", "nul" + x, device, "", ""},
                        {"prn", "prn" + x, device, "", ""}}};
    ASSERT_GT(tree.Path(kListed + "\\" + long200 + "\\" + kLongFileName).size(), 260u);
    ASSERT_GT(tree.Path(kListed + "\\" + long200 + x).size(), 260u);
    CheckNameCase(tree, fs, row);
}

// The tests' share: scripts/wine-env.sh links dosdevices/unc/quorvane/pruebas
// in every prefix it prepares to a folder of the prefix, which Wine then
// serves as this share.
const std::string kShare = "\\\\quorvane\\pruebas";

TEST_F(ExactPathsTest, OnAShareBeyond260Characters) {
    std::uint32_t attributes = 0;
    if (!fs.Attributes(kShare + "\\", attributes)) {
        if (!UnderWine()) GTEST_SKIP() << "no share " << kShare << " on this machine";
        FAIL() << "no share " << kShare << ": the prefix was not prepared by scripts/wine-env.sh";
    }
    TempTree share(kShare);
    const std::string& long200 = kLong200;
    const std::string x = ".pdf";
    const NameCase row{"a share",
                       kListed,
                       {long200, "2023.", "corto"},
                       kLongFileName,
                       {long200 + "\\" + kLongFileName, "2023.\\" + kLongFileName, "corto\\" + kLongFileName},
                       {{"2023.", "2023." + x, nullptr, "", ""},
                        {"corto", "corto" + x, nullptr, "", ""},
                        {long200, long200 + x, nullptr, "", ""}}};
    ASSERT_GT(share.Path(kListed + "\\" + long200 + x).size(), 260u);
    CopyRecorder recorder;
    CheckNameCase(share, fs, row, &recorder);

    // Each copy went through the extended form of a share.
    ASSERT_EQ(recorder.Copies().size(), 3u);
    const std::string exact = ExtendedLength(share.Path(kListed + "\\"));
    for (const CopyCall& copy : recorder.Copies()) {
        SCOPED_TRACE(copy.source);
        EXPECT_EQ(copy.source.compare(0, exact.size(), exact), 0);
        EXPECT_EQ(copy.target.compare(0, exact.size(), exact), 0);
    }
}

}  // namespace
