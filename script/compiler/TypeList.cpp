/*
 * Keeps the program's types in a vector whose index is the type code, with a name map from
 * upper-cased names to codes. AddBaseTypes registers the built-in types in a fixed order, so on an
 * empty list their codes come out as kTypeChar (0) through kTypeWinSettings (14).
 */
#include "script/compiler/TypeList.h"

namespace script {

std::string ToUpper(const std::string& s)
{
    std::string u = s;
    for (char& c : u)
    {
        // Only ASCII a to z are changed; every other byte is copied unchanged.
        if (c >= 'a' && c <= 'z')
        {
            c = char(c - 'a' + 'A');
        }
    }
    return u;
}

int TypeList::Add(const std::string& name, int bits, bool isSigned, int arrayDim)
{
    TypeInfo t;
    t.name = name;
    t.upper = ToUpper(name);
    t.bits = bits;
    t.isSigned = isSigned;
    t.arrayDim = arrayDim;
    m_types.push_back(std::move(t));
    // The new entry's index is its code, so codes are dense and start at 0.
    int code = int(m_types.size()) - 1;
    // emplace leaves an existing key alone, so a later type with the same upper-cased name still
    // gets its own code, but find keeps returning the earlier one.
    m_byName.emplace(m_types.back().upper, code); // the first of a name wins
    return code;
}

int TypeList::find(const std::string& name) const
{
    auto it = m_byName.find(std::string_view(name));
    return it == m_byName.end() ? kTypeNone : it->second;
}

void TypeList::AddBaseTypes()
{
    Add("char", 8, true);
    Add("uchar", 8, false);
    Add("short", 16, true);
    Add("ushort", 16, false);
    Add("int", 32, true);
    Add("uint", 32, false);
    Add("long", 32, true);
    Add("ulong", 32, false);
    // 8 bits times arrayDim 256 gives a ByteSize of 256 bytes.
    Add("String", 8, true, 256);
    int f = Add("Float", 32, true);
    // isFloat is not an Add parameter, so it is set afterwards through the returned code.
    at(f).isFloat = true;
    Add("WebDefaults", 32, true);
    Add("Color", 32, true);
    Add("RgbColor", 32, true);
    Add("WindowHandle", 32, true);
    Add("WinSettings", 32, true);
}

} // namespace script
