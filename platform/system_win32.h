#pragma once

#include <string>

// What the Windows files of the platform layer share: names pass to the
// system as wide characters, and its errors come back as errno values, so
// that the layer above reads the same reasons as on other systems.

// The UTF-8 name as the wide-character API takes it; a name too long for
// the plain form becomes an extended-length one.
std::wstring systemPath(const std::string& name);

// UTF-8 text as wide characters, and back.
std::wstring wideText(const std::string& text);
std::string utf8Text(const std::wstring& text);

// Six random letters and digits, for names of new entries.
std::string randomTail();

// Sets errno to the value that matches the thread's last system error.
void setErrnoFromSystem();
