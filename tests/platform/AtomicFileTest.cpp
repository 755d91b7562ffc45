// Files written through platform::AtomicFile: whole or not at all, never
// through a planted link, and no temporary file left behind by a signal or a
// crash.

#include "platform/AtomicFile.h"
#include "platform/InputFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fixture that gives each test its own empty folder under /tmp, so counts of temporary files and
// reads of destinations see only what that test made.
class AtomicFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/qv-atomic-test-XXXXXX";
        // mkdtemp fills in the XXXXXX of templ in place and answers null on failure; the assertion
        // stops the test before an unset m_dir is used.
        ASSERT_NE(::mkdtemp(templ), nullptr);
        m_dir = templ;
    }
    void TearDown() override
    {
        // The error_code overload keeps remove_all from throwing in TearDown, for example when a
        // test left nothing behind or an entry cannot be removed.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    // A missing file yields an empty string instead of an error, so a comparison with the expected
    // text still fails plainly.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The unnamed ofstream truncates the file, and it is flushed and closed at the end of the full
    // expression, before the next statement reads the file.
    static void Put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    // Answers bare names, not paths, of the entries directly in m_dir whose name contains
    // kTempFileMarker; entries in subfolders are not listed.
    std::vector<std::string> TempFiles() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(m_dir))
            if (e.path().filename().string().find(platform::kTempFileMarker) != std::string::npos)
                out.push_back(e.path().filename().string());
        return out;
    }

    static bool Write(platform::AtomicFile& file, const std::string& text)
    {
        // The && chain stops at the first failure, so Commit runs only after Open and Write both
        // succeeded, and a false result leaves the file uncommitted.
        return file.Open() && file.Write(text.data(), text.size()) && file.Commit();
    }

    std::string m_dir;
};

// Whether or not the file is flushed to disk before the rename.
TEST_F(AtomicFileTest, ReplacesTheDestinationOnlyWhenCommitted)
{
    // The same checks run once with the sync before the rename and once with m_bSkipSync set.
    for (bool skipSync : {false, true})
    {
        SCOPED_TRACE(skipSync ? "without sync" : "with sync");
        platform::FileWriteOptions options;
        options.m_bSkipSync = skipSync;
        // Resets the destination on each pass, because the first pass ends with "new" in it.
        Put(Path("f"), "old");
        {
            // The inner scope destroys this writer without Commit, which must discard its
            // temporary file and leave the destination alone.
            platform::AtomicFile file(Path("f"), options);
            ASSERT_TRUE(file.Open()) << file.Error();
            ASSERT_TRUE(file.Write("new", 3));
            // Until Commit the bytes live only in the temporary file; TempFiles finds exactly one.
            EXPECT_EQ(Read(Path("f")), "old");
            EXPECT_EQ(TempFiles().size(), 1u);
            // The temporary's name starts with the destination's name and holds this process's id
            // between "qvtmp-" and a dash; LeftoversOfDeadWritersAreRemoved relies on that id to
            // tell a live writer from a dead one.
            EXPECT_NE(file.TempName().find("/f.qvtmp-" + std::to_string(::getpid()) + "-"),
                      std::string::npos);
        } // abandoned: removed
        EXPECT_EQ(Read(Path("f")), "old");
        EXPECT_TRUE(TempFiles().empty());
        platform::AtomicFile file(Path("f"), options);
        // A second writer on the same path commits, replaces "old" and leaves no temporary behind.
        ASSERT_TRUE(Write(file, "new")) << file.Error();
        EXPECT_EQ(Read(Path("f")), "new");
        EXPECT_TRUE(TempFiles().empty());
    }
}

TEST_F(AtomicFileTest, RefusesLinksAndFoldersOfOthersUnlessAllowed)
{
    Put(Path("victim"), "precious");
    // The link points at victim, and victim must read "precious" after every refused case, proving
    // that nothing was written through the link.
    ASSERT_EQ(::symlink(Path("victim").c_str(), Path("link").c_str()), 0);
    ASSERT_EQ(::mkdir(Path("open").c_str(), 0700), 0);
    // Permissions are set with chmod after mkdir because the umask can clear bits passed to mkdir;
    // 01777 adds the sticky bit to a folder anyone can write.
    ASSERT_EQ(::chmod(Path("open").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(Path("sticky").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(Path("sticky").c_str(), 01777), 0);
    ASSERT_EQ(::mkdir(Path("real").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(Path("real").c_str(), Path("dirlink").c_str()), 0);
    ASSERT_EQ(::mkdir(Path("adir").c_str(), 0700), 0);
    // refusal is a piece of the expected Error() text and is empty when the write should succeed;
    // allowing holds the options that should let a refused case through.
    struct Case
    {
        const char* name;
        std::string destination;
        const char* refusal; // "" when written
        platform::FileWriteOptions allowing;
    };
    platform::FileWriteOptions follow, shared;
    follow.m_bFollowLinks = true;
    shared.m_bAnyFolder = true;
    const Case cases[] = {
        {"folder others can write", Path("open/f"), "can be written by other users", shared},
        {"sticky folder", Path("sticky/f"), "", {}},
        {"linked folder", Path("dirlink/f"), "is a symbolic link", follow},
        {"a folder as destination", Path("adir"), "not a regular file", {}},
        {"a trailing slash", Path("real/"), "names a folder", {}},
        {"link as destination", Path("link"), "is a symbolic link", follow},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        platform::AtomicFile refused(c.destination);
        bool written = Write(refused, "new");
        // A case expects success exactly when its refusal is empty; find("") answers 0, so the
        // next check also passes for a successful write.
        EXPECT_EQ(written, *c.refusal == '\0');
        EXPECT_NE(refused.Error().find(c.refusal), std::string::npos) << refused.Error();
        EXPECT_EQ(Read(Path("victim")), "precious");
        // Only refused cases that carry an allowing option are retried; the folder and
        // trailing-slash destinations have none and stay refused.
        if (!written && (c.allowing.m_bFollowLinks || c.allowing.m_bAnyFolder))
        {
            platform::AtomicFile allowed(c.destination, c.allowing);
            EXPECT_TRUE(Write(allowed, "allowed")) << allowed.Error();
            // For the link case, Read follows the link, so this reads victim.
            EXPECT_EQ(Read(c.destination), "allowed");
        }
    }
    // Followed explicitly, the link stays and its target is replaced.
    struct stat st;
    // lstat does not follow the link, so it shows that the allowed write left the link itself in
    // place and replaced its target.
    ASSERT_EQ(::lstat(Path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Read(Path("victim")), "allowed");
}

TEST_F(AtomicFileTest, FilesInsideAnOutputFolderNeverFollowLinks)
{
    platform::OutputFolder folder;
    // The link is planted after the folder is opened, so the refusal cannot come from a check made
    // only when the folder was opened.
    ASSERT_TRUE(folder.Open(Path("out"), {}, true)) << folder.Error();
    Put(Path("victim"), "precious");
    ASSERT_EQ(::symlink(Path("victim").c_str(), Path("out/entry").c_str()), 0);
    // Files made inside an OutputFolder take no options, so a link as the entry is refused
    // outright.
    platform::AtomicFile entry(folder, "entry");
    EXPECT_FALSE(entry.Open());
    EXPECT_NE(entry.Error().find("symbolic link"), std::string::npos) << entry.Error();
    // A name that climbs out of the folder must fail at Open; the final check confirms that no
    // "escape" file appeared beside "out".
    platform::AtomicFile up(folder, "../escape");
    EXPECT_FALSE(up.Open());
    platform::AtomicFile fine(folder, "fine");
    EXPECT_TRUE(Write(fine, "ok")) << fine.Error();
    EXPECT_EQ(Read(Path("out/fine")), "ok");
    EXPECT_EQ(Read(Path("victim")), "precious");
    EXPECT_FALSE(std::filesystem::exists(Path("escape")));
}

// A writer killed by a signal: its temporary file goes with it, and the signal
// still ends the process.
TEST_F(AtomicFileTest, SignalsRemoveTheTemporaryFile)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(sig);
        // The pipe makes the parent wait until the child has its temporary file open and written,
        // so the signal never arrives before there is anything to remove.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The child exits with code 3 if Open or Write fails; the parent then sees a normal
            // exit, and the WIFSIGNALED check fails.
            platform::AtomicFile file(Path("sig"));
            if (!file.Open() || !file.Write("part", 4))
                ::_exit(3);
            (void)!::write(ready[1], "x", 1);
            // pause keeps the child alive with the temporary in place until the signal arrives.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        // The parent first closes its copy of the write end, so the read answers 0 if the child
        // dies without writing instead of blocking forever.
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(TempFiles().size(), 1u);
        ::kill(child, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The cleanup must end the process by the same signal, not by a normal exit.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        // front() is evaluated only when the expectation fails, which is when the list is not
        // empty.
        EXPECT_TRUE(TempFiles().empty()) << TempFiles().front();
        EXPECT_FALSE(std::filesystem::exists(Path("sig")));
    }
}

// A temporary file whose writer died (a crash, SIGKILL) is recognised by its
// name and removed when the folder is next written; one whose writer lives on
// is left alone.
TEST_F(AtomicFileTest, LeftoversOfDeadWritersAreRemoved)
{
    // SIGKILL cannot be caught, so no cleanup runs in the child and its temporary file stays
    // behind, just as after a crash.
    pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0)
    {
        platform::AtomicFile file(Path("crash"));
        if (file.Open() && file.Write("half", 4))
            ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(dead, &status, 0), dead);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(TempFiles().size(), 1u);
    // rfind with position 0 is a prefix test: the leftover is named after "crash" and the dead
    // child's id.
    EXPECT_EQ(TempFiles()[0].rfind("crash.qvtmp-" + std::to_string(dead) + "-", 0), 0u);
    // Named with the id of the test process's own parent, a process that is still running, so
    // cleanup must treat this file as belonging to a live writer.
    std::string live = std::string("other") + platform::kTempFileMarker + std::to_string(::getppid()) + "-0";
    Put(Path(live), "busy");

    platform::AtomicFile file(Path("crash"));
    ASSERT_TRUE(Write(file, "whole")) << file.Error();
    EXPECT_EQ(Read(Path("crash")), "whole");
    // After the commit, the dead writer's leftover is gone and only the live one remains; the
    // commit itself left no temporary.
    EXPECT_EQ(TempFiles(), std::vector<std::string>{live});
}

TEST_F(AtomicFileTest, InputFilesAreRegularAndBounded)
{
    Put(Path("small"), "12345");
    std::vector<uint8_t> bytes;
    std::string error;
    // The size limit is inclusive: a 5-byte file loads under a limit of 5 and is refused under a
    // limit of 4.
    EXPECT_TRUE(platform::ReadInputFile(Path("small"), 5, bytes, error)) << error;
    EXPECT_EQ(bytes.size(), 5u);
    EXPECT_FALSE(platform::ReadInputFile(Path("small"), 4, bytes, error));
    EXPECT_NE(error.find("larger than 4 bytes"), std::string::npos) << error;
    // /dev/zero never ends, so it must be refused by its kind rather than read up to the limit.
    EXPECT_FALSE(platform::ReadInputFile("/dev/zero", 1 << 20, bytes, error));
    EXPECT_NE(error.find("not a regular file (a device)"), std::string::npos) << error;
    EXPECT_FALSE(platform::ReadInputFile(m_dir, 1 << 20, bytes, error));
    EXPECT_NE(error.find("(a folder)"), std::string::npos) << error;
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    // If this FIFO were opened for a blocking read, the test would hang, because no writer ever
    // opens it.
    EXPECT_FALSE(platform::ReadInputFile(Path("fifo"), 1 << 20, bytes, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

} // namespace
