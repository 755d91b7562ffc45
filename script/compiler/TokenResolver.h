#pragma once
// How the tokenizer reaches the compiler's names. The compiler implements these
// two interfaces; the tokenizer never sees the compiler's own types, only the
// opaque entry pointers it stores in Token::m_pRef.
//
// Names are handed over as written in the text (NUL-terminated, at most 200
// characters, a qualified name as "Window.Close"); lookups compare without
// regard to ASCII letter case.

#include <cstddef>

namespace script {

// A word as the tokenizer hands it to the Hashed lookups: its text (also
// NUL-terminated), its length and its NameHash (NameHash.h), worked out once
// for all the lookups of one word.
struct TokenName
{
    const char* text;
    size_t length;
    size_t hash;
};

// A variable scope chain: the scope the tokenizer has attached (the global
// scope, or a function's scope while its header and body are read) and the
// scopes around it.
class TokenScope
{
public:
    virtual ~TokenScope() = default;
    // The variable entry of that name, innermost scope first; nullptr if none.
    virtual void* FindVariable(const char* sName) = 0;
    // The same lookup for a word whose length and hash are known.
    virtual void* FindVariableHashed(const TokenName& name) { return FindVariable(name.text); }
};

// The compiler context: the program being compiled (function list, namespace
// words of the built-in library, global string constants).
class TokenContext
{
public:
    virtual ~TokenContext() = default;
    // The function list is searched only when it is not empty.
    virtual bool HasFunctions() = 0;
    // The first function entry of that name; nullptr if none.
    virtual void* FindFunction(const char* sName) = 0;
    // The namespace list is searched only when it is not empty.
    virtual bool HasNamespaces() = 0;
    virtual bool IsNamespace(const char* sName) = 0;
    // The same lookups for a word whose length and hash are known.
    virtual void* FindFunctionHashed(const TokenName& name) { return FindFunction(name.text); }
    virtual bool IsNamespaceHashed(const TokenName& name) { return IsNamespace(name.text); }
    // A string literal (outside raw-string mode) becomes a global string
    // constant of the program: sText holds the iLength bytes of the literal as
    // written between its quotes (adjacent parts joined, no escapes applied),
    // followed by a NUL. Answers the constant's variable entry; the token is
    // kind tVar referring to it. May raise through the error scopes.
    virtual void* DeclareGlobalString(const char* sText, int iLength) = 0;
};

} // namespace script
