/*
 * Maps error numbers to catalogue texts and builds the per-thread report shown for an error. Each
 * stored text starts with a bracketed tag. Fixed character positions in that tag give the fatal
 * flag and the severity digit, and its name part after the hyphen becomes the lowercased error
 * name in reports. ErrorText puts the thread's current token line and column in front of the
 * message and keeps the result in a thread-local buffer that the next report overwrites.
 */
#include "script/compiler/ErrorCatalogue.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "script/compiler/Error.h"
#include "script/compiler/TokenPosition.h"

namespace script {

namespace {

struct CatalogueEntry
{
    int m_iNumber;
    const char* m_sText;
};

// The stored texts, exactly as the system has always shown them.
const CatalogueEntry kCatalogue[] = {
    {-4, "[LF/P0-ERR_CLEAN_EXIT] Clean & Safe Exit."},
    {-3, "[LF/W1-ERR_TEMP] Temp Error."},
    {1, "[LF/S0-ERR_CREATE_NODE] Couldn't create a CTree."},
    {2, "[LF/P0-ERR_PARENT_EXISTS] Tried to create a parent node, but parent already exists."},
    {3, "[LF/W1-ERR_TOKEN_TOO_LARGE] Input String is too large."},
    {4098, "[LF/W1-ERR_TOKEN_EOL_INT] Found premature EOF."},
    {4099, "[LF/W1-ERR_TOKEN_STRING_EOF] Couldn't find matching quote in string."},
    {4100, "[LF/W1-ERR_TOKEN_SQUOTE_MISMATCH] Couldn't find mathcing sinqle-quote."},
    {4101, "[LF/W1-ERR_TOKEN_STRING_EOL] Found newline (CR/LF) in string."},
    {4102, "[L1/W1-ERR_TOKEN_UNKNOWN_CHAR] Unrecognized character/garbage in input stream."},
    {4103, "[L1/W1-ERR_TOKEN_NOT_NUMBER] Number has garbage in it."},
    {4104, "[L1/W1-ERR_TOKEN_NOT_BINARY_NUMBER] Apparent Binary Number has garbage in it."},
    {4105, "[L1/W1-ERR_TOKEN_NOT_HEX_NUMBER] Hex number has garbage in it."},
    {4106, "[L1/W1-ERR_TOKEN_NUMBER_TOO_LARGE] Number is too large."},
    {4107, "[LF/S1-ERR_TOKEN_COULDNT_ALLOCATE] Couldn't allocate memory in CToken."},
    {4108, "[L1/W1-ERR_TOKEN_BAD_TOKEN] Couldn't resolve input stream (i.e. bad token)."},
    {4109,
     "[LF/P0-ERR_TOKEN_BAD_NODE] Couldn't Identify token from Token Translate List (programmer error)."},
    {4110, "[LF/P0-ERR_NODE_BAD_NODE] Couldn't resolve Token->Node (programmer error)."},
    {4111, "[LF/P0-ERR_NODE_MISMATCH] Node Table Mismatch (Programmer Error)."},
    {4112, "[LF/S0-ERR_VAR_ALLOC] Couldn't allocate space for vars (System Error)."},
    {4113, "[LF/U0-ERR_WB_INITIAL_TOKEN] Was expecting Var, Function, Procedure, or Begin to start program."},
    {4114, "[LW/W1-ERR_VAR_IN_VAR] Found Var declaration when already in Var block."},
    {4115, "[LW/W2-ERR_VAR_TOKEN_UNREC] Found Unrecognized text in Var block."},
    {4116, "[LF/W2-ERR_BAR_BAD_VARSTRING] Vars start with numbers or contain certain characers such as '%%', "
           "'#', '!', etc."},
    {4117, "[LW/W1-ERR_VAR_NUM_START] Variable names cannot start with numbers."},
    {4118, "[LW/W1-ERR_VAR_HIDDEN_CHAR] Variable name contains hidden characters in it."},
    {4119, "[LW/W1-ERR_VAR_OP_IN_VARNAME] Variable name contains illegal character(s)."},
    {4120, "[LW/W1-ERR_VAR_EXPECTED_VDELIM] Expected ':' after variable declaration."},
    {4121, "[LW/W1-ERR_VAR_EXPECTED_TYPE] Expected variable type (i.e. Integer, Long, etc.) after ':'"},
    {4122, "[LW/W1-ERR_EXPECTED_SEMICOLON] Expected semicolon or assignment."},
    {4124, "[LF/W1-ERR_PROG_PAST_DELETE] Passed a cError->Delete()."},
    {4125, "[LF/W1-ERR_PREMATURE_EOF] Premature EOF."},
    {4127, "[LF/W1-ERR_EMPTY_PARENS] Empty Expressions not allowed (i.e. '()')"},
};

// The report buffer of this thread: overwritten by each report.
thread_local std::string tReport;

} // namespace

// A linear search that answers the first entry with that number, or nullptr for numbers not
// listed, such as the free-text -2.
const char* CatalogueText(int iNumber)
{
    for (const CatalogueEntry& e : kCatalogue)
    {
        if (e.m_iNumber == iNumber)
            return e.m_sText;
    }
    return nullptr;
}

bool IsFatalError(int iNumber)
{
    const char* s = CatalogueText(iNumber);
    // The character after "[L" decides: "[LF/..." is fatal, while "[L1/..." and "[LW/..." are not;
    // unlisted numbers are never fatal.
    return s != nullptr && s[2] == 'F';
}

int ErrorSeverity(int iNumber)
{
    const char* s = CatalogueText(iNumber);
    // The digit at index 5: "[LF/P0-" gives 0, "[LF/W1-" gives 1, "[LW/W2-" gives 2; unlisted
    // numbers give 0.
    return s != nullptr ? s[5] - '0' : 0;
}

const char* ErrorText(int iNumber)
{
    // The position is the thread's current one, so the report describes wherever the tokenizer
    // stands when the report is built.
    const TokenPosition& pos = ThreadTokenPosition();
    if (iNumber == ERR_FREE_TEXT)
    {
        // A free-text error reports the stored message alone, without a position.
        tReport = FreeTextMessage();
        return tReport.c_str();
    }
    const char* s = CatalogueText(iNumber);
    char buf[512];
    if (s == nullptr)
    {
        // An unlisted number is shown in decimal and hex, with the column as stored: 4123 gives
        // "Unknown Error #4123 (0x101b).".
        std::snprintf(buf, sizeof buf, "Line #%d (Col %d): Unknown Error #%d (0x%.4x).", pos.m_iLine,
                      pos.m_iTokenColumn, iNumber, static_cast<unsigned>(iNumber));
        tReport = buf;
        return tReport.c_str();
    }
    // "[Lx/Ky-NAME] message": the name runs from after the hyphen to the bracket.
    const char* pName = std::strchr(s, '-') + 1;
    const char* pClose = std::strchr(pName, ']');
    // For "[LF/W1-ERR_TEMP] Temp Error." the name "ERR_TEMP" becomes "err_temp", and the message
    // is the text after the bracket, leading space included.
    std::string sName(pName, pClose);
    for (char& c : sName)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Catalogue reports show the column one higher than stored; a report longer than the 512-byte
    // buffer is cut by snprintf.
    std::snprintf(buf, sizeof buf, "Line #%d (col %d):\n-->%s\n(error name = %s)\n", pos.m_iLine,
                  pos.m_iTokenColumn + 1, pClose + 1, sName.c_str());
    // Copied into the thread's buffer so that the answered pointer stays valid until the next
    // report on this thread.
    tReport = buf;
    return tReport.c_str();
}

} // namespace script
