#ifndef UNNEST_TOOL_PLATFORM_WIN32_H_
#define UNNEST_TOOL_PLATFORM_WIN32_H_

#include <cstddef>
#include <string>

#include "tool/platform.h"

// Conversions between the UTF-16 of the Windows API and the UTF-8 paths the
// rest of the tool carries.
std::string Utf16ToUtf8(const wchar_t* text);
std::wstring Utf8ToUtf16(const char* text, std::size_t size);

// The console decision itself, apart from the handle it is made on.
ConsoleEncoding EncodingForConsole(bool is_console, unsigned output_code_page);

#endif  // UNNEST_TOOL_PLATFORM_WIN32_H_
