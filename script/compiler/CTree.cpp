#include "script/compiler/CTree.h"

namespace script {

namespace {

// One row per node kind, in kind order.
const NodeInfo kNodeTable[kNodeKindCount] = {
    {"<null>", kClassBracket, 0},
    {"num", kClassLeaf, 0},
    {"float", kClassLeaf, 0},
    {"var", kClassLeaf, 0},
    {"func", kClassLeaf, 0},
    {"add", kClassOperator, 20},
    {"sub", kClassOperator, 20},
    {"mul", kClassOperator, 40},
    {"div", kClassOperator, 40},
    {"and", kClassOperator, 15},
    {"or", kClassOperator, 13},
    {"logAnd", kClassOperator, 12},
    {"logOr", kClassOperator, 11},
    {"xor", kClassOperator, 14},
    {"mod", kClassOperator, 40},
    {"neg", kClassPrefix, 0},
    {"Assign", kClassOperator, 10},
    {"Ptr", kClassPrefix, 0},
    {"TakeAddr", kClassPrefix, 0},
    {"not", kClassPrefix, 0},
    {"Equalto", kClassOperator, 16},
    {"GreaterThan", kClassOperator, 16},
    {"LessThan", kClassOperator, 16},
    {"PlusEqual", kClassOperator, 0},
    {"NotEqualto", kClassOperator, 16},
    {"lparen", kClassBracket, 0},
    {"rparen", kClassBracket, 0},
    {"nFadd", kClassOperator, 0},
    {"nFsub", kClassOperator, 0},
    {"nFmul", kClassOperator, 0},
    {"nFdiv", kClassOperator, 0},
    {"nFneg", kClassOperator, 0},
    {"nFneg", kClassOperator, 0}, // float greater-than
    {"subExp", kClassLeaf, 0},
    {"phantom", kClassLeaf, 0},
};

} // namespace

const NodeInfo& NodeInfoFor(int kind)
{
    static const NodeInfo none{"?", kClassBracket, 0};
    if (kind < 0 || kind >= kNodeKindCount)
    {
        return none;
    }
    return kNodeTable[kind];
}

int BinaryNodeFor(int tokenKind)
{
    switch (tokenKind)
    {
    case tAdd:
        return nAdd;
    case tSub:
        return nSub;
    case tMul:
        return nMul;
    case tDiv:
        return nDiv;
    case tAnd:
        return nAnd;
    case tOr:
        return nOr;
    case tAndIf:
        return nLogAnd;
    case tOrIf:
        return nLogOr;
    case tXor:
        return nXor;
    case tMod:
        return nMod;
    case tAssign:
        return nAssign;
    case tEqual:
        return nEqualto;
    case tGreater:
        return nGreaterThan;
    case tLess:
        return nLessThan;
    case tNotEqual:
        return nNotEqualto;
    default:
        return nNull;
    }
}

CTree* TreeArena::Make(int kind)
{
    m_nodes.emplace_back();
    CTree* n = &m_nodes.back();
    n->kind = kind;
    return n;
}

} // namespace script
