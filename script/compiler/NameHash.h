#pragma once
// Names compare without regard to ASCII letter case: the hash and equality
// every name table of the compiler uses (and the tokenizer, which hashes a
// word once for all the tables it asks).

#include <cstddef>
#include <cstring>
#include <string_view>

namespace script {

namespace detail {
// Each byte with a-z made A-Z: one lookup per byte where names are hashed
// and compared.
struct UpperTable
{
    unsigned char upper[256] = {};
    constexpr UpperTable()
    {
        for (int u = 0; u < 256; ++u)
            upper[u] = static_cast<unsigned char>(u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u);
    }
};
inline constexpr UpperTable kUpper{};
} // namespace detail

// Hash and equality of names without regard to ASCII letter case, usable with
// any string view (so a lookup needs no upper-cased copy).
struct NameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept
    {
        size_t h = 1469598103934665603ull;
        for (char c : s)
        {
            h = (h ^ detail::kUpper.upper[static_cast<unsigned char>(c)]) * 1099511628211ull;
        }
        return h;
    }
};

struct NameEqual
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept
    {
        if (a.size() != b.size())
        {
            return false;
        }
        if (a.empty())
        {
            return true;
        }
        // Names are mostly written as declared: equal bytes settle it at once.
        if (std::memcmp(a.data(), b.data(), a.size()) == 0)
        {
            return true;
        }
        for (size_t i = 0; i < a.size(); ++i)
        {
            if (detail::kUpper.upper[static_cast<unsigned char>(a[i])] !=
                detail::kUpper.upper[static_cast<unsigned char>(b[i])])
            {
                return false;
            }
        }
        return true;
    }
};

} // namespace script
