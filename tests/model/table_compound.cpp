#include "pools.h"
#include "script.h"
#include "table.h"

namespace model {
namespace {

// A row of a group whose user edits the records cannot tell: only the file changes it, and an
// edit of another row of the group keeps it as the user sees it.
ValueRow FileOnly(std::string id, std::string read, std::string set, std::vector<Value> file,
                  std::string group) {
    return {std::move(id),   std::move(read), std::move(set), "", {},
            std::move(file), std::move(group)};
}

} // namespace

// A Boolean's operands, a container's setting and a Data Channel's operators. Each object is
// kept whole once the user changed any of it, so its rows are a group.
Family CompoundObjects() {
    Family f{"compound"};
    f.setup = R"(b = Boolean_Object name:"Bool" pos:[800,0,0]
hostBooleanAddOperand b (Box name:"BoolOpA" pos:[800,40,0]).baseObject "CutA"
hostBooleanAddOperand b (Box name:"BoolOpB" pos:[800,80,0]).baseObject "CutB"
Container name:"Cont" pos:[850,0,0]
chan = Box name:"Chan" pos:[850,40,0]
dc = Data_Channel()
addModifier chan dc
dc.operators = #(Bend name:"OpOne", Bend name:"OpTwo"))";
    const std::string b = "(N \"Bool\")";
    f.values = {
        {"bool.name1", "(hostBooleanOperands " + b + ")[1][1]",
         "hostBooleanSetOperandName " + b + " 1 {V}", "", Names({"LCut1", "LCut2"}),
         Names({"CutA", "FCut1", "FCut2"}), "bool"},
        {"bool.on2", "(hostBooleanOperands " + b + ")[2][2]",
         "hostBooleanSetOperandActive " + b + " 2 {V}", "", Bools({false, true}),
         Bools({true, false}), "bool"},
        {"bool.solo", "hostBooleanSolo " + b, "hostBooleanSetSolo " + b + " {V}", "", Ints({1}),
         Ints({0, 2}), "bool"},
        {"cont.setting", "(N \"Cont\").setting", "(N \"Cont\").setting = {V}", "", Ints({7, 8}),
         Ints({0, 3, 4})},
    };
    // The operators as entries of the modifier's list: an entry the user points elsewhere
    // keeps the whole list the user's.
    const std::string dc = "(N \"Chan\").modifiers[1]";
    for (int i : {1, 2}) {
        const std::string at = std::to_string(i);
        const std::string op = i == 1 ? "OpOne" : "OpTwo";
        f.values.push_back(
            {"chan.op" + at, dc + ".operators[" + at + "].name",
             "(local dc = " + dc + "; local ops = dc.operators; ops[" + at +
                 "] = Bend name:{V}; dc.operators = ops)",
             "", Names({("LOp" + at + "a").c_str(), ("LOp" + at + "b").c_str()}),
             Names({op.c_str(), ("FOp" + at + "a").c_str(), ("FOp" + at + "b").c_str()}), "chan"});
    }
    return f;
}

// A Forest keeps the user's geometry edits (its height), with the rest of the object; its
// other edits mark nothing, as it rebuilds itself often. A RailClone keeps the edits made in its
// style editor.
Family Scatter() {
    Family f{"scatter"};
    f.setup = R"(Forest_Pro name:"Trees" pos:[900,0,0]
RailClone_Pro name:"Fence" pos:[900,40,0])";
    const std::string trees = "(N \"Trees\")";
    const std::string fence = "(N \"Fence\")";
    f.values = {
        {"trees.height", "rnd " + trees + ".height", trees + ".height = {V}", "", Ints({7, 8}),
         Ints({100, 70, 80}), "trees"},
        FileOnly("trees.spread", trees + ".distribution", trees + ".distribution = {V}",
                 Ints({0, 5, 6}), "trees"),
        {"fence.style", fence + ".style", fence + ".style = {V}",
         "(hostActivateWindow \"Style Editor\"; " + fence +
             ".style = {V}; hostActivateWindow \"\")",
         Ints({6, 12}), Ints({0, 9, 10})},
    };
    return f;
}

// Two Particle Flow tests wired to events of the file: the user rewires or unwires them.
Family ParticleTests() {
    Family f{"pftest"};
    f.setup = R"(tsrc = PF_Source name:"TSource" pos:[950,0,0]
tev = Event name:"TEvent"
tsrc.appendInitialActionList tev
tev.appendAction (PF_Operator name:"t0")
for e in #("TEv1", "TEv2", "TEv3", "TEv4", "TEv5") do Event name:e
for w in #(#("TestA", "TEv1"), #("TestB", "TEv2")) do (
    local t = PF_Test_Action name:w[1]
    tev.appendAction t
    t.setNextActionList (N w[2]) t
))";
    auto events = [](std::initializer_list<const char*> names) {
        std::vector<Value> out;
        for (const char* n : names)
            out.push_back(std::string(n) == "-" ? Value{"undefined", "-"}
                                                : Value{"(N " + Quote(n) + ")", n});
        return out;
    };
    for (const char* name : {"TestA", "TestB"}) {
        const std::string t = "(N " + Quote(name) + ")";
        const bool first = std::string(name) == "TestA";
        f.values.push_back(
            {std::string(first ? "testA" : "testB") + ".wired",
             "(local e = " + t + ".getNextActionList " + t +
                 "; if e == undefined then \"-\" else e.name)",
             "(local t = " + t +
                 "; local e = {V}; if e == undefined then t.clearNextActionList t "
                 "else t.setNextActionList e t)",
             "", events({"TEv4", "-", "TEv5"}),
             first ? events({"TEv1", "TEv2", "TEv3"}) : events({"TEv2", "TEv3", "TEv1"})});
    }
    return f;
}

// XRef materials, one on an object and one in a Multi/Sub's slot: a changed setting keeps the
// whole item the user's.
Family XRefMaterials() {
    Family f{"xrefmtl"};
    f.setup = R"(xa = XRef_Material name:"XLibA"
xa.srcFileName = "library.max"
xa.srcItemName = "Chrome"
xm = Multimaterial numsubs:2 name:"XSkin"
xm[1] = xa
Sphere name:"XGlobe" material:xm pos:[1000,0,0]
xb = XRef_Material name:"XLibB"
xb.srcFileName = "library.max"
xb.srcItemName = "Brass"
xb.proxyItemName = "FProxy0"
Sphere name:"XBall" material:xb pos:[1000,50,0])";
    const std::string ball = "(N \"XBall\").material";
    const std::string globe = "(N \"XGlobe\").material[1]";
    f.values = {
        {"xball.display", ball + ".displayProxy", ball + ".displayProxy = {V}", "",
         Bools({true, false}), Bools({false, true}), "xball"},
        {"xball.render", ball + ".renderProxy", ball + ".renderProxy = {V}", "",
         Bools({true, false}), Bools({false, true}), "xball"},
        {"xball.proxy", ball + ".proxyItemName", ball + ".proxyItemName = {V}", "",
         Names({"LProxy1", "LProxy2"}), Names({"FProxy0", "FProxy1", "FProxy2"}), "xball"},
        {"xball.item", ball + ".srcItemName", ball + ".srcItemName = {V}", "",
         Names({"LGold", "LSilver"}), Names({"Brass", "FBrass1", "FBrass2"}), "xball"},
        {"xglobe.display", globe + ".displayProxy", globe + ".displayProxy = {V}", "",
         Bools({true, false}), Bools({false, true}), "xglobe"},
        {"xglobe.item", globe + ".srcItemName", globe + ".srcItemName = {V}", "",
         Names({"LCopper", "LTin"}), Names({"Chrome", "FChrome1", "FChrome2"}), "xglobe"},
    };
    return f;
}

} // namespace model
