/*
 * Reads one type from the token stream. It counts the pointer marks in front, reads a keyword or a
 * type name looked up in the TypeList, then counts the marks behind. The token after the type is
 * pushed back for the caller. NextToken turns a null token into a premature-EOF error, so the
 * reader never dereferences null.
 */
#include "script/compiler/TypeReader.h"

#include "script/compiler/Error.h"

namespace script {

Token& NextToken(CToken& tok)
{
    Token* t = tok.GetToken(false);
    if (!t)
    {
        // The tokenizer gave no token, so reading stops with ERR_PREMATURE_EOF.
        throw ErrType{ERR_PREMATURE_EOF};
    }
    return *t;
}

namespace {

// Maps the keyword that follows UNSIGNED to its unsigned type. Any other kind gives kTypeNone,
// which GetTypeString reads as UNSIGNED standing alone.
int UnsignedOf(int kind)
{
    switch (kind)
    {
    case tInteger:
        return kTypeUInt;
    case tLong:
        return kTypeULong;
    case tChar:
        return kTypeUChar;
    default:
        return kTypeNone;
    }
}

} // namespace

TypeSpec GetTypeString(CToken& tok, const TypeList& types, const char* unknownTypeText, bool checkSides)
{
    cError err("GetTypeString");
    TypeSpec spec;
    int before = 0;
    Token* t = &NextToken(tok);
    while (t->m_iKind == tMul)
    {
        ++before;
        t = &NextToken(tok);
    }
    switch (t->m_iKind)
    {
    case tInteger:
        spec.type = kTypeInt;
        break;
    case tLong:
        spec.type = kTypeLong;
        break;
    case tChar:
        spec.type = kTypeChar;
        break;
    case tUnsigned: {
        Token& n = NextToken(tok);
        if (n.m_iKind == tUnsigned)
        {
            err.Fail("Can't have type 'unsigned unsigned'.");
        }
        spec.type = UnsignedOf(n.m_iKind);
        if (spec.type == kTypeNone)
        {
            // UNSIGNED on its own: the next token belongs to the caller.
            spec.type = kTypeUInt;
            tok.UngetToken();
        }
        break;
    }
    case tNone:
    case tVar:
    case tFunc:
    case tNamespace:
        // An identifier-like token is looked up by its text; the list's lookup ignores case.
        spec.type = types.find(tok.Text());
        if (spec.type == kTypeNone)
        {
            err.Fail(unknownTypeText);
        }
        break;
    default:
        err.Fail(unknownTypeText);
        break;
    }
    int after = 0;
    // The loop reads one token past the last mark, and UngetToken returns it. Example: "int * * x"
    // gives after = 2, and x is left for the caller.
    while (NextToken(tok).m_iKind == tMul)
    {
        ++after;
    }
    tok.UngetToken();
    // With checkSides false, both counts are still returned and pointerDepth is their sum: "*int*"
    // gives 2.
    if (checkSides && before > 0 && after > 0)
    {
        err.Fail(kBothSidesText);
    }
    spec.marksBefore = before;
    spec.marksAfter = after;
    spec.pointerDepth = before + after;
    return spec;
}

} // namespace script
