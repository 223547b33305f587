#include "helper/stagedfile.h"

#include "core/pathutil.h"
#include "core/scriptliteral.h"
#include "core/settings.h"
#include "helper/loadreference.h"
#include "sdk/crt.h"
#include "sdk/fpvalue.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

struct StagedFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using StagedStream = std::unique_ptr<std::FILE, StagedFileCloser>;

// Copies the whole file at from into the file at to; false when either cannot be opened, read
// or written.
bool CopyWholeFile(const WStr& from, const WStr& to) {
    StagedStream in(_wfsopen(from.data(), L"rb", _SH_DENYNO));
    if (!in) return false;
    StagedStream out(_wfsopen(to.data(), L"wb", _SH_DENYNO));
    if (!out) return false;
    char buffer[65536];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, in.get());
        if (n > 0 && std::fwrite(buffer, 1, n, out.get()) != n) return false;
        if (n < sizeof buffer) break;
    }
    if (std::ferror(in.get())) return false;
    return std::fclose(out.release()) == 0;
}

bool SameStagedTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

} // namespace

StagedFile::StagedFile(const WStr& path) : source_(path) {
    if (path.isNull()) return;
    const FILETIME before = ReadLastWriteTime(path);
    try {
        // Named after the file, so that what the host says of the copy names it recognisably.
        copy_.emplace(GetFileBaseName(path), WStr(L".max"));
    } catch (const std::exception&) {
        return;
    }
    if (!CopyWholeFile(path, copy_->Path())) {
        copy_.reset();
        return;
    }
    // A save that landed while the file was read left one version or a mix of two in the copy
    // (a check refuses a mix): its time is not the file's either way, and the file must count
    // as changed at the next comparison.
    const FILETIME after = ReadLastWriteTime(path);
    if (SameStagedTime(before, after)) time_ = before;
}

bool StagedFile::IsCopyOf(const WStr& path) const {
    return !path.isNull() && (path == source_ || IsSameFile(path, source_));
}

bool StagedFile::ReadsAsScene() {
    if (readsAsScene_) return *readsAsScene_;
    readsAsScene_ = false;
    if (!copy_) return false;
    // The host's own reader decides; a file it cannot read is a quiet script error. The names
    // come back as one text, a name a line.
    const WStr script = WStr(L"(local text = \"\"; for name in (getMAXFileObjectNames ") +
                        MaxScriptStringLiteral(copy_->Path()) +
                        L" quiet:true) do text += name + \"\\n\"; text)";
    FPValue result;
    if (!RunMAXScript(script.data(), TRUE, &result, FALSE) || result.type != TYPE_STRING)
        return false;
    readsAsScene_ = true;
    const std::wstring text = result.s ? result.s : L"";
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find(L'\n', from);
        nodeNames_.emplace_back(text.substr(from, end - from));
        from = end == std::wstring::npos ? text.size() : end + 1;
    }
    return true;
}

const std::vector<WStr>& StagedFile::NodeNames() {
    ReadsAsScene();
    return nodeNames_;
}
