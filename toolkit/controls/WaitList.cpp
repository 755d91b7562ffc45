/*
 * Keeps the wait records in registration order and answers, for a window, the thread waiting on
 * it. Once Deliver has matched, or whenever Forget is called, every record of that window is
 * dropped.
 */
#include "toolkit/controls/WaitList.h"

#include <algorithm>

namespace toolkit {

void WaitList::Append(std::vector<WaitRecord> records)
{
    for (WaitRecord& record : records)
        m_records.push_back(std::move(record));
}

platform::HANDLE WaitList::Deliver(int kind, platform::HWND window, const std::string* objectName)
{
    const auto match = std::find_if(m_records.begin(), m_records.end(), [&](const WaitRecord& record) {
        if (record.m_hWnd != window)
            return false;
        if (record.m_iKind == kind)
            return true;
        // A match by name needs both names to be non-empty, so an empty name never pairs with
        // another empty name.
        return objectName && !objectName->empty() && !record.m_sName.empty() && record.m_sName == *objectName;
    });
    if (match == m_records.end())
        return nullptr;
    platform::HANDLE thread = match->m_hThread;
    std::erase_if(m_records, [&](const WaitRecord& record) { return record.m_hWnd == window; });
    return thread;
}

platform::HANDLE WaitList::Forget(platform::HWND window)
{
    platform::HANDLE thread = nullptr;
    for (const WaitRecord& record : m_records)
    {
        if (record.m_hWnd == window)
        {
            thread = record.m_hThread;
            break;
        }
    }
    std::erase_if(m_records, [&](const WaitRecord& record) { return record.m_hWnd == window; });
    return thread;
}

} // namespace toolkit
