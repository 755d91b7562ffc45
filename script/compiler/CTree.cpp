/*
 * Gives each node kind its name, class and binding strength through a lookup that checks the
 * kind's range, maps binary operator tokens to node kinds, and builds nodes for TreeArena. Make
 * constructs each node in place in the newest chunk and adds a chunk twice the size of the last
 * one when it is full. Nodes never move, so pointers between them stay valid until clear. clear
 * destroys only the nodes that were built and frees each chunk with the size it was allocated
 * with.
 */
#include "script/compiler/CTree.h"

#include <memory>
#include <new>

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
    // Kinds outside 0..34 get this placeholder row instead of reading past the table.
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
        // Every other token kind answers nNull.
        return nNull;
    }
}

CTree* TreeArena::Make(int kind)
{
    // This also holds at the start, when both are 0, so the first Make allocates the first chunk.
    if (m_used == m_capacity)
    {
        AddChunk();
    }
    CTree* n = new (m_chunks[m_chunkCount - 1] + m_used) CTree();
    ++m_used;
    n->kind = kind;
    return n;
}

void TreeArena::AddChunk()
{
    if (m_chunkCount == kMaxChunks)
    {
        throw std::bad_alloc();
    }
    // Chunk sizes run 16, 32, 64 and so on.
    size_t nodes = m_chunkCount == 0 ? kFirstChunkNodes : m_capacity * 2;
    m_chunks[m_chunkCount++] = std::allocator<CTree>().allocate(nodes);
    m_capacity = nodes;
    m_used = 0;
}

void TreeArena::clear()
{
    size_t nodes = kFirstChunkNodes;
    for (int c = 0; c < m_chunkCount; ++c)
    {
        // Only the last chunk can be partly filled: each earlier chunk was full before the next
        // one was added.
        size_t made = c + 1 == m_chunkCount ? m_used : nodes;
        std::destroy_n(m_chunks[c], made);
        // Deallocation needs the count given to allocate, so the size is rebuilt by doubling from
        // kFirstChunkNodes, the same way AddChunk grows it.
        std::allocator<CTree>().deallocate(m_chunks[c], nodes);
        nodes *= 2;
    }
    m_chunkCount = 0;
    m_used = 0;
    m_capacity = 0;
}

} // namespace script
