// FileOps whose EnterFolder refuses a folder whose full path is longer than
// Windows takes as the current directory without the long-path policy (258
// characters: MAX_PATH less the backslash it appends and the closing null),
// whatever the system below does; Wine may take longer ones.
#pragma once

#include <string>

#include "ForwardingFileOps.h"

class WindowsEnterLimit final : public ForwardingFileOps {
public:
    using ForwardingFileOps::ForwardingFileOps;

    bool EnterFolder(const std::string& path) override {
        std::string full;
        if (FullPath(path, full)) {
            if (full.size() > 3 && full.back() == '\\') full.pop_back();
            if (full.size() > 258) return false;
        }
        return ForwardingFileOps::EnterFolder(path);
    }
};
