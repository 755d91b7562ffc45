// GenerateCode: the register code of a typed expression tree.
//
// Registers are handed out upward: a node's value ends in D(d); a binary node
// evaluates its left operand into D(d) and its right one into D(d+1) and
// combines them into D(d). Stores take the address in an A register.

#include "script/compiler/Error.h"
#include "script/compiler/Expression.h"

namespace script {

namespace {

Opcode opcodeFor(int kind)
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

uint32_t elementSize(const Variable* v, const TypeList& types)
{
    if (v->pointerDepth > 0 || !types.valid(v->type))
    {
        return 4;
    }
    return uint32_t(types.at(v->type).bits / 8);
}

} // namespace

ListingNote Expression::noteFor(const Variable* v) const
{
    ListingNote note;
    note.kind = v->storage == StorageClass::Global ? ListingNote::Global : ListingNote::Local;
    note.value = v->offset;
    note.name = v->name;
    return note;
}

// Value of a variable into D(d): words by their size, aggregates (a String
// record, a string constant) by address, references through their address.
void Expression::genVarValue(Variable* v, uint32_t d)
{
    CodeWriter& w = m_ctx.writer;
    const TypeList& types = m_ctx.program.types();
    bool global = v->storage == StorageClass::Global;
    ListingNote note = noteFor(v);
    uint32_t off = uint32_t(v->offset);
    bool aggregate = isAggregate(v->type, v->pointerDepth, types);
    if (v->isConstant)
    {
        w.emit(Opcode::op_gmovr, {regD(d), off}, note);
        return;
    }
    if (v->isReference)
    {
        w.emit(global ? Opcode::op_gmovrmi : Opcode::op_movrbpi, {regD(d), off}, note);
        if (!aggregate)
        {
            w.emit(Opcode::op_movrri, {regD(d), regD(d)});
        }
        return;
    }
    if (aggregate)
    {
        w.emit(global ? Opcode::op_gmovr : Opcode::op_lea_bp, {regD(d), off}, note);
        return;
    }
    uint32_t size = elementSize(v, types);
    Opcode op;
    if (global)
    {
        op = size == 1 ? Opcode::op_gmovrmib : size == 2 ? Opcode::op_gmovrmiw : Opcode::op_gmovrmi;
    }
    else
    {
        op = size == 1 ? Opcode::op_movrbpib : size == 2 ? Opcode::op_movrbpiw : Opcode::op_movrbpi;
    }
    w.emit(op, {regD(d), off}, note);
}

// Address of an assignable operand into `targetReg` (a D or an A register).
void Expression::genAddress(CTree* lvalue, uint32_t targetReg, uint32_t d, uint32_t a)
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
            w.emit(global ? Opcode::op_gmovrmi : Opcode::op_movrbpi, {targetReg, off}, noteFor(v));
        }
        else
        {
            w.emit(global ? Opcode::op_gmovr : Opcode::op_lea_bp, {targetReg, off}, noteFor(v));
        }
        return;
    }
    if (lvalue->kind == nPtr)
    {
        // *p: the address is p's value.
        GenerateCode(lvalue->left, d, a);
        if (targetReg != regD(d))
        {
            w.emit(Opcode::op_movrr, {targetReg, regD(d)});
        }
        return;
    }
    failWith(err, "Cannot make an assignment to this type");
}

// Arguments left to right (words pushed, String records copied onto the
// stack, by-reference arguments as their address), the call, the removal of
// the arguments of a user function, and the result into D(d).
void Expression::genCall(CTree* node, uint32_t d, uint32_t a)
{
    CodeWriter& w = m_ctx.writer;
    const TypeList& types = m_ctx.program.types();
    Function* f = node->func;
    CTree* arg = node->args;
    for (size_t i = 0; arg; ++i, arg = arg->next)
    {
        const Variable* p = f->paramList[i];
        if (p->isReference)
        {
            genAddress(arg, regD(d), d + 1, a);
            w.emit(Opcode::op_pushr, {regD(d)});
        }
        else if (isAggregate(p->type, p->pointerDepth, types))
        {
            uint32_t size = types.at(p->type).byteSize();
            GenerateCode(arg, d, a);
            w.emit(Opcode::op_movr, {regD(d + 1), size});
            w.emit(Opcode::op_sub, {kRegSP, regD(d + 1)});
            w.emit(Opcode::op_movrr, {regD(d + 1), kRegSP});
            w.emit(Opcode::op_QuickCopy, {regD(d + 1), regD(d), size});
        }
        else
        {
            GenerateCode(arg, d, a);
            w.emit(Opcode::op_pushr, {regD(d)});
        }
    }
    if (f->isThread)
    {
        w.emit(Opcode::op_callThr, {uint32_t(f->target), f->paramArea - kParamAreaBase});
    }
    else
    {
        w.emit(Opcode::op_call, {uint32_t(f->target)});
    }
    if (!f->isBuiltin && f->paramArea != kParamAreaBase)
    {
        w.emit(Opcode::op_addsp, {f->paramArea - kParamAreaBase});
    }
    w.emit(Opcode::op_movrrs, {regD(d)});
}

void Expression::GenerateCode(CTree* node, uint32_t d, uint32_t a)
{
    cError err("GenerateCode");
    CodeWriter& w = m_ctx.writer;
    const TypeList& types = m_ctx.program.types();
    switch (node->kind)
    {
    case nNum:
    case nFloat:
        w.emit(Opcode::op_movr, {regD(d), node->value});
        return;
    case nVar:
        genVarValue(node->var, d);
        return;
    case nFunc:
        genCall(node, d, a);
        return;
    case nNeg:
        GenerateCode(node->left, d, a);
        w.emit(types.valid(node->left->type) && types.at(node->left->type).isFloat &&
                       node->left->pointerDepth == 0
                   ? Opcode::op_fneg
                   : Opcode::op_neg,
               {regD(d)});
        return;
    case nNot:
        GenerateCode(node->left, d, a);
        w.emit(Opcode::op_not, {regD(d)});
        return;
    case nPtr:
        GenerateCode(node->left, d, a);
        if (!isAggregate(node->type, node->pointerDepth, types))
        {
            w.emit(Opcode::op_movrri, {regD(d), regD(d)});
        }
        return;
    case nTakeAddr:
        genAddress(node->left, regD(d), d + 1, a);
        return;
    case nAssign: {
        GenerateCode(node->right, d, a);
        genAddress(node->left, regA(a), d + 1, a + 1);
        if (isAggregate(node->left->type, node->left->pointerDepth, types))
        {
            w.emit(Opcode::op_QuickCopy, {regA(a), regD(d), types.at(node->left->type).byteSize()});
            return;
        }
        uint32_t size = 4;
        if (node->left->pointerDepth == 0 && types.valid(node->left->type))
        {
            size = uint32_t(types.at(node->left->type).bits / 8);
        }
        w.emit(size == 1   ? Opcode::op_movrirb
               : size == 2 ? Opcode::op_movrirw
                           : Opcode::op_movrir,
               {regA(a), regD(d)});
        return;
    }
    case nPlusEqual:
        genAddress(node->left, regA(a), d, a + 1);
        GenerateCode(node->right, d, a + 1);
        w.emit(Opcode::op_PlusEqual, {regA(a), regD(d)});
        return;
    case nLogAnd:
        // Both sides are evaluated; each becomes 0 or 1 before they are combined.
        GenerateCode(node->left, d, a);
        GenerateCode(node->right, d + 1, a);
        w.emit(Opcode::op_cmpbool, {regD(d)});
        w.emit(Opcode::op_cmpbool, {regD(d + 1)});
        w.emit(Opcode::op_and, {regD(d), regD(d + 1)});
        return;
    case nLogOr:
        GenerateCode(node->left, d, a);
        GenerateCode(node->right, d + 1, a);
        w.emit(Opcode::op_orl, {regD(d), regD(d + 1)});
        return;
    default:
        break;
    }
    Opcode op = opcodeFor(node->kind);
    if (uint32_t(op) == UINT32_MAX || !node->left || !node->right)
    {
        failWith(err, "Couldn't find operation.");
    }
    if (node->right->type < 0)
    {
        failWith(err, "Unknown type on Right.");
    }
    GenerateCode(node->left, d, a);
    GenerateCode(node->right, d + 1, a);
    w.emit(op, {regD(d), regD(d + 1)});
}

} // namespace script
