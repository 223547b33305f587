// Built-in string functions: substrings, searching, case, splitting, wildcard matching and
// file-name parts.

#include "maxscript/runtime.h"
#include "maxscript/text.h"

#include <cwctype>

namespace maxscript::detail {

namespace {

std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return s;
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// `start` is 1-based; a negative length takes the rest of the string.
Value Substring(const Args& args) {
    args.ExpectCount(3);
    std::wstring s = args[0].ToString();
    int start = args[1].ToInteger();
    int length = args[2].ToInteger();
    if (start < 1) start = 1;
    auto from = static_cast<std::size_t>(start - 1);
    if (from >= s.size()) return Value::String(L"");
    return Value::String(length < 0 ? s.substr(from)
                                    : s.substr(from, static_cast<std::size_t>(length)));
}

Value FindString(const Args& args) {
    args.ExpectCount(2);
    std::wstring s = args[0].ToString();
    std::size_t at = s.find(args[1].ToString());
    if (at == std::wstring::npos) return Value();
    return Value::Integer(static_cast<int>(at) + 1);
}

Value FilterString(const Args& args) {
    args.ExpectCount(2);
    std::wstring s = args[0].ToString();
    std::wstring separators = args[1].ToString();
    bool keepEmpty = args.keywords.Get(L"splitEmptyTokens", Value::Bool(false)).ToBool();
    std::vector<Value> parts;
    std::wstring current;
    for (wchar_t c : s) {
        if (separators.find(c) == std::wstring::npos) {
            current += c;
            continue;
        }
        if (!current.empty() || keepEmpty) parts.push_back(Value::String(current));
        current.clear();
    }
    if (!current.empty() || (keepEmpty && !s.empty())) parts.push_back(Value::String(current));
    return Value::Array(std::move(parts));
}

Value MatchPattern(const Args& args) {
    args.ExpectCount(1);
    std::wstring s = args[0].ToString();
    std::wstring pattern = args.keywords.Get(L"pattern", Value::String(L"*")).ToString();
    if (args.keywords.Get(L"ignoreCase", Value::Bool(true)).ToBool()) {
        s = Lower(s);
        pattern = Lower(pattern);
    }
    return Value::Bool(WildcardMatch(s, pattern));
}

// Both separators count, so Windows paths written in scripts split the same on Linux.
std::size_t LastSeparator(const std::wstring& path) {
    return path.find_last_of(L"\\/");
}

std::wstring FileName(const std::wstring& path) {
    std::size_t sep = LastSeparator(path);
    return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

void AddFilenameFunctions(Runtime& rt) {
    rt.AddHostFunction(L"getFilenamePath", [](const Args& args) {
        args.ExpectCount(1);
        std::wstring path = args[0].ToString();
        std::size_t sep = LastSeparator(path);
        return Value::String(sep == std::wstring::npos ? L"" : path.substr(0, sep + 1));
    });
    rt.AddHostFunction(L"getFilenameFile", [](const Args& args) {
        args.ExpectCount(1);
        std::wstring name = FileName(args[0].ToString());
        std::size_t dot = name.rfind(L'.');
        return Value::String(dot == std::wstring::npos ? name : name.substr(0, dot));
    });
    rt.AddHostFunction(L"getFilenameType", [](const Args& args) {
        args.ExpectCount(1);
        std::wstring name = FileName(args[0].ToString());
        std::size_t dot = name.rfind(L'.');
        return Value::String(dot == std::wstring::npos ? L"" : name.substr(dot));
    });
}

const std::wstring kBlanks = L" \t\r\n";

Value Trim(const Args& args, bool left) {
    args.ExpectCount(1, 2);
    std::wstring s = args[0].ToString();
    std::wstring chars = args.Count() > 1 ? args[1].ToString() : kBlanks;
    if (left) {
        std::size_t first = s.find_first_not_of(chars);
        return Value::String(first == std::wstring::npos ? L"" : s.substr(first));
    }
    std::size_t last = s.find_last_not_of(chars);
    return Value::String(last == std::wstring::npos ? L"" : s.substr(0, last + 1));
}

// Every occurrence, left to right, without rescanning what was put in.
Value SubstituteString(const Args& args) {
    args.ExpectCount(3);
    std::wstring s = args[0].ToString();
    const std::wstring from = args[1].ToString();
    const std::wstring to = args[2].ToString();
    if (from.empty()) return Value::String(s);
    for (std::size_t at = s.find(from); at != std::wstring::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return Value::String(s);
}

// `replace s start count new`: start is 1-based.
Value Replace(const Args& args) {
    args.ExpectCount(4);
    std::wstring s = args[0].ToString();
    const int start = args[1].ToInteger();
    const int count = args[2].ToInteger();
    if (start < 1 || count < 0 || static_cast<std::size_t>(start - 1 + count) > s.size())
        ThrowRuntimeError(L"replace: index out of range: " + args[1].Print());
    s.replace(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count),
              args[3].ToString());
    return Value::String(s);
}

} // namespace

void AddStringBuiltins(Runtime& rt) {
    rt.AddHostFunction(L"trimLeft", [](const Args& args) { return Trim(args, true); });
    rt.AddHostFunction(L"trimRight", [](const Args& args) { return Trim(args, false); });
    rt.AddHostFunction(L"substituteString", SubstituteString);
    rt.AddHostFunction(L"replace", Replace);
    rt.AddHostFunction(L"substring", Substring);
    rt.AddHostFunction(L"findString", FindString);
    rt.AddHostFunction(L"filterString", FilterString);
    rt.AddHostFunction(L"matchPattern", MatchPattern);
    rt.AddHostFunction(L"toUpper", [](const Args& args) {
        args.ExpectCount(1);
        return Value::String(Upper(args[0].ToString()));
    });
    rt.AddHostFunction(L"toLower", [](const Args& args) {
        args.ExpectCount(1);
        return Value::String(Lower(args[0].ToString()));
    });
    rt.AddHostFunction(L"stricmp", [](const Args& args) {
        args.ExpectCount(2);
        int c = Lower(args[0].ToString()).compare(Lower(args[1].ToString()));
        return Value::Integer(c < 0 ? -1 : c > 0 ? 1 : 0);
    });
    AddFilenameFunctions(rt);
}

} // namespace maxscript::detail
