// GetINISetting, SetINISetting, hasINISetting and getMAXIniFile over the INI store.

#include "maxscript/ini_file.h"
#include "maxscript/runtime.h"
#include "sdk/textconv.h"

namespace maxscript::detail {

namespace {

std::filesystem::path PathArgument(const Value& v) {
    return host::ToUtf8(v.ToString());
}

Value Strings(const std::vector<std::wstring>& texts) {
    std::vector<Value> items;
    for (const auto& t : texts)
        items.push_back(Value::String(t));
    return Value::Array(std::move(items));
}

// file section key: the value or ""; file section: its keys; file: the sections.
Value GetIniSetting(const Args& args) {
    args.ExpectCount(1, 3);
    std::filesystem::path file = PathArgument(args[0]);
    if (args.Count() == 1) return Strings(ReadIniSections(file));
    if (args.Count() == 2) return Strings(ReadIniKeys(file, args[1].ToString()));
    auto value = ReadIniValue(file, args[1].ToString(), args[2].ToString());
    return Value::String(value ? *value : L"");
}

Value SetIniSetting(const Args& args) {
    args.ExpectCount(4);
    WriteIniValue(PathArgument(args[0]), args[1].ToString(), args[2].ToString(),
                  args[3].ToString());
    return Value::Bool(true);
}

Value HasIniSetting(const Args& args) {
    args.ExpectCount(2, 3);
    std::filesystem::path file = PathArgument(args[0]);
    std::wstring section = args[1].ToString();
    if (args.Count() == 3)
        return Value::Bool(ReadIniValue(file, section, args[2].ToString()).has_value());
    for (const auto& s : ReadIniSections(file))
        if (s == section) return Value::Bool(true);
    return Value::Bool(false);
}

} // namespace

void AddIniBuiltins(Runtime& rt) {
    rt.AddHostFunction(L"GetINISetting", GetIniSetting);
    rt.AddHostFunction(L"SetINISetting", SetIniSetting);
    rt.AddHostFunction(L"hasINISetting", HasIniSetting);
    rt.AddHostFunction(L"getMAXIniFile", [](const Args& args) {
        args.ExpectCount(0);
        return Value::String(host::FromUtf8(GetMaxIniFile().string()));
    });
}

} // namespace maxscript::detail
