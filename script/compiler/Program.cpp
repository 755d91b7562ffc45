/*
 * Sets up a program's type list, global scope and image, and registers the built-in library:
 * namespace words, built-in functions whose signature strings the tokenizer parses, and operator
 * overload rows filed under their left-hand type. It also places string literals as constant
 * global character arrays. It answers the tokenizer's name lookups, either hashing the name or
 * taking a hash the tokenizer has already computed. AddLibrary registers the namespaces before the
 * built-ins because a qualified built-in name is accepted only when the text before its first dot
 * is a registered namespace.
 */
#include "script/compiler/Program.h"

#include "script/compiler/BuiltinTable.h"
#include "script/compiler/CTree.h"
#include "script/compiler/CToken.h"
#include "script/compiler/Error.h"
#include "script/compiler/TypeReader.h"

#include <cstdio>
#include <cstring>

namespace script {

Program::Program() : m_image(std::make_unique<ProgramImage>())
{
    m_types.AddBaseTypes();
    // The global scope is given the image created in the initializer list, and it places its
    // variables there.
    m_globals = std::make_unique<Scope>(Scope::Kind::Global, nullptr, m_image.get());
}

Program::~Program() = default;

void Program::AddNamespace(const char* word)
{
    // A word already registered is skipped, so each namespace is held once, and the table keeps a
    // pointer to the stored word rather than a copy.
    if (m_namespaceSet.Find(word) == nullptr)
    {
        m_namespaceSet.Insert(&m_namespaces.emplace_back(word));
    }
}

void Program::AddOverload(int ownerType, int ownerPointer, int op, int otherType, int otherPointer,
                          int resultType, const char* builtin, int rewriteNode, bool leftByAddress)
{
    OverloadRow row;
    row.ownerPointer = ownerPointer;
    row.op = op;
    row.otherType = otherType;
    row.otherPointer = otherPointer;
    row.resultType = resultType;
    row.builtin = builtin;
    row.rewriteNode = rewriteNode;
    row.leftByAddress = leftByAddress;
    // The row goes into the owner type's overload list; ownerType is not stored in the row because
    // the list it lands in identifies it.
    m_types.at(ownerType).overloads.push_back(row);
}

Function* Program::AddUserFunc(int32_t number, const char* signature)
{
    cError err("AddUserFunc");
    // The name is everything before "(" ("Window.Close" when qualified); the
    // tokenizer reads the parameter list and the result type.
    const char* paren = std::strchr(signature, '(');
    if (!paren)
    {
        err.Fail("Expected '(' in built-in signature.");
    }
    std::string name(signature, size_t(paren - signature));
    // Spaces before '(' are trimmed, so "Window.Close (int)" names Window.Close.
    while (!name.empty() && name.back() == ' ')
    {
        name.pop_back();
    }
    size_t dot = name.find('.');
    if (name.empty() ||
        (dot != std::string::npos && m_namespaceSet.Find(std::string_view(name).substr(0, dot)) == nullptr))
    {
        err.Fail("Bad built-in name.");
    }
    Function* f = m_functions.Add(name);
    f->isBuiltin = true;
    f->target = number;
    f->params = std::make_unique<Scope>(Scope::Kind::Function, m_globals.get(), nullptr);

    CToken tok(paren, nullptr);
    tok.SetContext(this);
    Token& open = NextToken(tok);
    err.Check(open.m_iKind == tLParen, "Expected '(' in built-in signature.");
    if (NextToken(tok).m_iKind != tRParen)
    {
        // The token after '(' was not ')', so it is given back to be read as the first parameter.
        tok.UngetToken();
        for (;;)
        {
            bool byRef = false;
            // A leading address-of token marks a by-reference parameter; any other token is
            // returned to the stream for the type reader.
            if (NextToken(tok).m_iKind == tTakeAddr)
            {
                byRef = true;
            }
            else
            {
                tok.UngetToken();
            }
            TypeSpec spec = GetTypeString(tok, m_types);
            Variable* v = f->params->AddHidden("x");
            v->type = spec.type;
            v->pointerDepth = spec.pointerDepth;
            v->isReference = byRef;
            v->arrayDim = m_types.at(spec.type).arrayDim;
            // References and pointers take one 4-byte word, and other parameters take their type's
            // full byte size.
            uint32_t bytes = (byRef || spec.pointerDepth > 0) ? 4 : m_types.at(spec.type).ByteSize();
            f->params->Place(v, bytes);
            f->paramList.push_back(v);
            int k = NextToken(tok).m_iKind;
            if (k == tRParen)
            {
                break;
            }
            err.Check(k == tComma, "Expected comma or ')'");
        }
    }
    f->params->EndParameters();
    f->paramCount = int(f->paramList.size());
    // paramArea is read from the scope only after EndParameters has closed the parameter list.
    f->paramArea = f->params->ParameterArea();
    // A ':' after ')' introduces the result type; without it resultType stays -1, meaning no
    // result.
    if (NextToken(tok).m_iKind == tColon)
    {
        TypeSpec spec = GetTypeString(tok, m_types);
        f->resultType = spec.type;
        f->resultPointer = spec.pointerDepth;
    }
    return f;
}

void Program::AddLibrary()
{
    for (size_t i = 0; i < kNamespaceWordCount; ++i)
    {
        AddNamespace(kNamespaceWords[i]);
    }
    for (size_t i = 0; i < kBuiltinCount; ++i)
    {
        AddUserFunc(kBuiltinTable[i].number, kBuiltinTable[i].signature);
    }
    // String: the left operand is a String record.
    AddOverload(kTypeString, 0, kOverloadAdd, kTypeChar, 1, kTypeString, "AddStringandChar");
    AddOverload(kTypeString, 0, kOverloadAdd, kTypeInt, 0, kTypeString, "AddStringandInt");
    AddOverload(kTypeString, 0, kOverloadAdd, kTypeString, 0, kTypeString, "AddStringtoString");
    AddOverload(kTypeString, 0, kOverloadAssign, kTypeChar, 1, kTypeString, "ConvertChartoString");
    AddOverload(kTypeString, 0, kOverloadConversion, kTypeChar, 1, kTypeNone, "ReturnCharasString");
    AddOverload(kTypeString, 0, kOverloadConversion, kTypeInt, 0, kTypeNone, "ReturnIntasString");
    AddOverload(kTypeString, 0, kOverloadConversion, kTypeChar, 0, kTypeNone, "ReturnlitCharasString");
    AddOverload(kTypeString, 0, kOverloadAdd, kTypeFloat, 0, kTypeString, "AddStringandFloat");
    // char *: a string literal or a character pointer on the left.
    AddOverload(kTypeChar, 1, kOverloadAdd, kTypeInt, 0, kTypeString, "AddCharPtrandInt");
    AddOverload(kTypeChar, 1, kOverloadAdd, kTypeString, 0, kTypeString, "AddCharandString");
    AddOverload(kTypeChar, 1, kOverloadAdd, kTypeChar, 1, kTypeString, "AddCharpandCharp");
    AddOverload(kTypeChar, 1, kOverloadAdd, kTypeFloat, 0, kTypeString, "AddCharPtrandFloat");
    // int
    AddOverload(kTypeInt, 0, kOverloadAssign, kTypeString, 0, kTypeInt, "ConvertStringtoInt", 0, true);
    AddOverload(kTypeInt, 0, kOverloadAdd, kTypeChar, 1, kTypeString, "AddIntandCharp");
    AddOverload(kTypeInt, 0, kOverloadAdd, kTypeString, 0, kTypeString, "AddIntandString");
    // Float
    AddOverload(kTypeFloat, 0, kOverloadAdd, kTypeString, 0, kTypeString, "AddFloatandString");
    AddOverload(kTypeFloat, 0, kOverloadAdd, kTypeChar, 1, kTypeString, "AddFloatandCharp");
    // Rows with a null built-in name carry a tree node kind instead, here the float arithmetic and
    // comparison nodes.
    AddOverload(kTypeFloat, 0, kOverloadAdd, kTypeFloat, 0, kTypeFloat, nullptr, nFadd);
    AddOverload(kTypeFloat, 0, kOverloadSub, kTypeFloat, 0, kTypeFloat, nullptr, nFsub);
    AddOverload(kTypeFloat, 0, kOverloadMul, kTypeFloat, 0, kTypeFloat, nullptr, nFmul);
    AddOverload(kTypeFloat, 0, kOverloadDiv, kTypeFloat, 0, kTypeFloat, nullptr, nFdiv);
    AddOverload(kTypeFloat, 0, kOverloadGreater, kTypeFloat, 0, kTypeFloat, nullptr, nFgt);
}

Variable* Program::DeclareGlobalString(const std::string& text)
{
    cError err("DeclareGlobalString");
    char name[48];
    // The constant counter makes each name distinct, zero-padded to at least four digits.
    std::snprintf(name, sizeof name, "__$$global_charstring_%.4d", m_globals->NextConstantNumber());
    // The literal as written plus 4, rounded down to a whole slot: at least
    // one NUL byte always fits.
    uint32_t length = uint32_t(text.size());
    // For example, 5 characters reserve 8 bytes, and so do 4. The reserve always exceeds the text
    // length, and the escape translation below only shortens the copy.
    uint32_t reserve = (length + 4) & ~3u;
    uint32_t at = m_image->AllocateGlobalExact(reserve);
    Variable* v = nullptr;
    try
    {
        if (at == UINT32_MAX)
        {
            err.Check(false, GlobalAreaFullMessage(*m_image, "a string constant", reserve).c_str());
        }
    }
    catch (const ErrType&)
    {
        // Handed to the tokenizer's scope, which reports it where the literal is.
        err.Propagate();
        // When the allocation fails, the ErrType raised by the check is caught, handed on by
        // Propagate, and no variable is declared.
        return nullptr;
    }
    v = m_globals->Add(name);
    // When Add answers null, the name is entered as a hidden variable instead, so the literal is
    // still declared.
    if (!v)
    {
        v = m_globals->AddHidden(name);
    }
    uint8_t* dst = m_image->Globals() + at;
    uint32_t n = 0;
    for (uint32_t i = 0; i < length; ++i)
    {
        // Only the two-character escape \n is translated; every other byte, backslashes included,
        // is copied as written.
        if (text[i] == '\\' && i + 1 < length && text[i + 1] == 'n')
        {
            dst[n++] = '\n';
            ++i;
        }
        else
        {
            dst[n++] = uint8_t(text[i]);
        }
    }
    dst[n] = 0;
    v->type = kTypeChar;
    v->pointerDepth = 0;
    v->storage = StorageClass::Global;
    v->offset = int32_t(at);
    v->size = reserve;
    // arrayDim counts the bytes after translation plus the NUL. For example, a\nb written as four
    // characters gives 3 bytes and arrayDim 4, while size keeps the 8 reserved bytes.
    v->arrayDim = int(n + 1);
    v->isConstant = true;
    v->placed = true;
    return v;
}

bool Program::HasFunctions()
{
    return !m_functions.empty();
}

void* Program::FindFunction(const char* sName)
{
    return m_functions.find(std::string_view(sName));
}

bool Program::HasNamespaces()
{
    return !m_namespaces.empty();
}

bool Program::IsNamespace(const char* sName)
{
    return m_namespaceSet.Find(sName) != nullptr;
}

// Uses the hash the tokenizer computed once for the word, so the table does not hash it again.
void* Program::FindFunctionHashed(const TokenName& name)
{
    return m_functions.find(std::string_view(name.text, name.length), name.hash);
}

bool Program::IsNamespaceHashed(const TokenName& name)
{
    return m_namespaceSet.Find(std::string_view(name.text, name.length), name.hash) != nullptr;
}

void* Program::DeclareGlobalString(const char* sText, int iLength)
{
    // A negative length is taken as an empty literal.
    return DeclareGlobalString(std::string(sText, size_t(iLength > 0 ? iLength : 0)));
}

} // namespace script
