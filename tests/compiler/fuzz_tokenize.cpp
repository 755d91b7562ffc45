// Tokenizes arbitrary text: with the script language's tables and names that
// resolve, and with a replacement table like the toolkit's font table, in a
// throwing and in a soft scope. Any byte string must end in tokens or an
// error: never a crash, a read past the end, or memory without bound.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "script/compiler/CToken.h"
#include "script/compiler/Error.h"
#include "script/compiler/TokenPosition.h"

using namespace script;

namespace {

class FuzzScope : public TokenScope
{
public:
    int m_iEntry = 0;
    void* FindVariable(const char* sName) override
    {
        // Every name of one letter is a variable.
        return sName[0] != '\0' && sName[1] == '\0' ? &m_iEntry : nullptr;
    }
};

class FuzzContext : public TokenContext
{
public:
    int m_iFunc = 0;
    int m_iString = 0;
    size_t m_iStringBytes = 0;
    bool HasFunctions() override { return true; }
    void* FindFunction(const char* sName) override
    {
        return std::strcmp(sName, "f") == 0 || std::strcmp(sName, "Window.Close") == 0 ? &m_iFunc : nullptr;
    }
    bool HasNamespaces() override { return true; }
    bool IsNamespace(const char* sName) override { return std::strcmp(sName, "Window") == 0; }
    void* DeclareGlobalString(const char* sText, int iLength) override
    {
        // Touch every byte handed over so that a bad length shows.
        for (int i = 0; i < iLength; ++i)
            m_iStringBytes += static_cast<unsigned char>(sText[i]) == 0 ? 1 : 0;
        return &m_iString;
    }
};

const TokenKeyword kFontWords[] = {
    {"!BOLD", 10},   {"!ITALIC", 11}, {"!UNDERLINE", 12}, {"!SEMIBOLD", 13}, {"!STRIKEOUT", 14},
    {"!NORMAL", 15}, {"!N", 18},      {"!NAME", 18},      {nullptr, 0},
};
const TokenOp kFontPunct[] = {{",", 16}, {"+", 17}, {"=", 19}};

constexpr int kMaxTokens = 100000;

void Tokenize(const char* sText, uint8_t uMode)
{
    ResetTokenPosition();
    FuzzScope scope;
    FuzzContext ctx;
    cError top("fuzz");
    if (uMode & 1)
        top.MakeSoft();
    CToken tok(sText, (uMode & 2) ? &scope : nullptr);
    if (uMode & 4)
        tok.SetTables(kFontPunct, kFontWords, 3);
    else
        tok.SetContext(&ctx);
    try
    {
        for (int i = 0; i < kMaxTokens; ++i)
        {
            if ((uMode & 8) && i % 7 == 3)
                tok.SetRawString();
            if ((uMode & 16) && i % 5 == 1)
                tok.PeekEmptyParens();
            Token* t = tok.GetToken((uMode & 32) != 0);
            if (t == nullptr)
                break;
            int iKind = t->m_iKind;
            if (uMode & 32)
                delete t;
            if (iKind == tEOF)
                break;
            if ((uMode & 64) && i % 3 == 0)
            {
                tok.UngetToken();
                Token* again = tok.GetToken();
                if (again == nullptr || again->m_iKind != iKind)
                    __builtin_trap();
            }
        }
    }
    catch (const ErrType&)
    {}
    (void)ErrorText(top.Code());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    if (iSize == 0)
        return 0;
    // The first byte chooses tables, scope, soft caller and the extra calls;
    // the rest is the text (it ends at its first NUL, as texts do).
    uint8_t uMode = pData[0];
    std::string sText(reinterpret_cast<const char*>(pData + 1), iSize - 1);
    Tokenize(sText.c_str(), uMode);
    Tokenize(sText.c_str(), static_cast<uint8_t>(uMode ^ 4));
    return 0;
}
