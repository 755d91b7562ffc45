#pragma once
// The host's error numbers and the calling thread's last error
// (GetLastError/SetLastError), with the same values as on the host, and the
// COM result type HRESULT with the codes the shell calls answer.

#include "platform/Types.h"

namespace platform {

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_INVALID_DRIVE = 15;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_BADDB = 1009;
constexpr DWORD ERROR_BADKEY = 1010;
constexpr DWORD ERROR_CANTOPEN = 1011;
constexpr DWORD ERROR_CANTREAD = 1012;
constexpr DWORD ERROR_CANTWRITE = 1013;

// The calling thread's last error, as set by the file, drive and folder calls.
DWORD GetLastError();
void SetLastError(DWORD error);

// The host error of an errno value (ENOENT -> ERROR_FILE_NOT_FOUND, ...).
DWORD ErrorFromErrno(int error);

// A long, as the theme functions' pointers in the toolkit expect; the codes are
// the host's 32-bit values, sign-extended, so failures stay negative.
using HRESULT = long;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(static_cast<int32_t>(0x80004001u));
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(static_cast<int32_t>(0x80004002u));
constexpr HRESULT E_POINTER = static_cast<HRESULT>(static_cast<int32_t>(0x80004003u));
constexpr HRESULT E_FAIL = static_cast<HRESULT>(static_cast<int32_t>(0x80004005u));
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(static_cast<int32_t>(0x8007000Eu));
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(static_cast<int32_t>(0x80070057u));
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(static_cast<int32_t>(0x80040110u));
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(static_cast<int32_t>(0x80040154u));

constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}
// A host error as an HRESULT (facility WIN32).
constexpr HRESULT HRESULT_FROM_WIN32(DWORD error)
{
    return error == 0 ? S_OK : static_cast<HRESULT>(static_cast<int32_t>((error & 0xFFFFu) | 0x80070000u));
}

} // namespace platform
