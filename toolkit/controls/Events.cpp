/*
 * Maps event names to event kinds and splits wait lists into names. EventKindOf compares a name
 * against the kEventNames table with SameEventName, which ignores ASCII case. ForEachWaitName
 * hands each name of a list to a callback and stops at the first name that is too long.
 */
#include "toolkit/controls/Events.h"

namespace toolkit {

// Several names map to one kind; EventKindOf returns the first match in this order.
const std::array<EventName, kEventNameCount> kEventNames{{
    {"AnyMouse", kEventAnyMouse},
    {"MouseMove", kEventMouseMove},
    {"MouseMovement", kEventMouseMove},
    {"AnyMouseMove", kEventMouseMove},
    {"AnyMouseMovement", kEventMouseMove},
    {"Mouse", kEventAnyMouse},
    {"MouseClick", kEventMouseClick},
    {"MouseDown", kEventMouseClick},
    {"MouseUp", kEventMouseUp},
    {"AnyMouseUp", kEventMouseUp},
    {"LeftMouseClick", kEventLeftMouseClick},
    {"RightMouseClick", kEventRightMouseClick},
    {"Button", kEventButton},
    {"Buttons", kEventButton},
    {"AnyButton", kEventButton},
    {"AllButtons", kEventButton},
    {"AnyButtons", kEventButton},
    {"ListBox", kEventListBox},
    {"AnyListBox", kEventListBox},
    {"Timer", kEventTimer},
    {"AnyTimer", kEventTimer},
    {"AnyScroll", kEventAnyScroll},
    {"AnyScrollBar", kEventAnyScroll},
}};

namespace {

char Upper(char c)
{
    // Only ASCII a–z change; bytes of 0x80 and above pass unchanged.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsControl(char c)
{
    // The cast keeps bytes of 0x80 and above from counting as control characters.
    return static_cast<unsigned char>(c) < 0x20;
}

bool IsSeparator(char c)
{
    return c == ' ' || c == ',' || IsControl(c);
}

} // namespace

bool SameEventName(std::string_view a, std::string_view b)
{
    // Different lengths can never match, so the loop only runs over equal lengths.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    }
    return true;
}

std::optional<EventKind> EventKindOf(std::string_view name)
{
    for (const EventName& entry : kEventNames)
    {
        if (SameEventName(name, entry.m_sName))
            return entry.m_iKind;
    }
    return std::nullopt;
}

bool ForEachWaitName(const char* list, const std::function<void(std::string_view)>& onName)
{
    if (!list)
        return true;
    const char* at = list;
    for (;;)
    {
        // Commas and blanks are skipped here, so a run such as ", ," yields no empty names.
        while (*at && IsSeparator(*at))
            ++at;
        const char* start = at;
        // A blank does not end a name: in "Mouse Click" the blank stays inside the one name.
        while (*at && *at != ',' && !IsControl(*at))
            ++at;
        const std::string_view name(start, static_cast<std::size_t>(at - start));
        // After the separators are skipped, an empty name can only mean the end of the string.
        if (name.empty())
            return true;
        if (name.size() >= kMaxWaitNameLength)
            return false;
        onName(name);
    }
}

} // namespace toolkit
