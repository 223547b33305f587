// The families whose user edits live inside one item: a cloth simulation that takes over the
// stack below it, an editing modifier's vertices, and an animatable that holds references
// (a look-at controller and its target).
#include "table.h"

#include "pools.h"
#include "script.h"

#include <array>

namespace model {
namespace {

// Nodes of the file, set by name and shown by name.
std::vector<Value> Nodes(std::initializer_list<const char*> names) {
    std::vector<Value> out;
    for (const char* n : names)
        out.push_back({"(N " + Quote(n) + ")", n});
    return out;
}

// Lists of vertex numbers, shown with '|' between them.
std::vector<Value> Vertices(std::initializer_list<const char*> lists) {
    std::vector<Value> out;
    for (const char* l : lists) {
        std::string shown = l;
        for (char& c : shown)
            if (c == ',') c = '|';
        out.push_back({"#(" + std::string(l) + ")", shown});
    }
    return out;
}

} // namespace

// A sheet with a cloth over a Bend. The user's edits of the stack are simulated at once: the
// simulation takes over the stack below the cloth, which then stays as the user had it, while
// the sheet's own object takes the file's changes.
Family Cloth() {
    Family f{"cloth"};
    f.setup = R"(sheet = Plane name:"Sheet" pos:[800,0,0] length:10
addModifier sheet (Bend name:"Under" angle:10)
addModifier sheet (Cloth name:"Sim"))";
    const std::string sheet = "(N \"Sheet\")";
    const std::string under = sheet + ".modifiers[2]";
    const std::string sim = sheet + ".modifiers[1]";
    // The user's edit of the stack, then a simulation step.
    auto simulated = [&](const std::string& edit) {
        return "(" + edit + "; hostClothSimulate " + sim + ")";
    };
    f.values = {
        {"sheet.length", "rnd " + sheet + ".baseObject.length", sheet + ".baseObject.length = {V}",
         "", Ints({30, 35}), Ints({10, 12, 14})},
        {"under.angle", "rnd " + under + ".angle", under + ".angle = {V}",
         simulated(under + ".angle = {V}"), Ints({33, 44}), Ints({10, 20, 25}), "stack"},
        {"under.name", under + ".name", under + ".name = {V}", simulated(under + ".name = {V}"),
         Names({"LUnder1", "LUnder2"}), Names({"Under", "FUnder1", "FUnder2"}), "stack"},
        {"sim.on", sim + ".enabled", sim + ".enabled = {V}", simulated(sim + ".enabled = {V}"),
         Bools({false, true}), Bools({true, false}), "stack"},
        // Renamed alone, the cloth is renamed as any modifier is (the records know it by its
        // name, which the file keeps); once simulated it stays as the stack does.
        {"sim.name", sim + ".name", sim + ".name = {V}", "", Names({"LSim1", "LSim2"}),
         Names({"Sim"})},
    };
    for (ValueRow& row : f.values)
        if (row.group == "stack") row.keeps = {"sim.name"};
    return f;
}

// A box under an editing modifier whose moved vertices and selection live in its local data.
// The user's edits move vertices (a selection or a switch alone changes no geometry: the user
// moves the moved vertices again), which keeps the modifier whole.
Family PointEdits() {
    Family f{"points"};
    f.setup = R"(pts = Box name:"Pts" pos:[850,0,0] length:10
addModifier pts (Edit_Mesh name:"EditPts")
hostMoveLocalVertices pts pts.modifiers[1] #(1)
hostSetLocalSelection pts pts.modifiers[1] #(3))";
    const std::string pts = "(N \"Pts\")";
    const std::string mod = pts + ".modifiers[1]";
    const std::string moveAgain =
        "hostMoveLocalVertices " + pts + " " + mod + " (hostGetLocalMoved " + pts + " " + mod + ")";
    f.values = {
        {"pts.length", "rnd " + pts + ".length", pts + ".length = {V}", "", Ints({40, 50}),
         Ints({10, 20, 30})},
        {"pts.moved", "J (hostGetLocalMoved " + pts + " " + mod + ")",
         "hostMoveLocalVertices " + pts + " " + mod + " {V}", "", Vertices({"2,4,6", "5"}),
         Vertices({"1", "3", "7,8"}), "edit"},
        {"pts.selected", "J (hostGetLocalSelection " + pts + " " + mod + ")",
         "hostSetLocalSelection " + pts + " " + mod + " {V}",
         "(hostSetLocalSelection " + pts + " " + mod + " {V}; " + moveAgain + ")",
         Vertices({"2", "4,5"}), Vertices({"3", "1,2", "6"}), "edit"},
        {"editpts.on", mod + ".enabled", mod + ".enabled = {V}",
         "(" + mod + ".enabled = {V}; " + moveAgain + ")", Bools({false, true}),
         Bools({true, false}), "edit"},
        // Renamed alone, the modifier is renamed as any modifier is (the records know it by its
        // name, which the file keeps); once its vertices are the user's it is kept whole, its
        // name with it.
        {"editpts.name", mod + ".name", mod + ".name = {V}", "", Names({"LPts1", "LPts2"}),
         Names({"EditPts"})},
    };
    for (ValueRow& row : f.values)
        if (row.group == "edit") row.keeps = {"editpts.name"};
    return f;
}

// A node whose look-at controller holds its target and sub-controllers: the user's change of
// the axis or flip (the controller's own data) keeps both, while a target the file picks
// arrives. A target the user picks re-points the controller's reference: the record keeps the
// whole controller, the axis and flip with it.
Family HeldReferences() {
    Family f{"held"};
    f.setup = R"(aimA = Dummy name:"AimA" pos:[900,50,0]
for n in #("AimB", "AimC", "AimD") do Dummy name:n pos:[900,50,0]
aimer = Dummy name:"Aimer" pos:[900,0,0]
aimer.lookat = aimA
Box name:"Chest" pos:[900,-50,0] length:10 width:20)";
    const std::string aimer = "(N \"Aimer\")";
    f.values = {
        {"aimer.axis", aimer + ".controller.axis", aimer + ".controller.axis = {V}", "", Ints({0}),
         Ints({2, 1}), "aim"},
        {"aimer.flip", aimer + ".controller.flip", aimer + ".controller.flip = {V}", "",
         Bools({true, false}), Bools({false, true}), "aim"},
        {"aimer.target",
         aimer + ".lookat.name",
         aimer + ".lookat = {V}",
         "",
         Nodes({"AimB", "AimD"}),
         Nodes({"AimA", "AimC"}),
         "",
         {"aimer.axis", "aimer.flip", "aimer.pos"}},
        // The controller's position sub-controller: its own record keeps the user's place.
        {"aimer.pos", "pt " + aimer + ".pos", aimer + ".pos = {V}", "",
         Points({{905, 0, 0}, {906, 0, 0}}), Points({{900, 0, 0}, {900, 7, 0}, {900, 8, 0}})},
        {"chest.width", "rnd (N \"Chest\").width", "(N \"Chest\").width = {V}", "", Ints({33, 44}),
         Ints({20, 21, 22})},
        {"chest.length", "rnd (N \"Chest\").length", "(N \"Chest\").length = {V}", "",
         Ints({55, 66}), Ints({10, 11, 12})},
    };
    return f;
}

} // namespace model
