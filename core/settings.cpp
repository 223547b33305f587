#include "core/settings.h"

#include "core/scriptliteral.h"
#include "core/stringtable.h"
#include "sdk/mxs.h"

#include <algorithm>
#include <climits>
#include <cwchar>

namespace {

const wchar_t kReadPrefix[] = L"GetINISetting (getMAXIniFile()) \"Torvanes\" ";
const wchar_t kWritePrefix[] = L"SetINISetting (getMAXIniFile()) \"Torvanes\" ";

constexpr int kQuiet = 1;
constexpr int kLogQuiet = 1;

// The text stored under key, or nothing when the key is missing or empty (or the script
// failed).
bool ReadIniText(const WStr& key, WStr& text) {
    FPValue result;
    const WStr script = WStr(kReadPrefix) + MaxScriptStringLiteral(key) + L";";
    RunMAXScript(script, kQuiet, &result, kLogQuiet);
    if (result.type != TYPE_STRING || !result.s || !*result.s) return false;
    text = WStr(result.s);
    return true;
}

struct PrintTimesCache {
    int value = 0;
    bool notRead = true;
};

PrintTimesCache& ThePrintTimes() {
    static PrintTimesCache cache;
    return cache;
}

WStr PrintTimesKey() {
    return WStr(LoadResourceString(IDS_INI_PRINTTIMES));
}

} // namespace

bool RunMAXScript(const wchar_t* script, int quietErrors, FPValue* result, int logQuietErrors) {
    return ExecuteMAXScriptScript(script, kScriptSourceNonEmbedded, quietErrors, result,
                                  logQuietErrors);
}

bool GetIniInt(const WStr& key, int* value) {
    WStr text;
    if (!ReadIniText(key, text)) return false;
    // Saturated as a 32-bit long saturates, so a huge number stays non-zero and keeps its sign.
    const long number = std::wcstol(text.data(), nullptr, 10);
    *value = static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
    return true;
}

bool GetIniString(const WStr& key, WStr& value) {
    return ReadIniText(key, value);
}

void SetIniInt(const WStr& key, int value) {
    WStr number;
    number.printf(L"%d", value);
    const WStr script = WStr(kWritePrefix) + MaxScriptStringLiteral(key) + L" \"" + number + L"\";";
    RunMAXScript(script, kQuiet, nullptr, kLogQuiet);
}

void SetIniString(const WStr& key, const WStr& value) {
    const WStr script = WStr(kWritePrefix) + MaxScriptStringLiteral(key) + L" " +
                        MaxScriptStringLiteral(value) + L";";
    RunMAXScript(script, kQuiet, nullptr, kLogQuiet);
}

int GetPrintTimes() {
    PrintTimesCache& cache = ThePrintTimes();
    if (!cache.notRead) return cache.value;
    cache.notRead = false;
    int value = 0;
    if (!GetIniInt(PrintTimesKey(), &value)) {
        value = 0;
        SetIniInt(PrintTimesKey(), 0);
    }
    cache.value = value;
    return value;
}

void SetPrintTimes(int value) {
    PrintTimesCache& cache = ThePrintTimes();
    cache.value = value;
    SetIniInt(PrintTimesKey(), value);
    cache.notRead = false;
}

int GetShowDuplicatedNamesWarning() {
    int hide = 0;
    if (!GetIniInt(L"HideDuplicatedNamesWarning", &hide)) return 1;
    return hide == 0 ? 1 : 0;
}

void SetShowDuplicatedNamesWarning(int show) {
    SetIniInt(L"HideDuplicatedNamesWarning", show == 0 ? 1 : 0);
}

int GetMergeForNetworkRender() {
    FPValue result;
    RunMAXScript(L"QZMFNR=(GetINISetting (getMAXIniFile()) \"Torvanes\" "
                 L"\"MergeForNetworkRender\");if QZMFNR==\"\" then -1 else QZMFNR as integer",
                 kQuiet, &result, kLogQuiet);
    if (result.type != TYPE_INT) return 0;
    return result.i < 0 ? 0 : result.i;
}

void SetMergeForNetworkRender(int on) {
    RunMAXScript(
        on ? L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"MergeForNetworkRender\" \"1\""
           : L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"MergeForNetworkRender\" \"0\"",
        kQuiet, nullptr, kLogQuiet);
}

namespace settings::test {

void ForgetPrintTimes() {
    ThePrintTimes() = {};
}

} // namespace settings::test
