/*
 * Compiles declarations and statements into code through the shared CompileContext. HandleVarDecl
 * reads one declaration line, places each name in the current scope and may emit an initial
 * assignment; HandleNewFunctionDecl builds a function's parameter scope by calling it in
 * Parameters mode, line by line. HandleNewFunctionBlock reads statements up to END and dispatches
 * to HandleIf, HandleFor, HandleRepeat and HandleReturn, which call it back with single set to
 * read exactly one statement. Only the outermost block of a function emits the prologue (which
 * also copies in and clears m_localInit), and its END emits the return sequence. Forward jumps are
 * emitted with a zero operand and patched once their target position is known.
 */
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
    // The guard is built over ctx.statementDepth with kMaxStatementDepth and this message; each
    // caller keeps the returned guard alive for the whole of its statement, so recursion through
    // nested statements counts one level per call.
    return DepthGuard(ctx.statementDepth, kMaxStatementDepth, "HandleNewFunctionBlock",
                      "Statements are nested too deeply.");
}

// Errors 4116 to 4119 for a text that should be a variable name.
void CheckVariableName(cError& err, const char* text)
{
    // Checks run in order, so the first failing one picks the code: null or empty text, then a
    // leading digit, then each character.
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
        // Operator characters are tested before the general name-character test, so "a+b" reports
        // ERR_VAR_OP_IN_VARNAME rather than ERR_VAR_HIDDEN_CHAR.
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

// tVar is accepted because a variable known from an enclosing scope may be declared again here;
// HandleVarDecl rejects only names already in the current scope.
bool CanNameVariable(int kind)
{
    return kind == tNone || kind == tVar || kind == tFunc;
}

} // namespace

// line := [ "@" ] name { "," [ "@" ] name } ":" type [ ":=" expression ] delimiter
int Statements::HandleVarDecl(DeclMode mode)
{
    cError err("HandleVarDecl");
    CToken& tok = m_ctx.tok;
    Scope& scope = m_ctx.CurrentScope();
    // A declaration names a few variables: their lists live on the stack
    // unless the line is long.
    std::byte listBuffer[256];
    // Both lists draw on listBuffer first. A monotonic resource frees nothing until it is
    // destroyed and turns to its upstream allocator once the 256 bytes are used up.
    std::pmr::monotonic_buffer_resource listMemory(listBuffer, sizeof listBuffer);
    std::pmr::vector<Variable*> names(&listMemory);
    std::pmr::vector<bool> refs(&listMemory);
    try
    {
        for (;;)
        {
            Token* t = &NextToken(tok);
            bool byRef = false;
            // Only the first token may end the block quietly: it is put back and tNone is
            // returned. A bad token after a comma raises instead.
            if (names.empty() && !CanNameVariable(t->m_iKind) && t->m_iKind != tTakeAddr)
            {
                tok.UngetToken();
                return tNone;
            }
            if (t->m_iKind == tTakeAddr)
            {
                byRef = true;
                t = &NextToken(tok);
                if (!CanNameVariable(t->m_iKind))
                {
                    FailWith(err, "Expected variable name after Reference declaration. (i.e. &<var>).");
                }
            }
            // CheckVariableName runs first so that a misspelled word gets its specific code before
            // the general unrecognized-token error.
            if (!CanNameVariable(t->m_iKind))
            {
                CheckVariableName(err, tok.Text());
                err.Raise(ERR_VAR_TOKEN_UNREC);
            }
            CheckVariableName(err, tok.Text());
            // Two duplicate checks: a tVar found by FindHere in this scope, and Add answering
            // null.
            if (t->m_iKind == tVar && scope.FindHere(tok.Text()))
            {
                FailWith(err, std::string("Variable already declared: ") + tok.Text());
            }
            Variable* v = scope.Add(tok.Text());
            if (!v)
            {
                FailWith(err, std::string("Variable already declared: ") + tok.Text());
            }
            // names and refs stay index-aligned: refs[i] holds the "@" mark of names[i].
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
        // Leading "*" marks are counted, e.g. "**INT" gives 2. The token that stops the loop is
        // put back for GetTypeString.
        while (NextToken(tok).m_iKind == tMul)
        {
            ++leading;
        }
        tok.UngetToken();
        err.SetOverride(ERR_VAR_EXPECTED_TYPE);
        TypeSpec spec =
            GetTypeString(tok, m_ctx.program.Types(),
                          "@ Looking for user-type, i.e. String.. Not implemented... bailing...", false);
        err.SetOverride(0);
        // Marks may stand on one side of the type only, so "*INT*" fails. Leading marks add to the
        // depth from GetTypeString: "**INT" gives pointerDepth 2.
        if ((leading > 0 || spec.marksBefore > 0) && spec.marksAfter > 0)
        {
            FailWith(err, kBothSidesText);
        }
        spec.pointerDepth += leading;

        err.SetOverrideOnce(ERR_EXPECTED_SEMICOLON);
        Token& after = NextToken(tok);
        int delimiter = after.m_iKind;
        bool hasValue = delimiter == tAssign;
        if (hasValue && mode == DeclMode::Parameters)
        {
            FailWith(err, "Cannot initalize this variables in function/procedure initalizers or prototypes");
        }
        if (!hasValue)
        {
            // Without ":=", a VAR line must end at ";", and a parameter line must end at ","
            // (another line follows) or ")" (the list ends). That token is consumed and returned,
            // so the caller can tell which it was.
            bool allowed = mode == DeclMode::VarBlock ? delimiter == tDelimExpr
                                                      : (delimiter == tComma || delimiter == tRParen);
            if (!allowed)
            {
                FailWith(err, "Expected delimiter on var declaration");
            }
        }
        err.SetOverride(0);

        // Every name on the line shares this one type entry.
        const TypeInfo& info = m_ctx.program.Types().at(spec.type);
        for (size_t i = 0; i < names.size(); ++i)
        {
            Variable* v = names[i];
            v->type = spec.type;
            v->pointerDepth = spec.pointerDepth;
            v->isReference = refs[i];
            // Only a non-pointer takes the type's array dimension; a pointer to an array type gets
            // arrayDim 0.
            v->arrayDim = spec.pointerDepth == 0 ? info.arrayDim : 0;
            // References and pointers take 4 bytes whatever their type, e.g. "@a : LONG" places 4
            // bytes, not the type's ByteSize.
            uint32_t bytes = (refs[i] || spec.pointerDepth > 0) ? 4 : info.ByteSize();
            if (!scope.Place(v, bytes))
            {
                // A global that would fit into the whole global area gets the area-full message
                // built from the image; any other failed placement gets ERR_VAR_ALLOC.
                if (scope.GetKind() == Scope::Kind::Global && bytes <= ProgramImage::kGlobalAreaSize)
                {
                    FailWith(err, GlobalAreaFullMessage(m_ctx.program.Image(), "variable " + v->name, bytes));
                }
                err.Raise(ERR_VAR_ALLOC);
            }
        }

        if (hasValue)
        {
            // a, b : T := value  stores the value into every name: a := (b := value).
            Expression ex(m_ctx);
            // The value is parsed only after all names are placed, so the assignments below target
            // variables that already have offsets.
            CTree* value = ex.ParseExpressionTree(EndTokens{tDelimExpr});
            if (!value)
            {
                FailWith(err, "Expected value");
            }
            CTree* tree = value;
            // Wraps from the last name backward, so "a, b : INT := 5" becomes a := (b := 5). The
            // value is evaluated once and feeds every name.
            for (size_t i = names.size(); i-- > 0;)
            {
                CTree* target = ex.MakeNode(nVar);
                target->var = names[i];
                tree = ex.MakeBinary(nAssign, target, tree);
            }
            ex.FixupPhantoms(value);
            ex.FixuplValues(tree);
            ex.FixupTypes(tree);
            ex.GenerateCode(tree, 0, 0);
            // The parse stops before ";" without reading it, so it is consumed here, and the line
            // reports tDelimExpr as its end.
            NextToken(tok); // the ";"
            delimiter = tDelimExpr;
        }
        return delimiter;
    }
    catch (const ErrType&)
    {
        // Names this line already added are removed from the scope, so a failed line leaves no
        // half-declared variables; the error then goes on to the caller.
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
    // Repeats until a line does not begin with a name; HandleVarDecl puts that token back for the
    // caller.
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
    // A word known as a variable cannot name a function. A word already known as a function
    // (tFunc) passes on to Add.
    if (nameTok.m_iKind == tVar)
    {
        FailWith(err, "Function Name is already var");
    }
    if (nameTok.m_iKind != tNone && nameTok.m_iKind != tFunc)
    {
        FailWith(err, "Expected Function Name.");
    }
    CheckVariableName(err, tok.Text());
    Function* f = program.Functions().Add(tok.Text());
    f->isThread = keywordKind == tThread;
    // The parameter scope's parent is the global scope. It is attached to the tokenizer while the
    // header is read, so parameter names resolve as tVar.
    f->params = std::make_unique<Scope>(Scope::Kind::Function, &program.Globals(), nullptr);
    try
    {
        m_ctx.tok.SetScope(f->params.get());
        Token* t = &NextToken(tok);
        if (t->m_iKind == tLParen)
        {
            if (NextToken(tok).m_iKind == tRParen)
            {
                FailWith(err, "Found empty () in Function declaration");
            }
            tok.UngetToken();
            // m_ctx.function points at the new function while its parameter lines are read. It is
            // restored on both exits of the loop.
            Function* saved = m_ctx.function;
            m_ctx.function = f;
            for (;;)
            {
                // Commas inside a line separate names, and a comma after the type starts a new
                // line: "(a, b : INT, c : LONG)" takes two calls.
                int end = HandleVarDecl(DeclMode::Parameters);
                if (end == tRParen)
                {
                    break;
                }
                if (end != tComma)
                {
                    m_ctx.function = saved;
                    FailWith(err, "Expected comma or ')'");
                }
            }
            m_ctx.function = saved;
            t = &NextToken(tok);
        }
        // The scope holds only parameters at this point, so paramList and paramCount leave out the
        // result variable added below.
        for (Variable* v : f->params->Order())
        {
            f->paramList.push_back(v);
        }
        f->paramCount = int(f->paramList.size());
        // The parameter area is read after EndParameters and before the result variable is added
        // to the same scope.
        f->params->EndParameters();
        f->paramArea = f->params->ParameterArea();
        // A result type gets a variable named after the function in the parameter scope. The
        // end-of-body sequence loads it into D0.
        if (t->m_iKind == tColon)
        {
            TypeSpec spec = GetTypeString(tok, program.Types());
            f->resultType = spec.type;
            f->resultPointer = spec.pointerDepth;
            NextToken(tok); // the token after the result type (";")
            Variable* r = f->params->Add(f->name);
            // If Add refuses the name, e.g. because a parameter already has it, resultVar stays
            // unset and END loads no result.
            if (r)
            {
                r->type = spec.type;
                r->pointerDepth = spec.pointerDepth;
                r->arrayDim = spec.pointerDepth == 0 ? program.Types().at(spec.type).arrayDim : 0;
                uint32_t bytes = spec.pointerDepth > 0 ? 4 : program.Types().at(spec.type).ByteSize();
                f->params->Place(r, bytes);
                f->resultVar = r;
            }
        }
        else if (t->m_iKind != tDelimExpr)
        {
            // Without a result type, a token other than ";" is put back for the caller.
            tok.UngetToken();
        }
        // The tokenizer scope is set back to the globals on success here and on failure in the
        // handler below.
        m_ctx.tok.SetScope(&program.Globals());
        return f;
    }
    catch (const ErrType&)
    {
        m_ctx.tok.SetScope(&program.Globals());
        err.Propagate();
        throw;
    }
}

void Statements::EmitPrologue(Function* f)
{
    CodeWriter& w = m_ctx.writer;
    // The function's entry point is the current code position.
    f->target = int32_t(w.Position());
    f->hasBody = true;
    // BP is saved and set from SP and then moved by the parameter area; SP is then lowered by the
    // local byte count to reserve the locals.
    w.Emit(Opcode::op_pushr, {kRegBP});
    w.Emit(Opcode::op_movrr, {kRegBP, kRegSP});
    w.Emit(Opcode::op_addr, {kRegBP, f->paramArea});
    if (f->params->LocalBytes() > 0)
    {
        w.Emit(Opcode::op_subr, {kRegSP, f->params->LocalBytes()});
    }
    // The initial-value code for locals runs right after the frame is set up. It is cleared
    // afterwards, so each body gets only its own.
    if (!m_localInit.empty())
    {
        if (!w.Image().AppendCode(m_localInit.data(), uint32_t(m_localInit.size())))
        {
            cError err("HandleNewFunctionBlock");
            FailWith(err, "Code area is full.");
        }
        m_localInit.clear();
    }
}

// addr SP, locals; [ load the result into D0; movrsr D0 ]; popr BP; ret
void Statements::EmitReturnSequence(Function* f, bool loadResult)
{
    CodeWriter& w = m_ctx.writer;
    if (f->params->LocalBytes() > 0)
    {
        w.Emit(Opcode::op_addr, {kRegSP, f->params->LocalBytes()});
    }
    if (loadResult && f->resultVar)
    {
        const Variable* r = f->resultVar;
        ListingNote note{ListingNote::Local, r->offset, r->name};
        bool aggregate = Expression::IsAggregate(r->type, r->pointerDepth, m_ctx.program.Types());
        // An aggregate result loads its address (lea), a scalar result loads its value from the BP
        // offset; both go through D0.
        w.Emit(aggregate ? Opcode::op_lea_bp : Opcode::op_movrbpi, {RegD(0), uint32_t(r->offset)}, note);
        w.Emit(Opcode::op_movrsr, {RegD(0)});
    }
    w.Emit(Opcode::op_popr, {kRegBP});
    w.Emit(Opcode::op_ret);
}

void Statements::ExpressionStatement()
{
    cError err("HandleNewFunctionBlock");
    Expression ex(m_ctx);
    CTree* tree = ex.ParseAndType(EndTokens{tDelimExpr});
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
    // Nested BEGIN blocks and single statements share the enclosing frame; only the outermost
    // block of a function emits a prologue.
    if (!nested && f)
    {
        EmitPrologue(f);
    }
    do
    {
        Token& t = NextToken(tok);
        switch (t.m_iKind)
        {
        case tEnd:
            // In single mode the END belongs to the enclosing block and is put back. A nested
            // block just ends, with no ";" read. The outermost block emits the return sequence (or
            // a bare ret with no current function) and then requires ";".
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
                EmitReturnSequence(f, true);
            }
            else
            {
                w.Emit(Opcode::op_ret);
            }
            if (NextToken(tok).m_iKind != tDelimExpr)
            {
                FailWith(err, "Expected ';' after End.");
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
        // UNTIL is only valid where HandleRepeat reads it after its statement.
        case tUntil:
            FailWith(err, "Found Until without repeat");
        case tEOF:
            err.Raise(ERR_PREMATURE_EOF);
            break;
        case tDelimExpr:
            break; // an empty statement
        default:
            // Kinds from tInteger up are keywords and type words with no statement meaning here.
            // Lower kinds are put back to start an expression statement.
            if (t.m_iKind >= tInteger)
            {
                FailWith(err, "Can't do anything but tEnd right now.");
            }
            tok.UngetToken();
            ExpressionStatement();
            break;
        }
        // Checked after every statement, so an overflow is reported within the statement that
        // caused it.
        if (w.Overflowed())
        {
            FailWith(err, "Code area is full.");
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
    // "RETURN ();" and "RETURN;" both return no value.
    if (tok.PeekEmptyParens())
    {
        if (NextToken(tok).m_iKind != tDelimExpr)
        {
            FailWith(err, "Expected ';' after Return.");
        }
    }
    else if (NextToken(tok).m_iKind != tDelimExpr)
    {
        tok.UngetToken();
        hasValue = true;
        Expression ex(m_ctx);
        CTree* value = ex.ParseAndType(EndTokens{tDelimExpr});
        NextToken(tok); // the ";"
        // With no current function, a value is still evaluated and a bare ret follows.
        if (f && f->resultType < 0)
        {
            FailWith(err, "Function does not have a return type.");
        }
        if (f)
        {
            ex.CheckTypes(f->resultType, f->resultPointer, false, value);
        }
        ex.GenerateCode(value, 0, 0);
    }
    if (!f)
    {
        w.Emit(Opcode::op_ret);
        return;
    }
    // A function with a result type must return a value. A valueless RETURN takes the full
    // sequence without loading resultVar.
    if (!hasValue && f->resultType >= 0)
    {
        FailWith(err, "Function must return a value");
    }
    if (hasValue)
    {
        // The value is already in D0 from GenerateCode, so this sequence skips the resultVar load.
        if (f->params->LocalBytes() > 0)
        {
            w.Emit(Opcode::op_addr, {kRegSP, f->params->LocalBytes()});
        }
        w.Emit(Opcode::op_movrsr, {RegD(0)});
        w.Emit(Opcode::op_popr, {kRegBP});
        w.Emit(Opcode::op_ret);
        return;
    }
    EmitReturnSequence(f, false);
}

// IF expression THEN statement [ ELSE statement ]
void Statements::HandleIf()
{
    cError err("HandleIf");
    DepthGuard depth = StatementLevel(m_ctx);
    CToken& tok = m_ctx.tok;
    CodeWriter& w = m_ctx.writer;
    Expression ex(m_ctx);
    CTree* cond = ex.ParseAndType(EndTokens{tThen});
    if (!cond)
    {
        FailWith(err, "IF needs expression - Expected form IF <exp> then");
    }
    if (NextToken(tok).m_iKind != tThen)
    {
        FailWith(err, "Expected THEN");
    }
    ex.GenerateCode(cond, 0, 0);
    w.Emit(Opcode::op_cmpbool, {RegD(0)});
    // The jz operand starts as 0 and is patched once the end, or the ELSE start, is known.
    uint32_t jz = w.Emit(Opcode::op_jz, {0});
    HandleNewFunctionBlock(true, true);
    // pending is the jump whose operand is patched to the IF's end: the jz with no ELSE, or the
    // jmp over the ELSE statement.
    uint32_t pending = jz;
    Token* t = &NextToken(tok);
    if (t->m_iKind == tDelimExpr)
    {
        // A ";" after the THEN statement (BEGIN ... END;) ends the IF; it may
        // not stand between the THEN statement and an ELSE.
        t = &NextToken(tok);
        if (t->m_iKind == tElse)
        {
            FailWith(err, "End cannot end with ';' with IF expressions.");
        }
        // The ";" is consumed as the end of the IF; the token after it goes back to the block
        // reader.
        tok.UngetToken();
    }
    else if (t->m_iKind == tElse)
    {
        uint32_t jmp = w.Emit(Opcode::op_jmp, {0});
        // The jz lands right after the jmp, at the ELSE statement's first instruction.
        w.Patch(CodeWriter::OperandOffset(jz, 0), w.Position());
        HandleNewFunctionBlock(true, true);
        pending = jmp;
    }
    else
    {
        tok.UngetToken();
    }
    w.Patch(CodeWriter::OperandOffset(pending, 0), w.Position());
}

// FOR variable := start TO end [ STEP step ] DO statement
//
//   start assignment; jmp test; body: statement; [v] += step;
//   test: v > end (v < end for a negative constant step); jz body
//
// The test compares as signed numbers when the variable and the end value are
// of signed types.
void Statements::HandleFor()
{
    cError err("HandleFor");
    DepthGuard depth = StatementLevel(m_ctx);
    CToken& tok = m_ctx.tok;
    CodeWriter& w = m_ctx.writer;
    Expression ex(m_ctx);
    CTree* start = ex.ParseAndType(EndTokens{tTo, tDelimExpr});
    if (!start)
    {
        FailWith(err, "For loop needs start expression - Expected for <exp> to <exp> do ...");
    }
    if (NextToken(tok).m_iKind != tTo)
    {
        FailWith(err, "Expected TO");
    }
    // The start must be an assignment such as "i := 1", whose left side becomes the loop variable.
    if (start->kind != nAssign)
    {
        FailWith(
            err,
            "FOR..TO must assign an int, long, short, etc. as firt parameter.  Otherwise use FOR..UNTIL.");
    }
    CTree* target = start->left;
    const TypeList& types = m_ctx.program.Types();
    // The loop variable must be a plain, non-reference, non-pointer variable of at most 4 bytes
    // with a valid, non-float type.
    if (target->kind != nVar || target->var->isReference || target->var->pointerDepth != 0 ||
        target->var->size > 4 || !types.Valid(target->var->type) || types.at(target->var->type).isFloat)
    {
        FailWith(err, "FOR..TO must assign an int, long, short variable as first parameter.");
    }
    Variable* v = target->var;

    CTree* end = ex.ParseAndType(EndTokens{tStep, tDo, tDelimExpr});
    if (!end)
    {
        FailWith(err, "For loop needs start expression");
    }
    CTree* testVar = ex.MakeNode(nVar);
    testVar->var = v;
    // The test v > end uses a fresh node for v. The loop repeats while it gives zero: "FOR i := 1
    // TO 3" runs with i = 1, 2, 3 and stops at 4.
    CTree* test = ex.MakeBinary(nGreaterThan, testVar, end);
    ex.FixupTypes(test);

    CTree* step = nullptr;
    Token* t = &NextToken(tok);
    if (t->m_iKind == tStep)
    {
        step = ex.ParseAndType(EndTokens{tDo, tDelimExpr});
        if (!step)
        {
            FailWith(err, "Couldn't understand STEP expression");
        }
        t = &NextToken(tok);
    }
    else
    {
        // Without STEP the step is the int constant 1.
        step = ex.MakeNode(nNum);
        step->value = 1;
        step->type = kTypeInt;
        step->typed = true;
    }
    if (t->m_iKind != tDo)
    {
        FailWith(err, "Expected DO");
    }
    // A negative constant step counts down: the loop then ends once the
    // variable is below the end value.
    if (test->kind == nGreaterThan && step->kind == nNum && int32_t(step->value) < 0)
    {
        // E.g. "FOR i := 3 TO 1 STEP -1" tests i < 1 and runs with i = 3, 2, 1.
        test->kind = nLessThan;
    }
    CTree* incVar = ex.MakeNode(nVar);
    incVar->var = v;
    CTree* increment = ex.MakeBinary(nPlusEqual, incVar, step);
    ex.FixupTypes(incVar);
    // The step is checked against the loop variable's type, and the += node takes that type.
    ex.CheckTypes(v->type, 0, false, increment->right);
    increment->type = v->type;
    increment->typed = true;

    // Layout: start, jmp to test, body, increment, test, jz body. The test runs before the first
    // pass, so "FOR i := 5 TO 1" skips the body.
    ex.GenerateCode(start, 0, 0);
    uint32_t jmp = w.Emit(Opcode::op_jmp, {0});
    uint32_t body = w.Position();
    HandleNewFunctionBlock(true, true);
    ex.GenerateCode(increment, 0, 0);
    w.Patch(CodeWriter::OperandOffset(jmp, 0), w.Position());
    ex.GenerateCode(test, 0, 0);
    w.Emit(Opcode::op_jz, {body});
}

// REPEAT [ statement ] UNTIL [ expression ] ";"
void Statements::HandleRepeat()
{
    cError err("HandleRepeat");
    DepthGuard depth = StatementLevel(m_ctx);
    CToken& tok = m_ctx.tok;
    CodeWriter& w = m_ctx.writer;
    // The loop target is the first instruction of the REPEAT statement.
    uint32_t loop = w.Position();
    // "REPEAT UNTIL" with nothing between is accepted. Otherwise exactly one statement is read, so
    // several need BEGIN...END.
    if (NextToken(tok).m_iKind != tUntil)
    {
        tok.UngetToken();
        HandleNewFunctionBlock(true, true);
        if (NextToken(tok).m_iKind != tUntil)
        {
            FailWith(err, "Expected \"Until\" to end Repeat/Until block.");
        }
    }
    Expression ex(m_ctx);
    CTree* cond = ex.ParseAndType(EndTokens{tDelimExpr});
    NextToken(tok); // the ";"
    // The loop jumps back while the condition is false. An empty condition ("UNTIL;") loops
    // unconditionally through jmp.
    if (cond)
    {
        ex.GenerateCode(cond, 0, 0);
        w.Emit(Opcode::op_cmpbool, {RegD(0)});
        w.Emit(Opcode::op_jz, {loop});
    }
    else
    {
        w.Emit(Opcode::op_jmp, {loop});
    }
}

} // namespace script
