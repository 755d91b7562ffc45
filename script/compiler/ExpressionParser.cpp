// Reading an expression into a tree: ParseExpressionTree, ParseExpression2
// (here ParseLevel) and GetValue.

#include "script/compiler/CharClass.h"
#include "script/compiler/Error.h"
#include "script/compiler/Expression.h"
#include "script/compiler/TokenPosition.h"
#include "script/compiler/TypeReader.h"

#include <cstring>

namespace script {

// Reports the text through the scope's error object. The throw that follows means FailWith never
// returns to its caller, so each call site can treat it as the end of that path.
void FailWith(cError& err, const char* text)
{
    err.Fail(text);
    throw ErrType{ERR_FREE_TEXT}; // not reached: compiler scopes always throw
}

// Passes the string's characters on to the overload above.
void FailWith(cError& err, const std::string& text)
{
    FailWith(err, text.c_str());
}

// Raises the caller's shared counter on entry and fails once it passes the limit; the guard keeps
// a reference to that counter, not a copy.
DepthGuard::DepthGuard(int& depth, int limit, cError& err, const char* message) : m_depth(depth)
{
    if (++m_depth > limit)
        FailWith(err, message);
}

// Builds its own error scope only when the limit is passed, so the common path creates no error
// object.
DepthGuard::DepthGuard(int& depth, int limit, const char* scopeName, const char* message) : m_depth(depth)
{
    if (++m_depth > limit)
    {
        cError err(scopeName);
        FailWith(err, message);
    }
}

// Each node lives in m_arena and is stamped with the current token's line and start column.
CTree* Expression::MakeNode(int kind)
{
    CTree* n = m_arena.Make(kind);
    n->line = ThreadTokenPosition().m_iLine;
    n->column = ThreadTokenPosition().m_iTokenColumn;
    return n;
}

// The height is one more than the taller child; a missing child counts as 0. A unary node over a
// leaf of height 1 gets 2. The tree fails as soon as any node passes kMaxExpressionDepth.
CTree* Expression::MakeBinary(int kind, CTree* left, CTree* right)
{
    CTree* n = MakeNode(kind);
    n->left = left;
    n->right = right;
    int h = 0;
    if (left)
    {
        left->parent = n;
        h = left->height;
    }
    if (right)
    {
        right->parent = n;
        h = right->height > h ? right->height : h;
    }
    n->height = h + 1;
    if (n->height > kMaxExpressionDepth)
    {
        cError err("ParseExpression");
        FailWith(err, "Expression is too deeply nested.");
    }
    return n;
}

// expression := value { operator value }    (up to one of the end tokens)
CTree* Expression::ParseExpressionTree(const EndTokens& ends)
{
    // The first token is read and put back, so an end token found here stays unread for the caller
    // and the expression counts as empty.
    cError err("ParseExpressionTree");
    Token& first = NextToken(m_ctx.tok);
    m_ctx.tok.UngetToken();
    if (ends.Has(first.m_iKind))
    {
        return nullptr;
    }
    // The end set is stored on the object because every nested ParseLevel checks it. The depth and
    // parenthesis counters restart for each expression.
    m_ends = ends;
    m_iDepth = 0;
    m_iParens = 0;
    return ParseLevel(0);
}

// level(min) := value { op level(prec(op)) }   for every op binding tighter than min.
// Equal strengths group to the left: a - b * c - d is (a - (b * c)) - d.
// The assignment groups to the right: its right side is a whole expression.
CTree* Expression::ParseLevel(int minPrecedence)
{
    // An operator whose precedence is not above minPrecedence is put back for an outer level to
    // take. The assignment passes precedence - 1 so that an inner level also takes a second := of
    // equal strength: a := b := c becomes a := (b := c).
    cError err("ParseExpression2");
    CTree* left = GetValue();
    for (;;)
    {
        Token& t = NextToken(m_ctx.tok);
        // End tokens are tested before the operator lookup and are put back, so the caller
        // consumes them.
        if (m_ends.Has(t.m_iKind))
        {
            m_ctx.tok.UngetToken();
            return left;
        }
        // A token that is neither an end nor a binary operator stops the parse. If the
        // premature-EOF raise returns, one of the failures below still ends it.
        int kind = BinaryNodeFor(t.m_iKind);
        if (kind == nNull)
        {
            if (t.m_iKind == tEOF)
            {
                err.Raise(ERR_PREMATURE_EOF);
            }
            // m_iParens is above 0 only inside parentheses or a call's argument list, where this
            // delimiter gets its own message.
            if (t.m_iKind == tDelimExpr && m_iParens > 0)
            {
                FailWith(err, "Found Big Sub-Tree at end of tree list.");
            }
            FailWith(err, "Expected Operation to continue or Semicolon to end expression.");
        }
        int precedence = NodeInfoFor(kind).precedence;
        if (precedence <= minPrecedence)
        {
            m_ctx.tok.UngetToken();
            return left;
        }
        CTree* right = ParseLevel(kind == nAssign ? precedence - 1 : precedence);
        left = MakeBinary(kind, left, right);
    }
}

namespace {

// A name must be non-empty, must not start with a digit, and must use only name characters
// throughout.
bool ValidVariableName(const char* s)
{
    if (!s || !*s || (*s >= '0' && *s <= '9'))
    {
        return false;
    }
    for (const char* p = s; *p; ++p)
    {
        if (!IsNameChar(*p))
        {
            return false;
        }
    }
    return true;
}

} // namespace

// value := number | float | character | string | variable
//        | function [ "(" [ expression { "," expression } ] ")" ]
//        | "(" expression ")" | ( "-" | "*" | "@" | NOT ) value
CTree* Expression::GetValue()
{
    cError err("GetValue");
    // The guard counts nested GetValue calls (unary chains and parentheses). This is apart from
    // node height, so deep prefix chains fail before they can exhaust the stack.
    DepthGuard depth(m_iDepth, kMaxExpressionDepth, err, "Expression is too deeply nested.");

    Token& t = NextToken(m_ctx.tok);
    CTree* n = nullptr;
    switch (t.m_iKind)
    {
    case tNum:
        n = MakeNode(nNum);
        n->value = t.m_uValue;
        // A number token without its own type is typed as int.
        n->type = t.m_iType >= 0 ? t.m_iType : kTypeInt;
        return n;
    case tFloat: {
        n = MakeNode(nFloat);
        float f = t.m_fValue;
        // The float's bits are copied into the node's 32-bit value word, so code generation can
        // move the word into a register unchanged.
        std::memcpy(&n->value, &f, 4);
        n->type = kTypeFloat;
        return n;
    }
    case tVar:
        n = MakeNode(nVar);
        n->var = static_cast<Variable*>(t.m_pRef);
        if (!n->var)
        {
            FailWith(err, "Undeclared Var or Function or otherwise unrecognized text.");
        }
        if (m_ctx.function && n->var == m_ctx.function->resultVar)
        {
            // Inside a function its name is the result variable; followed by
            // "(" it calls the function itself (recursion).
            bool call = NextToken(m_ctx.tok).m_iKind == tLParen;
            m_ctx.tok.UngetToken();
            if (call)
            {
                return ReadCall(m_ctx.function, true);
            }
        }
        return n;
    case tFunc:
        return ReadCall(static_cast<Function*>(t.m_pRef));
    case tNone: {
        if (!ValidVariableName(m_ctx.tok.Text()))
        {
            FailWith(err, "Unrecognizable Text. Could not fit into variable name.");
        }
        // An unknown but well-formed name becomes a phantom node holding its text. FixupPhantoms
        // later turns it into a global or fails.
        n = MakeNode(nPhantom);
        n->phantomName = m_ctx.tok.Text();
        return n;
    }
    case tSub: {
        CTree* operand = GetValue();
        // Minus on a literal is folded into the literal: 5 becomes 0u - 5 = 0xFFFFFFFB, and a
        // float only has its sign bit flipped. Other operands get an nNeg node with no right
        // child.
        if (operand->kind == nNum)
        {
            operand->value = 0u - operand->value;
            return operand;
        }
        if (operand->kind == nFloat)
        {
            operand->value ^= 0x80000000u;
            return operand;
        }
        return MakeBinary(nNeg, operand, nullptr);
    }
    case tMul:
        return MakeBinary(nPtr, GetValue(), nullptr);
    case tTakeAddr:
        return MakeBinary(nTakeAddr, GetValue(), nullptr);
    case tNot:
        return MakeBinary(nNot, GetValue(), nullptr);
    case tLParen: {
        // A ")" right after "(" raises the empty-parentheses error. Otherwise the token is put
        // back and the inner expression is parsed with ")" as its only end, with the outer end set
        // saved and restored around it.
        Token& close = NextToken(m_ctx.tok);
        if (close.m_iKind == tRParen)
        {
            err.Raise(ERR_EMPTY_PARENS);
        }
        m_ctx.tok.UngetToken();
        EndTokens saved = m_ends;
        m_ends = EndTokens{tRParen};
        ++m_iParens;
        n = ParseLevel(0);
        --m_iParens;
        m_ends = saved;
        NextToken(m_ctx.tok); // the ")"
        return n;
    }
    // A namespace token or end of file cannot start a value. Both reach the failure path below if
    // their report returns.
    case tNamespace:
        FailWith(err, "Undeclared Var or Function or otherwise unrecognized text.");
    case tEOF:
        err.Raise(ERR_PREMATURE_EOF);
        break;
    default:
        break;
    }
    // The remaining tokens get the most specific message available: an end token where a value was
    // due, then a binary operator, then anything else.
    if (m_ends.Has(t.m_iKind))
    {
        FailWith(err, "Expected value");
    }
    if (BinaryNodeFor(t.m_iKind) != nNull)
    {
        FailWith(err, "Found a unary operator in GetValue().");
    }
    FailWith(err, std::string("Expected Value but found '") + m_ctx.tok.Text());
}

// call := function [ "(" [ expression { "," expression } ] ")" ]
// The entry is the first of its name whose parameter count matches (a
// function calling itself by name: itself, when the count matches).
CTree* Expression::ReadCall(Function* f, bool self)
{
    cError err("GetValue");
    if (!f)
    {
        FailWith(err, "Undeclared Var or Function or otherwise unrecognized text.");
    }
    // The upper-case name is kept for the lookup by parameter count after the arguments are read.
    std::string upper = f->upper;
    CTree* n = MakeNode(nFunc);
    CTree* last = nullptr;
    int count = 0;
    // Without "(" the token is put back, and the name is a call with no arguments.
    if (NextToken(m_ctx.tok).m_iKind == tLParen)
    {
        if (NextToken(m_ctx.tok).m_iKind != tRParen)
        {
            m_ctx.tok.UngetToken();
            EndTokens saved = m_ends;
            for (;;)
            {
                // Each argument ends at a comma or ")". The outer end set is restored after each
                // one, so the separator is read here and not by ParseLevel.
                m_ends = EndTokens{tComma, tRParen};
                ++m_iParens;
                CTree* arg = ParseLevel(0);
                --m_iParens;
                m_ends = saved;
                if (count >= kMaxExpressionDepth)
                {
                    FailWith(err, "Expression is too deeply nested.");
                }
                arg->parent = n;
                if (last)
                {
                    last->next = arg;
                }
                else
                {
                    n->args = arg;
                }
                last = arg;
                ++count;
                int k = NextToken(m_ctx.tok).m_iKind;
                if (k == tRParen)
                {
                    break;
                }
                if (k != tComma)
                {
                    FailWith(err, "Expected comma or ')'");
                }
            }
        }
    }
    else
    {
        m_ctx.tok.UngetToken();
    }
    // A self-call uses the current function when its parameter count matches. Otherwise the first
    // entry of that name with this many parameters is chosen.
    Function* g = self && f->paramCount == count ? f : m_ctx.program.Functions().FindByCount(upper, count);
    if (!g)
    {
        FailWith(err, "Function takes different number of parameters than given.");
    }
    if (!g->isBuiltin && !g->hasBody)
    {
        // Its code offset is known only once its body begins.
        FailWith(err, "Function is called before its body begins.");
    }
    n->func = g;
    n->argCount = count;
    // The call node's height is one more than its tallest argument, checked against the same
    // nesting limit as operators.
    for (CTree* arg = n->args; arg; arg = arg->next)
    {
        if (arg->height + 1 > n->height)
        {
            n->height = arg->height + 1;
        }
    }
    if (n->height > kMaxExpressionDepth)
    {
        FailWith(err, "Expression is too deeply nested.");
    }
    // Each argument is typed and checked against its parameter now.
    CTree** link = &n->args;
    for (int i = 0; i < count; ++i)
    {
        CTree* arg = *link;
        // CheckTypes may replace the argument, through the reference, with a conversion call whose
        // next link is empty. So the following argument is saved, relinked, and the list slot is
        // repointed.
        CTree* following = arg->next;
        FixupPhantoms(arg);
        FixuplValues(arg);
        FixupTypes(arg);
        const Variable* p = g->paramList[size_t(i)];
        CheckTypes(p->type, p->pointerDepth, p->isReference, arg);
        arg->next = following;
        arg->parent = n;
        *link = arg;
        link = &arg->next;
    }
    return n;
}

// Returns null for an empty expression. There is no declared target, so CheckTypes is not run.
CTree* Expression::ParseAndType(const EndTokens& ends)
{
    CTree* root = ParseExpressionTree(ends);
    if (!root)
    {
        return nullptr;
    }
    FixupPhantoms(root);
    FixuplValues(root);
    FixupTypes(root);
    return root;
}

} // namespace script
