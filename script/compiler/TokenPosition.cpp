#include "script/compiler/TokenPosition.h"

namespace script {

void ResetTokenPosition()
{
    ThreadTokenPosition() = TokenPosition{};
}

} // namespace script
