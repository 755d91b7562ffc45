/*
 * Turns manifest text into a Manifest. ParseManifest cuts the text into lines, skips blank and #
 * lines, and hands each remaining line to SplitFields, which yields words carrying quoted and
 * scrambled flags. The first field picks the directive: key lines become ManifestKey records in
 * file order, and file lines become ManifestEntry records. CheckText tests each stored text
 * against the limits of the package's string table. The first bad line stops parsing with a "line
 * N:" message; out is reset at the start, so on failure it holds only the lines accepted before
 * it.
 */
#include "tools/vozpack/Manifest.h"

#include "package/ReadVoz.h"
#include "package/StringCipher.h"

#include <set>

namespace vozpack {

namespace {

// One field of a manifest line after unescaping; the quoted flag lets the parser tell a literal
// "=" from the bare separator.
struct Field
{
    std::string text;
    bool scrambled = false;
    bool quoted = false;
};

// Answers the value of one hexadecimal digit in either case, or -1 so the caller can reject a bad
// \x escape.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Splits one line into fields: bare words, or "quoted" texts with the
// escapes \\ \" \n \r \t \xHH; a leading ~ marks a field to be scrambled.
bool SplitFields(const std::string& line, std::vector<Field>& fields, std::string& error)
{
    size_t i = 0;
    while (true)
    {
        // Spaces, tabs and carriage returns all separate fields, so CRLF line ends vanish here.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size())
            return true;
        Field f;
        // The ~ is taken off before the quote check, so both ~"text" and ~word are accepted.
        if (line[i] == '~')
        {
            f.scrambled = true;
            ++i;
        }
        if (i < line.size() && line[i] == '"')
        {
            f.quoted = true;
            ++i;
            while (true)
            {
                if (i >= line.size())
                {
                    error = "unterminated quoted text";
                    return false;
                }
                char c = line[i++];
                if (c == '"')
                    break;
                if (c != '\\')
                {
                    f.text += c;
                    continue;
                }
                if (i >= line.size())
                {
                    error = "unterminated quoted text";
                    return false;
                }
                char e = line[i++];
                switch (e)
                {
                case '\\':
                    f.text += '\\';
                    break;
                case '"':
                    f.text += '"';
                    break;
                case 'n':
                    f.text += '\n';
                    break;
                case 'r':
                    f.text += '\r';
                    break;
                case 't':
                    f.text += '\t';
                    break;
                case 'x': {
                    int hi = i < line.size() ? HexDigit(line[i]) : -1;
                    int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
                    if (hi < 0 || lo < 0)
                    {
                        error = "\\x needs two hexadecimal digits";
                        return false;
                    }
                    // Two digits make one byte, e.g. \x41 gives 65 and \xff gives 255 stored as a
                    // char.
                    f.text += static_cast<char>(hi * 16 + lo);
                    i += 2;
                    break;
                }
                default:
                    error = std::string("unknown escape \\") + e;
                    return false;
                }
            }
            // Rejects text glued to the closing quote, such as "a"b, rather than starting a new
            // field there.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            {
                error = "a quoted text must be followed by a space";
                return false;
            }
        }
        else
        {
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            {
                if (line[i] == '"')
                {
                    error = "a quote inside a bare word (quote the whole text)";
                    return false;
                }
                ++i;
            }
            f.text = line.substr(start, i - start);
            // A bare word can only be empty right after a lone ~ followed by whitespace or the
            // line end, since otherwise i starts on a non-blank character.
            if (f.text.empty())
            {
                error = "~ must be followed by a text";
                return false;
            }
        }
        fields.push_back(std::move(f));
    }
}

// Only an unquoted, unscrambled = counts as the separator, so a quoted "=" can still be a key name
// or value.
bool IsEquals(const Field& f)
{
    return !f.quoted && !f.scrambled && f.text == "=";
}

bool CheckText(const ManifestText& t, const char* what, std::string& error)
{
    // Strings are stored NUL-terminated, so an embedded NUL would cut the text short when read
    // back.
    if (t.text.find('\0') != std::string::npos)
    {
        error = std::string(what) + " must not contain a NUL byte";
        return false;
    }
    // A plain text whose first byte is 0x80 or above would read as a
    // scrambled one; such texts are always stored scrambled.
    if (t.scrambled || (!t.text.empty() && static_cast<unsigned char>(t.text[0]) >= 0x80))
    {
        // The +1 is the marker byte, so a scrambled text may be at most kUnscrambleMax - 1 bytes.
        if (t.text.size() + 1 > package::kUnscrambleMax)
        {
            error = std::string(what) + " is too long to be stored scrambled (at most " +
                    std::to_string(package::kUnscrambleMax - 1) + " bytes)";
            return false;
        }
    }
    return true;
}

} // namespace

bool ParseManifest(const std::string& text, Manifest& out, std::string& error)
{
    out = Manifest{};
    std::set<std::string> entryNames;
    size_t pos = 0;
    int lineNumber = 0;
    // Using <= reads a last line that has no trailing newline; a text ending in a newline yields
    // one final empty line, which is skipped.
    while (pos <= text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;

        // Prefixes every error with the 1-based number of the current line.
        auto fail = [&](const std::string& message) {
            error = "line " + std::to_string(lineNumber) + ": " + message;
            return false;
        };
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::vector<Field> f;
        std::string fieldError;
        if (!SplitFields(line, f, fieldError))
            return fail(fieldError);
        // A line that gets here has a non-blank character, so SplitFields either failed or gave at
        // least one field.
        const std::string& directive = f[0].text;
        if (f[0].quoted || f[0].scrambled)
            return fail("a line starts with key or file");

        if (directive == "key")
        {
            // key NAME [SUBKEY] = VALUE
            if (f.size() < 4 || f.size() > 5 || !IsEquals(f[f.size() - 2]))
                return fail("expected: key NAME [SUBKEY] = VALUE");
            // With five fields the sub key is at index 2 and the equals sign at index 3; e.g. key
            // app ver = 2 gives the name app:ver and the value 2.
            ManifestKey k;
            k.line = lineNumber;
            k.name.text = f[1].text;
            k.name.scrambled = f[1].scrambled;
            if (f.size() == 5)
            {
                k.name.text += ":" + f[2].text;
                // The joined name is scrambled if either part was marked with ~.
                k.name.scrambled = k.name.scrambled || f[2].scrambled;
            }
            k.value.text = f.back().text;
            k.value.scrambled = f.back().scrambled;
            if (k.name.text.empty())
                return fail("a key needs a name");
            // The limit applies to the joined name, colon and sub key included.
            if (k.name.text.size() > package::CReadVOZ::kMaxSearchText)
                return fail("key longer than " + std::to_string(package::CReadVOZ::kMaxSearchText) +
                            " characters");
            // The value may be empty; only the name is required.
            if (!CheckText(k.name, "key", fieldError) || !CheckText(k.value, "value", fieldError))
                return fail(fieldError);
            out.keys.push_back(std::move(k));
        }
        else if (directive == "file")
        {
            // file NAME = PATH
            if (f.size() != 4 || !IsEquals(f[2]))
                return fail("expected: file NAME = PATH");
            ManifestEntry e;
            e.line = lineNumber;
            e.name.text = f[1].text;
            e.name.scrambled = f[1].scrambled;
            e.path = f[3].text;
            // The path only locates the file on disk and is never written into the package, so a ~
            // on it is refused.
            if (f[3].scrambled)
                return fail("a file's path is not stored and cannot be scrambled");
            if (e.name.text.empty() || e.path.empty())
                return fail("a file needs a name and a path");
            if (!CheckText(e.name, "entry name", fieldError))
                return fail(fieldError);
            // Names are compared by text alone, so the same name with and without ~ still clashes;
            // keys get no duplicate check.
            if (!entryNames.insert(e.name.text).second)
                return fail("entry \"" + e.name.text + "\" is listed twice");
            out.entries.push_back(std::move(e));
        }
        else
        {
            return fail("unknown directive \"" + directive + "\" (expected key or file)");
        }
    }
    return true;
}

} // namespace vozpack
