// The fix-up passes: automatic variables (FixupPhantoms), assignable left sides
// (FixuplValues), bottom-up typing with operator overloads (FixupTypes) and the
// check of a value against a declared target (CheckTypes).

#include "script/compiler/Error.h"
#include "script/compiler/Expression.h"

namespace script {

namespace {

// Integer-like types: every scalar that is not a Float. They all live in one
// 32-bit word, so they mix freely (a Color parameter takes an integer).
bool IsIntegerLike(int type, const TypeList& types)
{
    // Invalid type numbers and array types are not integer-like.
    if (!types.Valid(type))
    {
        return false;
    }
    const TypeInfo& t = types.at(type);
    return !t.isFloat && t.arrayDim == 0;
}

// Integer-like types that an overload row written for "int" also serves.
// Characters are kept apart: a String plus a character is not a String plus
// a number.
bool ServesAsInt(int type, const TypeList& types)
{
    return IsIntegerLike(type, types) && type != kTypeChar && type != kTypeUChar;
}

// The pointer depth must match the row exactly. Beyond an exact type match, an int row also
// accepts any non-pointer type that serves as int.
bool OtherMatches(const OverloadRow& row, int type, int ptr, const TypeList& types)
{
    if (row.otherPointer != ptr)
    {
        return false;
    }
    if (row.otherType == type)
    {
        return true;
    }
    return ptr == 0 && row.otherType == kTypeInt && ServesAsInt(type, types);
}

// The left type's own rows are searched first. Then int's rows are searched when the left is a
// non-pointer scalar other than int that serves as int, so a char left operand never reaches int's
// rows. The first matching row wins, so the row order inside a type decides between overlapping
// rows.
const OverloadRow* FindOverload(const TypeList& types, int leftType, int leftPtr, int op, int rightType,
                                int rightPtr)
{
    if (!types.Valid(leftType))
    {
        return nullptr;
    }
    int owners[2] = {leftType, kTypeNone};
    if (leftPtr == 0 && leftType != kTypeInt && ServesAsInt(leftType, types))
    {
        owners[1] = kTypeInt;
    }
    for (int owner : owners)
    {
        if (owner == kTypeNone)
        {
            continue;
        }
        for (const OverloadRow& row : types.at(owner).overloads)
        {
            // A row applies only when the operator and the left pointer depth match as well as the
            // other side.
            if (row.op == op && row.ownerPointer == leftPtr && OtherMatches(row, rightType, rightPtr, types))
            {
                return &row;
            }
        }
    }
    return nullptr;
}

// Only a non-constant variable or a dereference can be assigned. These are the two forms
// GenAddress can take the address of.
bool IsLValue(const CTree* n)
{
    return (n->kind == nVar && n->var && !n->var->isConstant) || n->kind == nPtr;
}

} // namespace

bool Expression::Compatible(int a, int b, int pointerDepth, const TypeList& types)
{
    // Pointers must point at the same type; plain integer-like values mix.
    return a == b || (pointerDepth == 0 && IsIntegerLike(a, types) && IsIntegerLike(b, types));
}

// Aggregates are non-pointer types wider than one word. Code generation handles them by address
// and copies them with QuickCopy.
bool Expression::IsAggregate(int type, int pointerDepth, const TypeList& types)
{
    return pointerDepth == 0 && types.Valid(type) && types.at(type).ByteSize() > 4;
}

// Undeclared names that are directly assigned (name := value as a whole
// statement) become automatic global variables of the value's type.
void Expression::FixupPhantoms(CTree* node)
{
    cError err("FixupPhantoms");
    // Typed nodes were handled already, for example call arguments fixed by ReadCall.
    if (!node || node->typed)
    {
        return;
    }
    if (node->kind == nAssign && node->left && node->left->kind == nPhantom)
    {
        CTree* phantom = node->left;
        // A node with a parent is nested inside a larger expression. Only a top-level name :=
        // value may declare a variable.
        if (node->parent)
        {
            FailWith(err, "Can't automatically assign variable that is not directly assigned to a value.");
        }
        if (node->right && node->right->kind == nPhantom)
        {
            FailWith(err, "Can't assign two undeclared variables.");
        }
        // The right side is fully fixed and typed first, because the new variable takes its type
        // and pointer depth from that value.
        FixupPhantoms(node->right);
        FixuplValues(node->right);
        FixupTypes(node->right);
        if (!node->right || node->right->type < 0)
        {
            FailWith(err, "Could not assign variable (on right)");
        }
        Scope& globals = m_ctx.program.Globals();
        // When Add yields no new variable, the entry under the upper-case name is used as it
        // stands, without being retyped.
        Variable* v = globals.Add(phantom->phantomName);
        if (!v)
        {
            v = globals.find(ToUpper(phantom->phantomName));
        }
        else
        {
            v->type = node->right->type;
            v->pointerDepth = node->right->pointerDepth;
            // A pointer variable occupies one 4-byte word and carries no array dimension.
            // Otherwise the size and dimension come from the value's type.
            v->arrayDim = v->pointerDepth == 0 ? m_ctx.program.Types().at(v->type).arrayDim : 0;
            uint32_t bytes = v->pointerDepth > 0 ? 4 : m_ctx.program.Types().at(v->type).ByteSize();
            // When the global area cannot place the variable, its entry is removed so the name is
            // not left declared. If its size could fit an empty area, the message reports a full
            // area; a larger size raises the allocation error.
            if (!globals.Place(v, bytes))
            {
                std::string name = v->name;
                globals.remove(v);
                if (bytes <= ProgramImage::kGlobalAreaSize)
                {
                    FailWith(err, GlobalAreaFullMessage(m_ctx.program.Image(), "variable " + name, bytes));
                }
                err.Raise(ERR_VAR_ALLOC);
            }
        }
        // The phantom is turned into a variable node in place, so the assignment now has an
        // assignable left side for FixuplValues.
        phantom->kind = nVar;
        phantom->var = v;
        return;
    }
    if (node->kind == nPhantom)
    {
        FailWith(err, "Unrecognized Variable or Function");
    }
    if (node->kind == nFunc)
    {
        return; // arguments were fixed when the call was read
    }
    // Any other node passes both children down. A phantom found anywhere except directly left of a
    // top-level := fails above.
    FixupPhantoms(node->left);
    FixupPhantoms(node->right);
}

void Expression::FixuplValues(CTree* node)
{
    cError err("FixuplValues");
    // Call subtrees are skipped because ReadCall already fixed their arguments.
    if (!node || node->typed || node->kind == nFunc)
    {
        return;
    }
    if (node->kind == nAssign)
    {
        CTree* l = node->left;
        // Literals get their own message before the general check of assignable forms.
        if (l->kind == nNum || l->kind == nFloat)
        {
            FailWith(err, "Cannot assign to a number");
        }
        if (!IsLValue(l))
        {
            FailWith(err, "Cannot make an assignment to this type");
        }
    }
    FixuplValues(node->left);
    FixuplValues(node->right);
}

CTree* Expression::RewriteAsCall(CTree* node, const char* builtin, CTree* x, CTree* y)
{
    cError err("FixupTypes");
    // The builtin is looked up by its upper-case name and argument count: 1 without y, 2 with it.
    int count = y ? 2 : 1;
    Function* f = m_ctx.program.Functions().FindByCount(ToUpper(builtin), count);
    if (!f)
    {
        FailWith(err, "Couldn't find operation.");
    }
    CTree* call = MakeNode(nFunc);
    call->func = f;
    call->argCount = count;
    // The call takes the replaced node's parent, or none when called from CheckTypes, which
    // restores the parent itself.
    call->parent = node ? node->parent : nullptr;
    call->height = (x ? x->height : 0) + 1;
    if (y && y->height + 1 > call->height)
    {
        call->height = y->height + 1;
    }
    call->args = x;
    // The operands become the call's argument list in order. y's next link is cleared, so nothing
    // after it in a former list stays attached.
    x->next = y;
    x->parent = call;
    if (y)
    {
        y->next = nullptr;
        y->parent = call;
    }
    CTree** link = &call->args;
    for (int i = 0; i < count; ++i)
    {
        CTree* arg = *link;
        CTree* following = arg->next;
        const Variable* p = f->paramList[size_t(i)];
        // Each argument is checked against its parameter and may itself be wrapped in a conversion
        // call; the link handling matches ReadCall.
        CheckTypes(p->type, p->pointerDepth, p->isReference, arg);
        arg->next = following;
        arg->parent = call;
        *link = arg;
        link = &arg->next;
    }
    call->type = f->resultType;
    call->pointerDepth = f->resultPointer;
    call->typed = true;
    return call;
}

// The node is passed by reference so a rewrite can replace it in the parent's child slot or the
// caller's variable.
void Expression::FixupTypes(CTree*& node)
{
    if (node)
    {
        FixupNode(node);
    }
}

void Expression::FixupNode(CTree*& node)
{
    cError err("FixupTypes");
    if (node->typed)
    {
        return;
    }
    const TypeList& types = m_ctx.program.Types();
    switch (node->kind)
    {
    case nNum:
    case nFloat:
        node->typed = true;
        return;
    case nVar:
        if (!node->var || node->var->type < 0)
        {
            FailWith(err, "Unknown Type on Left");
        }
        node->type = node->var->type;
        // A constant is typed one pointer level deeper than declared. This matches GenVarValue,
        // which loads a constant's address and not its value.
        node->pointerDepth = node->var->pointerDepth + (node->var->isConstant ? 1 : 0);
        node->isReference = node->var->isReference;
        node->typed = true;
        return;
    case nFunc:
        node->type = node->func->resultType;
        node->pointerDepth = node->func->resultPointer;
        node->typed = true;
        return;
    // Dereferencing needs a pointer depth of at least 1 and removes one level: an int at depth 2
    // becomes int at depth 1.
    case nPtr:
        FixupTypes(node->left);
        if (node->left->type < 0)
        {
            FailWith(err, "Unknown Type on Right");
        }
        if (node->left->pointerDepth < 1)
        {
            FailWith(err, "Couldn't de-reference value.");
        }
        node->type = node->left->type;
        node->pointerDepth = node->left->pointerDepth - 1;
        node->typed = true;
        return;
    case nTakeAddr:
        // Only a plain, non-reference variable can have its address taken. The result is one
        // pointer level deeper.
        if (node->left->kind != nVar)
        {
            FailWith(err, "Can't take address of non-variable");
        }
        FixupTypes(node->left);
        if (node->left->isReference)
        {
            FailWith(err, "Can't Take Address of reference");
        }
        node->type = node->left->type;
        node->pointerDepth = node->left->pointerDepth + 1;
        node->typed = true;
        return;
    case nNeg:
    case nNot:
        FixupTypes(node->left);
        if (node->left->type < 0)
        {
            FailWith(err, "Unknown Type on Right");
        }
        node->type = node->left->type;
        node->pointerDepth = node->left->pointerDepth;
        node->typed = true;
        return;
    default:
        break;
    }
    // Everything left must be an operator node with both operands.
    if (NodeInfoFor(node->kind).nodeClass != kClassOperator || !node->left || !node->right)
    {
        FailWith(err, "Unknown Type on Left");
    }
    FixupTypes(node->left);
    FixupTypes(node->right);
    CTree* l = node->left;
    CTree* r = node->right;
    if (l->type < 0)
    {
        FailWith(err, "Unknown Type on Left");
    }
    if (r->type < 0)
    {
        FailWith(err, "Unknown Type on Right");
    }
    // The kinds nFadd through nFgt always type as Float without any overload lookup.
    if (node->kind >= nFadd && node->kind <= nFgt)
    {
        node->type = kTypeFloat;
        node->typed = true;
        return;
    }
    // Float a < b is b > a.
    if (node->kind == nLessThan && l->pointerDepth == 0 && r->pointerDepth == 0 &&
        types.at(l->type).isFloat && types.at(r->type).isFloat)
    {
        // The operands are swapped so the float greater-than opcode can serve both directions.
        node->kind = nFgt;
        node->left = r;
        node->right = l;
        node->type = kTypeFloat;
        node->typed = true;
        return;
    }
    if (const OverloadRow* row =
            FindOverload(types, l->type, l->pointerDepth, node->kind, r->type, r->pointerDepth))
    {
        // A builtin row turns the operator into a call, with the left operand wrapped in a typed
        // address-of node when the row asks for it. Otherwise the node changes kind and takes the
        // row's result type, at pointer depth 0.
        if (row->builtin)
        {
            CTree* x = l;
            if (row->leftByAddress)
            {
                x = MakeBinary(nTakeAddr, l, nullptr);
                FixupNode(x);
            }
            node = RewriteAsCall(node, row->builtin, x, r);
            return;
        }
        node->kind = row->rewriteNode;
        node->type = row->resultType;
        node->pointerDepth = 0;
        node->typed = true;
        return;
    }
    // Without an overload, both sides need the same pointer depth and compatible types; two arrays
    // of any types are accepted.
    if (l->pointerDepth != r->pointerDepth)
    {
        FailWith(err, "Can't perform operation because of pointer depth differences.");
    }
    bool bothArrays = types.at(l->type).arrayDim > 0 && types.at(r->type).arrayDim > 0;
    if (!bothArrays && !Compatible(l->type, r->type, l->pointerDepth, types))
    {
        // Strict types get their own message when they are part of a mismatch.
        if (types.at(l->type).strict || types.at(r->type).strict)
        {
            FailWith(err, "Left or Right Type is a strict type");
        }
        FailWith(err, "Types are different");
    }
    // The result keeps the left operand's type, so char plus int types as char unless an overload
    // row matched first.
    node->type = l->type;
    node->pointerDepth = l->pointerDepth;
    node->typed = true;
}

void Expression::CheckTypes(int type, int pointerDepth, bool isReference, CTree*& tree)
{
    cError err("CheckTypes");
    const TypeList& types = m_ctx.program.Types();
    // The value is typed here, so callers may pass an untyped tree.
    FixupTypes(tree);
    if (tree->type < 0)
    {
        FailWith(err, "Couldn't perform operation on var or function parameter due to different types");
    }
    // For a non-pointer target taken by value, a conversion row owned by the target type is looked
    // for. When its builtin exists and the value is not already of that exact type, the value is
    // wrapped in the conversion call and the rest of the checks are skipped.
    if (!isReference && pointerDepth == 0)
    {
        const OverloadRow* row =
            FindOverload(types, type, 0, kOverloadConversion, tree->type, tree->pointerDepth);
        if (row && row->builtin && !(type == tree->type && pointerDepth == tree->pointerDepth))
        {
            err.Fail("Found an overload in CheckTypes...", true);
            // RewriteAsCall leaves the new call with no parent and no next link, so the old ones
            // are saved here and put back.
            CTree* parent = tree->parent;
            CTree* next = tree->next;
            tree = RewriteAsCall(nullptr, row->builtin, tree, nullptr);
            tree->parent = parent;
            tree->next = next;
            return;
        }
    }
    // A by-reference target needs an assignable value, because the call passes the value's
    // address.
    if (isReference && !IsLValue(tree))
    {
        FailWith(err, "Cannot make an assignment to this type");
    }
    // Pointer depths must match exactly. After that, pointers must point at the same type, while
    // plain integer-like values mix.
    if (pointerDepth != tree->pointerDepth)
    {
        FailWith(err, "Could not assign variable (or function parameter) due to pointer level differences");
    }
    if (!Compatible(type, tree->type, pointerDepth, types))
    {
        if (pointerDepth > 0)
        {
            FailWith(err, "Pointer Operations must be of the same type");
        }
        FailWith(err, "Couldn't perform operation on var or function parameter due to different types");
    }
}

} // namespace script
