#pragma once
// The error catalogue: every numbered error the script compiler, the virtual
// machine, the downloader and the toolkit's parsers can raise, with its stored
// text, and the formatted report the script writer sees.
//
// Each stored text reads "[Lx/Ky-NAME] message":
//   x  = F (fatal: leaves even soft scopes), 1 or W
//   K  = P programmer error, S system, W script writer, U usage
//   y  = severity digit (what Raise answers when the error does not throw)
// The texts are the system's own and are kept exactly as they stand.

namespace script {

enum ErrNum : int
{
    ERR_CLEAN_EXIT = -4,
    ERR_TEMP = -3,
    ERR_FREE_TEXT = -2, // the free-text message of the failure; no catalogue entry
    ERR_NONE = 0,
    ERR_CREATE_NODE = 1,
    ERR_PARENT_EXISTS = 2,
    ERR_TOKEN_TOO_LARGE = 3,
    ERR_TOKEN_EOL_INT = 4098,
    ERR_TOKEN_STRING_EOF = 4099,
    ERR_TOKEN_SQUOTE_MISMATCH = 4100,
    ERR_TOKEN_STRING_EOL = 4101,
    ERR_TOKEN_UNKNOWN_CHAR = 4102,
    ERR_TOKEN_NOT_NUMBER = 4103,
    ERR_TOKEN_NOT_BINARY_NUMBER = 4104,
    ERR_TOKEN_NOT_HEX_NUMBER = 4105,
    ERR_TOKEN_NUMBER_TOO_LARGE = 4106,
    ERR_TOKEN_COULDNT_ALLOCATE = 4107,
    ERR_TOKEN_BAD_TOKEN = 4108,
    ERR_TOKEN_BAD_NODE = 4109,
    ERR_NODE_BAD_NODE = 4110,
    ERR_NODE_MISMATCH = 4111,
    ERR_VAR_ALLOC = 4112,
    ERR_WB_INITIAL_TOKEN = 4113,
    ERR_VAR_IN_VAR = 4114,
    ERR_VAR_TOKEN_UNREC = 4115,
    ERR_BAR_BAD_VARSTRING = 4116,
    ERR_VAR_NUM_START = 4117,
    ERR_VAR_HIDDEN_CHAR = 4118,
    ERR_VAR_OP_IN_VARNAME = 4119,
    ERR_VAR_EXPECTED_VDELIM = 4120,
    ERR_VAR_EXPECTED_TYPE = 4121,
    ERR_EXPECTED_SEMICOLON = 4122,
    // 4123: no entry
    ERR_PROG_PAST_DELETE = 4124,
    ERR_PREMATURE_EOF = 4125,
    // 4126: no entry
    ERR_EMPTY_PARENS = 4127,
};

// The stored text of a catalogue number, or nullptr when the number has no
// entry (-2, 0, 4123, 4126 and every number not listed above).
const char* CatalogueText(int iNumber);

// True when the stored text's class is fatal (its third character is 'F').
// Free-text failures and numbers without an entry are never fatal.
bool IsFatalError(int iNumber);

// The severity digit of the stored text (its sixth character); 0 without an entry.
int ErrorSeverity(int iNumber);

// The report shown to the script writer, built in this thread's report buffer
// (overwritten by the next report on the same thread):
//   -2                 the free-text message itself
//   catalogue number   "Line #%d (col %d):\n-->%s\n(error name = %s)\n"
//                      (line counter, token-start column + 1, message with its
//                      leading blank, lower-case name)
//   any other number   "Line #%d (Col %d): Unknown Error #%d (0x%.4x)."
//                      (line counter, token-start column, number, number)
const char* ErrorText(int iNumber);

} // namespace script
