#include "script/compiler/TokenPosition.h"

namespace script {

namespace {
thread_local TokenPosition tPosition;
}

TokenPosition& ThreadTokenPosition()
{
    return tPosition;
}

void ResetTokenPosition()
{
    tPosition = TokenPosition{};
}

} // namespace script
