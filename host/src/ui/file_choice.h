#pragma once
// The files a user chose in the open-file dialog: a folder and names in it, as the answer gives
// them and as the dialog's file-name field shows them.

#include "sdk/uirecorder.h"

#include <string>
#include <vector>

namespace host::ui::detail {

struct FileChoice {
    std::wstring folder;
    std::vector<std::wstring> names;
};

// Splits a single full path into its folder and name.
FileChoice ChoiceFromAnswer(const OpenFileAnswer& answer);

// The file-name field's text: the name, or each name in double quotes separated by blanks.
std::wstring FieldText(const FileChoice& choice);
// Reads the field back; a name that is a full path replaces the folder.
FileChoice ChoiceFromField(const std::wstring& folder, const std::wstring& field);

// Joins with the folder's own separator style, adding one only when missing.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

} // namespace host::ui::detail
