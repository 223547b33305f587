// A node's own data in scene files.

#include "src/scene/chunks.h"
#include "src/scene/scenenode.h"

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
};

struct NodeFlags {
    DWORD hidden;
    DWORD frozen;
    DWORD group;
    DWORD transformLocks;
    DWORD motionBlurOn;
};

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
        default:
            return IO_OK;
        }
    });
}

} // namespace host
