/*
 * Compiles a script source into a Program: either a new program from a file or text, or a short
 * text appended to an existing program. Compile picks the source, reading the file or taking the
 * stored text. CompileSource then echoes the source, checks it for NUL bytes, and reads top-level
 * items one token at a time through a TopLevel state: VAR blocks, function headers and bodies,
 * includes and automatic globals. Code for global initial values is cut out of the image into a
 * side buffer and laid down in front of the main block when the main BEGIN is reached, which ends
 * the compile with a program. An ErrType thrown anywhere is caught once, recorded in the
 * last-error fields with its file, line and column, and turned into a null result.
 */
#include "script/compiler/Compiler.h"

#include "script/compiler/CToken.h"
#include "script/compiler/CompileContext.h"
#include "script/compiler/Error.h"
#include "script/compiler/Expression.h"
#include "script/compiler/SourceFile.h"
#include "script/compiler/Statements.h"
#include "script/compiler/TokenPosition.h"
#include "script/compiler/TypeReader.h"

#include <cstdio>
#include <sys/stat.h>

namespace script {

namespace {

// Answers whether stat succeeds on the path, whatever kind of entry it names; the include step
// uses it only to choose between the base directory and the name as written.
bool FileExists(const std::string& path)
{
    struct stat st;
    // Any kind of file: one that is not a regular file is then refused by
    // name (a directory is reported as one).
    return ::stat(path.c_str(), &st) == 0;
}

// The source, line by line: tabs become blanks, carriage returns are dropped,
// each line ends with a blank.
void EchoSource(const std::string& source)
{
    std::string line;
    // The loop runs one step past the end so that the '\n' supplied at index size() flushes the
    // last line; for "a\tb\r\nc" it sends "a b " and then "c ".
    for (size_t i = 0; i <= source.size(); ++i)
    {
        char c = i < source.size() ? source[i] : '\n';
        // A NUL inside the text ends the echo there; the text gathered so far is sent by the check
        // after the loop.
        if (c == '\0')
        {
            break;
        }
        if (c == '\n')
        {
            line += ' ';
            SendEngineMessage(line);
            line.clear();
        }
        else if (c == '\t')
        {
            line += ' ';
        }
        else if (c != '\r')
        {
            line += c;
        }
    }
    if (!line.empty())
    {
        SendEngineMessage(line + ' ');
    }
}

// Top-level state: the function whose header was read and whose VAR block
// and body are still to come.
struct TopLevel
{
    CompileContext& ctx;
    Statements statements;
    // Global initializer code, in source order, from VAR blocks read outside a function and from
    // automatic globals; capped at kGlobalInitializerSize.
    std::vector<uint8_t> globalInit;
    // Set by a function header and cleared by its BEGIN; while it is set, a VAR block belongs to
    // that function, and another header or an automatic global fails.
    Function* pending = nullptr;

    explicit TopLevel(CompileContext& c) : ctx(c), statements(c) {}

    // Moves the code emitted since `from` into `buffer` (global or local
    // initializer code runs elsewhere than where it was read).
    void MoveCode(uint32_t from, std::vector<uint8_t>& buffer, size_t limit)
    {
        cError err("Compile");
        ProgramImage& image = ctx.program.Image();
        uint32_t to = image.CodeLength();
        // Nothing was emitted (an empty VAR block, for example), so nothing moves.
        if (to <= from)
        {
            return;
        }
        // The limit counts what is already buffered: with 102,390 bytes held and 20 new ones,
        // 102,410 exceeds 102,400 and the move fails.
        if (buffer.size() + (to - from) > limit)
        {
            FailWith(err, "Could not allocate global initializer");
        }
        buffer.insert(buffer.end(), image.Code() + from, image.Code() + to);
        // Cutting the image back to `from` leaves the moved bytes only in the buffer, so the next
        // item is written where this one started.
        image.TruncateCode(from);
    }
};

bool IsTopLevelKeyword(int kind)
{
    // Treats every token kind from tInteger upward as a keyword; used only to choose the error
    // message of the default case.
    return kind >= tInteger;
}

} // namespace

Program* Compiler::Compile(int mode, Program* program)
{
    cError err("Compile");
    std::string source;
    std::string baseDir;
    m_sLastErrorFile.clear();
    // Only a real file read goes through the reader; text mode (m_bTextAsFile) and continue mode
    // compile m_sSourceText.
    if (mode == kModeFile && !m_bTextAsFile)
    {
        std::string error;
        if (!ReadSource(&m_reader, m_sSourceFile, kMaxSourceFileSize, source, error))
        {
            // A file that cannot be read is reported without raising an error: the fields are set
            // by hand, with line and column 0 because the error concerns the file itself.
            SendEngineMessage("HardExit: " + error);
            m_iLastError = ERR_FREE_TEXT;
            m_sLastErrorText = error;
            m_sLastErrorFile = m_sSourceFile;
            m_iLastErrorLine = 0;
            m_iLastErrorColumn = 0;
            return nullptr;
        }
        size_t slash = m_sSourceFile.find_last_of('/');
        // A reader finds includes itself: the names go to it as written.
        if (slash != std::string::npos && !m_reader)
        {
            // baseDir keeps the trailing slash, so "dir/main.s" gives "dir/" and an include
            // "x.inc" is tried as "dir/x.inc".
            baseDir = m_sSourceFile.substr(0, slash + 1);
        }
    }
    else
    {
        source = m_sSourceText;
    }
    return CompileSource(mode, program, source, baseDir);
}

Program* Compiler::CompileSource(int mode, Program* program, const std::string& source,
                                 const std::string& baseDir)
{
    // The error fields are cleared here, after Compile has cleared the file name; a failed file
    // read in Compile never reaches this point.
    m_iLastError = 0;
    m_sLastErrorText.clear();
    // In file mode `fresh` owns the new program until the main BEGIN releases it, so any failure
    // deletes the partial program.
    std::unique_ptr<Program> fresh;
    if (mode == kModeFile)
    {
        fresh = std::make_unique<Program>();
        program = fresh.get();
    }
    else if (!program)
    {
        // Continue mode needs an existing program to add to.
        return nullptr;
    }

    cError err("Compile");
    ProgramImage& image = program->Image();
    // Remembered so that a failed continue compile can cut the image back and leave the program's
    // code as it was.
    uint32_t codeAtStart = image.CodeLength();
    // The tokenizer outlives the handler below, which asks it for the include
    // file an error arose in.
    CToken tok(source.c_str(), &program->Globals());
    tok.SetSourceReader(&m_reader);
    try
    {
        if (m_bEcho)
        {
            EchoSource(source);
            SendEngineMessage("--------------------- COMPILING -------------------- ");
        }
        if (mode == kModeFile)
        {
            const TypeList& types = program->Types();
            for (const char* name : {"String", "Char", "int", "float"})
            {
                // The four built-in types must already be known to the new program before the
                // library is added; a missing one fails the compile.
                if (types.find(name) == kTypeNone)
                {
                    FailWith(err, "oops");
                }
            }
            program->AddLibrary();
        }
        // The built-ins are read with tokenizers of their own: the counters
        // start afresh for the script.
        ResetTokenPosition();
        int nulLine = 0, nulColumn = 0;
        // A NUL is reported at its own line and column: the thread's token position is set to it
        // before failing, and the handler below reads that position.
        if (FindNulByte(source, nulLine, nulColumn))
        {
            TokenPosition& pos = ThreadTokenPosition();
            pos.m_iLine = nulLine;
            pos.m_iColumn = nulColumn;
            pos.m_iTokenColumn = nulColumn;
            FailWith(err, kNulByteMessage);
        }
        tok.SetContext(program);
        CodeWriter writer(image);
        if (m_bListing)
        {
            writer.SetListing([](const std::string& line) { SendEngineMessage(line); });
        }
        CompileContext ctx(*program, tok, writer);
        TopLevel top(ctx);

        for (;;)
        {
            // Checked before each top-level item, so an overflow during the previous item stops
            // the compile here.
            if (writer.Overflowed())
            {
                FailWith(err, "Code area is full.");
            }
            Token& t = NextToken(tok);
            switch (t.m_iKind)
            {
            // The main BEGIN is the only way out with a program, so reaching the end of the source
            // before it fails.
            case tEOF:
                FailWith(err, "*");
            case tVarBlock: {
                uint32_t from = writer.Position();
                top.statements.HandleVarBlock();
                // A VAR block after a function header initializes that function's locals; one
                // outside any function adds to the global initializer. The quiet Fail calls raise
                // nothing.
                if (top.pending)
                {
                    top.MoveCode(from, top.statements.LocalInitializer(), ProgramImage::kCodeAreaSize);
                }
                else
                {
                    bool any = writer.Position() > from;
                    top.MoveCode(from, top.globalInit, kGlobalInitializerSize);
                    err.Fail(any ? "Saved Global Init Data.." : "No global initializer code.", true);
                }
                break;
            }
            case tOverload:
                // Overload must be followed by Function; the pair is then handled as a Function
                // header.
                if (NextToken(tok).m_iKind != tFunction)
                {
                    FailWith(
                        err,
                        "\"Overload\" can only be used in the context \"Overload Function <funcname>\".");
                }
                [[fallthrough]];
            case tFunction:
            case tThread: {
                // A header that arrives while another header still waits for its BEGIN fails.
                if (top.pending)
                {
                    FailWith(err, "Expected BEGIN for the body of " + top.pending->name);
                }
                int kind = t.m_iKind == tOverload ? tFunction : t.m_iKind;
                // Cleared so that a previous function's local initializer does not carry over into
                // this one.
                top.statements.LocalInitializer().clear();
                top.pending = top.statements.HandleNewFunctionDecl(kind);
                // The context points at the new function and its scope is attached before the
                // function's VAR block and body are read.
                ctx.function = top.pending;
                ctx.AttachScope();
                break;
            }
            case tBegin:
                if (top.pending)
                {
                    // A BEGIN after a header compiles that function's body; the context then
                    // returns to the global scope for the next item.
                    top.statements.HandleNewFunctionBlock(false, false);
                    top.pending = nullptr;
                    ctx.function = nullptr;
                    ctx.AttachScope();
                    break;
                }
                err.Fail("Found Main Begin", true);
                // The entry point is the current position, and the global initializer is appended
                // there first, so it runs before the main block's own code.
                image.SetEntryOffset(writer.Position());
                if (!image.AppendCode(top.globalInit.data(), uint32_t(top.globalInit.size())))
                {
                    FailWith(err, "Code area is full.");
                }
                top.statements.HandleNewFunctionBlock(false, false);
                // The main block's code may have filled the area; the loop's own check is not
                // reached again, so it is checked here.
                if (writer.Overflowed())
                {
                    FailWith(err, "Code area is full.");
                }
                if (m_bEcho)
                {
                    SendEngineMessage("--------------------- NO ERRORS -------------------- ");
                }
                // On success ownership leaves `fresh`: in file mode the caller now owns the
                // program.
                fresh.release();
                return program;
            case tInclude: {
                // The name is read as a raw string, so it must be quoted.
                tok.SetRawString();
                Token& name = NextToken(tok);
                if (name.m_iKind != tRawString)
                {
                    FailWith(err, "include filenames need to be surrounded by quotes, e.g. \"file.inc\"");
                }
                std::string path = tok.Text();
                // A relative name is prefixed with the source file's directory only when the file
                // exists there; otherwise the name is passed on as written, as are absolute names
                // and any name when baseDir is empty.
                if (!path.empty() && path[0] != '/' && !baseDir.empty() && FileExists(baseDir + path))
                {
                    path = baseDir + path;
                }
                // A file that cannot be included is reported at the directive
                // (the reading position is already past the name's line end).
                int line = name.m_iLine, column = name.m_iCol;
                int depth = tok.IncludeDepth();
                try
                {
                    tok.InsertFile(path.c_str());
                }
                catch (const ErrType&)
                {
                    // An unchanged include depth means the file was never entered, so the error is
                    // moved to the directive's name; errors inside the included file keep their
                    // own position.
                    if (tok.IncludeDepth() == depth)
                    {
                        ThreadTokenPosition().m_iLine = line;
                        ThreadTokenPosition().m_iTokenColumn = column;
                    }
                    throw;
                }
                break;
            }
            case tNone:
            case tVar: {
                // An automatic global: name := value ;  (or an assignment to a
                // global declared before). Its code joins the global initializer.
                if (top.pending)
                {
                    FailWith(err, "Expected BEGIN for the body of " + top.pending->name);
                }
                Expression ex(ctx);
                // An unknown name (tNone) becomes a phantom node that holds its text; a known name
                // becomes a variable node, which needs a variable reference.
                CTree* target = ex.MakeNode(t.m_iKind == tVar ? nVar : nPhantom);
                target->var = static_cast<Variable*>(t.m_pRef);
                target->phantomName = tok.Text();
                if (t.m_iKind == tVar && !target->var)
                {
                    err.Raise(ERR_WB_INITIAL_TOKEN);
                }
                if (NextToken(tok).m_iKind != tAssign)
                {
                    FailWith(err, "Unrecognized Auto-Variable assignment");
                }
                // Code for `count := 5;` is generated at the current position and then moved into
                // the global initializer, so it runs at the main entry and not here.
                uint32_t from = writer.Position();
                CTree* value = ex.ParseExpressionTree(EndTokens{tDelimExpr});
                if (!value)
                {
                    FailWith(err,
                             "Can't automatically assign variable that is not directly assigned to a value.");
                }
                CTree* tree = ex.MakeBinary(nAssign, target, value);
                // The fixups run in this order, phantom names first, then l-values, then types,
                // before any code is generated.
                ex.FixupPhantoms(tree);
                ex.FixuplValues(tree);
                ex.FixupTypes(tree);
                ex.GenerateCode(tree, 0, 0);
                NextToken(tok); // the ";"
                top.MoveCode(from, top.globalInit, kGlobalInitializerSize);
                break;
            }
            default:
                // Other keywords fail with a free-text message; any other token raises
                // ERR_WB_INITIAL_TOKEN.
                if (IsTopLevelKeyword(t.m_iKind))
                {
                    FailWith(err, "WebDriver_Error -> Not ready to handle anything else");
                }
                err.Raise(ERR_WB_INITIAL_TOKEN);
                break;
            }
        }
    }
    catch (const ErrType& e)
    {
        // The report is rebuilt from the thread's token position: where the error arose, or the
        // position set above for NUL bytes and for includes that could not be opened.
        m_iLastError = e.m_iErr;
        m_sLastErrorText = ErrorText(e.m_iErr);
        m_iLastErrorLine = ThreadTokenPosition().m_iLine;
        m_iLastErrorColumn = ThreadTokenPosition().m_iTokenColumn;
        const char* include = tok.IncludeName();
        // An error inside an include names that include; otherwise the source file in file mode,
        // or "" for a text.
        m_sLastErrorFile = include ? include : (mode == kModeFile && !m_bTextAsFile ? m_sSourceFile : "");
        if (mode == kModeContinue)
        {
            // Continue mode cuts the image back to its length at the start, dropping the partial
            // code; in file mode the program is deleted with `fresh`.
            image.TruncateCode(codeAtStart);
        }
        try
        {
            // Propagate may throw again toward an outer scope; that throw is swallowed, so Compile
            // answers null on any caught compile error.
            err.Propagate();
        }
        catch (const ErrType&)
        {}
        return nullptr;
    }
}

std::unique_ptr<Program> Compiler::CompileFile(const std::string& path)
{
    SetSourceFile(path);
    // Cleared so that Compile reads the file and not the stored text.
    m_bTextAsFile = false;
    return std::unique_ptr<Program>(Compile(kModeFile, nullptr));
}

std::unique_ptr<Program> Compiler::CompileText(const std::string& text)
{
    SetSourceText(text);
    // Set for this call only: the text is compiled as a whole program, and the flag is reset
    // afterwards so later file compiles read from disk.
    m_bTextAsFile = true;
    std::unique_ptr<Program> p(Compile(kModeFile, nullptr));
    m_bTextAsFile = false;
    return p;
}

bool Compiler::CompileContinue(Program& program, const std::string& text)
{
    SetSourceText(text);
    // The text is compiled into `program`; true when Compile answered it.
    return Compile(kModeContinue, &program) != nullptr;
}

} // namespace script
