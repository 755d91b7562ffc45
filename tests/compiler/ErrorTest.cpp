// Error scopes and the error catalogue.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "script/compiler/Error.h"
#include "script/compiler/ErrorCatalogue.h"
#include "script/compiler/TokenPosition.h"

using namespace script;

namespace {

// Collects what reaches the engine's message output while a test runs.
class ErrorScopes : public ::testing::Test
{
protected:
    // Resets the shared token position so report texts start from known line and column values,
    // and routes each engine message line into m_Lines for the tests to compare.
    void SetUp() override
    {
        ResetTokenPosition();
        SetMessageSink([this](std::string_view s) { m_Lines.emplace_back(s); });
    }
    // The sink is removed before the check; a non-null current scope here means some cError
    // outlived its block or did not unlink.
    void TearDown() override
    {
        SetMessageSink(nullptr);
        EXPECT_EQ(cError::Current(), nullptr) << "a scope was left linked";
    }
    std::vector<std::string> m_Lines;
};

// Runs f inside an operation with its own scope, in the usual shape: the
// handler propagates and the operation answers false on failure.
template <class F>
bool Operation(const char* sName, F f, bool bSoft = false)
{
    // Constructing the scope makes it this thread's current one, so scopes created inside f see
    // err as their outer scope.
    cError err(sName);
    if (bSoft)
        err.MakeSoft();
    try
    {
        f(err);
        return true;
    }
    catch (const ErrType&)
    {
        // Propagate either stops the error here (a soft or missing outer scope, for a non-fatal
        // number) or rethrows, in which case the exception leaves Operation and false is never
        // returned.
        err.Propagate();
        return false;
    }
}

} // namespace

TEST(ErrorCatalogue, StoredTextsAreTheSystemsOwn)
{
    struct
    {
        int iNumber;
        const char* sText;
    } cases[] = {
        {-4, "[LF/P0-ERR_CLEAN_EXIT] Clean & Safe Exit."},
        {-3, "[LF/W1-ERR_TEMP] Temp Error."},
        {3, "[LF/W1-ERR_TOKEN_TOO_LARGE] Input String is too large."},
        {4100, "[LF/W1-ERR_TOKEN_SQUOTE_MISMATCH] Couldn't find mathcing sinqle-quote."},
        {4102, "[L1/W1-ERR_TOKEN_UNKNOWN_CHAR] Unrecognized character/garbage in input stream."},
        {4109,
         "[LF/P0-ERR_TOKEN_BAD_NODE] Couldn't Identify token from Token Translate List (programmer error)."},
        {4115, "[LW/W2-ERR_VAR_TOKEN_UNREC] Found Unrecognized text in Var block."},
        {4116,
         "[LF/W2-ERR_BAR_BAD_VARSTRING] Vars start with numbers or contain certain characers such as '%%', "
         "'#', '!', etc."},
        {4121, "[LW/W1-ERR_VAR_EXPECTED_TYPE] Expected variable type (i.e. Integer, Long, etc.) after ':'"},
        {4127, "[LF/W1-ERR_EMPTY_PARENS] Empty Expressions not allowed (i.e. '()')"},
    };
    // Stored texts keep the bracketed class and severity tag and their spelling exactly as
    // written; ErrorText strips the tag when reporting.
    for (const auto& c : cases)
    {
        ASSERT_NE(CatalogueText(c.iNumber), nullptr) << c.iNumber;
        EXPECT_STREQ(CatalogueText(c.iNumber), c.sText) << c.iNumber;
    }
    // Counts every number from -10 to 4999 that has an entry; the gaps listed below, such as 4123
    // and 4126, lie inside the used ranges.
    int iEntries = 0;
    for (int n = -10; n < 5000; ++n)
        iEntries += CatalogueText(n) != nullptr;
    EXPECT_EQ(iEntries, 33);
    for (int n : {-2, 0, 4, 4097, 4123, 4126, 4128})
        EXPECT_EQ(CatalogueText(n), nullptr) << n;
}

TEST(ErrorCatalogue, ClassAndSeverity)
{
    // The tag's first part gives the class: LF entries such as -4 are fatal, L1 and LW entries are
    // not, and numbers with no entry are neither fatal nor given a severity.
    EXPECT_TRUE(IsFatalError(4098));
    EXPECT_TRUE(IsFatalError(-4));
    EXPECT_FALSE(IsFatalError(4106)); // L1
    EXPECT_FALSE(IsFatalError(4114)); // LW
    EXPECT_FALSE(IsFatalError(-2));
    EXPECT_FALSE(IsFatalError(4123));
    // Severity follows the W part of the tag, so 4115's "[LW/W2-...]" gives 2.
    EXPECT_EQ(ErrorSeverity(4106), 1);
    EXPECT_EQ(ErrorSeverity(4115), 2);
    EXPECT_EQ(ErrorSeverity(2), 0);
    EXPECT_EQ(ErrorSeverity(4123), 0);
}

TEST(ErrorCatalogue, ReportFormats)
{
    ResetTokenPosition();
    ThreadTokenPosition().m_iLine = 3;
    ThreadTokenPosition().m_iTokenColumn = 7;
    // Catalogue reports show the column one-based (7 becomes 8), drop the tag and lowercase the
    // error name; unknown numbers use a one-line form with "Col", the raw column and the number as
    // four hex digits.
    EXPECT_STREQ(ErrorText(4106),
                 "Line #3 (col 8):\n--> Number is too large.\n(error name = err_token_number_too_large)\n");
    EXPECT_STREQ(ErrorText(4123), "Line #3 (Col 7): Unknown Error #4123 (0x101b).");
    EXPECT_STREQ(ErrorText(7), "Line #3 (Col 7): Unknown Error #7 (0x0007).");
    EXPECT_STREQ(ErrorText(4116),
                 "Line #3 (col 8):\n--> Vars start with numbers or contain certain characers such "
                 "as '%%', '#', '!', etc.\n(error name = err_bar_bad_varstring)\n");
    // -2 marks a free-text failure, whose report is the last free-text message exactly as it was
    // set.
    SetFreeTextMessage("Expected THEN");
    EXPECT_STREQ(ErrorText(-2), "Expected THEN");
}

TEST_F(ErrorScopes, ScopesNestAndUnlinkOnEveryExit)
{
    {
        cError a("A");
        a.MakeSoft();
        EXPECT_EQ(cError::Current(), &a);
        {
            cError b("B");
            EXPECT_EQ(b.Outer(), &a);
            EXPECT_EQ(cError::Current(), &b);
        }
        EXPECT_EQ(cError::Current(), &a);
        // C is a throwing scope; its Propagate hands 4108 to the soft scope a, which keeps it, so
        // Operation returns false and the current scope reverts to a.
        EXPECT_FALSE(Operation("C", [](cError& e) { e.Raise(4108); }));
        EXPECT_EQ(cError::Current(), &a);
        EXPECT_TRUE(a.Raised());
        EXPECT_EQ(a.Code(), 4108);
    }
    // Names longer than kMaxScopeName are cut to that length rather than refused.
    cError longName(std::string(300, 'n').c_str());
    EXPECT_EQ(std::string(longName.Name()).size(), static_cast<size_t>(kMaxScopeName));
}

TEST_F(ErrorScopes, RaiseInThrowingScopeThrowsTheNumberAndReportsIt)
{
    ThreadTokenPosition().m_iLine = 3;
    ThreadTokenPosition().m_iTokenColumn = 7;
    cError err("GetNumber");
    try
    {
        err.Raise(4106);
        FAIL() << "no throw";
    }
    catch (const ErrType& e)
    {
        // The thrown ErrType carries the raised number; the scope records it too and sends one
        // message prefixed with its own name.
        EXPECT_EQ(e.m_iErr, 4106);
    }
    EXPECT_TRUE(err.Raised());
    EXPECT_FALSE(err.Fatal());
    EXPECT_EQ(err.Code(), 4106);
    ASSERT_EQ(m_Lines.size(), 1u);
    EXPECT_EQ(m_Lines[0], "Error @ [GetNumber()] Line #3 (col 8):\n--> Number is too large.\n(error name = "
                          "err_token_number_too_large)\n");
}

TEST_F(ErrorScopes, SoftScopeKeepsNonFatalErrorsButNotFatalOnes)
{
    cError err("FontTest");
    err.MakeSoft();
    // In a soft scope Raise returns the severity instead of throwing and updates Code, but Raised
    // stays false.
    EXPECT_EQ(err.Raise(4106), 1);
    EXPECT_EQ(err.Raise(4115), 2);
    EXPECT_FALSE(err.Raised());
    EXPECT_EQ(err.Code(), 4115);
    // Fatal numbers throw even from a soft scope, and so does a raise with the force flag set.
    EXPECT_THROW(err.Raise(4098), ErrType); // [LF...]: fatal
    EXPECT_TRUE(err.Fatal());
    EXPECT_THROW(err.Raise(4106, true), ErrType); // forced
}

TEST_F(ErrorScopes, PropagateStopsAtSoftScopesUnlessFatal)
{
    struct Case
    {
        int iNumber;
        bool bOuterSoft;
        bool bReachesTop;
    } cases[] = {
        {4108, false, true},
        {4108, true, false},
        {4098, true, true}, // fatal leaves even a soft scope
        {-2, true, false},
    };
    // Each row states whether the number escapes Outer to the throwing top scope: a soft Outer
    // absorbs non-fatal and free-text numbers, and only a fatal one passes.
    for (const Case& c : cases)
    {
        bool bReached = false;
        try
        {
            cError top("Top"); // a throwing caller
            Operation(
                "Outer",
                [&](cError&) {
                    // Setting a free text gives the -2 row a message to carry.
                    SetFreeTextMessage("free");
                    EXPECT_FALSE(Operation("Inner", [&](cError& e) { e.Raise(c.iNumber); }));
                },
                c.bOuterSoft);
        }
        catch (const ErrType& e)
        {
            bReached = true;
            EXPECT_EQ(e.m_iErr, c.iNumber);
        }
        EXPECT_EQ(bReached, c.bReachesTop) << c.iNumber << " soft " << c.bOuterSoft;
        // The current scope must be null after each row, also when the exception unwound every
        // scope.
        EXPECT_EQ(cError::Current(), nullptr);
    }
}

TEST_F(ErrorScopes, NoOuterScopeStopsTheError)
{
    // With no outer scope, Propagate drops a non-fatal error but rethrows a fatal one.
    EXPECT_FALSE(Operation("Alone", [](cError& e) { e.Raise(4108); }));
    EXPECT_THROW(Operation("Alone", [](cError& e) { e.Raise(4098); }), ErrType);
}

TEST_F(ErrorScopes, PropagateHandsTheErrorOutward)
{
    cError top("Compile");
    top.MakeSoft();
    // Leaf's 4105 rethrows through the throwing Mid scope and stops at the soft top, which records
    // it in both Code and CodeCopy.
    EXPECT_FALSE(Operation("Mid", [](cError&) { Operation("Leaf", [](cError& e) { e.Raise(4105); }); }));
    EXPECT_TRUE(top.Raised());
    EXPECT_EQ(top.Code(), 4105);
    EXPECT_EQ(top.CodeCopy(), 4105);
    EXPECT_FALSE(top.Fatal());
}

TEST_F(ErrorScopes, MessagesAreNotSentInsideASoftScope)
{
    cError soft("isValidNumber");
    soft.MakeSoft();
    // Raised under the soft scope, the error sends no message line even though GetToken itself is
    // a throwing scope.
    Operation("GetToken", [](cError& e) { e.Raise(4108); });
    EXPECT_TRUE(m_Lines.empty());
    soft.Raise(4108); // the soft scope itself is not "further out"
    EXPECT_EQ(m_Lines.size(), 1u);
}

TEST_F(ErrorScopes, FreeTextFailures)
{
    cError err("HandleIf");
    try
    {
        // Check with a text sets the free-text message and throws -2 when the condition is false.
        err.Check(false, "Expected THEN");
        FAIL();
    }
    catch (const ErrType& e)
    {
        EXPECT_EQ(e.m_iErr, -2);
    }
    EXPECT_STREQ(FreeTextMessage(), "Expected THEN");
    EXPECT_TRUE(m_Lines.empty()) << "free-text failures send no line";
    // A true condition raises nothing and leaves the earlier free text in place, for both the text
    // form and the number form.
    EXPECT_NO_THROW(err.Check(true, "not raised"));
    EXPECT_NO_THROW(err.Check(true, 4108));
    EXPECT_STREQ(FreeTextMessage(), "Expected THEN");
}

TEST_F(ErrorScopes, QuietFailNeverRaisesAndNeverChangesTheScope)
{
    cError err("Compile");
    // The quiet flag makes Fail return 0 without raising or touching Code; without it a throwing
    // scope throws.
    EXPECT_EQ(err.Fail("Found Main Begin", true), 0);
    EXPECT_FALSE(err.Raised());
    EXPECT_EQ(err.Code(), 0);
    EXPECT_THROW(err.Fail("Expected TO"), ErrType);

    cError soft("soft");
    soft.MakeSoft();
    // In a soft scope Fail also returns 0 and leaves the scope's state unchanged.
    EXPECT_EQ(soft.Fail("ignored"), 0);
    EXPECT_FALSE(soft.Raised());
    EXPECT_EQ(soft.Code(), 0);
}

TEST_F(ErrorScopes, OverrideReplacesErrorsOfDirectlyNestedScopes)
{
    cError decl("HandleVarDecl");
    decl.SetOverride(4121);
    try
    {
        // The error of a scope nested directly in decl is replaced by decl's override, both in the
        // thrown number and in decl's Code.
        Operation("GetTypeString", [](cError& e) { e.Raise(4108); });
        FAIL();
    }
    catch (const ErrType& e)
    {
        EXPECT_EQ(e.m_iErr, 4121);
    }
    EXPECT_EQ(decl.Code(), 4121);
    EXPECT_EQ(decl.Override(), 4121) << "a plain override stays";

    // Two levels deeper the number is the deeper scope's own.
    try
    {
        // Here GetToken's 4108 passes through GetTypeString before it reaches decl, so no override
        // applies.
        Operation("GetTypeString", [](cError&) { Operation("GetToken", [](cError& e) { e.Raise(4108); }); });
        FAIL();
    }
    catch (const ErrType& e)
    {
        EXPECT_EQ(e.m_iErr, 4108);
    }

    decl.SetOverride(4120);
    // CheckOverride(false) raises even when the scope has set no override of its own.
    EXPECT_THROW(Operation("x", [](cError& e) { e.CheckOverride(false); }), ErrType);
    try
    {
        // The scope's own override 4117 is raised and then replaced on its way out by decl's 4122.
        decl.SetOverride(4122);
        Operation("x", [](cError& e) {
            e.SetOverride(4117);
            e.CheckOverride(false);
        });
    }
    catch (const ErrType& e)
    {
        EXPECT_EQ(e.m_iErr, 4122) << "the scope's own override number, replaced by the outer override";
    }
}

TEST_F(ErrorScopes, OverrideOnceEndsWithTheFirstNestedScope)
{
    cError decl("HandleVarDecl");
    decl.SetOverrideOnce(4122);
    // An override-once is cleared when the first nested scope ends, even one that does not fail,
    // so the next failure keeps its own 4108.
    EXPECT_TRUE(Operation("GetToken", [](cError&) {})); // ends without failing
    EXPECT_EQ(decl.Override(), 0);
    EXPECT_FALSE(decl.OverrideOnce());
    try
    {
        Operation("GetToken", [](cError& e) { e.Raise(4108); });
    }
    catch (const ErrType& e)
    {
        EXPECT_EQ(e.m_iErr, 4108);
    }

    decl.SetOverrideOnce(4122);
    try
    {
        // Set again, the override replaces the number of the first failing nested scope and is
        // then cleared as well.
        Operation("GetToken", [](cError& e) { e.Raise(4108); });
    }
    catch (const ErrType& e)
    {
        EXPECT_EQ(e.m_iErr, 4122);
    }
    EXPECT_EQ(decl.Override(), 0) << "cleared after a failing nested scope too";
}

TEST(ErrorSink, DefaultSinkDiscards)
{
    // Plain TEST without the fixture, so the sink is set here; with a null sink messages are
    // dropped, but raising still throws.
    SetMessageSink(nullptr);
    EXPECT_NO_THROW(SendEngineMessage("nobody listens"));
    cError err("x");
    EXPECT_THROW(err.Raise(4108), ErrType);
}

TEST(ErrorThreads, ScopesMessagesAndCountersArePerThread)
{
    cError mine("main thread");
    SetFreeTextMessage("main text");
    ThreadTokenPosition().m_iLine = 42;
    std::string sOther;
    // Starts as &mine so the null check below proves the worker overwrote it with its own empty
    // scope chain.
    cError* pOtherCurrent = &mine;
    std::thread t([&] {
        pOtherCurrent = cError::Current();
        cError theirs("worker");
        theirs.MakeSoft();
        // The worker's column 0 reports as col 1 and its line is the default 1, not the main
        // thread's 42.
        ThreadTokenPosition().m_iTokenColumn = 0;
        theirs.Raise(4106);
        sOther = ErrorText(4106);
        SetFreeTextMessage("worker text");
    });
    // After the join, the main thread's scope, line and free text still hold what it set, whatever
    // the worker changed.
    t.join();
    EXPECT_EQ(pOtherCurrent, nullptr);
    EXPECT_EQ(cError::Current(), &mine);
    EXPECT_EQ(sOther.rfind("Line #1 (col 1):", 0), 0u) << sOther;
    EXPECT_EQ(ThreadTokenPosition().m_iLine, 42);
    EXPECT_STREQ(FreeTextMessage(), "main text");
    // No fixture here, so the token position is reset by hand for later tests.
    ResetTokenPosition();
}
