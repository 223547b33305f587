#pragma once
// Settings that outlive a run of the host, in the section "Torvanes" of the host's INI file,
// read and written by short MAXScript statements.

#include "sdk/fpvalue.h"
#include "sdk/wstr.h"

// Runs script through the host's script engine as non-embedded script text. Answers whether it
// ran without error; with a result pointer the script's value is stored there.
bool RunMAXScript(const wchar_t* script, int quietErrors, FPValue* result, int logQuietErrors);

// The number stored under key: true when the key holds a non-empty text (its leading decimal
// number, 0 when it has none); false and value unchanged otherwise.
bool GetIniInt(const WStr& key, int* value);
// The text stored under key: true when it is not empty; false and value unchanged otherwise.
bool GetIniString(const WStr& key, WStr& value);
void SetIniInt(const WStr& key, int value);
// Stores value unchanged (any characters but line breaks, which the INI file cannot hold).
void SetIniString(const WStr& key, const WStr& value);

// "PrintTimes": read from the file once, then kept; a missing key is written with 0.
int GetPrintTimes();
void SetPrintTimes(int value);
// 1 unless "HideDuplicatedNamesWarning" holds a non-zero number; read on every call.
int GetShowDuplicatedNamesWarning();
void SetShowDuplicatedNamesWarning(int show);
// "MergeForNetworkRender": the stored number, 0 when it is missing, negative or no number. The
// read leaves the stored text in the script global QZMFNR.
int GetMergeForNetworkRender();
void SetMergeForNetworkRender(int on);

namespace settings::test {
// Forgets the cached "PrintTimes" so that the next GetPrintTimes reads the file again.
void ForgetPrintTimes();
} // namespace settings::test
