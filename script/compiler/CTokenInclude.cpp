// Include files of the tokenizer.

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "script/compiler/CToken.h"
#include "script/compiler/Error.h"
#include "script/compiler/SourceFile.h"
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
        err.Check(sFileName != nullptr && *sFileName != '\0', "Could not open include file.");
        std::string sText;
        std::string sError;
        bool bRead = false;
        try
        {
            bRead = ReadSource(m_pReader, sFileName, kMaxSourceFileSize, sText, sError);
        }
        catch (const std::bad_alloc&)
        {
            err.Check(false, "Could not allocate memory to read file");
        }
        if (!bRead)
        {
            // A missing or unreadable file keeps the short report; the others
            // say what is wrong with the file.
            bool bMissing = sError.rfind("Couldn't open ", 0) == 0;
            err.Check(false, bMissing ? "Could not open include file." : sError.c_str());
        }
        if (m_uIncludeBytes + sText.size() > kMaxOpenIncludeBytes)
        {
            std::string sLimit = "Include files open at once would take " +
                                 std::to_string(m_uIncludeBytes + sText.size()) + " bytes (limit " +
                                 std::to_string(kMaxOpenIncludeBytes) + ") with " + sFileName;
            err.Check(false, sLimit.c_str());
        }

        std::unique_ptr<TokenInsert_t> pInsert(new (std::nothrow) TokenInsert_t);
        err.Check(pInsert != nullptr, "Couldn't allocate memory for TokenInsert_t");
        int iNulLine = 0, iNulColumn = 0;
        bool bNul = FindNulByte(sText, iNulLine, iNulColumn);
        TokenPosition& pos = ThreadTokenPosition();
        pInsert->m_iSavedLine = pos.m_iLine;
        pInsert->m_iSavedColumn = pos.m_iColumn;
        pos.m_iLine = 1;
        pos.m_iColumn = 0;
        pInsert->m_pResume = m_pPos;
        pInsert->m_sName = sFileName;
        pInsert->m_sText = std::move(sText);
        m_pPos = pInsert->m_sText.c_str();
        m_uIncludeBytes += pInsert->m_sText.size();
        pInsert->m_pNext = std::move(m_pInserts);
        m_pInserts = std::move(pInsert);
        ++m_iIncludeDepth;
        if (bNul)
        {
            // Reported inside the file, at the byte's line; the file stays
            // open so that the report names it.
            pos.m_iLine = iNulLine;
            pos.m_iColumn = iNulColumn;
            pos.m_iTokenColumn = iNulColumn;
            err.Check(false, kNulByteMessage);
        }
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
    m_uIncludeBytes -= pInsert->m_sText.size();
    if (m_pPeekEnded != nullptr)
        m_pPeekEnded->push_back(std::move(pInsert));
}

} // namespace script
