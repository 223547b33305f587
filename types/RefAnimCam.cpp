#include "types/RefAnimCam.h"

#include "core/flagrestore.h"
#include "core/modstack.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/chunkio.h"
#include "sdk/gencamera.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/viewports.h"
#include "types/targetname.h"
#include "types/typechunks.h"

namespace {

// How a setting reads and how a stored value goes back into a reloaded camera.
enum class Reads { NonZero, ExactlyOne };
enum class Writes { Always, WhenDiffers, OneOrZero, WhenDiffersWithSecond };

struct CamSetting {
    BYTE bit;
    Reads reads;
    Writes writes;
};

constexpr CamSetting kCamSettings[] = {
    {0x01, Reads::NonZero, Writes::Always},
    {0x02, Reads::ExactlyOne, Writes::OneOrZero},
    {0x04, Reads::NonZero, Writes::WhenDiffers},
    {0x08, Reads::NonZero, Writes::WhenDiffers},
    {0x10, Reads::NonZero, Writes::WhenDiffersWithSecond},
    {0x20, Reads::NonZero, Writes::WhenDiffers},
};

bool ReadSetting(GenCamera* camera, const CamSetting& s) {
    const int v = camera->GetCameraSetting(s.bit);
    return s.reads == Reads::ExactlyOne ? v == 1 : v != 0;
}

// Writes the stored value of s into camera as the table says.
void WriteSetting(GenCamera* camera, const CamSetting& s, bool stored) {
    const int live = camera->GetCameraSetting(s.bit);
    switch (s.writes) {
    case Writes::Always:
        camera->SetCameraSetting(s.bit, stored ? 1 : 0);
        break;
    case Writes::OneOrZero:
        if (stored && live != 1) camera->SetCameraSetting(s.bit, 1);
        if (!stored && live != 0) camera->SetCameraSetting(s.bit, 0);
        break;
    case Writes::WhenDiffers:
        if ((live != 0) != stored) camera->SetCameraSetting(s.bit, stored ? 1 : 0);
        break;
    case Writes::WhenDiffersWithSecond:
        if ((live != 0) != stored) camera->SetCameraSetting(s.bit, stored ? 1 : 0, 1);
        break;
    }
}

} // namespace

void RefAnimCam::SetReference(int i, RefTargetHandle target) {
    RefAnim::SetReference(i, target);
    if (i != 0 || !Anim) return;
    GenCamera* camera = AsGenCamera(Anim);
    IsStdCamera = camera ? 1 : 0;
    if (camera) {
        CamValues = 0;
        for (const CamSetting& s : kCamSettings)
            if (ReadSetting(camera, s)) CamValues |= s.bit;
    }
    CaptureTargetName();
}

void RefAnimCam::CaptureTargetName() {
    TargetName = TargetNameOf(FindLookAtTarget(*this, Anim));
}

void RefAnimCam::MarkModifiedOnce() {
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

RefResult RefAnimCam::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                       RefMessage message, BOOL) {
    if (GetOperationState() != OpIdle || !Anim || hTarget != Anim) return REF_STOP;
    if (IsUndoingOrRedoing()) {
        CaptureTargetName();
        return REF_STOP;
    }
    if (message != REFMSG_CHANGE) return REF_STOP;
    GenCamera* camera = IsStdCamera ? AsGenCamera(Anim) : nullptr;
    if (camera && partID == PART_CAMERA_SETTINGS) {
        for (const CamSetting& s : kCamSettings) {
            const bool live = ReadSetting(camera, s);
            if (live == ((CamValues & s.bit) != 0)) continue;
            if (!(CamChanged & s.bit)) SetFlagUndoable(&CamChanged, s.bit, TRUE, TRUE);
            SetFlagUndoable(&CamValues, s.bit, live, TRUE);
            MarkModifiedOnce();
        }
    }

    // The target follows the camera's node.
    FollowTargetNode(*this, FindLookAtTarget(*this, Anim), TargetName);
    if (Anim)
        Anim->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED,
                               NOTIFY_ALL_SCLASSES, TRUE);
    return REF_STOP;
}

RefTargetHandle RefAnimCam::Clone(RemapDir& remap) {
    auto* copy = new RefAnimCam();
    BaseClone(this, copy, remap);
    copy->CamChanged = CamChanged;
    copy->CamValues = CamValues;
    return copy;
}

void RefAnimCam::Collect(Animatable* root) {
    RefAnim::Collect(root);
    INode* node = GetOwnerNodeData();
    Interface7* ip = GetCOREInterface7();
    if (node && Anim && GetNodeBaseObject(node) == Anim) {
        CameraViews = 0;
        for (int i = 0; i < host::kViewportCount; ++i)
            if (ip->getViewExp(i)->GetViewCamera() == node) CameraViews |= BYTE(1u << i);
        if (CameraViews) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    } else if (CameraViews) {
        for (int i = 0; i < host::kViewportCount; ++i)
            if (ip->getViewExp(i)->GetViewCamera()) CameraViews &= BYTE(~(1u << i));
    }
}

void RefAnimCam::Override(Animatable* root) {
    if (TestOverriddenFlag(REFANIM_REPLACED)) {
        RefAnim::Override(root);
        return;
    }
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found ||
        found->SuperClassID() != SCLASS_CAMERA)
        return;
    if (TestOverriddenFlag(REFANIM_MODIFIED)) {
        if (GenCamera* camera = AsGenCamera(found))
            for (const CamSetting& s : kCamSettings)
                if (CamChanged & s.bit) WriteSetting(camera, s, (CamValues & s.bit) != 0);
        INode* node = GetOwnerNodeData();
        if (CameraViews && node && GetNodeBaseObject(node) == found) {
            Interface7* ip = GetCOREInterface7();
            for (int i = 0; i < host::kViewportCount; ++i)
                if (CameraViews & (1u << i)) ip->getViewExp(i)->SetViewCamera(node);
        }
    }
    RefAnim::SetAnim(found);
    PathByNumber = numbers;
}

IOResult RefAnimCam::Save(ISave* isave) {
    if (const IOResult base = typechunks::WriteBaseChunk(*this, isave); base != IO_OK) return base;
    ULONG written = 0;
    isave->BeginChunk(kSettingsChunk);
    IOResult res = isave->Write(&CamChanged, 1, &written);
    if (res == IO_OK) res = isave->Write(&CamValues, 1, &written);
    isave->EndChunk();
    if (res != IO_OK) return res;
    isave->BeginChunk(kViewsChunk);
    res = isave->Write(&CameraViews, 1, &written);
    isave->EndChunk();
    return res;
}

IOResult RefAnimCam::Load(ILoad* iload) {
    TargetName.reset();
    return typechunks::ReadRecordChunks(*this, iload, [&](USHORT id) -> IOResult {
        ULONG read = 0;
        switch (id) {
        case kSettingsChunk: {
            IOResult err = iload->Read(&CamChanged, 1, &read);
            if (err == IO_OK) err = iload->Read(&CamValues, 1, &read);
            return err;
        }
        case kViewsChunk:
            return iload->Read(&CameraViews, 1, &read);
        default:
            return IO_OK;
        }
    });
}

WStr RefAnimCam::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMCAM));
}

namespace {

class RefAnimCamClassDesc : public TorvanesClassDesc {
public:
    RefAnimCamClassDesc()
        : TorvanesClassDesc(L"RefAnimCam", IDS_CLASS_REFANIMCAM, REFANIM_SUPERCLASS_ID,
                            RefAnimCam::kClassID) {}
    void* Create(BOOL) override { return new RefAnimCam(); }
};

} // namespace

ClassDesc2* GetRefAnimCamDesc() {
    static RefAnimCamClassDesc theDesc;
    return &theDesc;
}
