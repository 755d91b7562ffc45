// The name tables behind scopes and the function list: lookups without regard
// to case, removal in the middle of probe runs, shadowing order and the order
// of entries that share a name.

#include "script/compiler/FunctionList.h"
#include "script/compiler/Scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using script::Function;
using script::FunctionList;
using script::Scope;
using script::Variable;

TEST(NameTable, FindsEveryNameInAnyCaseThroughGrowthAndRemovals)
{
    // Enough names to grow the table many times and make long probe runs;
    // then half of them go, in a shuffled order, and every other name must
    // still be found (removal moves entries of a run back).
    Scope scope(Scope::Kind::Function, nullptr, nullptr);
    const int kNames = 3000;
    std::vector<Variable*> vars;
    for (int i = 0; i < kNames; ++i)
    {
        Variable* v = scope.Add("name_" + std::to_string(i));
        ASSERT_NE(v, nullptr);
        vars.push_back(v);
    }
    EXPECT_EQ(scope.Add("NAME_17"), nullptr) << "a name differing only in case is the same name";
    std::vector<int> order(kNames);
    for (int i = 0; i < kNames; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<bool> removed(kNames, false);
    for (int k = 0; k < kNames / 2; ++k)
    {
        scope.remove(vars[order[k]]);
        removed[order[k]] = true;
    }
    for (int i = 0; i < kNames; ++i)
    {
        std::string upper = "NAME_" + std::to_string(i);
        EXPECT_EQ(scope.find(upper), removed[i] ? nullptr : vars[i]) << upper;
    }
    // A removed name can be declared again.
    Variable* again = scope.Add("Name_" + std::to_string(order[0]));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(scope.FindHere("name_" + std::to_string(order[0])), again);
}

TEST(NameTable, RemovalInAProbeRunThatWrapsAroundTheEnd)
{
    // A fresh table has 16 slots: names whose home is the last slot or the
    // first make a probe run that wraps around; removing its first entry
    // must leave the entries that wrapped findable (and those at home).
    const size_t kSlots = 16;
    std::vector<std::string> atEnd, atStart;
    for (int i = 0; atEnd.size() < 3 || atStart.size() < 2; ++i)
    {
        std::string name = "w" + std::to_string(i);
        size_t home = uint32_t(script::NameHash{}(name)) & (kSlots - 1);
        if (home == kSlots - 1 && atEnd.size() < 3)
            atEnd.push_back(name);
        else if (home == 0 && atStart.size() < 2)
            atStart.push_back(name);
    }
    // Every order of adding them, every one of them removed.
    const std::vector<std::string> names = {atEnd[0], atEnd[1], atEnd[2], atStart[0], atStart[1]};
    std::vector<int> order = {0, 1, 2, 3, 4};
    do
    {
        for (int victim = 0; victim < 5; ++victim)
        {
            Scope scope(Scope::Kind::Function, nullptr, nullptr);
            std::vector<Variable*> vars(5);
            for (int i : order)
                vars[i] = scope.Add(names[i]);
            scope.remove(vars[victim]);
            for (int i = 0; i < 5; ++i)
                ASSERT_EQ(scope.FindHere(names[i]), i == victim ? nullptr : vars[i]) << "victim " << victim;
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(NameTable, InnerScopeShadowsOuterUntilRemoved)
{
    Scope globals(Scope::Kind::Global, nullptr, nullptr);
    Scope locals(Scope::Kind::Function, &globals, nullptr);
    Variable* g = globals.Add("Count");
    Variable* l = locals.Add("COUNT");
    ASSERT_NE(g, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(locals.find("count"), l);
    EXPECT_EQ(globals.find("count"), g);
    locals.remove(l);
    EXPECT_EQ(locals.find("count"), g);
    EXPECT_EQ(locals.FindHere("count"), nullptr);
}

TEST(NameTable, EntriesOfOneNameKeepTheirOrderForCallsByCount)
{
    FunctionList list;
    Function* a = list.Add("Draw");
    a->paramCount = 1;
    Function* b = list.Add("DRAW");
    b->paramCount = 2;
    Function* c = list.Add("draw");
    c->paramCount = 1;
    EXPECT_EQ(list.find("dRaW"), a);
    EXPECT_EQ(list.FindByCount("DRAW", 1), a) << "the first entry with that count wins";
    EXPECT_EQ(list.FindByCount("DRAW", 2), b);
    EXPECT_EQ(list.FindByCount("DRAW", 3), nullptr);

    list.RemoveLast(); // c
    list.RemoveLast(); // b
    EXPECT_EQ(list.FindByCount("DRAW", 2), nullptr);
    EXPECT_EQ(list.find("draw"), a);
    Function* d = list.Add("Draw");
    d->paramCount = 2;
    EXPECT_EQ(list.FindByCount("DRAW", 2), d);
    list.RemoveLast();
    list.RemoveLast();
    EXPECT_EQ(list.find("draw"), nullptr);
    EXPECT_TRUE(list.empty());
}
