#pragma once
// A file of the plug-in's own in the host's temporary folder (GetHostDirWithSlash): a unique
// name built from a base name, created exclusively (never an existing file, never through a
// link) and deleted when the object goes.

#include "sdk/wstr.h"

class HostTempFile {
public:
    // Creates an empty file named stem + "-" + random characters + extension ("TorvanesBipData",
    // ".bip"). Throws std::system_error when it cannot be created and std::invalid_argument
    // when stem or extension holds a separator.
    HostTempFile(const WStr& stem, const WStr& extension);
    // Deletes the file (whatever was written to it meanwhile).
    ~HostTempFile();
    HostTempFile(HostTempFile&& other) noexcept;
    HostTempFile& operator=(HostTempFile&& other) noexcept;
    HostTempFile(const HostTempFile&) = delete;
    HostTempFile& operator=(const HostTempFile&) = delete;

    const WStr& Path() const { return path_; }

private:
    void Remove();
    WStr path_;
};
