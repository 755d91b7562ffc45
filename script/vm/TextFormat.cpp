/*
 * Formats numbers with printf so every string built-in prints them the same way. It also tests
 * whether a text begins with an integer literal by running the script compiler's tokenizer on it.
 */
#include "script/vm/TextFormat.h"

#include "script/compiler/CToken.h"
#include "script/compiler/Error.h"
#include "script/compiler/Token.h"
#include "script/vm/VmLimits.h"

#include <algorithm>
#include <cstdio>

namespace vm {

std::string FormatInt(int32_t value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    return buf;
}

std::string FormatFloat(float value)
{
    // A float printed with %f has at most 39 digits before the point.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", double(value));
    return buf;
}

std::string FormatLeadingZeros(int32_t width, int32_t value)
{
    // With width 3 the format becomes "%.03d", so 7 gives "007", -7 gives "-007" and 1234 stays
    // "1234".
    int w = std::clamp<int32_t>(width, 0, int32_t(kStringMaxLength));
    char format[16];
    std::snprintf(format, sizeof format, "%%.0%dd", w);
    // Holds up to the maximum width of digits plus a sign and the terminator.
    char buf[kStringMaxLength + 16];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

bool ReadIntegerLiteral(const std::string& text, int32_t& value)
{
    script::cError err("isValidNumber");
    // Tokenizer errors are thrown as ErrType and caught below, so a malformed text gives false.
    err.MakeSoft();
    try
    {
        script::CToken tokenizer(text.c_str());
        script::Token* tok = tokenizer.GetToken();
        // Character literals are also number tokens, so they are excluded here.
        if (tok && tok->m_iKind == script::tNum && tok->m_iType != script::kTypeCodeChar)
        {
            value = int32_t(tok->m_uValue);
            return true;
        }
    }
    catch (const script::ErrType&)
    {
        err.Propagate();
    }
    return false;
}

} // namespace vm
