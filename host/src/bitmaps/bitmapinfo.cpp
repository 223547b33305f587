#include "sdk/bitmap.h"

namespace {

constexpr USHORT kNameChunk = 0x0001;
constexpr USHORT kDeviceChunk = 0x0002;
constexpr USHORT kSizeChunk = 0x0003;
constexpr USHORT kFramesChunk = 0x0004;

#pragma pack(push, 1)
struct SizeData {
    WORD width;
    WORD height;
    float aspect;
    float gamma;
    DWORD flags;
};
struct FrameData {
    int first;
    int last;
};
#pragma pack(pop)

IOResult WriteChunk(ISave* isave, USHORT id, const void* data, ULONG size) {
    isave->BeginChunk(id);
    ULONG written = 0;
    const IOResult res = isave->Write(data, size, &written);
    isave->EndChunk();
    return res;
}

IOResult WriteText(ISave* isave, USHORT id, const WStr& text) {
    isave->BeginChunk(id);
    const IOResult res = isave->WriteWString(text.data());
    isave->EndChunk();
    return res;
}

template <class T> IOResult ReadExactly(ILoad* iload, T& value) {
    ULONG read = 0;
    const IOResult res = iload->Read(&value, sizeof(T), &read);
    return res == IO_OK && read == sizeof(T) ? IO_OK : IO_ERROR;
}

} // namespace

IOResult BitmapInfo::Save(ISave* isave) {
    IOResult res = WriteText(isave, kNameChunk, name_);
    if (res == IO_OK) res = WriteText(isave, kDeviceChunk, device_);
    if (res == IO_OK) {
        const SizeData size{width_, height_, aspect_, gamma_, flags_};
        res = WriteChunk(isave, kSizeChunk, &size, sizeof(size));
    }
    if (res == IO_OK) {
        const FrameData frames{firstFrame_, lastFrame_};
        res = WriteChunk(isave, kFramesChunk, &frames, sizeof(frames));
    }
    return res;
}

IOResult BitmapInfo::Load(ILoad* iload) {
    BitmapInfo read = *this;
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult err = IO_OK;
        switch (iload->CurChunkID()) {
        case kNameChunk:
        case kDeviceChunk: {
            wchar_t* text = nullptr;
            err = iload->ReadWStringChunk(text);
            if (err == IO_OK)
                (iload->CurChunkID() == kNameChunk ? read.name_ : read.device_) =
                    WStr(text ? text : L"");
            break;
        }
        case kSizeChunk: {
            SizeData size{};
            err = ReadExactly(iload, size);
            if (err == IO_OK) {
                read.width_ = size.width;
                read.height_ = size.height;
                read.aspect_ = size.aspect;
                read.gamma_ = size.gamma;
                read.flags_ = size.flags;
            }
            break;
        }
        case kFramesChunk: {
            FrameData frames{};
            err = ReadExactly(iload, frames);
            if (err == IO_OK) {
                read.firstFrame_ = frames.first;
                read.lastFrame_ = frames.last;
            }
            break;
        }
        default:
            break;
        }
        const IOResult closed = iload->CloseChunk();
        if (err == IO_OK) err = closed;
        if (err != IO_OK) return err;
    }
    if (res != IO_END) return res;
    *this = read;
    return IO_OK;
}

bool BitmapInfo::operator==(const BitmapInfo& o) const {
    return name_ == o.name_ && device_ == o.device_ && width_ == o.width_ && height_ == o.height_ &&
           aspect_ == o.aspect_ && gamma_ == o.gamma_ && flags_ == o.flags_ &&
           firstFrame_ == o.firstFrame_ && lastFrame_ == o.lastFrame_;
}
