// A folder of our own under the user's temp folder, removed with everything
// in it when the test ends, and the few file helpers the tests need.
#pragma once

#include <optional>
#include <string>

namespace e2e {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, without a trailing backslash.
    const std::string& Path() const { return path_; }
    // Path() + "\" + relative.
    std::string operator/(const std::string& relative) const;

    // Creates the folder `relative` (and the folders above it).
    void MakeFolder(const std::string& relative) const;
    // Writes `contents` into the file `relative`, creating its folders.
    void WriteFile(const std::string& relative, const std::string& contents) const;

private:
    std::string path_;
};

// The whole contents of a file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);
bool IsFolder(const std::string& path);

}  // namespace e2e
