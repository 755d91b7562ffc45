#pragma once
// ShellExecuteA: starting a program or opening a document by Windows path,
// as the shell's default verb does.
//
//   - A file given without a drive is looked for in the working directory,
//     then in C:\WINDOWS\system32 and C:\WINDOWS.
//   - A program: a file of drive C: (the prefix) that the host can execute
//     (the file calls make *.exe, *.scr, *.com and *.bat executable) is
//     started with posix_spawn, its parameters split by the host's
//     command-line rules, in the working directory (else its own folder).
//   - A document, a folder, or any other file opens with xdg-open, found on
//     $PATH. A file named *.exe, *.scr, *.com or *.bat that cannot be executed
//     answers ERROR_BAD_FORMAT.
//   - The host's document editors (WRITE.EXE, WORDPAD.EXE, NOTEPAD.EXE), when
//     no such file is installed, open their document parameter with
//     xdg-open: ShellExecuteA(w, nullptr, "WRITE.EXE", "readme.rtf",
//     "C:\\Program Files\\Outer\\Product", SW_SHOWNORMAL) opens that folder's
//     readme.rtf.
//
// Verbs: null, "open", "edit" and "explore"; any other answers SE_ERR_NOASSOC.
// Nothing ever goes through a shell. The answer is greater than 32 when the
// program or xdg-open was started, else one of the SE_ERR_ values below.

#include "platform/Types.h"

namespace platform {

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_BAD_FORMAT = 11; // ERROR_BAD_FORMAT
constexpr int SE_ERR_NOASSOC = 31;

HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCmd);

} // namespace platform
