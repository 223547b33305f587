#pragma once
// A small scene file with the kinds of content the records track, merged into the open scene
// as a reference merges it: a node "Ball" with its PRS controller, a derived object over a
// sphere (first-generation block) with two bend modifiers (second-generation blocks), and a
// standard material "Paint" (a second-generation block with map tables, one map in the table)
// with a custom attribute in its container. A second node "Twin" shares Ball's sphere.

#include <string>

#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "records_fixture.h"
#include "sdk/control.h"
#include "sdk/custattrib.h"
#include "sdk/derivedobject.h"
#include "sdk/iparamb.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"

namespace recordstest {

// One merged copy of the scene file and the parts the records track, found through the host
// (never through the records' paths).
struct MergedCopy {
    INode* ball = nullptr;
    INode* twin = nullptr;

    Mtl* Paint() const { return ball->GetMtl(); }
    IDerivedObject* Stack() const;
    // 0 the top modifier, 1 the bottom one.
    Modifier* Bend(int index) const { return Stack()->GetModifier(index); }
    IParamBlock2* BendBlock(int index) const { return Bend(index)->GetParamBlock(0); }
    Object* Sphere() const { return Stack()->GetObjRef(); }
    IParamBlock* SphereBlock() const;
    Control* PRS() const { return ball->GetTMController(); }
    // 0 position, 1 rotation, 2 scale.
    Animatable* PRSPart(int index) const { return PRS()->SubAnim(index); }
    IParamBlock2* PaintBlock() const { return Paint()->GetParamBlock(0); }
    Texmap* Map() const;
    IParamBlock2* MapBlock() const { return Map()->GetParamBlock(0); }
    CustAttrib* Attribute() const;
    IParamBlock2* AttributeBlock() const { return Attribute()->GetParamBlock(0); }
};

class MergedSceneTest : public RecordsFixture {
protected:
    // Builds the scene, saves it to a private file and empties the scene again.
    void SetUp() override;
    void TearDown() override;

    // Merges the file once more (the merged nodes keep their names).
    MergedCopy Merge();
    // A helper with records for a copy's two nodes and its material.
    TorvanesHelper* Reference(const MergedCopy& copy);

    std::wstring file;
};

// The table index of the map that the file holds in the material's map table.
constexpr int kMapItem = 1;
// The stand-in attribute's parameters.
constexpr ParamID kAttributeValue = 0;

} // namespace recordstest
