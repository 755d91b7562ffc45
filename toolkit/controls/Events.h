#pragma once

// Named events that worker threads wait for: the event kinds, the table of their names
// and the reading of a wait list ("MouseClick, MouseMove").

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace toolkit {

// What happened in a window. Raised by the window procedures on the user-interface
// thread; kinds 5 and 8 have names but are never raised.
enum EventKind : int
{
    kEventAnyMouse = 0,        // left button down, or the mouse moved
    kEventMouseClick = 1,      // left button down (after kEventAnyMouse)
    kEventMouseMove = 2,       // the mouse moved to a new position (after kEventAnyMouse)
    kEventMouseUp = 3,         // left button up
    kEventLeftMouseClick = 4,  // left button down (after kEventMouseClick)
    kEventRightMouseClick = 5, // never raised
    kEventButton = 6,          // a button of the window was pressed
    kEventListBox = 7,         // a list box line was double-clicked
    kEventTimer = 8,           // never raised
    kEventAnyScroll = 9,       // a scroll bar of the window moved
    kEventNamedObject = 11,    // the object of a given name (no table entry)
};

struct EventName
{
    const char* m_sName;
    EventKind m_iKind;
};

// The event names, in the order they are compared.
inline constexpr std::size_t kEventNameCount = 23;
extern const std::array<EventName, kEventNameCount> kEventNames;

// A wait-list name this long or longer makes the whole wait fail: the original kept
// names in fixed 200-byte buffers.
inline constexpr std::size_t kMaxWaitNameLength = 200;
// Object names are compared with a wait name only when the wait name is shorter than
// this (a control name is at most 198 characters, see ControlName).
inline constexpr std::size_t kMaxObjectNameLength = 198;

// ASCII letters compare without regard to case; every other byte exactly.
bool SameEventName(std::string_view a, std::string_view b);

// The kind of the first table entry with this name.
std::optional<EventKind> EventKindOf(std::string_view name);

// Reads a wait list: names separated by commas, blanks and control characters; a name
// runs to the next comma or control character, so blanks inside it belong to it. Calls
// `onName` for each name in order. Answers false, before calling `onName` for it, at the
// first name of kMaxWaitNameLength characters or more; true otherwise. A null list has
// no names.
bool ForEachWaitName(const char* list, const std::function<void(std::string_view)>& onName);

} // namespace toolkit
