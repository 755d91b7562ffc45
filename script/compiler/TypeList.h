#pragma once
// The program's type list. A type code is the position of the type in the
// list; the base types are registered first, in a fixed order, so their codes
// are fixed too (kTypeChar .. kTypeWinSettings). Each type carries the
// operator overload rows for which it is the left operand ("owner").

#include "script/compiler/NameHash.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace script {

std::string ToUpper(const std::string& s);

template <typename T>
using NameMap = std::unordered_map<std::string, T, NameHash, NameEqual>;

} // namespace script

#if defined(__GLIBCXX__)
// NameHash walks the whole name, so the maps keep each entry's hash: a lookup
// then compares stored hashes instead of hashing every entry it passes.
template <>
struct std::__is_fast_hash<script::NameHash> : std::false_type
{};
#endif

namespace script {

enum BaseTypeCode : int
{
    kTypeChar = 0,
    kTypeUChar = 1,
    kTypeShort = 2,
    kTypeUShort = 3,
    kTypeInt = 4,
    kTypeUInt = 5,
    kTypeLong = 6,
    kTypeULong = 7,
    kTypeString = 8,
    kTypeFloat = 9,
    kTypeWebDefaults = 10,
    kTypeColor = 11,
    kTypeRgbColor = 12,
    kTypeWindowHandle = 13,
    kTypeWinSettings = 14,
};

constexpr int kTypeNone = -1;

// Operators that overload rows name (expression node kinds).
enum OverloadOperator : int
{
    kOverloadConversion = 0,
    kOverloadAdd = 5,
    kOverloadSub = 6,
    kOverloadMul = 7,
    kOverloadDiv = 8,
    kOverloadAssign = 16,
    kOverloadGreater = 21,
};

// One overload row: `owner op other` becomes either a call of the built-in
// named `builtin` (x = left operand, y = right) or, for float arithmetic, the
// node kind `rewriteNode`.
struct OverloadRow
{
    int ownerPointer = 0; // pointer depth of the owner (char * rows: 1)
    int op = 0;
    int otherType = kTypeNone;
    int otherPointer = 0;
    int resultType = kTypeNone;
    const char* builtin = nullptr; // name of the built-in, or null
    int rewriteNode = 0;           // node kind when builtin is null
    bool leftByAddress = false;    // x is passed as its address (&x)
};

struct TypeInfo
{
    std::string name;
    std::string upper;
    int bits = 32;
    bool isSigned = true;
    int arrayDim = 0; // elements of the one array dimension, 0 for scalars
    bool strict = false;
    bool isFloat = false;
    std::vector<OverloadRow> overloads;

    // Bytes one value occupies (before rounding to a 4-byte slot).
    uint32_t ByteSize() const
    {
        uint32_t element = uint32_t(bits / 8);
        return arrayDim > 0 ? element * uint32_t(arrayDim) : element;
    }
};

class TypeList
{
public:
    int Add(const std::string& name, int bits, bool isSigned, int arrayDim = 0);
    // Case-insensitive lookup; kTypeNone when unknown.
    int find(const std::string& name) const;
    int count() const { return int(m_types.size()); }
    bool Valid(int code) const { return code >= 0 && code < count(); }
    TypeInfo& at(int code) { return m_types[size_t(code)]; }
    const TypeInfo& at(int code) const { return m_types[size_t(code)]; }

    // Registers the base types in their fixed order.
    void AddBaseTypes();

private:
    std::vector<TypeInfo> m_types;
    NameMap<int> m_byName;
};

} // namespace script
