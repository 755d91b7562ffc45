// Include files of the tokenizer.

#include <cstdio>
#include <memory>
#include <new>

#include "platform/UniqueFile.h"
#include "script/compiler/CToken.h"
#include "script/compiler/Error.h"
#include "script/compiler/TokenPosition.h"

namespace script {

// InsertFile(name): read the whole file, save the counters and the position
// in the including text, and go on reading in the file from line 1, column 0.
void CToken::InsertFile(const char* sFileName)
{
    cError err("InsertFile");
    try
    {
        err.Check(m_iIncludeDepth < kMaxIncludeDepth, "Include files nested too deeply.");
        platform::UniqueFile pFile(sFileName != nullptr ? std::fopen(sFileName, "rb") : nullptr);
        err.Check(pFile != nullptr, "Could not open include file.");

        long iLength = -1;
        if (std::fseek(pFile.get(), 0, SEEK_END) == 0)
            iLength = std::ftell(pFile.get());
        std::rewind(pFile.get());
        err.Check(iLength >= 0 && iLength <= kMaxIncludeFileSize, "Could not allocate memory to read file");
        std::unique_ptr<char[]> pText(new (std::nothrow) char[static_cast<size_t>(iLength) + 1]);
        err.Check(pText != nullptr, "Could not allocate memory to read file");
        size_t iRead = std::fread(pText.get(), 1, static_cast<size_t>(iLength), pFile.get());
        pText[iRead] = '\0';

        std::unique_ptr<TokenInsert_t> pInsert(new (std::nothrow) TokenInsert_t);
        err.Check(pInsert != nullptr, "Couldn't allocate memory for TokenInsert_t");
        TokenPosition& pos = ThreadTokenPosition();
        pInsert->m_iSavedLine = pos.m_iLine;
        pInsert->m_iSavedColumn = pos.m_iColumn;
        pos.m_iLine = 1;
        pos.m_iColumn = 0;
        pInsert->m_pResume = m_pPos;
        m_pPos = pText.get();
        pInsert->m_pText = std::move(pText);
        pInsert->m_pNext = std::move(m_pInserts);
        m_pInserts = std::move(pInsert);
        ++m_iIncludeDepth;
    }
    catch (const ErrType&)
    {
        err.Propagate();
    }
}

// The innermost include file ended: restore the counters and the position in
// the including text and release the file.
void CToken::EndInclude()
{
    std::unique_ptr<TokenInsert_t> pInsert = std::move(m_pInserts);
    m_pInserts = std::move(pInsert->m_pNext);
    TokenPosition& pos = ThreadTokenPosition();
    pos.m_iLine = pInsert->m_iSavedLine;
    pos.m_iColumn = pInsert->m_iSavedColumn;
    m_pPos = pInsert->m_pResume;
    --m_iIncludeDepth;
    if (m_pPeekEnded != nullptr)
        m_pPeekEnded->push_back(std::move(pInsert));
}

} // namespace script
