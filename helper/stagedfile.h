#pragma once
// A referenced file read once into a private copy, which a load then merges: what the load
// merges is what was checked, whatever another user does to the file meanwhile (a save that
// lands, a file manager writing it in place piece by piece), and the time the reference keeps
// is the time of what was read. The copy lives in the host's private temporary folder under a
// unique name and goes with the object.

#include "core/hosttempfile.h"
#include "sdk/filetime.h"
#include "sdk/wstr.h"

#include <optional>
#include <vector>

class StagedFile {
public:
    // Copies the file at path (a full path as found, "" for none). A file that cannot be opened
    // or read leaves no copy.
    explicit StagedFile(const WStr& path);
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Whether a file was given (one was found for the name).
    bool Found() const { return !source_.isNull(); }
    // The file copied, as found.
    const WStr& SourcePath() const { return source_; }
    // Whether this is a copy of the file at path.
    bool IsCopyOf(const WStr& path) const;
    // The copy; "" when the file could not be read.
    WStr CopyPath() const { return copy_ ? copy_->Path() : WStr(); }
    // The file's last-write time when it was read; zero when it could not be read, or when the
    // file changed while it was read (a later comparison then never finds it unchanged).
    const FILETIME& Time() const { return time_; }
    // Whether the copy reads as a scene; the host reads its node names, once.
    bool ReadsAsScene();
    // The names of the copy's nodes (none when it does not read as a scene).
    const std::vector<WStr>& NodeNames();

private:
    WStr source_;
    std::optional<HostTempFile> copy_;
    FILETIME time_{};
    std::optional<bool> readsAsScene_;
    std::vector<WStr> nodeNames_;
};
