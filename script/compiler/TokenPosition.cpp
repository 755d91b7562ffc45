#include "script/compiler/TokenPosition.h"

namespace script {

namespace detail {
constinit thread_local TokenPosition tTokenPosition;
} // namespace detail

void ResetTokenPosition()
{
    detail::tTokenPosition = TokenPosition{};
}

} // namespace script
