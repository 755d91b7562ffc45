// GenerateCode: the register code of a typed expression tree.
//
// Registers are handed out upward: a node's value ends in D(d); a binary node
// evaluates its left operand into D(d) and its right one into D(d+1) and
// combines them into D(d). Stores take the address in an A register.

#include "script/compiler/Error.h"
#include "script/compiler/Expression.h"

namespace script {

namespace {

Opcode OpcodeFor(int kind)
{
    switch (kind)
    {
    case nAdd:
        return Opcode::op_add;
    case nSub:
        return Opcode::op_sub;
    case nMul:
        return Opcode::op_mul;
    case nDiv:
        return Opcode::op_div;
    case nMod:
        return Opcode::op_mod;
    case nAnd:
        return Opcode::op_and;
    case nOr:
        return Opcode::op_or;
    case nXor:
        return Opcode::op_xor;
    case nEqualto:
        return Opcode::op_cmpeq;
    case nNotEqualto:
        return Opcode::op_cmpneq;
    case nGreaterThan:
        return Opcode::op_cmpgt;
    case nLessThan:
        return Opcode::op_cmplt;
    case nFadd:
        return Opcode::op_fadd;
    case nFsub:
        return Opcode::op_fsub;
    case nFmul:
        return Opcode::op_fmul;
    case nFdiv:
        return Opcode::op_fdiv;
    case nFgt:
        return Opcode::op_fcmpgt;
    default:
        return Opcode(UINT32_MAX);
    }
}

// Whether a value compares as an unsigned word, as C's usual conversions
// would have it: pointers, aggregates (compared by address) and the unsigned
// base types do, and so does arithmetic with an unsigned operand on either
// side (the tree keeps the left operand's type, C would widen to unsigned).
bool ComparesUnsigned(const CTree* n, const TypeList& types)
{
    if (!n || n->pointerDepth > 0 || !types.Valid(n->type))
    {
        return true;
    }
    switch (n->kind)
    {
    case nAdd:
    case nSub:
    case nMul:
    case nDiv:
    case nMod:
    case nAnd:
    case nOr:
    case nXor:
        return ComparesUnsigned(n->left, types) || ComparesUnsigned(n->right, types);
    case nNeg:
        return ComparesUnsigned(n->left, types);
    default:
        break;
    }
    const TypeInfo& t = types.at(n->type);
    return !t.isSigned || t.arrayDim > 0;
}

// < and > compare as signed numbers when both operands are signed.
Opcode OrderingOpcode(const CTree* node, const TypeList& types)
{
    bool isSigned = !ComparesUnsigned(node->left, types) && !ComparesUnsigned(node->right, types);
    if (node->kind == nGreaterThan)
    {
        return isSigned ? Opcode::op_scmpgt : Opcode::op_cmpgt;
    }
    return isSigned ? Opcode::op_scmplt : Opcode::op_cmplt;
}

uint32_t ElementSize(const Variable* v, const TypeList& types)
{
    if (v->pointerDepth > 0 || !types.Valid(v->type))
    {
        return 4;
    }
    return uint32_t(types.at(v->type).bits / 8);
}

} // namespace

ListingNote Expression::NoteFor(const Variable* v) const
{
    ListingNote note;
    note.kind = v->storage == StorageClass::Global ? ListingNote::Global : ListingNote::Local;
    note.value = v->offset;
    note.name = v->name;
    return note;
}

// Value of a variable into D(d): words by their size, aggregates (a String
// record, a string constant) by address, references through their address.
void Expression::GenVarValue(Variable* v, uint32_t d)
{
    CodeWriter& w = m_ctx.writer;
    const TypeList& types = m_ctx.program.Types();
    bool global = v->storage == StorageClass::Global;
    ListingNote note = NoteFor(v);
    uint32_t off = uint32_t(v->offset);
    bool aggregate = IsAggregate(v->type, v->pointerDepth, types);
    if (v->isConstant)
    {
        w.Emit(Opcode::op_gmovr, {RegD(d), off}, note);
        return;
    }
    if (v->isReference)
    {
        w.Emit(global ? Opcode::op_gmovrmi : Opcode::op_movrbpi, {RegD(d), off}, note);
        if (!aggregate)
        {
            w.Emit(Opcode::op_movrri, {RegD(d), RegD(d)});
        }
        return;
    }
    if (aggregate)
    {
        w.Emit(global ? Opcode::op_gmovr : Opcode::op_lea_bp, {RegD(d), off}, note);
        return;
    }
    uint32_t size = ElementSize(v, types);
    Opcode op;
    if (global)
    {
        op = size == 1 ? Opcode::op_gmovrmib : size == 2 ? Opcode::op_gmovrmiw : Opcode::op_gmovrmi;
    }
    else
    {
        op = size == 1 ? Opcode::op_movrbpib : size == 2 ? Opcode::op_movrbpiw : Opcode::op_movrbpi;
    }
    w.Emit(op, {RegD(d), off}, note);
}

// Address of an assignable operand into `targetReg` (a D or an A register).
void Expression::GenAddress(CTree* lvalue, uint32_t targetReg, uint32_t d, uint32_t a)
{
    cError err("GenerateCode");
    CodeWriter& w = m_ctx.writer;
    if (lvalue->kind == nVar && lvalue->var)
    {
        Variable* v = lvalue->var;
        bool global = v->storage == StorageClass::Global;
        uint32_t off = uint32_t(v->offset);
        if (v->isReference)
        {
            w.Emit(global ? Opcode::op_gmovrmi : Opcode::op_movrbpi, {targetReg, off}, NoteFor(v));
        }
        else
        {
            w.Emit(global ? Opcode::op_gmovr : Opcode::op_lea_bp, {targetReg, off}, NoteFor(v));
        }
        return;
    }
    if (lvalue->kind == nPtr)
    {
        // *p: the address is p's value.
        GenerateCode(lvalue->left, d, a);
        if (targetReg != RegD(d))
        {
            w.Emit(Opcode::op_movrr, {targetReg, RegD(d)});
        }
        return;
    }
    FailWith(err, "Cannot make an assignment to this type");
}

// Arguments left to right (words pushed, String records copied onto the
// stack, by-reference arguments as their address), the call, the removal of
// the arguments of a user function, and the result into D(d).
void Expression::GenCall(CTree* node, uint32_t d, uint32_t a)
{
    CodeWriter& w = m_ctx.writer;
    const TypeList& types = m_ctx.program.Types();
    Function* f = node->func;
    CTree* arg = node->args;
    for (size_t i = 0; arg; ++i, arg = arg->next)
    {
        const Variable* p = f->paramList[i];
        if (p->isReference)
        {
            GenAddress(arg, RegD(d), d + 1, a);
            w.Emit(Opcode::op_pushr, {RegD(d)});
        }
        else if (IsAggregate(p->type, p->pointerDepth, types))
        {
            uint32_t size = types.at(p->type).ByteSize();
            GenerateCode(arg, d, a);
            w.Emit(Opcode::op_movr, {RegD(d + 1), size});
            w.Emit(Opcode::op_sub, {kRegSP, RegD(d + 1)});
            w.Emit(Opcode::op_movrr, {RegD(d + 1), kRegSP});
            w.Emit(Opcode::op_QuickCopy, {RegD(d + 1), RegD(d), size});
        }
        else
        {
            GenerateCode(arg, d, a);
            w.Emit(Opcode::op_pushr, {RegD(d)});
        }
    }
    if (f->isThread)
    {
        w.Emit(Opcode::op_callThr, {uint32_t(f->target), f->paramArea - kParamAreaBase});
    }
    else
    {
        w.Emit(Opcode::op_call, {uint32_t(f->target)});
    }
    if (!f->isBuiltin && f->paramArea != kParamAreaBase)
    {
        w.Emit(Opcode::op_addsp, {f->paramArea - kParamAreaBase});
    }
    w.Emit(Opcode::op_movrrs, {RegD(d)});
}

void Expression::GenerateCode(CTree* node, uint32_t d, uint32_t a)
{
    cError err("GenerateCode");
    CodeWriter& w = m_ctx.writer;
    const TypeList& types = m_ctx.program.Types();
    switch (node->kind)
    {
    case nNum:
    case nFloat:
        w.Emit(Opcode::op_movr, {RegD(d), node->value});
        return;
    case nVar:
        GenVarValue(node->var, d);
        return;
    case nFunc:
        GenCall(node, d, a);
        return;
    case nNeg:
        GenerateCode(node->left, d, a);
        w.Emit(types.Valid(node->left->type) && types.at(node->left->type).isFloat &&
                       node->left->pointerDepth == 0
                   ? Opcode::op_fneg
                   : Opcode::op_neg,
               {RegD(d)});
        return;
    case nNot:
        GenerateCode(node->left, d, a);
        w.Emit(Opcode::op_not, {RegD(d)});
        return;
    case nPtr:
        GenerateCode(node->left, d, a);
        if (!IsAggregate(node->type, node->pointerDepth, types))
        {
            w.Emit(Opcode::op_movrri, {RegD(d), RegD(d)});
        }
        return;
    case nTakeAddr:
        GenAddress(node->left, RegD(d), d + 1, a);
        return;
    case nAssign: {
        GenerateCode(node->right, d, a);
        GenAddress(node->left, RegA(a), d + 1, a + 1);
        if (IsAggregate(node->left->type, node->left->pointerDepth, types))
        {
            w.Emit(Opcode::op_QuickCopy, {RegA(a), RegD(d), types.at(node->left->type).ByteSize()});
            return;
        }
        uint32_t size = 4;
        if (node->left->pointerDepth == 0 && types.Valid(node->left->type))
        {
            size = uint32_t(types.at(node->left->type).bits / 8);
        }
        w.Emit(size == 1   ? Opcode::op_movrirb
               : size == 2 ? Opcode::op_movrirw
                           : Opcode::op_movrir,
               {RegA(a), RegD(d)});
        return;
    }
    case nPlusEqual:
        GenAddress(node->left, RegA(a), d, a + 1);
        GenerateCode(node->right, d, a + 1);
        w.Emit(Opcode::op_PlusEqual, {RegA(a), RegD(d)});
        return;
    case nLogAnd:
        // Both sides are evaluated; each becomes 0 or 1 before they are combined.
        GenerateCode(node->left, d, a);
        GenerateCode(node->right, d + 1, a);
        w.Emit(Opcode::op_cmpbool, {RegD(d)});
        w.Emit(Opcode::op_cmpbool, {RegD(d + 1)});
        w.Emit(Opcode::op_and, {RegD(d), RegD(d + 1)});
        return;
    case nLogOr:
        GenerateCode(node->left, d, a);
        GenerateCode(node->right, d + 1, a);
        w.Emit(Opcode::op_orl, {RegD(d), RegD(d + 1)});
        return;
    default:
        break;
    }
    Opcode op = OpcodeFor(node->kind);
    if (uint32_t(op) == UINT32_MAX || !node->left || !node->right)
    {
        FailWith(err, "Couldn't find operation.");
    }
    if (node->right->type < 0)
    {
        FailWith(err, "Unknown type on Right.");
    }
    if (node->kind == nGreaterThan || node->kind == nLessThan)
    {
        op = OrderingOpcode(node, types);
    }
    GenerateCode(node->left, d, a);
    GenerateCode(node->right, d + 1, a);
    w.Emit(op, {RegD(d), RegD(d + 1)});
}

} // namespace script
