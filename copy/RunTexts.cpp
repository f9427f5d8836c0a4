/*
 * Builds the copy run's log lines and count text from fixed pieces; the two line builders
 * overwrite the caller's string.
 */
#include "RunTexts.h"

namespace runtext {

void CopiedLine(std::string& line, const std::string& source, const std::string& target) {
    line.assign(kCopied).append(source).append(kArrow).append(target);
}

void ErrorLine(std::string& line, const std::string& source, const std::string& target, const std::string& systemText) {
    line.assign(kError).append(source).append(kArrow).append(target).append(kSystemTextMark);
    line.append(TrimErrorText(systemText));
}

std::string Counts(std::int32_t copied, std::int32_t failed) {
    return kCopiedCount + std::to_string(copied) + kFailedCount + std::to_string(failed);
}

std::string TrimErrorText(std::string text) {
    while (!text.empty()) {
        // Unsigned, so that bytes from 128 up, such as accented letters, are not negative and cut
        // as control characters. "denegado.\r\n" loses three characters.
        const auto last = static_cast<unsigned char>(text.back());
        if (last != '.' && last >= 33) break;
        text.pop_back();
    }
    return text;
}

}  // namespace runtext
