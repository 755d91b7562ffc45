// tessera: the command-line host of the script engine.
#include "script/compiler/Error.h"
#include "script/ui/UiHost.h"
#include "script/vm/CWebDriver.h"
#include "tools/tessera/EmbeddedScript.h"
#include "tools/tessera/WindowHost.h"

#include "platform/AtomicFile.h"
#include "platform/InputFile.h"
#include "script/compiler/Compiler.h"
#include "script/compiler/SourceFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Printed for --help and after option or command errors. The exit statuses it lists are those
// returned by OutcomeCode, CompileFailed, OutOfMemory and the failure paths below.
const char* const kUsage =
    "Usage: tessera [--messages] COMMAND ...\n"
    "\n"
    "Commands:\n"
    "  run SCRIPT [ARG ...]   compile SCRIPT and run it; the script sees SCRIPT and the ARGs\n"
    "                         through Console.GetArg and Console.NumArgs\n"
    "  check SCRIPT           compile SCRIPT without running it\n"
    "  list SCRIPT            compile SCRIPT and print its code listing\n"
    "  exec 'STATEMENTS'      run statements against an empty program and print the outcome\n"
    "  embed SCRIPT -o PROGRAM\n"
    "                         write PROGRAM: a copy of this host carrying SCRIPT and every\n"
    "                         file it includes; running PROGRAM runs SCRIPT with PROGRAM's\n"
    "                         own arguments (Console.GetArg(0) is the name PROGRAM was\n"
    "                         started by) and includes from the carried files only\n"
    "\n"
    "Options:\n"
    "  --messages             show the engine's message output on standard error\n"
    "  --headless             run: windows live in memory only, no display is used\n"
    "  --screenshot FILE.png  run: save the first window as PNG when the script ends\n"
    "  --size WxH             run: size of the first window (default 640x480)\n"
    "  --no-window            run: no windows; user-interface calls are not available\n"
    "  --frameless            run: the first window has no caption and no border\n"
    "  --debug-window         run: the toolkit's diagnostics go to a window of their own\n"
    "  --no-fusion            run: every instruction on its own handler (no fused sequences)\n"
    "  --help                 show this text\n"
    "  --version              show the version\n"
    "\n"
    "Scripts and include files are regular files of at most 16 MiB. The first\n"
    "user-interface call of a script opens its window (on the display when there\n"
    "is one; tessera then waits until it is closed); scripts without such calls\n"
    "open nothing. Closing that window while the script runs stops the script:\n"
    "tessera then ends with status 2.\n"
    "\n"
    "A program made by embed takes no options of its own: every argument is the\n"
    "script's. The window options reach it through the environment variable\n"
    "TESSERA_OPTIONS (\"--headless --screenshot F.png --size WxH --messages\"); it ends\n"
    "when its script ends, closing its window. A program whose carried script is\n"
    "truncated or damaged says so and ends with status 2.\n"
    "\n"
    "Exit status: 0 when the run ends \"Ok.\", 1 when the script does not compile,\n"
    "2 for any other outcome, 3 when memory runs out (\"tessera: out of memory\").\n";

// Exit status when memory runs out anywhere in the host.
constexpr int kExitOutOfMemory = 3;
// The largest side --size takes (the toolkit's own limit).
constexpr int kMaxWindowSide = 16384;

void WriteOut(std::string_view text)
{
    // No newline is added: this is the engine's text output, and the script's text passes through
    // exactly as written.
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void WriteErr(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    // A newline is added only when the text lacks one, so "Ok." prints as "Ok.\n" and empty text
    // as a bare newline.
    if (text.empty() || text.back() != '\n')
    {
        std::fputc('\n', stderr);
    }
}

// The compiler's report, preceded by where the error is (free-text reports
// carry no position of their own): the include file it arose in, else the
// script; no line when the error is about the file itself.
void ReportCompileError(const std::string& where, const script::Compiler& compiler)
{
    // Flushed first so the script output already buffered comes out before the error on a shared
    // terminal.
    std::fflush(stdout);
    // An empty error file means the error is in the main script, which is reported under `where`.
    const std::string& file = compiler.lastErrorFile().empty() ? where : compiler.lastErrorFile();
    if (compiler.LastErrorLine() > 0)
    {
        // The column printed is one higher than LastErrorColumn: a column of 4 prints as 5.
        std::fprintf(stderr, "%s:%d:%d: compile error\n", file.c_str(), compiler.LastErrorLine(),
                     compiler.LastErrorColumn() + 1);
    }
    else
    {
        std::fprintf(stderr, "%s: compile error\n", file.c_str());
    }
    WriteErr(compiler.LastErrorText().empty() ? "Compile Failed." : compiler.LastErrorText());
}

int CompileFailed(const std::string& where, vm::CWebDriver& engine)
{
    ReportCompileError(where, engine.Compiler());
    return 1;
}

int OutOfMemory();

// "Ok." gives 0. A fault carrying the out-of-memory message gives 3 through OutOfMemory. Any other
// outcome prints its status text and gives 2.
int OutcomeCode(vm::CWebDriver& engine)
{
    std::fflush(stdout);
    if (engine.StatusText() == "Ok.")
    {
        return 0;
    }
    const vm::RunOutcome& outcome = engine.LastOutcome();
    if (outcome.status == vm::RunStatus::Fault && outcome.message == vm::kOutOfMemoryMessage)
    {
        return OutOfMemory();
    }
    WriteErr(engine.StatusText());
    return 2;
}

// The file name of a path, for the window's title.
std::string BaseName(const std::string& path)
{
    // Only '/' separates: "src/a.tsr" gives "a.tsr", "a.tsr" stays as it is, and "src/" gives "".
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Runs the script: from the disk, or (embedded not null) from the files a
// program made by embed carries, under the name `script` with `argv0` as
// Console.GetArg(0).
int RunScript(const std::string& script, const std::vector<std::string>& args,
              tessera::WindowSettings settings, const std::vector<tessera::EmbeddedFile>* embedded = nullptr,
              const std::string& argv0 = "", bool fusion = true)
{
    settings.title = BaseName(script);
    // windows is declared before engine, so the engine is destroyed first; the WindowHost
    // destructor then stops the UI thread.
    tessera::WindowHost windows(settings);
    vm::CWebDriver engine;
    if (engine.Init(nullptr, nullptr, 0) != 0)
    {
        WriteErr("tessera: the engine could not start");
        return 2;
    }
    if (!settings.noWindow)
    {
        // Without AttachUi the engine has no window calls, which is what --no-window asks for.
        scriptui::AttachUi(engine, windows.Ui());
    }
    engine.Host().text = WriteOut;
    engine.GetInterpreter().SetFusion(fusion);
    // Console.GetArg(0) is the script path for run and the program's own name for an embedded
    // program; the ARGs follow from index 1.
    engine.Host().commandLine.push_back(embedded ? argv0 : script);
    engine.Host().commandLine.insert(engine.Host().commandLine.end(), args.begin(), args.end());
    engine.SetSourceFile(script);
    if (embedded)
    {
        // Every file comes from the program itself, never from the disk.
        engine.Compiler().SetSourceReader(
            [embedded](const std::string& name, uint64_t limit, std::string& text, std::string& error) {
                for (const tessera::EmbeddedFile& file : *embedded)
                {
                    if (file.name == name)
                    {
                        if (file.text.size() > limit)
                        {
                            error = name + " is too large";
                            return false;
                        }
                        text = file.text;
                        return true;
                    }
                }
                error = "Couldn't open " + name;
                return false;
            });
    }
    if (!engine.Compile(false))
    {
        return CompileFailed(script, engine);
    }
    engine.Run();
    const int code = OutcomeCode(engine);
    std::string error;
    // Finish runs whatever the outcome. A screenshot failure turns success into 2 but keeps an
    // earlier nonzero code.
    if (!windows.Finish(error))
    {
        WriteErr("tessera: " + error);
        return code == 0 ? 2 : code;
    }
    return code;
}

int CheckScript(const std::string& script, bool listing)
{
    script::Compiler compiler;
    compiler.SetEcho(false);
    compiler.SetListing(listing);
    if (listing)
    {
        // The listing is the message output of this compile.
        script::SetMessageSink([](std::string_view line) {
            WriteOut(line);
            if (line.empty() || line.back() != '\n')
            {
                WriteOut("\n");
            }
        });
    }
    auto program = compiler.CompileFile(script);
    script::SetMessageSink(nullptr);
    if (!program)
    {
        ReportCompileError(script, compiler);
        return 1;
    }
    return 0;
}

// tessera embed SCRIPT -o PROGRAM: compiles the script, recording every file
// the compile reads (the script under its file name, each include under the
// name its directive writes, found as `tessera run` finds it), then writes a
// copy of this host with those files behind a trailer (EmbeddedScript.h).
int EmbedScript(const std::string& script, const std::string& output)
{
    const size_t slash = script.find_last_of('/');
    // The folder keeps its trailing slash: "src/main.tsr" gives folder "src/" and name "main.tsr";
    // a bare "main.tsr" gives "".
    const std::string folder = slash == std::string::npos ? "" : script.substr(0, slash + 1);
    const std::string mainName = BaseName(script);
    std::vector<tessera::EmbeddedFile> files;
    // Maps each name to its index in files, so a file included twice is read and stored once.
    std::map<std::string, size_t> seen;
    script::Compiler compiler;
    compiler.SetEcho(false);
    compiler.SetSourceFile(mainName);
    compiler.SetSourceReader(
        [&](const std::string& name, uint64_t limit, std::string& text, std::string& error) {
            if (auto it = seen.find(name); it != seen.end())
            {
                text = files[it->second].text;
                return true;
            }
            // As `tessera run` finds them: the script by its path, an include
            // beside the script when it is there, else as written.
            std::string path = name == mainName && files.empty() ? script : name;
            // A relative include is tried beside the script first: "lib.inc" with folder "src/"
            // reads "src/lib.inc" when it is readable, else "lib.inc" as written. The trial text
            // is discarded and the file is read again below.
            if (!files.empty() && !name.empty() && name[0] != '/' && !folder.empty())
            {
                std::string beside;
                std::string ignored;
                if (script::ReadSourceFile(folder + name, limit, beside, ignored))
                    path = folder + name;
            }
            if (!script::ReadSourceFile(path, limit, text, error))
                return false;
            // The file is recorded under the name as written, not the path, because the embedded
            // reader looks names up the same way.
            seen[name] = files.size();
            files.push_back({name, text});
            return true;
        });
    // The compile runs only to drive the reader through every file; the program itself is
    // discarded.
    std::unique_ptr<script::Program> program(compiler.Compile(script::Compiler::kModeFile, nullptr));
    if (!program)
    {
        ReportCompileError(script, compiler);
        return 1;
    }
    program.reset();

    std::vector<uint8_t> host;
    std::string error;
    if (!platform::ReadInputFile(platform::OwnExecutableFile(), tessera::kMaxHostProgram, host, error))
    {
        WriteErr("tessera: cannot read this host program: " + error);
        return 2;
    }
    const tessera::EmbeddingMark own = tessera::OwnEmbeddingMark();
    // A program that already carries scripts would copy its old trailer too, and its mark is
    // already set.
    if (own.programLength != 0)
    {
        WriteErr("tessera: embed runs from a plain tessera host only");
        return 2;
    }
    std::vector<uint8_t> carried = tessera::BuildEmbeddedScripts(files);
    // The same payload limit that ParseEmbeddedScripts enforces, so embed never writes a program
    // that would reject itself.
    if (carried.size() - sizeof(tessera::EmbeddedScriptTrailer) > tessera::kMaxEmbeddedPayload)
    {
        WriteErr("tessera: the script and its includes are too large to embed");
        return 2;
    }
    // The mark holds the total file length, which LoadOwnScripts compares with the file's real
    // size.
    if (!tessera::SetEmbeddingMark(host, host.size() + carried.size(), error))
    {
        WriteErr("tessera: " + error);
        return 2;
    }
    platform::FileWriteOptions options;
    options.m_iMode = 0755;
    platform::AtomicFile file(output, options);
    // The file is committed only after both writes succeed; the calls short-circuit on the first
    // failure.
    if (!file.Open() || !file.Write(host.data(), host.size()) ||
        !file.Write(carried.data(), carried.size()) || !file.Commit())
    {
        WriteErr("tessera: " + file.Error());
        return 2;
    }
    return 0;
}

int ExecStatements(const std::string& statements)
{
    vm::CWebDriver engine;
    if (engine.Init(nullptr, nullptr, 0) != 0)
    {
        WriteErr("tessera: the engine could not start");
        return 2;
    }
    engine.Host().text = WriteOut;
    engine.Host().commandLine.push_back("tessera");
    // Statements need a compiled program to run against; this one is empty.
    if (!engine.CompileText("Begin End;"))
    {
        return CompileFailed("tessera", engine);
    }
    int ok = engine.Execute(statements);
    std::fflush(stdout);
    WriteOut(engine.StatusText());
    WriteOut("\n");
    // 1 when Execute fails; otherwise 0 for "Ok." and 2 for any other status, which is printed on
    // stdout either way.
    if (!ok)
    {
        return 1;
    }
    return engine.StatusText() == "Ok." ? 0 : 2;
}

int OutOfMemory()
{
    std::fflush(stdout);
    // No allocation here: the message is a literal.
    static const char kMessage[] = "tessera: out of memory\n";
    // sizeof - 1 leaves out the terminating NUL.
    std::fwrite(kMessage, 1, sizeof kMessage - 1, stderr);
    return kExitOutOfMemory;
}

// The window options, before or right after the command (or in
// TESSERA_OPTIONS). Answers 1 when words[i] was one (i moves past it and its
// value), 0 when it is no option, -1 for an option that is wrong.
int TakeWindowOption(const std::vector<std::string>& words, size_t& i, tessera::WindowSettings& windows,
                     bool& messages)
{
    {
        const std::string& word = words[i];
        // Each flag is ORed in, so repeating an option is harmless and never clears another one.
        if (word == "--messages" || word == "--headless" || word == "--no-window" || word == "--frameless" ||
            word == "--debug-window")
        {
            windows.frameless = windows.frameless || word == "--frameless";
            windows.debugWindow = windows.debugWindow || word == "--debug-window";
            messages = messages || word == "--messages";
            windows.headless = windows.headless || word == "--headless";
            windows.noWindow = windows.noWindow || word == "--no-window";
            ++i;
            return 1;
        }
        if (word == "--screenshot" || word == "--size")
        {
            // A value-taking option given as the last word is an error.
            if (i + 1 >= words.size())
            {
                std::fprintf(stderr, "tessera: %s needs a value\n", word.c_str());
                return -1;
            }
            const std::string& value = words[i + 1];
            if (word == "--screenshot")
            {
                windows.screenshot = value;
            }
            else
            {
                int w = 0, h = 0;
                char end = 0;
                // The scan returns exactly 2 only when nothing follows the height: "800x600"
                // passes, while "800x600px" (3) and "800" (1) fail, as do sides outside 1 ..
                // 16384.
                if (std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &end) != 2 || w < 1 || h < 1 ||
                    w > kMaxWindowSide || h > kMaxWindowSide)
                {
                    std::fprintf(stderr, "tessera: --size takes WxH, each 1 .. %d: %s\n", kMaxWindowSide,
                                 value.c_str());
                    return -1;
                }
                windows.width = w;
                windows.height = h;
            }
            i += 2;
            return 1;
        }
        return 0;
    }
}

// The engine runs on a worker thread of its own, as hosts are expected to.
// Memory running out anywhere in it ends the program with a message and
// kExitOutOfMemory, never with an abort.
int OnWorker(const std::function<void()>& work, const int& code)
{
    // bad_alloc is caught inside the thread, because an exception escaping a thread function calls
    // std::terminate. The flag and `code` are read only after join.
    bool outOfMemory = false;
    try
    {
        std::thread worker([&] {
            try
            {
                work();
            }
            catch (const std::bad_alloc&)
            {
                outOfMemory = true;
            }
        });
        worker.join();
    }
    catch (const std::system_error& e)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "tessera: cannot start the engine's thread: %s\n", e.what());
        return 2;
    }
    std::fflush(stdout);
    if (outOfMemory)
    {
        return OutOfMemory();
    }
    return code;
}

int Main(int argc, char** argv)
{
    // argv[0] is skipped; words holds only the arguments.
    std::vector<std::string> words(argv + 1, argv + argc);
    bool messages = false;
    tessera::WindowSettings windows;
    bool fusion = true;
    // --no-fusion is accepted only here on the command line, not through TESSERA_OPTIONS.
    auto takeOption = [&](size_t& i) {
        if (words[i] == "--no-fusion")
        {
            fusion = false;
            ++i;
            return 1;
        }
        return TakeWindowOption(words, i, windows, messages);
    };
    size_t i = 0;
    // Every leading word starting with "--" is an option. --help and --version answer at once,
    // even before a command.
    for (; i < words.size() && words[i].rfind("--", 0) == 0;)
    {
        if (words[i] == "--help")
        {
            WriteOut(kUsage);
            return 0;
        }
        if (words[i] == "--version")
        {
            WriteOut(std::string("tessera ") + QV_VERSION + "\n");
            return 0;
        }
        const int taken = takeOption(i);
        if (taken < 0)
        {
            return 2;
        }
        if (taken == 0)
        {
            std::fprintf(stderr, "tessera: unknown option %s\n%s", words[i].c_str(), kUsage);
            return 2;
        }
    }
    if (i >= words.size())
    {
        std::fprintf(stderr, "tessera: no command given\n%s", kUsage);
        return 2;
    }
    std::string command = words[i++];
    // Options may also follow the command.
    while (i < words.size())
    {
        const int taken = takeOption(i);
        if (taken < 0)
        {
            return 2;
        }
        if (taken == 0)
        {
            break;
        }
    }
    if (i >= words.size())
    {
        std::fprintf(stderr, "tessera: %s needs an argument\n%s", command.c_str(), kUsage);
        return 2;
    }
    std::string target = words[i++];
    std::vector<std::string> rest(words.begin() + long(i), words.end());

    if (messages)
    {
        // The sink is installed before the worker starts, so all engine messages reach stderr.
        script::SetMessageSink([](std::string_view text) { WriteErr(text); });
    }

    // This stays 2 for an unknown command or malformed embed arguments.
    int code = 2;
    auto work = [&] {
        if (command == "run")
        {
            code = RunScript(target, rest, windows, nullptr, "", fusion);
        }
        else if (command == "check" || command == "list")
        {
            code = rest.empty() ? CheckScript(target, command == "list") : 2;
            if (!rest.empty())
            {
                std::fprintf(stderr, "tessera: %s takes one script\n", command.c_str());
            }
        }
        else if (command == "embed")
        {
            if (rest.size() != 2 || rest[0] != "-o")
            {
                std::fprintf(stderr, "tessera: embed takes SCRIPT -o PROGRAM\n");
            }
            else
            {
                code = EmbedScript(target, rest[1]);
            }
        }
        else if (command == "exec")
        {
            code = rest.empty() ? ExecStatements(target) : 2;
            if (!rest.empty())
            {
                std::fprintf(stderr, "tessera: exec takes the statements as one argument\n");
            }
        }
        else
        {
            std::fprintf(stderr, "tessera: unknown command %s\n%s", command.c_str(), kUsage);
        }
    };
    return OnWorker(work, code);
}

// A program made by embed: every argument is the script's; the window options
// come from TESSERA_OPTIONS.
int RunEmbedded(int argc, char** argv, const std::vector<tessera::EmbeddedFile>& files)
{
    // argc may be 0 or argv[0] null, in which case "tessera" names the program in messages.
    const std::string self = argc > 0 && argv[0] ? argv[0] : "tessera";
    tessera::WindowSettings windows;
    // An embedded program ends with its script and closes its window instead of waiting.
    windows.waitForClose = false;
    bool messages = false;
    if (const char* options = std::getenv("TESSERA_OPTIONS"))
    {
        std::istringstream words(options);
        std::vector<std::string> list;
        // Options are split on whitespace, so a value containing spaces cannot be passed.
        for (std::string word; words >> word;)
            list.push_back(word);
        for (size_t i = 0; i < list.size();)
        {
            const int taken = TakeWindowOption(list, i, windows, messages);
            // For a bad value, TakeWindowOption has already printed its message; only an unknown
            // word is reported here.
            if (taken <= 0)
            {
                if (taken == 0)
                    std::fprintf(stderr, "%s: TESSERA_OPTIONS: unknown option %s\n", self.c_str(),
                                 list[i].c_str());
                return 2;
            }
        }
    }
    if (messages)
    {
        script::SetMessageSink([](std::string_view text) { WriteErr(text); });
    }
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int code = 2;
    // front() is the main script: a Found result means the trailer's count was at least 1.
    return OnWorker([&] { code = RunScript(files.front().name, args, windows, &files, self); }, code);
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        std::vector<tessera::EmbeddedFile> files;
        std::string error;
        // The carried scripts are checked first, so an embedded program never parses tessera's own
        // options. bad_alloc raised outside the worker thread is caught below.
        switch (tessera::LoadOwnScripts(files, error))
        {
        case tessera::OwnScripts::Found:
            return RunEmbedded(argc, argv, files);
        case tessera::OwnScripts::Damaged:
            std::fprintf(stderr, "%s: %s\n", argc > 0 && argv[0] ? argv[0] : "tessera", error.c_str());
            return 2;
        case tessera::OwnScripts::None:
            break;
        }
        return Main(argc, argv);
    }
    catch (const std::bad_alloc&)
    {
        return OutOfMemory();
    }
}
