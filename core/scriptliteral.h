#pragma once
// Outside values in script text.

#include "sdk/wstr.h"

// An ordinary MAXScript string literal (in double quotes) whose value is exactly text: "\" "\""
// CR, LF and TAB are written as \\ \" \r \n \t. Every outside value that goes into script text
// goes through here.
WStr MaxScriptStringLiteral(const WStr& text);
