#include "script/compiler/TypeList.h"

namespace script {

std::string toUpper(const std::string& s)
{
    std::string u = s;
    for (char& c : u)
    {
        if (c >= 'a' && c <= 'z')
        {
            c = char(c - 'a' + 'A');
        }
    }
    return u;
}

int TypeList::add(const std::string& name, int bits, bool isSigned, int arrayDim)
{
    TypeInfo t;
    t.name = name;
    t.upper = toUpper(name);
    t.bits = bits;
    t.isSigned = isSigned;
    t.arrayDim = arrayDim;
    m_types.push_back(std::move(t));
    int code = int(m_types.size()) - 1;
    m_byName.emplace(m_types.back().upper, code); // the first of a name wins
    return code;
}

int TypeList::find(const std::string& name) const
{
    auto it = m_byName.find(std::string_view(name));
    return it == m_byName.end() ? kTypeNone : it->second;
}

void TypeList::addBaseTypes()
{
    add("char", 8, true);
    add("uchar", 8, false);
    add("short", 16, true);
    add("ushort", 16, false);
    add("int", 32, true);
    add("uint", 32, false);
    add("long", 32, true);
    add("ulong", 32, false);
    add("String", 8, true, 256);
    int f = add("Float", 32, true);
    at(f).isFloat = true;
    add("WebDefaults", 32, true);
    add("Color", 32, true);
    add("RgbColor", 32, true);
    add("WindowHandle", 32, true);
    add("WinSettings", 32, true);
}

} // namespace script
