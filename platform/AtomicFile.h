#pragma once
// The one way files are written: whole or not at all, and never through a
// link or into a folder that someone else controls.
//
// Open makes a temporary file beside the destination, in the destination's
// folder opened once and used by descriptor from then on: its name is the
// destination's name followed by ".qvtmp-PID-N" (recognisable, and never the
// destination's own name), created with O_CREAT | O_EXCL | O_NOFOLLOW. Write
// streams into it; Commit flushes it to disk (fsync), renames it over the
// destination and flushes the folder, so a reader sees the old file or the
// whole new one (m_bSkipSync leaves out both flushes). Abort (and the
// destructor) removes the temporary file, and so does a SIGINT, SIGTERM or
// SIGHUP that ends the process meanwhile (TempFileCleanup.h). Temporary files
// left behind by a process that died (their PID names no live process) are
// removed when the folder is next written.
//
// Refused, with a message in Error(), unless the options say the user named
// them explicitly:
//   - a destination that is a symbolic link, or a folder that is one (with
//     m_bFollowLinks the file is written where the link points);
//   - a folder owned by another user (root excepted), or one that users other
//     than its owner can write to without the sticky bit that keeps them from
//     replacing each other's files (m_bAnyFolder).
// A destination that exists but is not a regular file is always refused.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct FileWriteOptions
{
    bool m_bFollowLinks = false; // the destination or its folder may be a symbolic link
    bool m_bAnyFolder = false;   // the folder may belong to, or be writable by, others
    int m_iMode = -1;            // permission bits; -1: 0666 less the umask, as for a plain file
    // Commit renames without flushing the file or its folder to disk first:
    // readers and signals still see the old file or the whole new one, but a
    // power loss soon after may leave the new name empty, as after cp. For
    // copies that can be made again (vozpack extract).
    bool m_bSkipSync = false;
};

// A folder opened for writing files into, checked as above. Files are then
// created inside it by descriptor (AtomicFile's second constructor), so that
// swapping the folder's path for a link afterwards redirects nothing.
class OutputFolder
{
public:
    OutputFolder() = default;
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Opens path; with create a missing folder is made (mode 0777 less the umask).
    bool Open(const std::string& path, const FileWriteOptions& options, bool create = false);
    void Close();
    // Removes the file name (one path component) from the open folder; a
    // link is removed itself. False with the reason in Error(); a name that
    // is not there is not an error.
    bool Remove(const std::string& name);
    int Fd() const { return m_iFd; }
    const std::string& Path() const { return m_sPath; }
    const std::string& Error() const { return m_sError; }

private:
    int m_iFd = -1;
    std::string m_sPath;
    std::string m_sError;
};

class AtomicFile
{
public:
    explicit AtomicFile(std::string destination, FileWriteOptions options = {});
    // The file name (one path component, no "/") inside folder, which must stay
    // open until this file is committed or aborted.
    AtomicFile(const OutputFolder& folder, std::string name, FileWriteOptions options = {});
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open();
    bool Write(const void* data, std::size_t size);
    // Writes at offset of the temporary file (for a header completed last).
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    bool Commit();
    void Abort();

    // The temporary file's path while one is open, else "".
    const std::string& TempName() const { return m_sTempPath; }
    // Why the last Open, Write or Commit failed.
    const std::string& Error() const { return m_sError; }

private:
    bool Fail(const std::string& message);
    bool OpenFolderFor(std::string& base);

    std::string m_sDestination;
    FileWriteOptions m_options;
    const OutputFolder* m_pFolder = nullptr; // a folder given by the caller
    OutputFolder m_ownFolder;                // else the destination's folder
    int m_iDirFd = -1;
    std::string m_sBase; // the destination's name inside the folder
    std::string m_sTemp; // the temporary file's name inside the folder
    std::string m_sTempPath;
    std::string m_sError;
    int m_iFd = -1;
    int m_iSlot = -1; // its place in the signal clean-up table
};

// The suffix every temporary file name carries after the destination's name.
constexpr const char* kTempFileMarker = ".qvtmp-";

// Removes from the folder the temporary files of processes that are no longer
// running (names "NAME.qvtmp-PID-N", regular files of this user). Answers how
// many it removed.
int RemoveStaleTempFiles(int dirFd);

} // namespace platform
