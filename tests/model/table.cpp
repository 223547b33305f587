#include "table.h"

#include "pools.h"
#include "script.h"

#include <algorithm>
#include <array>

namespace model {
namespace {

// Skin weights of a vertex over its two bones, set as a pair and read as the first in percent.
std::vector<Value> Weights(std::initializer_list<int> percents) {
    std::vector<Value> out;
    for (int p : percents) {
        const std::string a = "0." + std::to_string(p / 10);
        const std::string b = "0." + std::to_string((100 - p) / 10);
        out.push_back({"#(1, 2) #(" + a + ", " + b + ")", std::to_string(p)});
    }
    return out;
}

Family Modifiers() {
    Family f{"modifier"};
    f.setup = R"(wall = Box name:"Wall" pos:[0,0,0] wirecolor:(color 10 10 10)
addModifier wall (Bend name:"Curve" angle:10))";
    // The records know a modifier by its name: the file keeps it, so the modifier stays the
    // one the user changed.
    const std::string bend = "(N \"Wall\").modifiers[1]";
    f.values = {
        {"bend.angle", "rnd " + bend + ".angle", bend + ".angle = {V}", "", Ints({33, 44, 55}),
         Ints({10, 20, 25, 30})},
        {"bend.name", bend + ".name", bend + ".name = {V}", "", Names({"LBend1", "LBend2"}),
         Names({"Curve"})},
        {"bend.on", bend + ".enabled", bend + ".enabled = {V}", "", Bools({false, true}),
         Bools({true, false})},
        {"wall.pos", "pt (N \"Wall\").pos", "(N \"Wall\").pos = {V}", "",
         Points({{5, 0, 0}, {6, 0, 0}}), Points({{0, 0, 0}, {0, 7, 0}, {0, 8, 0}})},
        {"wall.color", "col (N \"Wall\").wirecolor", "(N \"Wall\").wirecolor = {V}", "",
         Colors({{200, 10, 10}, {210, 10, 10}}),
         Colors({{10, 10, 10}, {20, 20, 20}, {30, 30, 30}})},
        // Turned about its own z axis, in degrees.
        {"wall.turn", "rnd ((N \"Wall\").rotation as eulerAngles).z",
         "(N \"Wall\").rotation = eulerAngles 0 0 {V}", "", Ints({45, 60}), Ints({0, 15, 30})},
        {"wall.scale", "pt ((N \"Wall\").scale * 10)", "(N \"Wall\").scale = {V} / 10.0", "",
         Points({{20, 20, 20}, {5, 10, 10}}), Points({{10, 10, 10}, {15, 15, 15}, {10, 10, 30}})},
        // A material the user assigns in place of the file's (none at first).
        {"wall.material",
         "(local m = (N \"Wall\").material; if m == undefined then \"none\" else m.name)",
         "(N \"Wall\").material = {V}",
         "",
         {{"Standardmaterial name:\"LWallMat1\"", "LWallMat1"},
          {"Standardmaterial name:\"LWallMat2\"", "LWallMat2"}},
         {{"undefined", "none"},
          {"Standardmaterial name:\"FWallMat1\"", "FWallMat1"},
          {"Standardmaterial name:\"FWallMat2\"", "FWallMat2"}}},
    };
    f.values.back().renumberedInCopy = true;
    return f;
}

// A stack of modifiers with two of one name ("Bend", the host's default): the user changes,
// adds, removes and moves modifiers, and the file adds, removes and renames them around the
// user's. Modifiers of one name are told apart by their angles as the file last had them; the
// user's changes to a modifier the file renamed are given up.
Family Stack() {
    Family f{"stack"};
    f.setup = R"(st = Box name:"Stack" pos:[0,-60,0]
addModifier st (Bend name:"Bend" angle:10)
addModifier st (Bend name:"Bend" angle:20))";
    ListRow r;
    r.id = "stack.mods";
    r.list = "(N \"Stack\")";
    r.names = "for m in l.modifiers collect m.name";
    r.insert = "addModifier l (Bend name:{NAME} angle:5) before:({P} - 1)";
    r.append = "addModifier l (Bend name:{NAME} angle:5) before:l.modifiers.count";
    r.front = "addModifier l (Bend name:{NAME} angle:5)";
    r.remove = "deleteModifier l {P}";
    r.rename = "l.modifiers[{P}].name = {NAME}";
    r.move = "(local m = l.modifiers[{P}]; deleteModifier l {P}; addModifier l m before:({Q} - 1))";
    r.fileRemoves = r.fileInserts = r.fileRenames = true;
    r.fileRenamed = FileRenamed::GivenUp;
    r.sameName = "Bend";
    r.items = {"Bend#top", "Bend#low"};
    r.values = {{"angle",
                 "for m in l.modifiers collect (rnd m.angle)",
                 "l.modifiers[{P}].angle = {V}",
                 Ints({40, 50}),
                 Ints({5, 10, 20, 15, 25, 30, 35}),
                 {"20", "10"}},
                {"on", "for m in l.modifiers collect m.enabled", "l.modifiers[{P}].enabled = {V}",
                 Bools({false, true}), Bools({true, false})}};
    r.prefix = "M";
    f.lists = {r};
    return f;
}

// The keys of one position track belong together: the user's key keeps the track's others.
Family KeyedPRS() {
    Family f{"prs"};
    f.setup = R"(keyed = Box name:"Keyed" pos:[0,50,0]
with animate on (at time 0 keyed.pos = [0,50,0]; at time 10 keyed.pos = [1,50,0]))";
    f.values = {
        {"keyed.at0", "pt (at time 0 (N \"Keyed\").pos)",
         "with animate on at time 0 (N \"Keyed\").pos = {V}", "", Points({{5, 50, 0}, {6, 50, 0}}),
         Points({{0, 50, 0}, {0, 52, 0}, {0, 53, 0}}), "track"},
        {"keyed.at10", "pt (at time 10 (N \"Keyed\").pos)",
         "with animate on at time 10 (N \"Keyed\").pos = {V}", "", Points({{7, 50, 0}, {8, 50, 0}}),
         Points({{1, 50, 0}, {2, 50, 0}, {3, 50, 0}}), "track"},
    };
    return f;
}

Family ListController() {
    Family f{"list"};
    f.setup = R"(rig = Box name:"Rig" pos:[0,100,0]
rig.pos.controller = Position_List()
l = rig.pos.controller
for i = 1 to 3 do l.available.controller = Bezier_Position()
for i = 1 to 4 do l.setName i #("Base", "Sway", "Bob", "Extra")[i]
l.setActive 1)";
    ListRow r;
    r.id = "rig.items";
    r.list = "(N \"Rig\").pos.controller";
    r.names = "for i = 1 to l.count collect (l.getName i)";
    r.active = "l.getName l.active";
    r.setActive = "l.setActive {P}";
    r.insert = "(l.available.controller = Bezier_Position(); l.setName l.count {NAME}; "
               "l.cut l.count; l.paste {P})";
    r.append = "(l.available.controller = Bezier_Position(); l.setName l.count {NAME})";
    r.remove = "l.delete {P}";
    r.rename = "l.setName {P} {NAME}";
    r.front = "(l.available.controller = Bezier_Position(); l.setName l.count {NAME}; "
              "l.cut l.count; l.paste 1)";
    r.items = {"Base", "Sway", "Bob", "Extra"};
    r.values = {{"weight", "for i = 1 to l.count collect (rnd l.weight[i])", "l.weight[{P}] = {V}",
                 Ints({30, 40, 60}), Ints({100, 70, 80, 90})}};
    r.prefix = "I";
    r.fileRemoves = r.fileInserts = r.fileRenames = true;
    // The same with the host's names, alike for every item: the weights tell them apart. The
    // user's changes to one of them that the file renamed are given up.
    ListRow d = r;
    d.id = "rig2.items";
    d.list = "(N \"Rig2\").pos.controller";
    d.active = d.setActive = "";
    d.sameName = "Bezier_Position";
    d.fileRenamed = FileRenamed::KeptUnlessAlike;
    d.items = {"Bezier_Position#1", "Bezier_Position#2", "Bezier_Position#3", "Bezier_Position#4"};
    d.values = {{"weight",
                 "for i = 1 to l.count collect (rnd l.weight[i])",
                 "l.weight[{P}] = {V}",
                 Ints({30, 40, 60}),
                 Ints({100, 99, 98, 97, 96, 95, 94, 93, 92, 91}),
                 {"99", "98", "97", "96"}}};
    d.prefix = "D";
    f.setup += R"(
rig2 = Box name:"Rig2" pos:[0,130,0]
rig2.pos.controller = Position_List()
l = rig2.pos.controller
for i = 1 to 3 do l.available.controller = Bezier_Position()
for i = 1 to 4 do l.weight[i] = 100 - i)";
    f.lists = {r, d};
    return f;
}

Family Material() {
    Family f{"material"};
    f.setup = R"(crate = Box name:"Crate" pos:[50,0,0]
paint = Standardmaterial name:"Paint" diffuse:(color 100 100 100)
paint.diffuseMap = Checker name:"Dots" color1:(color 0 0 0)
paint.bumpMap = Checker name:"Bumps"
crate.material = paint)";
    // The records know a material and a map by name: the file keeps their names.
    const std::string m = "(N \"Crate\").material";
    f.values = {
        {"paint.diffuse", "col " + m + ".diffuse", m + ".diffuse = {V}", "",
         Colors({{10, 20, 30}, {40, 50, 60}}),
         Colors({{100, 100, 100}, {110, 110, 110}, {120, 120, 120}})},
        {"paint.name", m + ".name", m + ".name = {V}", "", Names({"LPaint1", "LPaint2"}),
         Names({"Paint"})},
        {"paint.channel", m + ".effectsChannel", m + ".effectsChannel = {V}", "", Ints({3, 4}),
         Ints({0, 1, 2})},
        {"dots.color1", "col " + m + ".diffuseMap.color1", m + ".diffuseMap.color1 = {V}", "",
         Colors({{0, 0, 200}, {0, 0, 210}}), Colors({{0, 0, 0}, {200, 0, 0}, {0, 200, 0}})},
        {"dots.name", m + ".diffuseMap.name", m + ".diffuseMap.name = {V}", "",
         Names({"LDots1", "LDots2"}), Names({"Dots"})},
        // A map the user puts in place of the file's.
        {"paint.bump", m + ".bumpMap.name", m + ".bumpMap = Checker name:{V}", "",
         Names({"LBump1", "LBump2"}), Names({"Bumps", "FBump1", "FBump2"})},
    };
    for (ValueRow& row : f.values)
        row.renumberedInCopy =
            row.id == "paint.name" || row.id == "dots.name" || row.id == "paint.bump";
    return f;
}

// Two materials of one name on two boxes, as merged or imported files leave them.
Family AlikeMaterials() {
    Family f{"mtlname"};
    f.setup =
        R"(Box name:"MatA" pos:[50,50,0] material:(Standardmaterial name:"Mat" diffuse:(color 200 0 0))
Box name:"MatC" pos:[50,80,0] material:(Standardmaterial name:"Mat" diffuse:(color 0 200 0)))";
    for (const char* box : {"MatA", "MatC"}) {
        const std::string m = "(N \"" + std::string(box) + "\").material";
        const std::string id = box == std::string("MatA") ? "matA" : "matC";
        f.values.push_back({id + ".diffuse", "col " + m + ".diffuse", m + ".diffuse = {V}", "",
                            Colors({{0, 0, 250}, {0, 0, 240}}),
                            box == std::string("MatA")
                                ? Colors({{200, 0, 0}, {190, 0, 0}, {180, 0, 0}})
                                : Colors({{0, 200, 0}, {0, 190, 0}, {0, 180, 0}})});
        f.values.push_back({id + ".opacity", "rnd " + m + ".opacity", m + ".opacity = {V}", "",
                            Ints({70, 80}), Ints({100, 20, 30})});
        // The host numbers the second material of the name as the reference merges it.
        f.values.push_back({id + ".name", m + ".name", m + ".name = {V}", "",
                            Names({("L" + id + "1").c_str(), ("L" + id + "2").c_str()}),
                            Names({box == std::string("MatA") ? "Mat" : "Mat001"})});
        f.values.back().renumberedInCopy = true;
    }
    return f;
}

Family MultiSub() {
    Family f{"multisub"};
    f.setup = R"(m = Multimaterial numsubs:4 name:"Tiles"
for i = 1 to 4 do m[i] = Standardmaterial name:(#("One", "Two", "Three", "Four")[i])
m.names = #("N1", "N2", "N3", "N4")
Box name:"Floor" pos:[100,0,0] material:m)";
    const std::string m = "(N \"Floor\").material";
    f.values = {
        {"tiles.count", m + ".numsubs", m + ".numsubs = {V}", "", Ints({3}), Ints({4, 5, 6})},
        {"tiles.id2", m + ".materialIDList[2]", m + ".materialIDList[2] = {V}", "", Ints({7, 8}),
         Ints({2, 12, 22})},
        {"tiles.id3", m + ".materialIDList[3]", m + ".materialIDList[3] = {V}", "", Ints({9, 19}),
         Ints({3, 13, 23})},
        {"tiles.name2", m + ".names[2]", m + ".names[2] = {V}", "", Names({"Glass", "LN2"}),
         Names({"N2", "FN2a", "FN2b"})},
        {"tiles.on3", m + ".mapEnabled[3]", m + ".mapEnabled[3] = {V}", "", Bools({false, true}),
         Bools({true, false})},
        {"tiles.sub1", m + "[1].name", m + "[1] = Standardmaterial name:{V}", "",
         Names({"LRed1", "LRed2"}), Names({"One", "FOne1", "FOne2"})},
        {"tiles.sub2", "col " + m + "[2].diffuse", m + "[2].diffuse = {V}", "",
         Colors({{1, 2, 3}, {4, 5, 6}}), Colors({{150, 150, 150}, {7, 8, 9}, {10, 11, 12}})},
    };
    f.values[5].renumberedInCopy = true; // tiles.sub1
    return f;
}

Family Lights() {
    Family f{"light", 3};
    f.setup = R"(Omnilight name:"Fill" pos:[0,0,100]
lamp = targetSpot name:"Lamp" pos:[0,-100,100] target:(targetObject name:"LampTarget" pos:[0,0,0])
exA = Box name:"ExA" pos:[-50,0,0]
exB = Box name:"ExB" pos:[-50,30,0]
Box name:"ExC" pos:[-50,60,0]
lamp.excludeList = #(exA, exB))";
    f.values = {
        {"fill.mult", "rnd ((N \"Fill\").multiplier * 10)", "(N \"Fill\").multiplier = {V}", "",
         Tenths({25, 30}), Tenths({10, 15, 20})},
        {"fill.far", "(N \"Fill\").useFarAtten", "(N \"Fill\").useFarAtten = {V}", "",
         Bools({true, false}), Bools({false, true})},
        {"fill.decay", "(N \"Fill\").decaySetting", "(N \"Fill\").decaySetting = {V}", "",
         Ints({2}), Ints({0, 1})},
        {"lamp.near", "(N \"Lamp\").useNearAtten", "(N \"Lamp\").useNearAtten = {V}", "",
         Bools({true, false}), Bools({false, true})},
        {"lamp.mult", "rnd ((N \"Lamp\").multiplier * 10)", "(N \"Lamp\").multiplier = {V}", "",
         Tenths({5, 7}), Tenths({10, 12, 14})},
    };
    for (const char* node : {"ExA", "ExB", "ExC"}) {
        const bool first = std::string(node) != "ExC";
        f.values.push_back({std::string("lamp.excl") + node,
                            "excludes (N \"Lamp\") (N \"" + std::string(node) + "\")",
                            "setExcluded (N \"Lamp\") (N \"" + std::string(node) + "\") {V}", "",
                            Bools({!first, first}), Bools({first, !first})});
    }
    return f;
}

Family Camera() {
    Family f{"camera", 4};
    f.setup =
        R"(targetCamera name:"Cam" pos:[0,-100,50] target:(targetObject name:"CamTarget" pos:[0,0,0]))";
    f.values = {
        {"cam.fov", "rnd (N \"Cam\").fov", "(N \"Cam\").fov = {V}", "", Ints({30, 35}),
         Ints({45, 50, 60})},
        {"cam.cone", "(N \"Cam\").showCone", "(N \"Cam\").showCone = {V}", "", Bools({true, false}),
         Bools({false, true})},
        {"cam.horizon", "(N \"Cam\").showHorizon", "(N \"Cam\").showHorizon = {V}", "",
         Bools({true, false}), Bools({false, true})},
    };
    return f;
}

Family Morpher() {
    Family f{"morpher"};
    f.setup = R"(face = Box name:"Face" pos:[150,0,0]
morph = Morpher()
addModifier face morph
for i = 1 to 3 do WM3_MC_BuildFromNode morph i (Box name:("MT" + i as string) pos:[150 + i * 20, 50, 0]))";
    const std::string m = "(N \"Face\").modifiers[1]";
    f.values = {
        {"morph.name2", "WM3_MC_GetName " + m + " 2", "WM3_MC_SetName " + m + " 2 {V}", "",
         Names({"Smile", "LName"}), Names({"MT2", "FMT2a", "FMT2b"})},
        {"morph.on3", "WM3_MC_IsActive " + m + " 3", "WM3_MC_SetActive " + m + " 3 {V}", "",
         Bools({false, true}), Bools({true, false})},
    };
    return f;
}

// A skin the user opened keeps all its weights as the user saw them.
Family Skin() {
    Family f{"skin"};
    f.setup = R"(boneA = Dummy name:"BoneA" pos:[200,0,0]
boneB = Dummy name:"BoneB" pos:[200,20,0]
body = Box name:"Body" pos:[200,0,0]
sk = Skin name:"Skin"
addModifier body sk
skinOps.addBone sk boneA 1
skinOps.addBone sk boneB 1
skinOps.SetVertexWeights sk 1 #(1, 2) #(0.5, 0.5)
skinOps.SetVertexWeights sk 2 #(1, 2) #(0.5, 0.5))";
    const std::string sk = "(N \"Body\").modifiers[1]";
    for (int vertex : {1, 2}) {
        const std::string v = std::to_string(vertex);
        f.values.push_back(
            {"skin.w" + v, "rnd ((skinOps.GetVertexWeight " + sk + " " + v + " 1) * 100)",
             "skinOps.SetVertexWeights " + sk + " " + v + " {V}",
             "(max modify mode; modPanel.setCurrentObject " + sk + "; skinOps.SetVertexWeights " +
                 sk + " " + v + " {V}; max create mode)",
             Weights({20, 30}), Weights({50, 60, 70}), "skin"});
    }
    return f;
}

Family TextPlus() {
    Family f{"textplus"};
    f.setup = R"(title = TextPlus name:"Title" pos:[250,0,0]
for i = 1 to 3 do hostTextPlusAddElement title (Box name:("Glyph" + i as string) pos:[250, i * 10, 0])
title.elementState = 1)";
    f.values = {
        {"title.state", "(N \"Title\").elementState", "(N \"Title\").elementState = {V}", "",
         Ints({3, 4}), Ints({1, 2, 5})},
    };
    return f;
}

// The root's and the prop's places are kept each on its own; the mixer, the layer and the two
// switches are settings of their own, which the file keeps as they are.
Family Biped() {
    Family f{"biped"};
    f.setup = R"(biped.createNew 100 0 [300, 0, 0])";
    const std::string master = "(N \"Bip001\").controller";
    f.values = {
        {"bip.root", "pt (biped.getTransform (N \"Bip001\") #pos)",
         "biped.setTransform (N \"Bip001\") #pos {V} false", "",
         Points({{310, 0, 60}, {320, 0, 60}}),
         Points({{300, 0, 50}, {300, 10, 50}, {300, 20, 50}})},
        // The prop follows the root: its place is read and set relative to the root's.
        {"bip.prop",
         "pt ((biped.getTransform (N \"Bip001 Prop1\") #pos) - "
         "(biped.getTransform (N \"Bip001\") #pos))",
         "biped.setTransform (N \"Bip001 Prop1\") #pos "
         "((biped.getTransform (N \"Bip001\") #pos) + {V}) false",
         "", Points({{1, 2, 3}, {4, 5, 6}}), Points({{20, 0, 30}, {7, 8, 9}, {10, 11, 12}})},
        {"bip.mixer", master + ".mixerMode", master + ".mixerMode = {V}", "", Bools({true, false}),
         Bools({false})},
        // The host settles the current layer at the idle point after a load: it is read there.
        {"bip.layer",
         "(redrawViews(); windows.processPostedMessages(); biped.getCurrentLayer (N \"Bip001\"))",
         "biped.setCurrentLayer (N \"Bip001\") {V}", "", Ints({2, 3}), Ints({0})},
        {"bip.twist", master + ".twistLinks", master + ".twistLinks = {V}", "",
         Bools({true, false}), Bools({false})},
    };
    return f;
}

Family CAT() {
    Family f{"cat"};
    f.setup = R"(cp = CATParent name:"Cat" pos:[350,0,0]
cp.controller.hostBuildRig())";
    const std::string rig = "(N \"Cat\").controller";
    f.values = {
        {"cat.layer1",
         "(" + rig + ".hostLayer 1).LayerName",
         "(" + rig + ".hostLayer 1).LayerName = {V}",
         "",
         Names({"LLayerA", "LLayerB"}),
         Names({"Base", "FBaseA", "FBaseB"}),
         "",
         {},
         false,
         "cat.layers"},
        {"cat.units", "rnd (" + rig + ".CATUnits * 10)", rig + ".CATUnits = {V}", "",
         Tenths({15, 25}), Tenths({10, 30, 40})},
        // A key on a rig node's controller of the first layer, as a track view edits it.
        {"cat.baseKey", "pt (at time 20 ((N \"CatRArm1\").controller.hostLayerValue 1).row4)",
         "at time 20 (N \"CatRArm1\").controller.hostKeyLayer 1 (transMatrix {V})", "",
         Points({{2, 2, 2}, {3, 3, 3}}), Points({{0, 0, 0}, {7, 0, 0}, {0, 0, 8}})},
    };
    // The layers after the first (whose name the row above changes), each with a rig node's key
    // on its controller: the keys follow their layers whatever layers the user adds or removes
    // and the file appends. The rig's layers are known by their names: a layer the file puts
    // in or removes beside another it renames, or one it removes where it puts in another,
    // would read as that one renamed.
    ListRow layers;
    layers.id = "cat.layers";
    layers.list = rig;
    layers.names = "for i = 2 to l.hostNumLayers() collect (l.hostLayer i).LayerName";
    layers.insert = "l.InsertLayer {NAME} ({P} + 1) #absolute";
    layers.append = "l.AppendLayer {NAME} #absolute";
    layers.remove = "l.RemoveLayer ({P} + 1)";
    layers.items = {"Motion"};
    layers.values = {
        {"key",
         "for i = 2 to l.hostNumLayers() collect "
         "pt (at time 10 ((N \"CatLLeg1\").controller.hostLayerValue i).row4)",
         "at time 10 (N \"CatLLeg1\").controller.hostKeyLayer ({P} + 1) (transMatrix {V})",
         Points({{5, 6, 7}, {1, 2, 3}}), Points({{0, 0, 0}, {0, 4, 0}, {0, 9, 0}})}};
    layers.rename = "(l.hostLayer ({P} + 1)).LayerName = {NAME}";
    layers.fileRemoves = layers.fileInserts = layers.fileRenames = true;
    layers.prefix = "Y";
    f.lists = {layers};
    return f;
}

Family ParticleFlow() {
    Family f{"pflow"};
    f.setup = R"(src = PF_Source name:"Source" pos:[400,0,0]
ev = Event name:"EvA"
for n in #("a1", "a2", "a3") do ev.appendAction (PF_Operator name:n)
src.appendInitialActionList ev
src.appendInitialActionList (Event name:"EvB"))";
    ListRow actions;
    actions.id = "evA.actions";
    actions.list = "(N \"EvA\")";
    actions.names = "for i = 1 to l.numActions() collect (l.getAction i).name";
    actions.insert = "l.insertAction (PF_Operator name:{NAME}) {P}";
    actions.append = "l.appendAction (PF_Operator name:{NAME})";
    actions.remove = "l.removeAction {P}";
    actions.items = {"a1", "a2", "a3"};
    actions.values = {{"on", "for i = 1 to l.numActions() collect (l.isActionActive i)",
                       "l.activateAction {P} {V}", Bools({false, true}), Bools({true, false})}};
    actions.rename = "(l.getAction {P}).name = {NAME}";
    // Actions and events are nodes, which the records know by name: one the file renames is
    // another node (the reference-level model covers that), so the file does not rename them.
    actions.fileRemoves = actions.fileInserts = true;
    actions.prefix = "A";
    actions.newItemsRenumberedInCopy = true;
    ListRow events;
    events.id = "source.events";
    events.list = "(N \"Source\")";
    events.names =
        "for i = 1 to l.getNumInitialActionLists() collect (l.getInitialActionList i).name";
    events.append = "l.appendInitialActionList (Event name:{NAME})";
    events.remove = "l.removeInitialActionList {P}";
    events.items = {"EvA", "EvB"};
    events.rename = "(l.getInitialActionList {P}).name = {NAME}";
    events.fileRemoves = true;
    events.named = {"EvA"}; // its actions are found by its name
    events.prefix = "E";
    events.newItemsRenumberedInCopy = true;
    f.lists = {actions, events};
    return f;
}

Family CustomAttributes() {
    Family f{"attrib"};
    f.setup = R"(item = Box name:"Item" pos:[450,0,0]
custAttributes.add item (hostAttribDef "Keep")
custAttributes.add item (hostAttribDef "Drop"))";
    ListRow r;
    r.id = "item.attribs";
    r.list = "(N \"Item\")";
    r.names = "for i = 1 to (custAttributes.count l) collect (custAttributes.get l i).name";
    r.append = "custAttributes.add l (hostAttribDef {NAME})";
    r.remove = "custAttributes.delete l {P}";
    // The file's new first attribute: the others taken off and added again behind it.
    r.front = "(local was = for i = 1 to (custAttributes.count l) collect "
              "(custAttributes.get l i).name; "
              "for i = was.count to 1 by -1 do custAttributes.delete l i; "
              "custAttributes.add l (hostAttribDef {NAME}); "
              "for n in was do custAttributes.add l (hostAttribDef n))";
    r.fileRemoves = true;
    r.localsLast = true;
    r.items = {"Keep", "Drop"};
    r.prefix = "C";
    f.lists = {r};
    return f;
}

Family BevelProfile() {
    Family f{"bevel"};
    f.setup = R"(bev = Box name:"Bev" pos:[500,0,0]
bp = Bevel_Profile()
addModifier bev bp
bp.height = 10
bp.profilePreset = Bend name:"Preset" angle:10)";
    const std::string bp = "(N \"Bev\").modifiers[1]";
    f.values = {
        {"bev.height", "rnd " + bp + ".height", bp + ".height = {V}", "", Ints({25, 35}),
         Ints({10, 15, 18})},
        {"bev.preset", "rnd " + bp + ".profilePreset.angle", bp + ".profilePreset.angle = {V}", "",
         Ints({33, 44}), Ints({10, 12, 14})},
    };
    return f;
}

// A text shape: its text, style and real-world map size switch.
Family TextShape() {
    Family f{"text"};
    f.setup = R"(t = Text name:"Sign" pos:[550,0,0]
t.baseObject.text = "FileText")";
    const std::string t = "(N \"Sign\").baseObject";
    f.values = {
        {"sign.text", t + ".text", t + ".text = {V}", "", Names({"LText1", "LText2"}),
         Names({"FileText", "FText2", "FText3"})},
        {"sign.italic", t + ".italic", t + ".italic = {V}", "", Bools({true, false}),
         Bools({false, true})},
        {"sign.rwms", t + ".realWorldMapSize", t + ".realWorldMapSize = {V}", "",
         Bools({true, false}), Bools({false, true})},
    };
    return f;
}

// The real-world map size switch of an object and of a modifier.
Family MapSize() {
    Family f{"rwms"};
    f.setup = R"(RWMS_Geometry name:"Prim" pos:[600,0,0]
addModifier (Box name:"Holder" pos:[600,30,0]) (RWMS_Modifier name:"Sizer"))";
    f.values = {
        {"prim.rwms", "(N \"Prim\").baseObject.realWorldMapSize",
         "(N \"Prim\").baseObject.realWorldMapSize = {V}", "", Bools({true, false}),
         Bools({false, true})},
        {"sizer.rwms", "(N \"Holder\").modifiers[1].realWorldMapSize",
         "(N \"Holder\").modifiers[1].realWorldMapSize = {V}", "", Bools({true, false}),
         Bools({false, true})},
    };
    return f;
}

// Controllers that hold more than a value: a reaction's value set by hand, a layer controller's
// layer name, a link constraint's key mode, and a linked-transform modifier's control node.
Family Controls() {
    Family f{"controls"};
    f.setup = R"(Dummy name:"Driver" pos:[650,0,0]
follower = Box name:"Follower" pos:[650,30,0]
follower.pos.controller = Position_Reaction()
follower.pos.controller.reactions.reactTo $Driver
follower.pos.controller.reactions.create()
layered = Box name:"Layered" pos:[650,60,0]
layered.rotation.controller.X_Rotation.controller = Layer_Float()
c = layered.rotation.controller.X_Rotation.controller
c.layerControl.addLayer "Base"
c.layerControl.addLayer "Walk"
linked = Box name:"Linked" pos:[650,90,0]
linked.controller = Link_Constraint()
linked.controller.addTarget $Driver 0
for n in #("CtrlA", "CtrlB", "CtrlC", "CtrlD") do Dummy name:n pos:[700,0,0]
addModifier (Box name:"Hero" pos:[650,120,0]) (Linked_XForm name:"Follow" control:$CtrlA))";
    const std::string layers =
        "(N \"Layered\").rotation.controller.X_Rotation.controller.layerControl";
    auto nodes = [](std::initializer_list<const char*> names) {
        std::vector<Value> out;
        for (const char* n : names)
            out.push_back({"(N " + Quote(n) + ")", n});
        return out;
    };
    f.values = {
        {"follower.value", "pt (N \"Follower\").pos.controller.value", "(N \"Follower\").pos = {V}",
         "", Points({{1, 2, 3}, {4, 5, 6}}), Points({{0, 0, 0}, {7, 7, 7}, {8, 8, 8}})},
        {"layered.name2", layers + ".getLayerName 2", layers + ".setLayerName 2 {V}", "",
         Names({"Run", "LRun2"}), Names({"Walk", "FWalk1", "FWalk2"})},
        {"linked.mode", "(N \"Linked\").controller.key_mode",
         "(N \"Linked\").controller.key_mode = {V}", "", Ints({1}), Ints({0})},
        {"hero.control", "(N \"Hero\").modifiers[1].control.name",
         "(N \"Hero\").modifiers[1].control = {V}", "", nodes({"CtrlB", "CtrlD"}),
         nodes({"CtrlA", "CtrlC"})},
    };
    return f;
}

// A selection modifier's selection, which lives in the modifier's local data on the node; the
// user's picks move the picked vertices, and the local data is kept whole.
Family LocalData() {
    Family f{"localdata"};
    f.setup = R"(pick = Box name:"Pick" pos:[750,0,0]
addModifier pick (Local_Select name:"Sel")
hostSetLocalSelection pick pick.modifiers[1] #(1))";
    const std::string pick = "(N \"Pick\")";
    auto selections = [](std::initializer_list<const char*> lists) {
        std::vector<Value> out;
        for (const char* l : lists) {
            std::string shown = l;
            std::replace(shown.begin(), shown.end(), ',', '|');
            out.push_back({"#(" + std::string(l) + ")", shown});
        }
        return out;
    };
    f.values = {
        {"pick.selection", "J (hostGetLocalSelection " + pick + " " + pick + ".modifiers[1])",
         "hostSetLocalSelection " + pick + " " + pick + ".modifiers[1] {V}",
         // A selection alone changes no result and marks nothing: the user moves what is picked.
         "(hostSetLocalSelection " + pick + " " + pick +
             ".modifiers[1] {V}; hostMoveLocalVertices " + pick + " " + pick + ".modifiers[1] {V})",
         selections({"2,4,6", "5"}), selections({"1", "3", "7,8"})},
    };
    return f;
}

} // namespace

const std::vector<Family>& Families() {
    static const std::vector<Family> families = {
        Modifiers(),     Stack(),
        KeyedPRS(),      ListController(),
        Material(),      AlikeMaterials(),
        MultiSub(),      Lights(),
        Camera(),        Morpher(),
        Skin(),          TextPlus(),
        Biped(),         CAT(),
        ParticleFlow(),  CustomAttributes(),
        BevelProfile(),  TextShape(),
        MapSize(),       Controls(),
        LocalData(),     CompoundObjects(),
        Scatter(),       ParticleTests(),
        XRefMaterials(), Cloth(),
        PointEdits(),    HeldReferences(),
    };
    return families;
}

const std::map<std::string, std::vector<std::string>>& Groups() {
    static const std::map<std::string, std::vector<std::string>> groups = {
        {"rigs", {"list", "cat", "pflow", "attrib"}},
        {"alike", {"stack", "list", "mtlname", "pflow"}},
        {"stacks", {"modifier", "stack", "morpher", "skin", "bevel"}},
        {"materials", {"material", "mtlname", "multisub"}},
        {"scene", {"prs", "light", "camera", "textplus", "biped"}},
        {"extras", {"text", "rwms", "controls", "bevel", "localdata"}},
        {"plugins", {"compound", "scatter", "pftest", "xrefmtl"}},
        {"locals", {"cloth", "points", "held", "localdata"}},
    };
    return groups;
}

} // namespace model
