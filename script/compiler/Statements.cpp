#include "script/compiler/Statements.h"

#include "script/compiler/CharClass.h"
#include "script/compiler/Error.h"
#include "script/compiler/TypeReader.h"

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace script {

namespace {

// One more level of statement nesting while it lives.
DepthGuard StatementLevel(CompileContext& ctx)
{
    return DepthGuard(ctx.statementDepth, kMaxStatementDepth, "HandleNewFunctionBlock",
                      "Statements are nested too deeply.");
}

// Errors 4116 to 4119 for a text that should be a variable name.
void checkVariableName(cError& err, const char* text)
{
    if (!text || !*text)
    {
        err.Raise(ERR_BAR_BAD_VARSTRING);
    }
    if (*text >= '0' && *text <= '9')
    {
        err.Raise(ERR_VAR_NUM_START);
    }
    for (const char* p = text; *p; ++p)
    {
        if (IsOperatorChar(*p))
        {
            err.Raise(ERR_VAR_OP_IN_VARNAME);
        }
        if (!IsNameChar(*p))
        {
            err.Raise(ERR_VAR_HIDDEN_CHAR);
        }
    }
}

bool canNameVariable(int kind)
{
    return kind == tNone || kind == tVar || kind == tFunc;
}

} // namespace

// line := [ "@" ] name { "," [ "@" ] name } ":" type [ ":=" expression ] delimiter
int Statements::HandleVarDecl(DeclMode mode)
{
    cError err("HandleVarDecl");
    CToken& tok = m_ctx.tok;
    Scope& scope = m_ctx.scope();
    // A declaration names a few variables: their lists live on the stack
    // unless the line is long.
    std::byte listBuffer[256];
    std::pmr::monotonic_buffer_resource listMemory(listBuffer, sizeof listBuffer);
    std::pmr::vector<Variable*> names(&listMemory);
    std::pmr::vector<bool> refs(&listMemory);
    try
    {
        for (;;)
        {
            Token* t = &NextToken(tok);
            bool byRef = false;
            if (names.empty() && !canNameVariable(t->m_iKind) && t->m_iKind != tTakeAddr)
            {
                tok.UngetToken();
                return tNone;
            }
            if (t->m_iKind == tTakeAddr)
            {
                byRef = true;
                t = &NextToken(tok);
                if (!canNameVariable(t->m_iKind))
                {
                    failWith(err, "Expected variable name after Reference declaration. (i.e. &<var>).");
                }
            }
            if (!canNameVariable(t->m_iKind))
            {
                checkVariableName(err, tok.Text());
                err.Raise(ERR_VAR_TOKEN_UNREC);
            }
            checkVariableName(err, tok.Text());
            if (t->m_iKind == tVar && scope.findHere(toUpper(tok.Text())))
            {
                failWith(err, std::string("Variable already declared: ") + tok.Text());
            }
            Variable* v = scope.add(tok.Text());
            if (!v)
            {
                failWith(err, std::string("Variable already declared: ") + tok.Text());
            }
            names.push_back(v);
            refs.push_back(byRef);
            if (NextToken(tok).m_iKind != tComma)
            {
                tok.UngetToken();
                break;
            }
        }
        err.Check(NextToken(tok).m_iKind == tColon, ERR_VAR_EXPECTED_VDELIM);

        // Leading marks are read here; errors while reading the type itself
        // are reported as 4121.
        int leading = 0;
        while (NextToken(tok).m_iKind == tMul)
        {
            ++leading;
        }
        tok.UngetToken();
        err.SetOverride(ERR_VAR_EXPECTED_TYPE);
        TypeSpec spec =
            GetTypeString(tok, m_ctx.program.types(),
                          "@ Looking for user-type, i.e. String.. Not implemented... bailing...", false);
        err.SetOverride(0);
        if ((leading > 0 || spec.marksBefore > 0) && spec.marksAfter > 0)
        {
            failWith(err, kBothSidesText);
        }
        spec.pointerDepth += leading;

        err.SetOverrideOnce(ERR_EXPECTED_SEMICOLON);
        Token& after = NextToken(tok);
        int delimiter = after.m_iKind;
        bool hasValue = delimiter == tAssign;
        if (hasValue && mode == DeclMode::Parameters)
        {
            failWith(err, "Cannot initalize this variables in function/procedure initalizers or prototypes");
        }
        if (!hasValue)
        {
            bool allowed = mode == DeclMode::VarBlock ? delimiter == tDelimExpr
                                                      : (delimiter == tComma || delimiter == tRParen);
            if (!allowed)
            {
                failWith(err, "Expected delimiter on var declaration");
            }
        }
        err.SetOverride(0);

        const TypeInfo& info = m_ctx.program.types().at(spec.type);
        for (size_t i = 0; i < names.size(); ++i)
        {
            Variable* v = names[i];
            v->type = spec.type;
            v->pointerDepth = spec.pointerDepth;
            v->isReference = refs[i];
            v->arrayDim = spec.pointerDepth == 0 ? info.arrayDim : 0;
            uint32_t bytes = (refs[i] || spec.pointerDepth > 0) ? 4 : info.byteSize();
            if (!scope.place(v, bytes))
            {
                if (scope.kind() == Scope::Kind::Global && bytes <= ProgramImage::kGlobalAreaSize)
                {
                    failWith(err, GlobalAreaFullMessage(m_ctx.program.image(), "variable " + v->name, bytes));
                }
                err.Raise(ERR_VAR_ALLOC);
            }
        }

        if (hasValue)
        {
            // a, b : T := value  stores the value into every name: a := (b := value).
            Expression ex(m_ctx);
            CTree* value = ex.ParseExpressionTree(EndTokens{tDelimExpr});
            if (!value)
            {
                failWith(err, "Expected value");
            }
            CTree* tree = value;
            for (size_t i = names.size(); i-- > 0;)
            {
                CTree* target = ex.makeNode(nVar);
                target->var = names[i];
                tree = ex.makeBinary(nAssign, target, tree);
            }
            ex.FixupPhantoms(value);
            ex.FixuplValues(tree);
            ex.FixupTypes(tree);
            ex.GenerateCode(tree, 0, 0);
            NextToken(tok); // the ";"
            delimiter = tDelimExpr;
        }
        return delimiter;
    }
    catch (const ErrType&)
    {
        for (Variable* v : names)
        {
            scope.remove(v);
        }
        err.Propagate();
        throw;
    }
}

void Statements::HandleVarBlock()
{
    cError err("HandleVarBlock");
    while (HandleVarDecl(DeclMode::VarBlock) != tNone)
    {}
}

// header := name [ "(" parameter-line { ( "," | ")" ) ... } ] [ ":" type ] ";"
Function* Statements::HandleNewFunctionDecl(int keywordKind)
{
    cError err("HandleNewFunctionDecl");
    CToken& tok = m_ctx.tok;
    Program& program = m_ctx.program;
    Token& nameTok = NextToken(tok);
    if (nameTok.m_iKind == tVar)
    {
        failWith(err, "Function Name is already var");
    }
    if (nameTok.m_iKind != tNone && nameTok.m_iKind != tFunc)
    {
        failWith(err, "Expected Function Name.");
    }
    checkVariableName(err, tok.Text());
    Function* f = program.functions().add(tok.Text());
    f->isThread = keywordKind == tThread;
    f->params = std::make_unique<Scope>(Scope::Kind::Function, &program.globals(), nullptr);
    try
    {
        m_ctx.tok.SetScope(f->params.get());
        Token* t = &NextToken(tok);
        if (t->m_iKind == tLParen)
        {
            if (NextToken(tok).m_iKind == tRParen)
            {
                failWith(err, "Found empty () in Function declaration");
            }
            tok.UngetToken();
            Function* saved = m_ctx.function;
            m_ctx.function = f;
            for (;;)
            {
                int end = HandleVarDecl(DeclMode::Parameters);
                if (end == tRParen)
                {
                    break;
                }
                if (end != tComma)
                {
                    m_ctx.function = saved;
                    failWith(err, "Expected comma or ')'");
                }
            }
            m_ctx.function = saved;
            t = &NextToken(tok);
        }
        for (Variable* v : f->params->order())
        {
            f->paramList.push_back(v);
        }
        f->paramCount = int(f->paramList.size());
        f->params->endParameters();
        f->paramArea = f->params->parameterArea();
        if (t->m_iKind == tColon)
        {
            TypeSpec spec = GetTypeString(tok, program.types());
            f->resultType = spec.type;
            f->resultPointer = spec.pointerDepth;
            NextToken(tok); // the token after the result type (";")
            Variable* r = f->params->add(f->name);
            if (r)
            {
                r->type = spec.type;
                r->pointerDepth = spec.pointerDepth;
                r->arrayDim = spec.pointerDepth == 0 ? program.types().at(spec.type).arrayDim : 0;
                uint32_t bytes = spec.pointerDepth > 0 ? 4 : program.types().at(spec.type).byteSize();
                f->params->place(r, bytes);
                f->resultVar = r;
            }
        }
        else if (t->m_iKind != tDelimExpr)
        {
            tok.UngetToken();
        }
        m_ctx.tok.SetScope(&program.globals());
        return f;
    }
    catch (const ErrType&)
    {
        m_ctx.tok.SetScope(&program.globals());
        err.Propagate();
        throw;
    }
}

void Statements::emitPrologue(Function* f)
{
    CodeWriter& w = m_ctx.writer;
    f->target = int32_t(w.position());
    f->hasBody = true;
    w.emit(Opcode::op_pushr, {kRegBP});
    w.emit(Opcode::op_movrr, {kRegBP, kRegSP});
    w.emit(Opcode::op_addr, {kRegBP, f->paramArea});
    if (f->params->localBytes() > 0)
    {
        w.emit(Opcode::op_subr, {kRegSP, f->params->localBytes()});
    }
    if (!m_localInit.empty())
    {
        if (!w.image().appendCode(m_localInit.data(), uint32_t(m_localInit.size())))
        {
            cError err("HandleNewFunctionBlock");
            failWith(err, "Code area is full.");
        }
        m_localInit.clear();
    }
}

// addr SP, locals; [ load the result into D0; movrsr D0 ]; popr BP; ret
void Statements::emitReturnSequence(Function* f, bool loadResult)
{
    CodeWriter& w = m_ctx.writer;
    if (f->params->localBytes() > 0)
    {
        w.emit(Opcode::op_addr, {kRegSP, f->params->localBytes()});
    }
    if (loadResult && f->resultVar)
    {
        const Variable* r = f->resultVar;
        ListingNote note{ListingNote::Local, r->offset, r->name};
        bool aggregate = Expression::isAggregate(r->type, r->pointerDepth, m_ctx.program.types());
        w.emit(aggregate ? Opcode::op_lea_bp : Opcode::op_movrbpi, {regD(0), uint32_t(r->offset)}, note);
        w.emit(Opcode::op_movrsr, {regD(0)});
    }
    w.emit(Opcode::op_popr, {kRegBP});
    w.emit(Opcode::op_ret);
}

void Statements::expressionStatement()
{
    cError err("HandleNewFunctionBlock");
    Expression ex(m_ctx);
    CTree* tree = ex.parseAndType(EndTokens{tDelimExpr});
    if (tree)
    {
        ex.GenerateCode(tree, 0, 0);
    }
    NextToken(m_ctx.tok); // the ";"
}

// block := { statement } END [";" when not nested]
// statement := BEGIN block | IF ... | FOR ... | REPEAT ... | RETURN ... | expression ";" | ";"
void Statements::HandleNewFunctionBlock(bool nested, bool single)
{
    cError err("HandleNewFunctionBlock");
    DepthGuard depth = StatementLevel(m_ctx);
    CToken& tok = m_ctx.tok;
    CodeWriter& w = m_ctx.writer;
    Function* f = m_ctx.function;
    if (!nested && f)
    {
        emitPrologue(f);
    }
    do
    {
        Token& t = NextToken(tok);
        switch (t.m_iKind)
        {
        case tEnd:
            if (single)
            {
                tok.UngetToken();
                return;
            }
            if (nested)
            {
                return;
            }
            if (f)
            {
                emitReturnSequence(f, true);
            }
            else
            {
                w.emit(Opcode::op_ret);
            }
            if (NextToken(tok).m_iKind != tDelimExpr)
            {
                failWith(err, "Expected ';' after End.");
            }
            return;
        case tReturn:
            HandleReturn();
            break;
        case tFor:
            HandleFor();
            break;
        case tIf:
            HandleIf();
            break;
        case tRepeat:
            HandleRepeat();
            break;
        case tBegin:
            HandleNewFunctionBlock(true, false);
            break;
        case tUntil:
            failWith(err, "Found Until without repeat");
        case tEOF:
            err.Raise(ERR_PREMATURE_EOF);
            break;
        case tDelimExpr:
            break; // an empty statement
        default:
            if (t.m_iKind >= tInteger)
            {
                failWith(err, "Can't do anything but tEnd right now.");
            }
            tok.UngetToken();
            expressionStatement();
            break;
        }
        if (w.overflowed())
        {
            failWith(err, "Code area is full.");
        }
    } while (!single);
}

// RETURN [ "(" ")" | expression ] ";"
void Statements::HandleReturn()
{
    cError err("HandleReturn");
    CToken& tok = m_ctx.tok;
    CodeWriter& w = m_ctx.writer;
    Function* f = m_ctx.function;
    bool hasValue = false;
    if (tok.PeekEmptyParens())
    {
        if (NextToken(tok).m_iKind != tDelimExpr)
        {
            failWith(err, "Expected ';' after Return.");
        }
    }
    else if (NextToken(tok).m_iKind != tDelimExpr)
    {
        tok.UngetToken();
        hasValue = true;
        Expression ex(m_ctx);
        CTree* value = ex.parseAndType(EndTokens{tDelimExpr});
        NextToken(tok); // the ";"
        if (f && f->resultType < 0)
        {
            failWith(err, "Function does not have a return type.");
        }
        if (f)
        {
            ex.CheckTypes(f->resultType, f->resultPointer, false, value);
        }
        ex.GenerateCode(value, 0, 0);
    }
    if (!f)
    {
        w.emit(Opcode::op_ret);
        return;
    }
    if (!hasValue && f->resultType >= 0)
    {
        failWith(err, "Function must return a value");
    }
    if (hasValue)
    {
        if (f->params->localBytes() > 0)
        {
            w.emit(Opcode::op_addr, {kRegSP, f->params->localBytes()});
        }
        w.emit(Opcode::op_movrsr, {regD(0)});
        w.emit(Opcode::op_popr, {kRegBP});
        w.emit(Opcode::op_ret);
        return;
    }
    emitReturnSequence(f, false);
}

// IF expression THEN statement [ ELSE statement ]
void Statements::HandleIf()
{
    cError err("HandleIf");
    DepthGuard depth = StatementLevel(m_ctx);
    CToken& tok = m_ctx.tok;
    CodeWriter& w = m_ctx.writer;
    Expression ex(m_ctx);
    CTree* cond = ex.parseAndType(EndTokens{tThen});
    if (!cond)
    {
        failWith(err, "IF needs expression - Expected form IF <exp> then");
    }
    if (NextToken(tok).m_iKind != tThen)
    {
        failWith(err, "Expected THEN");
    }
    ex.GenerateCode(cond, 0, 0);
    w.emit(Opcode::op_cmpbool, {regD(0)});
    uint32_t jz = w.emit(Opcode::op_jz, {0});
    HandleNewFunctionBlock(true, true);
    uint32_t pending = jz;
    Token* t = &NextToken(tok);
    if (t->m_iKind == tDelimExpr)
    {
        // A ";" after the THEN statement (BEGIN ... END;) ends the IF; it may
        // not stand between the THEN statement and an ELSE.
        t = &NextToken(tok);
        if (t->m_iKind == tElse)
        {
            failWith(err, "End cannot end with ';' with IF expressions.");
        }
        tok.UngetToken();
    }
    else if (t->m_iKind == tElse)
    {
        uint32_t jmp = w.emit(Opcode::op_jmp, {0});
        w.patch(CodeWriter::operandOffset(jz, 0), w.position());
        HandleNewFunctionBlock(true, true);
        pending = jmp;
    }
    else
    {
        tok.UngetToken();
    }
    w.patch(CodeWriter::operandOffset(pending, 0), w.position());
}

// FOR variable := start TO end [ STEP step ] DO statement
//
//   start assignment; jmp test; body: statement; [v] += step;
//   test: v > end; jz body
void Statements::HandleFor()
{
    cError err("HandleFor");
    DepthGuard depth = StatementLevel(m_ctx);
    CToken& tok = m_ctx.tok;
    CodeWriter& w = m_ctx.writer;
    Expression ex(m_ctx);
    CTree* start = ex.parseAndType(EndTokens{tTo, tDelimExpr});
    if (!start)
    {
        failWith(err, "For loop needs start expression - Expected for <exp> to <exp> do ...");
    }
    if (NextToken(tok).m_iKind != tTo)
    {
        failWith(err, "Expected TO");
    }
    if (start->kind != nAssign)
    {
        failWith(
            err,
            "FOR..TO must assign an int, long, short, etc. as firt parameter.  Otherwise use FOR..UNTIL.");
    }
    CTree* target = start->left;
    const TypeList& types = m_ctx.program.types();
    if (target->kind != nVar || target->var->isReference || target->var->pointerDepth != 0 ||
        target->var->size > 4 || !types.valid(target->var->type) || types.at(target->var->type).isFloat)
    {
        failWith(err, "FOR..TO must assign an int, long, short variable as first parameter.");
    }
    Variable* v = target->var;

    CTree* end = ex.parseAndType(EndTokens{tStep, tDo, tDelimExpr});
    if (!end)
    {
        failWith(err, "For loop needs start expression");
    }
    CTree* testVar = ex.makeNode(nVar);
    testVar->var = v;
    CTree* test = ex.makeBinary(nGreaterThan, testVar, end);
    ex.FixupTypes(test);

    CTree* step = nullptr;
    Token* t = &NextToken(tok);
    if (t->m_iKind == tStep)
    {
        step = ex.parseAndType(EndTokens{tDo, tDelimExpr});
        if (!step)
        {
            failWith(err, "Couldn't understand STEP expression");
        }
        t = &NextToken(tok);
    }
    else
    {
        step = ex.makeNode(nNum);
        step->value = 1;
        step->type = kTypeInt;
        step->typed = true;
    }
    if (t->m_iKind != tDo)
    {
        failWith(err, "Expected DO");
    }
    CTree* incVar = ex.makeNode(nVar);
    incVar->var = v;
    CTree* increment = ex.makeBinary(nPlusEqual, incVar, step);
    ex.FixupTypes(incVar);
    ex.CheckTypes(v->type, 0, false, increment->right);
    increment->type = v->type;
    increment->typed = true;

    ex.GenerateCode(start, 0, 0);
    uint32_t jmp = w.emit(Opcode::op_jmp, {0});
    uint32_t body = w.position();
    HandleNewFunctionBlock(true, true);
    ex.GenerateCode(increment, 0, 0);
    w.patch(CodeWriter::operandOffset(jmp, 0), w.position());
    ex.GenerateCode(test, 0, 0);
    w.emit(Opcode::op_jz, {body});
}

// REPEAT [ statement ] UNTIL [ expression ] ";"
void Statements::HandleRepeat()
{
    cError err("HandleRepeat");
    DepthGuard depth = StatementLevel(m_ctx);
    CToken& tok = m_ctx.tok;
    CodeWriter& w = m_ctx.writer;
    uint32_t loop = w.position();
    if (NextToken(tok).m_iKind != tUntil)
    {
        tok.UngetToken();
        HandleNewFunctionBlock(true, true);
        if (NextToken(tok).m_iKind != tUntil)
        {
            failWith(err, "Expected \"Until\" to end Repeat/Until block.");
        }
    }
    Expression ex(m_ctx);
    CTree* cond = ex.parseAndType(EndTokens{tDelimExpr});
    NextToken(tok); // the ";"
    if (cond)
    {
        ex.GenerateCode(cond, 0, 0);
        w.emit(Opcode::op_cmpbool, {regD(0)});
        w.emit(Opcode::op_jz, {loop});
    }
    else
    {
        w.emit(Opcode::op_jmp, {loop});
    }
}

} // namespace script
