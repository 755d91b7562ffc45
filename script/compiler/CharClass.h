#pragma once
// Character classes of the script language. Bytes are taken as signed
// characters, as the language has always read them: every byte of 0x80 and
// above is "below '!'" and so a blank where blanks are skipped, while inside a
// name run the bytes 0x80..0xFC continue the name.

namespace script {

namespace charclass {

constexpr unsigned char kName = 1;
constexpr unsigned char kOperator = 2;

constexpr const char kOperatorChars[] = "\"#$%&'()*+,-./:;<=>@[]^{|}~";

struct Table
{
    unsigned char bits[256] = {};
    constexpr Table()
    {
        for (int u = 0; u < 256; ++u)
        {
            if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' ||
                (u >= 0x80 && u <= 0xFC))
                bits[u] |= kName;
        }
        for (const char* p = kOperatorChars; *p != '\0'; ++p)
            bits[static_cast<unsigned char>(*p)] |= kOperator;
    }
};

// One lookup per byte: the tokenizer classifies every byte it reads.
inline constexpr Table kTable{};

} // namespace charclass

// 0-9 A-Z a-z _ and 0x80..0xFC. (0xFD, 0xFE, 0xFF are not name characters.)
constexpr bool IsNameChar(char c)
{
    return (charclass::kTable.bits[static_cast<unsigned char>(c)] & charclass::kName) != 0;
}

// " # $ % & ' ( ) * + , - . / : ; < = > @ [ ] ^ { | } ~
// (! \ ? and ` are in neither class.)
constexpr bool IsOperatorChar(char c)
{
    return (charclass::kTable.bits[static_cast<unsigned char>(c)] & charclass::kOperator) != 0;
}

// Every byte below '!' taken as a signed character (so 0x01..0x20 and
// 0x80..0xFF). The NUL that ends a text is not a blank: it is the end.
constexpr bool IsBlank(char c)
{
    return c != '\0' && static_cast<signed char>(c) < '!';
}

// A name run that starts at or below '@' (digits, and bytes 0x80 and above)
// is a number; any other name run is a word.
constexpr bool StartsNumber(char c)
{
    return static_cast<signed char>(c) <= '@';
}

// Bits cleared before a keyword or follow word is compared: case and the high bit.
constexpr char FoldForCompare(char c)
{
    return static_cast<char>(static_cast<unsigned char>(c) & ~0xA0u);
}

} // namespace script
