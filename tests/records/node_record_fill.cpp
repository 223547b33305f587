#include "node_record_fill.h"

#include <memory>

#include "sdk/box3.h"
#include "sdk/matrix3.h"

namespace recordstest {

void FillNode(RefNode* r) {
    r->NodeLoaded = 1;
    r->NodeName = L"Box001";
    r->OverriddenFlags = 0x1ffffff;
    r->LocalName = L"MyBox";
    r->Children.SetCount(2);
    r->Children[0] = r->Children[1] = nullptr;
    r->GroupFlags = 0xb;
    r->ObjOffsetPos = Point3(1, 2, 3);
    r->ObjOffsetRot = Quat(0.5f, 0.5f, 0.5f, 0.5f);
    r->ObjOffsetScale = ScaleValue(Point3(4, 5, 6), Quat(0, 0, 1, 0));
    r->SkinPosePos = Point3(7, 8, 9);
    r->SkinPoseRot = SkinPoseRotation{{0.1f, 0.2f, 0.3f, 0.4f}, 6};
    r->SkinPoseScale = ScaleValue(Point3(2, 2, 2));
    r->WireColor = 0x00ff8040;
    r->DisplayFlags = 0x3ffd;
    r->DisplayByte1 = 2;
    r->DisplayByte2 = 7;
    r->RenderFlags = 0xe007ffff;
    for (int i = 0; i < 3; ++i)
        r->RenderValues[i] = 10 + i;
    for (int i = 0; i < 7; ++i)
        r->RenderFloats[i] = 0.25f * static_cast<float>(i + 1);
    r->UserProps = L"a = 1\r\nb = two";
    r->BoneFlags = 0x17;
    r->BoneByte1 = 1;
    r->BoneByte2 = 2;
    r->TMLockFlags = 0x1a5;
    r->ObjectCategory = -253;
    for (int n : {4, 1, 4})
        r->SelectionSets.Append(1, &n);
    r->WSModCount = 1;
    r->OSModCount = 3;
    auto mod = [](BYTE state, const wchar_t* name, bool context) {
        auto* m = new RefModifier;
        m->State = state;
        m->Name = name;
        if (context) {
            Matrix3 tm;
            tm.SetTrans(Point3(1, 0, 0));
            m->Context = std::make_unique<ModContext>(
                new Matrix3(tm), new Box3(Point3(-1, -1, -1), Point3(1, 1, 1)), nullptr);
        }
        return m;
    };
    RefModifier* ws[] = {mod(RefModAdded, L"Displace", true)};
    RefModifier* os[] = {mod(RefModAdded, L"Bend", false), mod(RefModSeparator, L"***", false),
                         nullptr, mod(RefModWholeStack, L"fullOS", true)};
    r->WSRefMods.Append(1, ws);
    r->OSRefMods.Append(4, os);
    auto* deleted = new ModDeleted{L"Taper", 2};
    auto* renamed = new ModChangedName{L"Bend", 1, L"Bent"};
    auto* toggled = new ModChangedToggles{L"Twist", -3, 0x5};
    ModDeleted* noDeleted = nullptr;
    r->DeletedMods.Append(1, &deleted);
    r->DeletedMods.Append(1, &noDeleted);
    r->RenamedMods.Append(1, &renamed);
    r->ToggledMods.Append(1, &toggled);
    LightObject* noLight = nullptr;
    r->ExclLights.Append(1, &noLight);
    r->ExclLights.Append(1, &noLight);
    r->ExclLights.Append(1, &noLight);
    ReferenceTarget* noEffect = nullptr;
    r->ExclEffects.Append(1, &noEffect);
    r->ExclEffects.Append(1, &noEffect);
    int index = 3;
    r->ExclEffectIndices.Append(1, &index);
}

} // namespace recordstest
