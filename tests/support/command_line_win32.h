#pragma once
// Windows only: the texts a test gives the system to load a library or start a program.
#include <string>

namespace testsupport {

// |text| (UTF-8) as UTF-16.
std::wstring wideText(const std::string& text);

// A path as the cross build names it ("/work/..."), on wine's drive of the root (Z:), its
// separators backslashes; other paths only with their separators so.
std::wstring windowsPath(const std::string& path);

// windowsPath of a program, ".exe" added when its name has no extension.
std::wstring programPath(const std::string& program);

// |arg| as one word of a command line, as the C runtime splits it: backslashes are doubled
// only where a quote follows them.
std::wstring commandLineWord(const std::wstring& arg);

}  // namespace testsupport
