// The built-in library: every signature registers into its entry.

#include "script/compiler/BuiltinTable.h"
#include "script/compiler/Program.h"

#include <gtest/gtest.h>

#include <map>

using namespace script;

namespace {

// Scans every registered function and returns the first whose target number and exact name both
// match, or nullptr; a number alone is not enough because some numbers are registered under two
// names.
const Function* ByNumber(const Program& p, int32_t number, const char* name)
{
    for (size_t i = 0; i < p.Functions().size(); ++i)
    {
        const Function& f = p.Functions().at(i);
        if (f.target == number && f.name == name)
        {
            return &f;
        }
    }
    return nullptr;
}

} // namespace

// Entry i of kBuiltinTable must become function i of the program, so AddLibrary has to add exactly
// kBuiltinCount functions in table order and nothing else.
TEST(BuiltinTable, EverySignatureRegistersWithItsNumber)
{
    Program p;
    p.AddLibrary();
    ASSERT_EQ(kBuiltinCount, 194u);
    ASSERT_EQ(p.Functions().size(), kBuiltinCount);
    std::map<int32_t, int> uses;
    for (size_t i = 0; i < kBuiltinCount; ++i)
    {
        const Function& f = p.Functions().at(i);
        EXPECT_TRUE(f.isBuiltin);
        EXPECT_EQ(f.target, kBuiltinTable[i].number) << kBuiltinTable[i].signature;
        // The registered name is the signature's text before "(".
        std::string sig = kBuiltinTable[i].signature;
        EXPECT_EQ(f.name, sig.substr(0, sig.find('('))) << sig;
        // The parameter count is the number of types in the list.
        size_t open = sig.find('('), close = sig.find(')');
        std::string inner = sig.substr(open + 1, close - open - 1);
        int commas = int(std::count(inner.begin(), inner.end(), ','));
        // An empty or all-blank list gives 0 parameters, otherwise commas plus one; for example
        // "(int, int)" has one comma and so 2 parameters.
        EXPECT_EQ(f.paramCount, inner.find_first_not_of(' ') == std::string::npos ? 0 : commas + 1) << sig;
        // A result type is expected exactly when the signature contains " : ", and a negative
        // resultType means there is none.
        EXPECT_EQ(f.resultType >= 0, sig.find(" : ") != std::string::npos) << sig;
        ++uses[f.target];
    }
    // Two numbers are registered twice, under different names.
    for (auto& [number, count] : uses)
    {
        // Every other number must appear exactly once, so a third duplicate or a missing alias
        // fails here.
        EXPECT_EQ(count, (number == -519 || number == -3131) ? 2 : 1) << number;
    }
    EXPECT_NE(ByNumber(p, -519, "LeadingZeros"), nullptr);
    EXPECT_NE(ByNumber(p, -519, "lz"), nullptr);
    EXPECT_NE(ByNumber(p, -3131, "Window.SaveArea"), nullptr);
    EXPECT_NE(ByNumber(p, -3131, "Bitmap.SaveArea"), nullptr);
}

TEST(BuiltinTable, ParameterAndResultTypes)
{
    Program p;
    p.AddLibrary();
    const Function* f = ByNumber(p, -5, "ConvertChartoString");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->paramList[0]->isReference);
    EXPECT_EQ(f->paramList[0]->type, kTypeString);
    EXPECT_EQ(f->paramList[1]->type, kTypeChar);
    EXPECT_EQ(f->paramList[1]->pointerDepth, 1);
    EXPECT_EQ(f->resultType, kTypeString);
    // 4 + 4 (reference) + 4 (pointer)
    EXPECT_EQ(f->paramArea, 12u);

    f = ByNumber(p, -17, "ConvertStringtoInt");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->paramList[0]->type, kTypeInt);
    EXPECT_EQ(f->paramList[0]->pointerDepth, 1);
    // The ConvertStringtoInt parameter area is 4 for the base word, 4 for the int pointer, and 256
    // for a String passed by value as a whole record.
    EXPECT_EQ(f->paramArea, 4u + 4u + 256u);

    f = ByNumber(p, -3002, "SetfgColor");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->paramList[0]->type, kTypeRgbColor);
    f = ByNumber(p, -515, "GetChar");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->resultType, kTypeChar);
    f = ByNumber(p, -3021, "InfoWindow");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->resultType, kTypeWindowHandle);
    f = ByNumber(p, -806, "Web.SetFileParameters");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->resultType, kTypeInt); // the stray ')' is ignored
    f = ByNumber(p, -3605, "Real");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->resultType, kTypeFloat);
    f = ByNumber(p, -3005, "GetWindowSize");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->paramList[0]->isReference && f->paramList[1]->isReference);
}

TEST(BuiltinTable, SameNamedEntriesResolveByCount)
{
    Program p;
    p.AddLibrary();
    // FindByCount picks among same-named entries by parameter count, using the upper-case name;
    // RANDOM has no two-parameter form, so that lookup yields nullptr.
    EXPECT_EQ(p.Functions().FindByCount("RANDOM", 0)->target, -1001);
    EXPECT_EQ(p.Functions().FindByCount("RANDOM", 1)->target, -1002);
    EXPECT_EQ(p.Functions().FindByCount("RANDOM", 2), nullptr);
    EXPECT_EQ(p.Functions().FindByCount("WINDOW.CLS", 3)->target, -3062);
    EXPECT_EQ(p.Functions().FindByCount("LINE", 7)->target, -3136);
    EXPECT_EQ(p.Functions().FindByCount("WINDOW.CLOSE", 1)->target, -3099);
    // Namespace names match regardless of case, but only the exact word, so "Windows" is rejected.
    EXPECT_TRUE(p.IsNamespace("window"));
    EXPECT_FALSE(p.IsNamespace("Windows"));
}

TEST(BuiltinTable, GlobalStringConstants)
{
    Program p;
    // The source text holds a backslash followed by n; the stored global, checked below, holds a
    // real newline.
    Variable* a = p.DeclareGlobalString("ab\\ncd");
    Variable* b = p.DeclareGlobalString("");
    // "ab\ncd" written with 6 characters: 6 + 4 rounded down to 8 bytes.
    EXPECT_EQ(a->name, "__$$global_charstring_0000");
    EXPECT_EQ(a->offset, 0);
    EXPECT_EQ(b->name, "__$$global_charstring_0001");
    EXPECT_EQ(b->offset, 8);
    // The empty string takes 4 bytes after the first constant's 8, giving 12 bytes in total.
    EXPECT_EQ(p.Image().GlobalUsed(), 12u);
    EXPECT_STREQ(reinterpret_cast<const char*>(p.Image().Globals()), "ab\ncd");
    EXPECT_TRUE(a->isConstant);
    EXPECT_EQ(a->type, kTypeChar);
}

TEST(BuiltinTable, BaseTypesInOrderAndCaseInsensitive)
{
    Program p;
    const char* names[] = {"char",        "uchar", "short",    "ushort",       "int",
                           "uint",        "long",  "ulong",    "String",       "Float",
                           "WebDefaults", "Color", "RgbColor", "WindowHandle", "WinSettings"};
    // The fifteen base types occupy indices 0 to 14 in this order, and find returns the index.
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_EQ(p.Types().find(names[i]), i);
    }
    EXPECT_EQ(p.Types().find("RGBColor"), kTypeRgbColor);
    EXPECT_EQ(p.Types().find("Char"), kTypeChar);
    // A String is the full 256-byte record, not its text length.
    EXPECT_EQ(p.Types().at(kTypeString).ByteSize(), 256u);
    EXPECT_EQ(p.Types().at(kTypeShort).ByteSize(), 2u);
}
