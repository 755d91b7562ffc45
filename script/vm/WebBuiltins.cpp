// The Web built-ins (-800 .. -810) and the download request register here.
// Until the downloader provides them, none is registered: a script that calls
// one ends with "Built-in call N is not available in this host."
#include "script/vm/BuiltinRegistry.h"

namespace vm {

void registerWebBuiltins(BuiltinRegistry &)
{
}

} // namespace vm
