/*
 * Provides a small COM layer: a per-thread initialization count, a CoCreateInstance that makes
 * only the shell-link object, and task-memory allocation. ShellLinkObject holds one ShellLinkData.
 * The IShellLinkA setters edit it and mark it dirty. Load replaces it with a parsed .lnk file read
 * through a Windows path. Save fills in the target's stat details on a copy, builds the bytes and
 * writes them through AtomicFile. The reference count starts at one and Release deletes the object
 * at zero, so each pointer QueryInterface hands out carries its own reference.
 */
#include "platform/ShellLink.h"

#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/ShellLinkFile.h"
#include "platform/WindowsPath.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace platform {

namespace {

// Counts CoInitialize-style calls on this thread only; CoCreateInstance refuses while it is zero.
thread_local int t_comInitCount = 0;

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kFileTimeEpochOffset = 11644473600ull;
// The largest .lnk file Load reads.
constexpr std::uint64_t kMaxLinkFileSize = 1u << 20;

std::uint64_t FileTime(const struct timespec& t)
{
    // A time before 1970 has no place here and becomes 0 rather than wrapping the unsigned sum.
    if (t.tv_sec < 0)
        return 0;
    // Whole seconds are shifted to the 1601 epoch and scaled to 100-nanosecond ticks, with
    // nanoseconds truncated: tv_sec 0, tv_nsec 150 gives 116444736000000000 + 1.
    return (static_cast<std::uint64_t>(t.tv_sec) + kFileTimeEpochOffset) * 10000000ull +
           static_cast<std::uint64_t>(t.tv_nsec) / 100;
}

HRESULT CopyOut(const std::string& text, LPSTR out, int cch)
{
    // A null buffer or a non-positive size is rejected before anything is written.
    if (!out || cch <= 0)
        return E_INVALIDARG;
    // Keeps one slot for the terminator, truncating silently: cch 4 and text "abcdef" yield "abc".
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(cch - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return S_OK;
}

// A UTF-16 Windows path in the ANSI code page; false when it is too long.
bool NarrowPath(LPCOLESTR wide, std::string& out)
{
    out.clear();
    std::size_t n = 0;
    // Counting stops once the length reaches MAX_PATH, so an overlong name is refused without
    // reading it to the end.
    while (wide[n])
        if (++n >= MAX_PATH)
            return false;
    if (n == 0)
        return false;
    out.resize(n);
    // The buffer holds one byte per UTF-16 unit, so success needs the conversion to fill exactly
    // that many.
    return WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(n), out.data(), static_cast<int>(n), nullptr,
                               nullptr) == static_cast<int>(n);
}

class ShellLinkObject final : public IShellLinkA, public IPersistFile
{
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // IUnknown is answered with the IShellLinkA base, so each request for IUnknown returns the
        // same pointer.
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IShellLinkA))
            *object = static_cast<IShellLinkA*>(this);
        else if (IsEqualGUID(riid, IID_IPersistFile) || IsEqualGUID(riid, IID_IPersist))
            *object = static_cast<IPersistFile*>(this);
        else
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // Each successful answer adds a reference the caller must release; a failed one adds none
        // and clears the out pointer.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        ULONG left = --m_references;
        // The destructor is private, so reaching zero here is the only way the object is
        // destroyed.
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetPath(LPSTR file, int cch, WIN32_FIND_DATAA* findData, DWORD flags) override
    {
        return CopyOut(m_link.m_sTarget, file, cch);
    }
    HRESULT GetDescription(LPSTR name, int cch) override { return CopyOut(m_link.m_sDescription, name, cch); }
    HRESULT SetDescription(LPCSTR name) override { return SetText(m_link.m_sDescription, name, INFOTIPSIZE); }
    HRESULT GetWorkingDirectory(LPSTR dir, int cch) override
    {
        return CopyOut(m_link.m_sWorkingDirectory, dir, cch);
    }
    HRESULT SetWorkingDirectory(LPCSTR dir) override
    {
        return SetText(m_link.m_sWorkingDirectory, dir, MAX_PATH);
    }
    HRESULT GetArguments(LPSTR args, int cch) override { return CopyOut(m_link.m_sArguments, args, cch); }
    HRESULT SetArguments(LPCSTR args) override { return SetText(m_link.m_sArguments, args, INFOTIPSIZE); }
    HRESULT GetHotkey(WORD* hotkey) override
    {
        if (!hotkey)
            return E_POINTER;
        *hotkey = m_link.m_wHotKey;
        return S_OK;
    }
    HRESULT SetHotkey(WORD hotkey) override
    {
        m_link.m_wHotKey = hotkey;
        // Changes through any setter mark the link dirty until a Load or a remembering Save clears
        // it.
        m_bDirty = true;
        return S_OK;
    }
    HRESULT GetShowCmd(int* showCmd) override
    {
        if (!showCmd)
            return E_POINTER;
        *showCmd = m_link.m_iShowCommand;
        return S_OK;
    }
    HRESULT SetShowCmd(int showCmd) override
    {
        m_link.m_iShowCommand = showCmd;
        m_bDirty = true;
        return S_OK;
    }
    HRESULT GetIconLocation(LPSTR iconPath, int cch, int* icon) override
    {
        if (icon)
            *icon = m_link.m_iIconIndex;
        return CopyOut(m_link.m_sIconLocation, iconPath, cch);
    }
    HRESULT SetIconLocation(LPCSTR iconPath, int icon) override
    {
        m_link.m_iIconIndex = icon;
        return SetText(m_link.m_sIconLocation, iconPath, MAX_PATH);
    }
    HRESULT SetPath(LPCSTR file) override
    {
        if (!file || !*file)
            return E_INVALIDARG;
        // An empty or null target is refused here, while the other text setters accept null as an
        // empty string.
        return SetText(m_link.m_sTarget, file, MAX_PATH);
    }

    HRESULT GetClassID(CLSID* classId) override
    {
        if (!classId)
            return E_POINTER;
        *classId = CLSID_ShellLink;
        return S_OK;
    }
    HRESULT IsDirty() override { return m_bDirty ? S_OK : S_FALSE; }
    HRESULT Load(LPCOLESTR fileName, DWORD mode) override
    {
        std::string path;
        if (!fileName || !NarrowPath(fileName, path))
            return E_INVALIDARG;
        std::vector<std::uint8_t> bytes;
        DWORD error = 0;
        // The read is capped at kMaxLinkFileSize bytes.
        if (!ReadWindowsFile(path.c_str(), kMaxLinkFileSize, bytes, error))
            return HRESULT_FROM_WIN32(error);
        ShellLinkData link;
        // Parsing goes into a local so a damaged file leaves the current link, file name and dirty
        // state untouched.
        if (!ParseShellLink(bytes, link))
            return E_FAIL;
        m_link = link;
        m_sCurrentFile = path;
        m_bDirty = false;
        return S_OK;
    }
    HRESULT Save(LPCOLESTR fileName, BOOL remember) override
    {
        // With no name given, the file last loaded or remembered is used; with neither, the call
        // fails.
        std::string path = m_sCurrentFile;
        if (fileName && !NarrowPath(fileName, path))
            return E_INVALIDARG;
        if (path.empty())
            return E_INVALIDARG;
        std::string host;
        DWORD error = 0;
        if (!MapWindowsPath(path.c_str(), PathUse::Write, host, error))
            return HRESULT_FROM_WIN32(error);
        // Target details are added to a copy, so m_link keeps only what the setters stored.
        ShellLinkData link = m_link;
        DescribeTarget(link);
        std::vector<std::uint8_t> bytes = BuildShellLink(link);
        if (bytes.empty())
            return E_FAIL;
        AtomicFile out(host);
        // A failure in opening, writing or committing is reported as access denied.
        if (!out.Open() || !out.Write(bytes.data(), bytes.size()) || !out.Commit())
            return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
        // A save under a new name moves the current file and clears the dirty flag only when asked
        // to remember it.
        if (remember || !fileName)
        {
            m_sCurrentFile = path;
            m_bDirty = false;
        }
        return S_OK;
    }
    HRESULT SaveCompleted(LPCOLESTR fileName) override { return S_OK; }
    HRESULT GetCurFile(LPOLESTR* fileName) override
    {
        if (!fileName)
            return E_POINTER;
        *fileName = nullptr;
        // No current file answers S_FALSE with a null pointer, not an error.
        if (m_sCurrentFile.empty())
            return S_FALSE;
        std::u16string wide = Windows1252ToUtf16(m_sCurrentFile);
        // Allocated with CoTaskMemAlloc so the caller releases it with CoTaskMemFree.
        auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
        if (!out)
            return E_OUTOFMEMORY;
        wide.copy(out, wide.size());
        out[wide.size()] = 0;
        *fileName = out;
        return S_OK;
    }

private:
    ~ShellLinkObject() = default;

    HRESULT SetText(std::string& field, LPCSTR text, std::size_t limit)
    {
        // A null text stores an empty string; a text as long as the limit or longer is refused and
        // the field is kept.
        std::string value = text ? text : "";
        if (value.size() >= limit)
            return E_INVALIDARG;
        field = value;
        m_bDirty = true;
        return S_OK;
    }

    // The target's attributes, times and size as the shell records them.
    static void DescribeTarget(ShellLinkData& link)
    {
        std::string host;
        DWORD error = 0;
        struct stat st;
        // A target that does not map or does not exist leaves the stat fields of the link as they
        // were.
        if (!MapWindowsPath(link.m_sTarget.c_str(), PathUse::Read, host, error) ||
            ::stat(host.c_str(), &st) != 0)
            return;
        link.m_dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
        link.m_creationTime = FileTime(st.st_ctim);
        link.m_accessTime = FileTime(st.st_atim);
        link.m_writeTime = FileTime(st.st_mtim);
        // Folders record size 0; a file's size is cut to 32 bits.
        link.m_dwFileSize = S_ISDIR(st.st_mode) ? 0 : static_cast<DWORD>(st.st_size);
        // The serial is derived from the host device number, so links to targets on the same
        // device share it.
        link.m_dwVolumeSerial = static_cast<DWORD>(st.st_dev * 2654435761u);
    }

    std::atomic<ULONG> m_references{1};
    ShellLinkData m_link;
    std::string m_sCurrentFile;
    bool m_bDirty = false;
};

} // namespace

HRESULT CoInitialize(LPVOID reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit)
{
    // The first call on a thread answers S_OK and every later one S_FALSE, as nested
    // initialization does.
    return t_comInitCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // Extra uninitialize calls never drive the count below zero.
    if (t_comInitCount > 0)
        --t_comInitCount;
}

HRESULT OleInitialize(LPVOID reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void OleUninitialize()
{
    CoUninitialize();
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID iid, LPVOID* object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (t_comInitCount == 0)
        return CO_E_NOTINITIALIZED;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // Only CLSID_ShellLink is made, and only when an in-process server is allowed.
    if (!IsEqualGUID(clsid, CLSID_ShellLink) || (clsContext & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    auto* link = new ShellLinkObject;
    // The new object starts with one reference and QueryInterface adds one; releasing the first
    // leaves the caller the only holder on success, and deletes the object when the interface was
    // refused.
    HRESULT hr = link->QueryInterface(iid, object);
    link->Release();
    return hr;
}

LPVOID CoTaskMemAlloc(size_t size)
{
    // A zero-byte request still allocates one byte, so success always returns a distinct non-null
    // block.
    return std::malloc(size ? size : 1);
}

void CoTaskMemFree(LPVOID block)
{
    std::free(block);
}

} // namespace platform
