#pragma once

// Names of window messages, for diagnostics only: the standard window messages from
// WM_NULL to WM_APP in number order (with their aliases, such as WM_KEYFIRST beside
// WM_KEYDOWN), then the button messages. The first name of a number wins.

#include "platform/Types.h"

#include <array>
#include <cstddef>
#include <string>

namespace toolkit {

struct MessageName
{
    platform::UINT m_uMessage;
    const char* m_sName;
};

inline constexpr std::size_t kMessageNameCount = 230;
extern const std::array<MessageName, kMessageNameCount> kMessageNames;

// The message's name, or "{italic}Not Found -- Message number = N{/}" for an unlisted one.
std::string MessageNameOf(platform::UINT message);

} // namespace toolkit
