// The tokenizer: kinds, literals, names, comments, includes, replacement tables.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "script/compiler/CToken.h"
#include "script/compiler/Error.h"
#include "script/compiler/TokenPosition.h"

using namespace script;

namespace {

// A small stand-in for the compiler's names.
class FakeScope : public TokenScope
{
public:
    // Keys are stored upper-cased and Upper is applied to each lookup, so variables are found in
    // any case. The pointer returned is to the mapped int, whose address std::map keeps fixed, so
    // tests can compare it with a token's m_pRef.
    std::map<std::string, int> m_Vars; // upper-case name -> entry
    void* FindVariable(const char* sName) override
    {
        auto it = m_Vars.find(Upper(sName));
        return it == m_Vars.end() ? nullptr : &it->second;
    }
    // The cast to unsigned char keeps high bytes, which are negative as plain char, within the
    // range std::toupper accepts.
    static std::string Upper(std::string s)
    {
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
};

class FakeContext : public TokenContext
{
public:
    std::map<std::string, int> m_Funcs;
    std::set<std::string> m_Namespaces;
    std::vector<std::string> m_Strings;
    // A hundred entries are made up front and the vector is never resized, so the addresses handed
    // out stay valid.
    std::vector<int> m_StringEntries = std::vector<int>(100);
    bool HasFunctions() override { return !m_Funcs.empty(); }
    void* FindFunction(const char* sName) override
    {
        auto it = m_Funcs.find(FakeScope::Upper(sName));
        return it == m_Funcs.end() ? nullptr : &it->second;
    }
    bool HasNamespaces() override { return !m_Namespaces.empty(); }
    bool IsNamespace(const char* sName) override { return m_Namespaces.count(FakeScope::Upper(sName)) != 0; }
    // The text is taken with the given length, not up to a NUL. Each call returns the entry at the
    // new string count modulo 100, and tests only check that it is not null.
    void* DeclareGlobalString(const char* sText, int iLength) override
    {
        m_Strings.emplace_back(sText, static_cast<size_t>(iLength));
        return &m_StringEntries[m_Strings.size() % 100];
    }
};

// Holds one record per token read, copied out of the tokenizer, together with the text the token
// had at that moment; Kinds pulls out the kinds for comparison with a whole list.
struct Lexed
{
    std::vector<Token> m_Tokens;
    std::vector<std::string> m_Texts;
    int m_iErr = 0;          // the error that ended the text, 0 when it reached tEOF
    std::string m_sFreeText; // for -2
    int m_iErrLine = 0;

    std::vector<int> Kinds() const
    {
        std::vector<int> v;
        for (const Token& t : m_Tokens)
            v.push_back(t.m_iKind);
        return v;
    }
};

// Reads the whole text (up to 1,000 tokens) in a throwing scope.
Lexed Lex(const std::string& sText, TokenScope* pScope = nullptr, TokenContext* pContext = nullptr,
          const TokenOp* pOps = nullptr, const TokenKeyword* pKeywords = nullptr, int iOps = 0)
{
    Lexed out;
    // Each text starts from fresh position counters, so line numbers from an earlier case do not
    // carry over.
    ResetTokenPosition();
    // The tokenizer reads sText's buffer in place; sText outlives it, since both live until Lex
    // returns.
    CToken tok(sText.c_str(), pScope);
    tok.SetContext(pContext);
    // Without tables, the default operator and keyword tables stay in force.
    if (pOps != nullptr || pKeywords != nullptr)
        tok.SetTables(pOps, pKeywords, iOps);
    // This error scope makes a tokenizer error throw ErrType, caught below, instead of making
    // GetToken return null as a soft scope does.
    cError err("Test");
    try
    {
        // The cap ends the loop even if tEOF never comes.
        for (int i = 0; i < 1000; ++i)
        {
            Token* t = tok.GetToken();
            // GetToken hands back the tokenizer's current record, which the next call overwrites,
            // so the token is copied.
            out.m_Tokens.push_back(*t);
            out.m_Texts.emplace_back(tok.Text());
            if (t->m_iKind == tEOF)
                break;
        }
    }
    catch (const ErrType& e)
    {
        out.m_iErr = e.m_iErr;
        out.m_sFreeText = FreeTextMessage();
        // The line is read from the thread's position at the time of the throw, which is where the
        // error arose.
        out.m_iErrLine = ThreadTokenPosition().m_iLine;
    }
    return out;
}

// Every call makes sure the directory exists, so any test may be the first to write there.
std::string TempDir()
{
    auto p = std::filesystem::temp_directory_path() / ("qv_token_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p.string();
}

// Removes this process's files when the tests end.
struct TempDirCleanup
{
    // As a global, this runs once at program exit. TempDir makes the directory again if needed,
    // and remove_all with an error_code ignores failures.
    ~TempDirCleanup()
    {
        std::error_code ec;
        std::filesystem::remove_all(TempDir(), ec);
    }
} gTempDirCleanup;

std::string WriteFile(const std::string& sName, const std::string& sContent)
{
    std::string sPath = TempDir() + "/" + sName;
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    std::ofstream(sPath, std::ios::binary) << sContent;
    return sPath;
}

class Messages : public ::testing::Test
{
protected:
    // Each message the tokenizer sends goes into m_Lines, so tests can compare the whole list.
    void SetUp() override
    {
        SetMessageSink([this](std::string_view s) { m_Lines.emplace_back(s); });
    }
    // The sink is cleared so that no later message reaches a fixture that no longer exists.
    void TearDown() override { SetMessageSink(nullptr); }
    std::vector<std::string> m_Lines;
};

} // namespace

TEST(Tokenizer, EmptyBlankAndCommentOnlyTextsEndAtOnce)
{
    // Control bytes and bytes with the high bit set are skipped like blanks, so the last text also
    // ends at once.
    for (const char* s :
         {"", "   \t\r\n  ", "/* a\n b */", "// line\n", "  /* a */ // b\n /**/ \n", "\x01\x1f\x80\xff"})
    {
        Lexed l = Lex(s);
        EXPECT_EQ(l.m_iErr, 0) << s;
        ASSERT_EQ(l.Kinds(), std::vector<int>{tEOF}) << s;
    }
}

TEST(Tokenizer, DefaultOperatorTable)
{
    struct
    {
        const char* sText;
        std::vector<int> kinds;
    } cases[] = {
        {"x:=1", {tNone, tAssign, tNum, tEOF}},
        {"a<>b", {tNone, tNotEqual, tNone, tEOF}},
        {"&&", {tAnd, tAnd, tEOF}}, // the first prefix wins
        {"||", {tOrIf, tEOF}},
        {"+ - * / & ^ % ( ) { } : ; == < > @ ,",
         {tAdd, tSub, tMul, tDiv, tAnd, tXor, tMod, tLParen, tRParen, tBegin, tEnd, tColon, tDelimExpr,
          tEqual, tLess, tGreater, tTakeAddr, tComma, tEOF}},
        {"(-x)", {tLParen, tSub, tNone, tRParen, tEOF}},
        {"a:=(b)", {tNone, tAssign, tLParen, tNone, tRParen, tEOF}},
        {"f();", {tNone, tLParen, tRParen, tDelimExpr, tEOF}},
    };
    for (const auto& c : cases)
    {
        Lexed l = Lex(c.sText);
        EXPECT_EQ(l.m_iErr, 0) << c.sText;
        EXPECT_EQ(l.Kinds(), c.kinds) << c.sText;
    }
    Lexed l = Lex("x:=(y)");
    // The tEOF token has empty text.
    EXPECT_EQ(l.m_Texts, (std::vector<std::string>{"x", ":=", "(", "y", ")", ""}));
}

TEST(Tokenizer, BadCharactersAndOperators)
{
    struct
    {
        const char* sText;
        int iErr;
        // The number of tokens that came back before the error was thrown; Lex keeps only those.
        size_t iTokensBefore;
    } cases[] = {
        {"a!=b", ERR_TOKEN_UNKNOWN_CHAR, 1}, // '!' is in neither class
        {"a\\b", ERR_TOKEN_UNKNOWN_CHAR, 1},
        {"a?b", ERR_TOKEN_UNKNOWN_CHAR, 1},
        {"a `b", ERR_TOKEN_UNKNOWN_CHAR, 1},
        {"a<=b", ERR_TOKEN_BAD_TOKEN, 2}, // '<' then a run "=" that matches nothing
        {"a>=b", ERR_TOKEN_BAD_TOKEN, 2},
        {"a.b", ERR_TOKEN_BAD_TOKEN, 1},
        {"#", ERR_TOKEN_BAD_TOKEN, 0},
        {"\xfd", 0, 1}, // a blank where blanks are skipped
    };
    for (const auto& c : cases)
    {
        Lexed l = Lex(c.sText);
        EXPECT_EQ(l.m_iErr, c.iErr) << c.sText;
        EXPECT_EQ(l.m_Tokens.size(), c.iTokensBefore) << c.sText;
    }
}

TEST(Tokenizer, KeywordsIgnoreCaseAndMatchWholeWords)
{
    struct
    {
        const char* sText;
        int iKind;
    } cases[] = {
        {"VAR", tVarBlock},
        {"vars", tVarBlock},
        {"Procedure", tFunction},
        {"function", tFunction},
        {"OVERLOAD", tOverload},
        {"thread", tThread},
        {"begin", tBegin},
        {"Return", tReturn},
        {"div", tDiv},
        {"for", tFor},
        {"repeat", tRepeat},
        {"until", tUntil},
        {"to", tTo},
        {"do", tDo},
        {"if", tIf},
        {"then", tThen},
        {"else", tElse},
        {"step", tStep},
        {"end", tEnd},
        {"stopcalc", tStopCalc},
        {"Integer", tInteger},
        {"int", tInteger},
        {"long", tLong},
        {"unsigned", tUnsigned},
        {"char", tChar},
        {"mod", tMod},
        {"not", tNot},
        {"include", tInclude},
        {"or", tOr},
        {"and", tAnd},
        {"orif", tOrIf},
        {"andif", tAndIf},
        {"stopcompile", tStopCompile},
        {"BEGINX", tNone},
        {"INTEGERS", tNone},
        {"_VAR", tNone},
        {"Foo", tNone},
        {"B\xc5GIN", tBegin}, // the high bit is cleared before comparing
    };
    // Only the first token is checked. Words that merely begin or end like a keyword stay plain
    // names of kind tNone.
    for (const auto& c : cases)
    {
        Lexed l = Lex(c.sText);
        ASSERT_EQ(l.m_iErr, 0) << c.sText;
        EXPECT_EQ(l.m_Tokens[0].m_iKind, c.iKind) << c.sText;
    }
}

TEST(Tokenizer, FollowWords)
{
    struct
    {
        const char* sText;
        std::vector<int> kinds;
    } cases[] = {
        {"a OR IF b", {tNone, tOrIf, tNone, tEOF}},
        {"a and if b", {tNone, tAndIf, tNone, tEOF}},
        {"a & if b", {tNone, tAndIf, tNone, tEOF}},
        {"OR IFX", {tOrIf, tNone, tEOF}}, // only the start of the word is compared
        {"a OR b", {tNone, tOr, tNone, tEOF}},
        {"a OR I", {tNone, tOr, tNone, tEOF}},
        {"a OR", {tNone, tOr, tEOF}},
    };
    // OR or AND, or the & operator, followed by the word IF gives one token, tOrIf or tAndIf.
    // Without IF, OR stays tOr and the next word is read normally.
    for (const auto& c : cases)
    {
        Lexed l = Lex(c.sText);
        EXPECT_EQ(l.m_iErr, 0) << c.sText;
        EXPECT_EQ(l.Kinds(), c.kinds) << c.sText;
    }
    Lexed l = Lex("OR IFX");
    // Only IF is taken from IFX, so the rest, X, becomes the next token.
    EXPECT_EQ(l.m_Texts[1], "X");

    // A follow word that is not there leaves the counters where they were.
    l = Lex("a OR\n\nb");
    ASSERT_EQ(l.Kinds(), (std::vector<int>{tNone, tOr, tNone, tEOF}));
    EXPECT_EQ(l.m_Tokens[2].m_iLine, 3);
}

TEST(Tokenizer, IntegerLiterals)
{
    struct
    {
        const char* sText;
        uint32_t uValue;
        int iErr;
    } cases[] = {
        {"0", 0, 0},
        {"42", 42, 0},
        {"0x1F", 31, 0},
        {"0xff", 255, 0},
        {"4k", 4096, 0},
        {"1010b", 10, 0},
        {"10L", 10, 0},
        {"10U", 10, 0},
        {"101bk", 5 * 1024, 0},
        {"1bUkL", 1024, 0},
        {"0x1b", 1, 0}, // a final lower-case b reads as binary even after 0x
        {"4294967295", 4294967295u, 0},
        {"0xFFFFFFFF", 0xFFFFFFFFu, 0},
        {"00000000000000000000000000000011111111111111111111111111111111b", 0xFFFFFFFFu, 0},
        {"4194304k", 0, 0}, // k shifts within 32 bits
        {"0X10", 0, ERR_TOKEN_NOT_NUMBER},
        {"12a", 0, ERR_TOKEN_NOT_NUMBER},
        {"10Lk", 0, ERR_TOKEN_NOT_NUMBER}, // suffixes only in the order b, U, k, L
        {"4294967296", 0, ERR_TOKEN_NUMBER_TOO_LARGE},
        {"99999999999999999999999", 0, ERR_TOKEN_NUMBER_TOO_LARGE},
        {"0x1G", 0, ERR_TOKEN_NOT_HEX_NUMBER},
        {"0x123456789", 0, ERR_TOKEN_NUMBER_TOO_LARGE},
        {"0x012345678", 0, ERR_TOKEN_NUMBER_TOO_LARGE}, // leading zeros count
        {"102b", 0, ERR_TOKEN_NOT_BINARY_NUMBER},
        {"111111111111111111111111111111111b", 0, ERR_TOKEN_NUMBER_TOO_LARGE},
    };
    // Worked values: 101bk is binary 101, which is 5, times 1,024. 4194304k is 2^22 times 2^10 and
    // wraps to 0 in 32 bits instead of failing. An upper-case 0X is not a hex prefix.
    for (const auto& c : cases)
    {
        Lexed l = Lex(c.sText);
        EXPECT_EQ(l.m_iErr, c.iErr) << c.sText;
        if (c.iErr == 0)
        {
            ASSERT_EQ(l.Kinds(), (std::vector<int>{tNum, tEOF})) << c.sText;
            EXPECT_EQ(l.m_Tokens[0].m_uValue, c.uValue) << c.sText;
            EXPECT_EQ(l.m_Tokens[0].m_uValueHigh, 0u);
            // Without a scope, a number gets no type code; with one attached, as just below, a
            // plain number is typed int.
            EXPECT_EQ(l.m_Tokens[0].m_iType, kTypeCodeNone) << "no scope attached";
        }
    }
    FakeScope scope;
    Lexed l = Lex("7", &scope);
    EXPECT_EQ(l.m_Tokens[0].m_iType, kTypeCodeInt);

    // A run of more than 100 characters is no number (leading zeros keep it in range).
    EXPECT_EQ(Lex(std::string(100, '0')).m_iErr, 0);
    EXPECT_EQ(Lex(std::string(101, '0')).m_iErr, ERR_TOKEN_NOT_NUMBER);
}

TEST(Tokenizer, FloatLiterals)
{
    FakeScope scope;
    Lexed l = Lex("3.25;", &scope);
    ASSERT_EQ(l.Kinds(), (std::vector<int>{tFloat, tDelimExpr, tEOF}));
    EXPECT_FLOAT_EQ(l.m_Tokens[0].m_fValue, 3.25f);
    EXPECT_EQ(l.m_Tokens[0].m_uValue, 3u) << "the integer part stays in the value";
    EXPECT_EQ(l.m_Tokens[0].m_iType, kTypeCodeFloat);
    EXPECT_EQ(l.m_Texts[0], "3.25");

    l = Lex("0.5");
    ASSERT_EQ(l.m_iErr, 0);
    EXPECT_FLOAT_EQ(l.m_Tokens[0].m_fValue, 0.5f);
    // Without a scope, a float gets kTypeCodeFloatNoScope rather than kTypeCodeFloat.
    EXPECT_EQ(l.m_Tokens[0].m_iType, kTypeCodeFloatNoScope);

    struct
    {
        const char* sText;
        int iErr;
        const char* sFree;
    } bad[] = {
        {"3.x", -2, "Couldn't convert number to float"},
        {"1.5e3", ERR_TOKEN_NOT_NUMBER, ""}, // no exponent: the fraction run 5e3 is no number
        {"1.2.3", -2, "Couldn't convert number to float"},
        {"1.'a'", -2, "Couldn't convert number to float"},
        {"1.", -2, "Couldn't convert number to float"},
    };
    // Every bad case fails with the free-text code -2 and the same message, except 1.5e3: there
    // the run after the dot, 5e3, first fails as a number.
    for (const auto& c : bad)
    {
        Lexed b = Lex(c.sText);
        EXPECT_EQ(b.m_iErr, c.iErr) << c.sText;
        if (c.iErr == -2)
        {
            EXPECT_EQ(b.m_sFreeText, c.sFree) << c.sText;
        }
    }
    // An integer part of 98 zeros and a 1, 99 characters, is refused with a free-text error; one
    // zero fewer, 98 characters, is accepted.
    Lexed longInt = Lex(std::string(98, '0') + "1.5");
    EXPECT_EQ(longInt.m_iErr, -2);
    EXPECT_EQ(longInt.m_sFreeText, "Programmer Fault -- Found number > 99 chars.  Report to Orrery Works.");
    EXPECT_EQ(Lex(std::string(97, '0') + "1.5").m_iErr, 0);
}

TEST(Tokenizer, CharacterLiterals)
{
    Lexed l = Lex("'A' '' 'z'");
    ASSERT_EQ(l.Kinds(), (std::vector<int>{tNum, tNum, tNum, tEOF}));
    // A character literal is a tNum with the char type code and the byte's value, 65 for A; an
    // empty pair of quotes gives 0.
    EXPECT_EQ(l.m_Tokens[0].m_uValue, 65u);
    EXPECT_EQ(l.m_Tokens[0].m_iType, kTypeCodeChar);
    EXPECT_EQ(l.m_Tokens[1].m_uValue, 0u);
    EXPECT_EQ(l.m_Tokens[2].m_uValue, 122u);

    l = Lex("'\xe9'");
    EXPECT_EQ(l.m_Tokens[0].m_uValue, 0xFFFFFFE9u) << "the byte is sign-extended";

    // More than one character, or a quote that never closes, is an error with the same free-text
    // message.
    for (const char* s : {"'AB'", "'", "'A", "x := 'A"})
    {
        Lexed b = Lex(s);
        EXPECT_EQ(b.m_iErr, -2) << s;
        EXPECT_EQ(b.m_sFreeText, "Invalid character.") << s;
    }
}

TEST(Tokenizer, StringLiteralsBecomeGlobalConstants)
{
    FakeContext ctx;
    // Literals separated only by blanks and a line feed join into one. "ab" and "cd" reach the
    // context once, as "abcd", and the token is a tVar that refers to the entry the context
    // returned.
    Lexed l = Lex("x := \"ab\"  \n \"cd\";", nullptr, &ctx);
    ASSERT_EQ(l.m_iErr, 0);
    ASSERT_EQ(l.Kinds(), (std::vector<int>{tNone, tAssign, tVar, tDelimExpr, tEOF}));
    ASSERT_EQ(ctx.m_Strings, std::vector<std::string>{"abcd"});
    EXPECT_NE(l.m_Tokens[2].m_pRef, nullptr);
    EXPECT_EQ(l.m_Texts[2], "abcd");

    ctx.m_Strings.clear();
    l = Lex("\"a\\nb\" \"\"", nullptr, &ctx);
    // The empty literal joins nothing, so only one string is declared.
    EXPECT_EQ(ctx.m_Strings, std::vector<std::string>{"a\\nb"}) << "no escapes: the compiler converts \\n";

    l = Lex("\"no context\"");
    ASSERT_EQ(l.Kinds(), (std::vector<int>{tVar, tEOF}));
    // With no context, no string is declared and the token has no reference.
    EXPECT_EQ(l.m_Tokens[0].m_pRef, nullptr);

    struct
    {
        std::string sText;
        const char* sFree;
    } bad[] = {
        {"\"ab\ncd\"", "Found CR or LF while looking for string"},
        {"\"ab\rcd\"", "Found CR or LF while looking for string"},
        {"\"abc", "Found EOF while looking for string."},
        {"\"ab\" \"cd", "Found EOF while looking for string."},
        {"\"" + std::string(10000, 'x') + "\"", "Exceeded static char array bounds"},
        {"\"" + std::string(5000, 'x') + "\" \"" + std::string(5000, 'y') + "\"",
         "Exceeded static char array bounds"},
    };
    // The last case shows that the bound holds for the joined text: two literals of 5,000
    // characters overflow together, though neither does alone.
    for (const auto& c : bad)
    {
        Lexed b = Lex(c.sText, nullptr, &ctx);
        EXPECT_EQ(b.m_iErr, -2) << c.sText.substr(0, 20);
        EXPECT_EQ(b.m_sFreeText, c.sFree) << c.sText.substr(0, 20);
    }

    ctx.m_Strings.clear();
    l = Lex("\"" + std::string(9999, 'x') + "\"", nullptr, &ctx);
    ASSERT_EQ(l.m_iErr, 0);
    ASSERT_EQ(ctx.m_Strings.size(), 1u);
    EXPECT_EQ(ctx.m_Strings[0].size(), 9999u);
    // The context receives all 9,999 characters, while the token text keeps only the first
    // kMaxRawStringText of them.
    EXPECT_EQ(l.m_Texts[0].size(), static_cast<size_t>(kMaxRawStringText));
}

TEST(Tokenizer, RawStringForIncludeNames)
{
    FakeContext ctx;
    ResetTokenPosition();
    std::string sLong(300, 'n');
    std::string sText = "INCLUDE \"file.inc\"; \"" + sLong + "\"; \"x\"";
    CToken tok(sText.c_str());
    tok.SetContext(&ctx);
    EXPECT_EQ(tok.GetToken()->m_iKind, tInclude);
    // SetRawString makes the next GetToken return a string literal as tRawString and declares
    // nothing in the context.
    tok.SetRawString();
    Token* t = tok.GetToken();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_iKind, tRawString);
    EXPECT_STREQ(tok.Text(), "file.inc");
    EXPECT_EQ(tok.GetToken()->m_iKind, tDelimExpr);
    tok.SetRawString();
    EXPECT_EQ(tok.GetToken()->m_iKind, tRawString);
    // Raw text is cut to kMaxRawStringText characters, here from 300.
    EXPECT_EQ(std::string(tok.Text()), sLong.substr(0, kMaxRawStringText));
    EXPECT_TRUE(ctx.m_Strings.empty());
    EXPECT_EQ(tok.GetToken()->m_iKind, tDelimExpr);
    EXPECT_EQ(tok.GetToken()->m_iKind, tVar) << "raw mode holds for one call";
    // The ordinary literal after it is declared, so the count goes from none to one.
    EXPECT_EQ(ctx.m_Strings.size(), 1u);
}

TEST(Tokenizer, CommentsAndTheEndOfTheText)
{
    // "* /" with a blank in between does not close the comment, so y is skipped along with x.
    Lexed l = Lex("a /* x * / y */ b // c\n d");
    EXPECT_EQ(l.m_Texts, (std::vector<std::string>{"a", "b", "d", ""}));
    l = Lex("a /* 1\n2\n3 */ b");
    ASSERT_EQ(l.m_iErr, 0);
    // b comes after two line feeds inside the comment, so the comment's lines are counted.
    EXPECT_EQ(l.m_Tokens[1].m_iLine, 3);

    for (const char* s : {"x := 1; // last line", "x /* never closed", "//", "/*/"})
    {
        Lexed b = Lex(s);
        EXPECT_EQ(b.m_iErr, ERR_TOKEN_EOL_INT) << s;
    }
    EXPECT_STREQ(CatalogueText(ERR_TOKEN_EOL_INT), "[LF/W1-ERR_TOKEN_EOL_INT] Found premature EOF.");
}

TEST(Tokenizer, RunsLongerThan200FailAsTooLarge)
{
    // The limit covers a run of any class: 200 name characters pass, while 201 fail, and so do 201
    // semicolons.
    EXPECT_EQ(Lex(std::string(200, 'a')).m_iErr, 0);
    EXPECT_EQ(Lex(std::string(201, 'a')).m_iErr, ERR_TOKEN_TOO_LARGE);
    EXPECT_EQ(Lex(std::string(201, ';')).m_iErr, ERR_TOKEN_TOO_LARGE);
}

TEST(Tokenizer, HighBytes)
{
    Lexed l = Lex("\xe9x caf\xe9");
    ASSERT_EQ(l.m_iErr, 0);
    // Taken as signed, a high byte is a blank before a token and a name byte inside one.
    EXPECT_EQ(l.m_Texts, (std::vector<std::string>{"x", "caf\xe9", ""}));
    EXPECT_EQ(Lex("a\xfd").m_iErr, 0);
}

TEST(Tokenizer, NamesResolveThroughScopeFunctionsAndNamespaces)
{
    FakeScope scope;
    scope.m_Vars["COUNT"] = 1;
    scope.m_Vars["WINDOW.HANDLE"] = 2;
    FakeContext ctx;
    ctx.m_Funcs["PRINT"] = 3;
    ctx.m_Funcs["WINDOW.CLOSE"] = 4;
    ctx.m_Namespaces = {"WINDOW", "BITMAP"};

    // count is a variable and Print a function. Window.Close and Window.Handle are looked up
    // joined, as one name with its dot. Window.Nope is not known, so Window stands alone as a
    // namespace and reading fails at the dot, before bitmap or undeclared.
    Lexed l = Lex("count Print Window.Close( Window.Handle Window.Nope bitmap undeclared", &scope, &ctx);
    EXPECT_EQ(l.m_iErr, ERR_TOKEN_BAD_TOKEN) << "the '.' after an unknown qualified name is read on its own";
    ASSERT_EQ(l.Kinds(), (std::vector<int>{tVar, tFunc, tFunc, tLParen, tVar, tNamespace}));
    EXPECT_EQ(l.m_Tokens[0].m_pRef, &scope.m_Vars["COUNT"]);
    EXPECT_EQ(l.m_Tokens[1].m_pRef, &ctx.m_Funcs["PRINT"]);
    EXPECT_EQ(l.m_Tokens[2].m_pRef, &ctx.m_Funcs["WINDOW.CLOSE"]);
    EXPECT_EQ(l.m_Texts[2], "Window.Close");
    EXPECT_EQ(l.m_Tokens[4].m_pRef, &scope.m_Vars["WINDOW.HANDLE"]);
    // The text of the namespace token is just Window.
    EXPECT_EQ(l.m_Texts[5], "Window");

    // A namespace followed by a dot and then a blank acts the same way: Window stands alone, then
    // the dot fails.
    l = Lex("bitmap Window. x", &scope, &ctx);
    EXPECT_EQ(l.m_Tokens[0].m_iKind, tNamespace);
    EXPECT_EQ(l.m_Tokens[1].m_iKind, tNamespace);
    EXPECT_EQ(l.m_iErr, ERR_TOKEN_BAD_TOKEN);

    // A joined name longer than 99 characters stays at the dot with kind 0.
    l = Lex("Window." + std::string(95, 'a'), &scope, &ctx);
    ASSERT_GE(l.m_Tokens.size(), 1u);
    EXPECT_EQ(l.m_Tokens[0].m_iKind, tNone);
    EXPECT_EQ(l.m_Texts[0], "Window");

    // Keywords win over names; an empty function list is not searched.
    scope.m_Vars["BEGIN"] = 5;
    FakeContext empty;
    empty.m_Namespaces = {"PRINT"};
    // BEGIN still reads as the keyword, though it is also declared as a variable; print is a
    // namespace in this context.
    l = Lex("begin print", &scope, &empty);
    EXPECT_EQ(l.Kinds(), (std::vector<int>{tBegin, tNamespace, tEOF}));
}

TEST(Tokenizer, SeparateRecordsAndPushBack)
{
    ResetTokenPosition();
    CToken tok("alpha beta");
    // GetToken(true) returns a separate record that the caller owns and deletes, while Text and
    // UpperText still show the token just read.
    Token* pOwn = tok.GetToken(true);
    ASSERT_NE(pOwn, nullptr);
    EXPECT_NE(pOwn, &tok.Current());
    EXPECT_EQ(pOwn->m_iKind, tNone);
    EXPECT_STREQ(tok.Text(), "alpha");
    EXPECT_STREQ(tok.UpperText(), "ALPHA");
    // UngetToken puts the token back, so the next call returns it again, now in the current
    // record, at the same column.
    tok.UngetToken();
    Token* pAgain = tok.GetToken();
    EXPECT_EQ(pAgain, &tok.Current());
    EXPECT_EQ(pAgain->m_iCol, pOwn->m_iCol);
    EXPECT_STREQ(tok.Text(), "alpha");
    delete pOwn;
    EXPECT_STREQ(tok.GetToken()->m_iKind == tNone ? tok.Text() : "", "beta");
    EXPECT_EQ(tok.GetToken()->m_iKind, tEOF);
    // Putting back tEOF gives tEOF once more.
    tok.UngetToken();
    EXPECT_EQ(tok.GetToken()->m_iKind, tEOF);
}

TEST(Tokenizer, PeekForEmptyParentheses)
{
    ResetTokenPosition();
    CToken tok("f() g (x) h");
    tok.GetToken();
    // After f, the peek finds ( followed by ) and takes both, so Last is the closing parenthesis.
    EXPECT_TRUE(tok.PeekEmptyParens());
    EXPECT_EQ(tok.Last().m_iKind, tRParen);
    Token* g = tok.GetToken();
    EXPECT_STREQ(tok.Text(), "g");
    int iCol = g->m_iCol;
    // With a name inside the parentheses, the peek fails and restores g as the current token, its
    // column unchanged.
    EXPECT_FALSE(tok.PeekEmptyParens());
    EXPECT_STREQ(tok.Text(), "g") << "the current token is put back as it was";
    EXPECT_EQ(tok.Current().m_iCol, iCol);
    EXPECT_EQ(tok.GetToken()->m_iKind, tLParen);
    EXPECT_STREQ(tok.GetToken() ? tok.Text() : "", "x");
    EXPECT_EQ(tok.GetToken()->m_iKind, tRParen);
    // After ), the next token is h, not (, so the peek fails; after h, the end of the text makes
    // it fail too.
    EXPECT_FALSE(tok.PeekEmptyParens());
    EXPECT_STREQ(tok.GetToken() ? tok.Text() : "", "h");
    EXPECT_FALSE(tok.PeekEmptyParens());
    EXPECT_EQ(tok.GetToken()->m_iKind, tEOF);
}

TEST(Tokenizer, IncludesResumeWithRestoredCounters)
{
    std::string sInner = WriteFile("inner.inc", "deep\n");
    std::string sOuter = WriteFile("outer.inc", "first\n\n  second\n");
    ResetTokenPosition();
    CToken tok("a\n  b c\nd");
    EXPECT_STREQ(tok.GetToken() ? tok.Text() : "", "a");
    EXPECT_STREQ(tok.GetToken() ? tok.Text() : "", "b");
    // The counters after reading b are saved to check that they come back when the includes end.
    int iLine = ThreadTokenPosition().m_iLine;
    int iCol = ThreadTokenPosition().m_iColumn;
    EXPECT_EQ(iLine, 2);

    tok.InsertFile(sOuter.c_str());
    EXPECT_EQ(tok.IncludeDepth(), 1);
    // An open include counts its own lines from 1 and its columns from 0.
    EXPECT_EQ(ThreadTokenPosition().m_iLine, 1);
    EXPECT_EQ(ThreadTokenPosition().m_iColumn, 0);
    EXPECT_STREQ(tok.GetToken() ? tok.Text() : "", "first");
    Token* t = tok.GetToken();
    EXPECT_STREQ(tok.Text(), "second");
    EXPECT_EQ(t->m_iLine, 3);

    tok.InsertFile(sInner.c_str());
    EXPECT_EQ(tok.IncludeDepth(), 2);
    EXPECT_STREQ(tok.GetToken() ? tok.Text() : "", "deep");

    t = tok.GetToken(); // both files end; the main text goes on after "b"
    EXPECT_STREQ(tok.Text(), "c");
    EXPECT_EQ(tok.IncludeDepth(), 0);
    EXPECT_EQ(t->m_iLine, iLine);
    // The counters resume where they were after b, and reading the blank and then c moves two
    // columns.
    EXPECT_EQ(ThreadTokenPosition().m_iColumn, iCol + 2);
    t = tok.GetToken();
    EXPECT_STREQ(tok.Text(), "d");
    EXPECT_EQ(t->m_iLine, 3);
    EXPECT_EQ(tok.GetToken()->m_iKind, tEOF);
}

TEST(Tokenizer, IncludeFailures)
{
    std::string sSelf = TempDir() + "/self.inc";
    std::ofstream(sSelf) << "again\n";
    ResetTokenPosition();
    CToken tok("x");
    // As in Lex, this scope makes errors throw ErrType.
    cError err("Compile");
    try
    {
        tok.InsertFile((TempDir() + "/missing.inc").c_str());
        FAIL();
    }
    catch (const ErrType& e)
    {
        EXPECT_EQ(e.m_iErr, -2);
        EXPECT_STREQ(FreeTextMessage(), "Could not open include file.");
    }
    // A file that cannot be opened leaves the depth as it was.
    EXPECT_EQ(tok.IncludeDepth(), 0);

    // A file that keeps including itself ends with an error, not with memory exhausted.
    try
    {
        for (int i = 0; i < 1000; ++i)
        {
            // Each GetToken reads "again" from the newest copy, so no copy ends and the depth
            // grows by one each round. The copies are only six bytes each, so the depth limit is
            // reached, not the byte limit.
            tok.InsertFile(sSelf.c_str());
            tok.GetToken();
        }
        FAIL();
    }
    catch (const ErrType& e)
    {
        EXPECT_EQ(e.m_iErr, -2);
        EXPECT_STREQ(FreeTextMessage(), "Include files nested too deeply.");
    }
    // The refused copy is not pushed, so the depth stops at the limit.
    EXPECT_EQ(tok.IncludeDepth(), kMaxIncludeDepth);
}

TEST(Tokenizer, PeekAcrossTheEndOfAnInclude)
{
    std::string sInc = WriteFile("peek.inc", "f");
    ResetTokenPosition();
    CToken tok("(x)");
    tok.InsertFile(sInc.c_str());
    EXPECT_STREQ(tok.GetToken() ? tok.Text() : "", "f");
    // To look for (, the peek reads past the end of peek.inc into the main text. It finds ( then
    // x, not (), so it fails.
    EXPECT_FALSE(tok.PeekEmptyParens());
    EXPECT_EQ(tok.IncludeDepth(), 1) << "the include that ended while peeking is open again";
    EXPECT_EQ(tok.GetToken()->m_iKind, tLParen);
    // The include ends for good on this call, which returns the ( from the main text.
    EXPECT_EQ(tok.IncludeDepth(), 0);
    EXPECT_STREQ(tok.GetToken() ? tok.Text() : "", "x");
}

TEST_F(Messages, BreakCompileAndStopCompile)
{
    // BREAKCOMPILE, in any case, is dropped from the tokens and sends a line to the sink.
    // STOPCOMPILE comes back as a token and sends its own message, and reading then goes on to the
    // end.
    Lexed l = Lex("a BREAKCOMPILE b breakcompile BreakCompile c STOPCOMPILE");
    EXPECT_EQ(l.m_Texts, (std::vector<std::string>{"a", "b", "c", "STOPCOMPILE", ""}));
    EXPECT_EQ(l.m_Tokens[3].m_iKind, tStopCompile);
    EXPECT_EQ(m_Lines, (std::vector<std::string>{"BreakCompile\n", "BreakCompile\n", "BreakCompile\n",
                                                 "HardExit: Compile Stopped"}));
}

TEST_F(Messages, ErrorsAreReportedWithLineAndScope)
{
    Lexed l = Lex("a\nb\nc := 99999999999;");
    EXPECT_EQ(l.m_iErr, ERR_TOKEN_NUMBER_TOO_LARGE);
    EXPECT_EQ(l.m_iErrLine, 3);
    ASSERT_EQ(m_Lines.size(), 1u);
    // The message starts with the routine that failed and the line, then gives the catalogue text
    // and the error's name.
    EXPECT_EQ(m_Lines[0].rfind("Error @ [GetNumber()] Line #3 (col ", 0), 0u) << m_Lines[0];
    EXPECT_NE(m_Lines[0].find("--> Number is too large.\n(error name = err_token_number_too_large)\n"),
              std::string::npos);
}

TEST(Tokenizer, ErrorsStopAtASoftCallerUnlessFatal)
{
    ResetTokenPosition();
    cError soft("isValidNumber");
    // In a soft scope, an error makes GetToken return null, with either form of the call, instead
    // of throwing; the scope records that an error was raised and what its code was.
    soft.MakeSoft();
    CToken bad("# #");
    EXPECT_EQ(bad.GetToken(), nullptr);
    EXPECT_EQ(bad.GetToken(true), nullptr);
    // After both # marks have failed, the next call finds the end of the text.
    EXPECT_EQ(bad.GetToken()->m_iKind, tEOF);
    EXPECT_TRUE(soft.Raised());
    EXPECT_EQ(soft.Code(), ERR_TOKEN_BAD_TOKEN);

    CToken fatal("x // no line feed");
    EXPECT_NE(fatal.GetToken(), nullptr);
    // A line comment without a line feed gives the premature-end error, which throws even while
    // the soft scope is in place.
    EXPECT_THROW(fatal.GetToken(), ErrType);
}

// The toolkit's font table: keywords and three punctuation marks of its own.
TEST(Tokenizer, ReplacementTablesLikeTheFontTable)
{
    // Entries begin with ! and the table ends at a null word. !N and !NAME share kind 18, so the
    // single word n matches.
    static const TokenKeyword kFontWords[] = {
        {"!BOLD", 10},   {"!ITALIC", 11}, {"!UNDERLINE", 12}, {"!SEMIBOLD", 13}, {"!STRIKEOUT", 14},
        {"!NORMAL", 15}, {"!N", 18},      {"!NAME", 18},      {nullptr, 0},
    };
    // Three operators, matching the count passed along with them.
    static const TokenOp kFontPunct[] = {{",", 16}, {"+", 17}, {"=", 19}};

    Lexed l = Lex("Times New Roman,12 bold+Italic n=Big 0x10", nullptr, nullptr, kFontPunct, kFontWords, 3);
    ASSERT_EQ(l.m_iErr, 0);
    // Times, New and Roman are words of kind 0, and so is Big; 12 and 0x10 are numbers; bold,
    // Italic and n are keywords, matched in any case.
    EXPECT_EQ(l.Kinds(), (std::vector<int>{0, 0, 0, 16, tNum, 10, 17, 11, 18, 19, 0, tNum, tEOF}));
    EXPECT_EQ(l.m_Tokens[4].m_uValue, 12u);
    EXPECT_EQ(l.m_Tokens[11].m_uValue, 16u);

    // Operators of the default table are unknown here; keywords of the default table are words.
    l = Lex("Arial;", nullptr, nullptr, kFontPunct, kFontWords, 3);
    // ; is not in the replacement table, so it is a bad token.
    EXPECT_EQ(l.m_iErr, ERR_TOKEN_BAD_TOKEN);
    l = Lex("begin", nullptr, nullptr, kFontPunct, kFontWords, 3);
    EXPECT_EQ(l.m_Tokens[0].m_iKind, tNone);

    // The face part is sliced from the text by position, as the toolkit does.
    ResetTokenPosition();
    const char* sSpec = "Courier New , 10";
    CToken tok(sSpec);
    tok.SetTables(kFontPunct, kFontWords, 3);
    const char* pBefore = tok.Position();
    Token* t = nullptr;
    // Position points just past the last token read, so the loop keeps the position before each
    // token until the comma's kind 16 comes; the blank before the comma stays out of the slice.
    while ((t = tok.GetToken()) != nullptr && t->m_iKind != 16)
        pBefore = tok.Position();
    EXPECT_EQ(std::string(sSpec, pBefore), "Courier New");

    // A downloader-like table with a multi-character operator and a longer one after it.
    static const TokenOp kWebOps[] = {{"://", 12}, {">", 22}, {">=", 23}, {"=", 26}, {":", 27}};
    static const TokenKeyword kWebWords[] = {{"!HTTP", 10}, {"!FILESIZE", 14}, {nullptr, 0}};
    l = Lex("http://host", nullptr, nullptr, kWebOps, kWebWords, 5);
    EXPECT_EQ(l.Kinds(), (std::vector<int>{10, 12, 0, tEOF}));
    l = Lex("FileSize >= 10k", nullptr, nullptr, kWebOps, kWebWords, 5);
    EXPECT_EQ(l.Kinds(), (std::vector<int>{14, 22, 26, tNum, tEOF}));
    // 10k is 10 times 1,024.
    EXPECT_EQ(l.m_Tokens[3].m_uValue, 10240u);

    // Empty entries never match (they would never consume anything).
    static const TokenOp kOdd[] = {{"", 1}, {nullptr, 2}, {";", 3}};
    static const TokenKeyword kOddWords[] = {{"", 5}, {"!", 6}, {nullptr, 0}};
    l = Lex("; a", nullptr, nullptr, kOdd, kOddWords, 3);
    // Only ; matches; a is a word, since no non-empty keyword entry applies to it.
    EXPECT_EQ(l.Kinds(), (std::vector<int>{3, 0, tEOF}));
}

TEST(Tokenizer, ThreadsTokenizeIndependently)
{
    static const TokenKeyword kFontWords[] = {{"!BOLD", 10}, {nullptr, 0}};
    static const TokenOp kFontPunct[] = {{",", 16}};
    std::vector<int> fontKinds;
    std::vector<int> scriptKinds;
    // Both threads tokenize at once with different tables, and each must still get its own kinds,
    // so tables and position counters set in one thread must not reach the other.
    std::thread font([&] {
        for (int i = 0; i < 200; ++i)
            fontKinds = Lex("Arial,\n50 bold", nullptr, nullptr, kFontPunct, kFontWords, 1).Kinds();
    });
    std::thread script([&] {
        for (int i = 0; i < 200; ++i)
            scriptKinds = Lex("begin\n x := 1;\n end;").Kinds();
    });
    font.join();
    script.join();
    // The kinds from each thread's last round are compared.
    EXPECT_EQ(fontKinds, (std::vector<int>{0, 16, tNum, 10, tEOF}));
    EXPECT_EQ(scriptKinds,
              (std::vector<int>{tBegin, tNone, tAssign, tNum, tDelimExpr, tEnd, tDelimExpr, tEOF}));
}
