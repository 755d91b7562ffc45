#pragma once
// The Windows version check before installing: Windows 2000 and XP (the NT
// family with major version 5) install without a question; any other version
// is named in the question whether to go on.

#include "platform/Types.h"

#include <string>

namespace installer {

// True when the version word (GetVersion's) needs the question.
bool NeedsVersionQuestion(platform::DWORD version);

// The name of the running platform in the question: "Windows NT", "Windows
// 3.1 supporting Win32", "Windows 95, Windows 98, or Windows Me" or "an
// unknown version of Windows".
std::string PlatformText(platform::DWORD version);

// The whole question for the version word.
std::string VersionQuestion(platform::DWORD version);

} // namespace installer
