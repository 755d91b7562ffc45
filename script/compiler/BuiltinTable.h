#pragma once
// The built-in library as the compiler registers it: each entry is a number
// (negative; the `call` instruction hands it to the machine's built-in
// dispatcher) and a signature in the script's own declaration syntax,
//
//   [Namespace.]Name ( [@]Type[*], ... ) [ : ResultType ]
//
// read by Program::AddUserFunc.

#include <cstddef>
#include <cstdint>

namespace script {

struct BuiltinSignature
{
    int32_t number;
    const char* signature;
};

extern const BuiltinSignature kBuiltinTable[];
extern const size_t kBuiltinCount;

extern const char* const kNamespaceWords[];
extern const size_t kNamespaceWordCount;

} // namespace script
