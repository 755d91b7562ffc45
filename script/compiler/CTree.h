#pragma once
// Expression trees. Every expression of a script is read into a tree of CTree
// nodes (ExpressionParser), typed and rewritten (ExpressionTyping) and emitted
// as register code (ExpressionCode).
//
// Node kinds, with their class (1 binary operator, 2 leaf, 3 prefix operator,
// 0 bracket) and binding strength (higher binds tighter; equal strengths group
// to the left, assignment to the right):
//
//   :=                                  10
//   ORIF                                11
//   ANDIF                               12
//   OR                                  13   bitwise
//   ^                                   14   bitwise
//   AND &                               15   bitwise
//   == <> > <                           16
//   + -                                 20
//   * / DIV MOD %                       40
//   prefix - * @ NOT                    bind to the operand that follows
//
// So IF a > 1 AND b > 2 THEN compares first and then combines the two truth
// values.

#include "script/compiler/Token.h"

#include <cstdint>
#include <cstddef>
#include <string>

namespace script {

struct Variable;
struct Function;

enum NodeKind : int
{
    nNull = 0,
    nNum = 1,
    nFloat = 2,
    nVar = 3,
    nFunc = 4,
    nAdd = 5,
    nSub = 6,
    nMul = 7,
    nDiv = 8,
    nAnd = 9,
    nOr = 10,
    nLogAnd = 11,
    nLogOr = 12,
    nXor = 13,
    nMod = 14,
    nNeg = 15,
    nAssign = 16,
    nPtr = 17,
    nTakeAddr = 18,
    nNot = 19,
    nEqualto = 20,
    nGreaterThan = 21,
    nLessThan = 22,
    nPlusEqual = 23,
    nNotEqualto = 24,
    nLParen = 25,
    nRParen = 26,
    nFadd = 27,
    nFsub = 28,
    nFmul = 29,
    nFdiv = 30,
    nFneg = 31,
    nFgt = 32,
    nSubExp = 33,
    nPhantom = 34, // an undeclared name, until FixupPhantoms decides
    kNodeKindCount = 35,
};

enum NodeClass : int
{
    kClassBracket = 0,
    kClassOperator = 1,
    kClassLeaf = 2,
    kClassPrefix = 3,
};

struct NodeInfo
{
    const char* name;
    int nodeClass;
    int precedence;
};

const NodeInfo& NodeInfoFor(int kind);

// The node kind a token stands for in operator position (binary), or nNull.
int BinaryNodeFor(int tokenKind);

// Deepest expression tree accepted: every level may hold one register of the
// machine's bank of 1,000 D registers, and the passes recurse once per level.
constexpr int kMaxExpressionDepth = 200;

struct CTree
{
    int kind = nNull;
    // Leaf data
    uint32_t value = 0;       // num: the value; float: the bit pattern
    Variable* var = nullptr;  // var leaves
    Function* func = nullptr; // func leaves
    int line = 0;
    int column = 0;
    std::string phantomName; // phantom leaves: the name as written
    // Typing
    int type = -1;
    int pointerDepth = 0;
    bool isReference = false;
    // Links
    CTree* parent = nullptr;
    CTree* left = nullptr;
    CTree* right = nullptr;
    CTree* next = nullptr; // next argument of a call
    CTree* args = nullptr; // first argument of a call
    int argCount = 0;
    int height = 1;
    bool typed = false; // FixupTypes has been here
};

// Owns every node of one expression; released together.
// Nodes live in chunks that never move: the first holds kFirstChunkNodes (an
// expression statement needs a handful), each further one twice as many as
// the one before. Nothing is allocated before the first node.
class TreeArena
{
public:
    TreeArena() = default;
    ~TreeArena() { clear(); }
    TreeArena(const TreeArena&) = delete;
    TreeArena& operator=(const TreeArena&) = delete;

    CTree* Make(int kind);
    void clear();

private:
    static constexpr size_t kFirstChunkNodes = 16;
    // Chunks double in size: this many hold far more nodes than any
    // expression can have.
    static constexpr int kMaxChunks = 40;

    void AddChunk();

    CTree* m_chunks[kMaxChunks] = {};
    int m_chunkCount = 0;
    size_t m_used = 0;     // nodes made in the last chunk
    size_t m_capacity = 0; // nodes the last chunk holds
};

} // namespace script
