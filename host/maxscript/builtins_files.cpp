// Built-in file-system functions: existence, listing by wildcard, deleting, renaming, copying
// files and making folders. Paths take `\` and `/` alike; answers use `/`.

#include "maxscript/runtime.h"
#include "maxscript/text.h"
#include "sdk/filetime.h"
#include "sdk/textconv.h"

#include <algorithm>
#include <system_error>

namespace maxscript::detail {

namespace fs = std::filesystem;

namespace {

std::wstring Normalised(std::wstring path) {
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

// Paths go to the file system in UTF-8 whatever the locale: a name with "é" or "日本" is a name
// like any other.
fs::path NativePath(const std::wstring& path) {
    return fs::path(host::ToUtf8(Normalised(path)));
}

fs::path PathArgument(const Args& args, std::size_t i) {
    return NativePath(args[i].ToString());
}

// `*` and `?` as in file dialogs, case-insensitively (file names on the host's system are).
bool NameMatches(const std::wstring& name, const std::wstring& pattern) {
    return WildcardMatch(Fold(name), Fold(pattern));
}

// The entries of the pattern's folder whose names match its last part, sorted by name.
Value List(const Args& args, bool folders) {
    args.ExpectCount(1);
    std::wstring pattern = Normalised(args[0].ToString());
    std::size_t slash = pattern.rfind(L'/');
    std::wstring folder = slash == std::wstring::npos ? L"" : pattern.substr(0, slash + 1);
    std::wstring namePattern = slash == std::wstring::npos ? pattern : pattern.substr(slash + 1);
    std::vector<std::wstring> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : NativePath(folder), ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError) != folders) continue;
        std::wstring name = host::FromUtf8(it->path().filename().string());
        if (NameMatches(name, namePattern)) found.push_back(folder + name + (folders ? L"/" : L""));
    }
    std::sort(found.begin(), found.end());
    std::vector<Value> items;
    for (auto& f : found)
        items.push_back(Value::String(std::move(f)));
    return Value::Array(std::move(items));
}

} // namespace

void AddFileBuiltins(Runtime& rt) {
    rt.AddHostFunction(L"doesFileExist", [](const Args& args) {
        args.ExpectCount(1);
        std::error_code ec;
        return Value::Bool(fs::exists(PathArgument(args, 0), ec));
    });
    rt.AddHostFunction(L"doesDirectoryExist", [](const Args& args) {
        args.ExpectCount(1);
        std::error_code ec;
        return Value::Bool(fs::is_directory(PathArgument(args, 0), ec));
    });
    rt.AddHostFunction(L"getFiles", [](const Args& args) { return List(args, false); });
    rt.AddHostFunction(L"getDirectories", [](const Args& args) { return List(args, true); });
    rt.AddHostFunction(L"deleteFile", [](const Args& args) {
        args.ExpectCount(1);
        fs::path file = PathArgument(args, 0);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) return Value::Bool(false);
        if (host::IsFileHeldAgainstReplace(file.c_str())) return Value::Bool(false);
        return Value::Bool(fs::remove(file, ec));
    });
    rt.AddHostFunction(L"renameFile", [](const Args& args) {
        args.ExpectCount(2);
        fs::path to = PathArgument(args, 1);
        std::error_code ec;
        if (fs::exists(to, ec)) return Value::Bool(false); // never replaces a file
        fs::rename(PathArgument(args, 0), to, ec);
        return Value::Bool(!ec);
    });
    rt.AddHostFunction(L"copyFile", [](const Args& args) {
        args.ExpectCount(2);
        std::error_code ec;
        bool copied = fs::copy_file(PathArgument(args, 0), PathArgument(args, 1), ec);
        return Value::Bool(copied && !ec);
    });
    rt.AddHostFunction(L"makeDir", [](const Args& args) {
        args.ExpectCount(1);
        std::error_code ec;
        fs::path folder = PathArgument(args, 0);
        if (args.keywords.Get(L"all", Value::Bool(false)).ToBool())
            fs::create_directories(folder, ec);
        else
            fs::create_directory(folder, ec);
        return Value::Bool(!ec && fs::is_directory(folder, ec));
    });
    rt.AddHostFunction(L"getFileSize", [](const Args& args) {
        args.ExpectCount(1);
        std::error_code ec;
        auto size = fs::file_size(PathArgument(args, 0), ec);
        return Value::Integer(ec ? 0 : static_cast<int>(size));
    });
}

} // namespace maxscript::detail
