// The texts the copy run shows, in one place: the log lines, the status
// panels' texts and the counts. The window, the benchmark and the test
// windows take them from here.
#pragma once

#include <cstdint>
#include <string>

namespace runtext {

inline constexpr const char* kStarting = "Iniciando copia";
inline constexpr const char* kCopyingTo = "Copiando a ";
inline constexpr const char* kFinished = "Copia finalizada";
inline constexpr const char* kCopied = "Copiado: ";
inline constexpr const char* kError = "Error: ";
// Between the source and the target of a log line.
inline constexpr const char* kArrow = " -> ";
// Between the target of an error line and the system's text.
inline constexpr const char* kSystemTextMark = "<--> ";
// Before the count of copies and before the count of errors in the panel.
inline constexpr const char* kCopiedCount = "OK: ";
inline constexpr const char* kFailedCount = " | E: ";

// "Copiado: " source " -> " target.
void CopiedLine(std::string& line, const std::string& source, const std::string& target);
// "Error: " source " -> " target "<--> " and the system's text, trimmed.
void ErrorLine(std::string& line, const std::string& source, const std::string& target, const std::string& systemText);
// "OK: " copied " | E: " failed.
std::string Counts(std::int32_t copied, std::int32_t failed);

// The system's error text without its closing full stops, blanks and control
// characters.
std::string TrimErrorText(std::string text);

}  // namespace runtext
