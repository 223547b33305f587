#pragma once
// BitmapInfo: what the host knows of an image without its pixels: the file it comes from (or
// the device that makes it), its size, pixel aspect, gamma, flags and frame range. Bitmap
// parameters, texture maps and render outputs keep one; it saves itself into the chunk open
// in a scene file.
//
// Saved data: chunk 0x0001 the file name (wide string), 0x0002 the device name (wide string),
// 0x0003 width and height (16 bits each), aspect and gamma (floats) and flags (32 bits),
// 0x0004 first and last frame (32 bits each). Load skips unknown chunks; a chunk of a known id
// that is cut short is an error.

#include "sdk/chunkio.h"
#include "sdk/wstr.h"

class BitmapInfo {
public:
    BitmapInfo() = default;
    explicit BitmapInfo(const wchar_t* name) { SetName(name); }

    const wchar_t* Name() const { return name_.data(); }
    void SetName(const wchar_t* name) { name_ = WStr(name ? name : L""); }
    const wchar_t* Device() const { return device_.data(); }
    void SetDevice(const wchar_t* device) { device_ = WStr(device ? device : L""); }
    WORD Width() const { return width_; }
    void SetWidth(WORD width) { width_ = width; }
    WORD Height() const { return height_; }
    void SetHeight(WORD height) { height_ = height; }
    float Aspect() const { return aspect_; }
    void SetAspect(float aspect) { aspect_ = aspect; }
    float Gamma() const { return gamma_; }
    void SetGamma(float gamma) { gamma_ = gamma; }
    DWORD Flags() const { return flags_; }
    void SetFlags(DWORD flags) { flags_ = flags; }
    int FirstFrame() const { return firstFrame_; }
    void SetFirstFrame(int frame) { firstFrame_ = frame; }
    int LastFrame() const { return lastFrame_; }
    void SetLastFrame(int frame) { lastFrame_ = frame; }

    // The first failing write's result, else IO_OK.
    IOResult Save(ISave* isave);
    // Reads the chunks of Save from the open chunk; on an error the info keeps what it held.
    IOResult Load(ILoad* iload);

    bool operator==(const BitmapInfo& o) const;

private:
    WStr name_;
    WStr device_;
    WORD width_ = 0;
    WORD height_ = 0;
    float aspect_ = 1.0f;
    float gamma_ = 1.0f;
    DWORD flags_ = 0;
    int firstFrame_ = 0;
    int lastFrame_ = 0;
};
