#include "script/compiler/CToken.h"

#include "script/compiler/Error.h"
#include "script/compiler/TokenPosition.h"

namespace script {

CToken::CToken(const char* sText, TokenScope* pScope)
    : m_pText(sText != nullptr ? sText : ""), m_pPos(m_pText), m_pOps(kDefaultOperators),
      m_iOpCount(kDefaultOperatorCount), m_pKeywords(kDefaultKeywords), m_pScope(pScope)
{
    ThreadTokenPosition().m_iColumn = 0;
}

CToken::~CToken() = default;

void CToken::SetTables(const TokenOp* pOps, const TokenKeyword* pKeywords, int iOpCount)
{
    m_pOps = pOps != nullptr ? pOps : kDefaultOperators;
    m_iOpCount = pOps != nullptr ? iOpCount : kDefaultOperatorCount;
    m_pKeywords = pKeywords != nullptr ? pKeywords : kDefaultKeywords;
}

Token* CToken::GetToken(bool bSeparate)
{
    m_Token = Token{};
    m_Token.m_iKind = tEOF;
    return &m_Token;
}

bool CToken::PeekEmptyParens()
{
    return false;
}

void CToken::InsertFile(const char* sFileName)
{
}

int CToken::GetString()
{
    return 0;
}

uint32_t CToken::GetNumber()
{
    return 0;
}

} // namespace script
