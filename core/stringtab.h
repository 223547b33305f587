#pragma once
// Lists of strings: host Tabs of WStr pointers that own their strings (whoever removes an entry
// deletes its string). The lists hold no null entries.

#include "sdk/tab.h"
#include "sdk/wstr.h"

using WStrTab = Tab<WStr*>;

// A new list of the same count, each entry a new copy of the source's string.
WStrTab CopyStringTab(const WStrTab& tab);
// Deletes every string and empties the list.
void ClearStringTab(WStrTab& tab);
// Index of the last entry equal to s, or -1.
int FindStringInTab(const WStrTab& tab, const WStr& s);
// Deletes and removes every entry equal to s.
void RemoveStringFromTab(WStrTab& tab, const WStr& s);
