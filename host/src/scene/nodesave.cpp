// A node's own data in scene files.

#include "src/scene/chunks.h"
#include "src/scene/scenenode.h"

#include "sdk/appdata.h"

#include <vector>

namespace host {
namespace {

enum : USHORT {
    kNameChunk = 0x0100,
    kLocalTMChunk = 0x0110,
    kWireColorChunk = 0x0120,
    kFlagsChunk = 0x0130,
    kUserPropsChunk = 0x0140,
    kOffsetPosChunk = 0x0150,
    kOffsetRotChunk = 0x0151,
    kOffsetScaleChunk = 0x0152,
    kVisibilityChunk = 0x0160,
    kDisplayChunk = 0x0170,
    kRenderChunk = 0x0171,
    kBoneChunk = 0x0172,
    kByLayerChunk = 0x0173,
    kIlluminationChunk = 0x0174,
    kSkinPoseChunk = 0x0175,
    kAppDataChunk = 0x0180,
};

struct NodeFlags {
    DWORD hidden;
    DWORD frozen;
    DWORD group;
    DWORD transformLocks;
    DWORD motionBlurOn;
};

// Before each application-data block's bytes.
struct AppDataKeys {
    ULONG classA;
    ULONG classB;
    SClass_ID superClassID;
    DWORD subID;
};

IOResult ReadAppData(ILoad* iload, Animatable* anim) {
    const ULONG length = iload->CurChunkLength();
    if (length < sizeof(AppDataKeys)) return IO_ERROR;
    AppDataKeys keys{};
    ULONG read = 0;
    if (iload->Read(&keys, sizeof(keys), &read) != IO_OK || read != sizeof(keys)) return IO_ERROR;
    std::vector<unsigned char> data(length - sizeof(AppDataKeys));
    if (!data.empty() &&
        (iload->Read(data.data(), static_cast<ULONG>(data.size()), &read) != IO_OK ||
         read != data.size()))
        return IO_ERROR;
    AddAppDataChunk(anim, Class_ID(keys.classA, keys.classB), keys.superClassID, keys.subID,
                    static_cast<DWORD>(data.size()), data.data());
    return IO_OK;
}

struct VisibilityValues {
    float visibility;
    float imageBlurMultiplier;
};

} // namespace

IOResult SceneNode::Save(ISave* isave) {
    using namespace chunks;
    WriteString(isave, kNameChunk, name_);
    WriteValue(isave, kLocalTMChunk, localTM_);
    WriteValue(isave, kWireColorChunk, wireColor_);
    WriteValue(isave, kFlagsChunk,
               NodeFlags{hidden_, frozen_, groupFlags_, transformLocks_, motionBlurOn_});
    WriteString(isave, kUserPropsChunk, userProps_);
    WriteValue(isave, kOffsetPosChunk, offsetPos_);
    WriteValue(isave, kOffsetRotChunk, offsetRot_);
    WriteValue(isave, kOffsetScaleChunk, offsetScale_);
    WriteValue(isave, kVisibilityChunk, VisibilityValues{visibility_, imageBlurMultiplier_});
    WriteValue(isave, kDisplayChunk, display_);
    WriteValue(isave, kRenderChunk, render_);
    WriteValue(isave, kBoneChunk, bone_);
    WriteValue(isave, kByLayerChunk, byLayer_);
    WriteValue(isave, kIlluminationChunk, gi_);
    WriteValue(isave, kSkinPoseChunk, skinPose_);
    for (const AppDataChunk* chunk : AppDataChunksOf(this)) {
        const AppDataKeys keys{chunk->classID.PartA(), chunk->classID.PartB(), chunk->superClassID,
                               chunk->subID};
        ULONG written = 0;
        isave->BeginChunk(kAppDataChunk);
        isave->Write(&keys, sizeof(keys), &written);
        if (!chunk->data.empty())
            isave->Write(chunk->data.data(), static_cast<ULONG>(chunk->data.size()), &written);
        isave->EndChunk();
    }
    return IO_OK;
}

IOResult SceneNode::Load(ILoad* iload) {
    using namespace chunks;
    return ForEachChunk(iload, [this, iload](USHORT id) -> IOResult {
        switch (id) {
        case kNameChunk:
            return ReadString(iload, name_);
        case kLocalTMChunk:
            return ReadValue(iload, localTM_);
        case kWireColorChunk:
            return ReadValue(iload, wireColor_);
        case kFlagsChunk: {
            NodeFlags f{};
            if (ReadValue(iload, f) != IO_OK) return IO_ERROR;
            hidden_ = f.hidden != 0;
            frozen_ = f.frozen != 0;
            groupFlags_ = f.group;
            transformLocks_ = f.transformLocks;
            motionBlurOn_ = f.motionBlurOn != 0;
            return IO_OK;
        }
        case kUserPropsChunk:
            return ReadString(iload, userProps_);
        case kOffsetPosChunk:
            return ReadValue(iload, offsetPos_);
        case kOffsetRotChunk:
            return ReadValue(iload, offsetRot_);
        case kOffsetScaleChunk:
            return ReadValue(iload, offsetScale_);
        case kVisibilityChunk: {
            VisibilityValues v{};
            if (ReadValue(iload, v) != IO_OK) return IO_ERROR;
            visibility_ = v.visibility;
            imageBlurMultiplier_ = v.imageBlurMultiplier;
            return IO_OK;
        }
        case kDisplayChunk:
            return ReadValue(iload, display_);
        case kRenderChunk:
            return ReadValue(iload, render_);
        case kBoneChunk:
            return ReadValue(iload, bone_);
        case kByLayerChunk:
            return ReadValue(iload, byLayer_);
        case kIlluminationChunk:
            return ReadValue(iload, gi_);
        case kSkinPoseChunk:
            return ReadValue(iload, skinPose_);
        case kAppDataChunk:
            return ReadAppData(iload, this);
        default:
            return IO_OK;
        }
    });
}

} // namespace host
