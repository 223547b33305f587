#pragma once
// The Particle Flow source record's entry lists are tables of pointers to entries they own:
// the position of an entry, deep copies and freeing.

#include "sdk/tab.h"

// The position of entry in list; -1 for null or an entry not listed.
template <class T> int EntryPosition(const Tab<T*>& list, const T* entry) {
    if (!entry) return -1;
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] == entry) return i;
    return -1;
}

// Appends a copy of every entry of from to to.
template <class T> void AppendEntryCopies(const Tab<T*>& from, Tab<T*>& to) {
    for (int i = 0; i < from.Count(); ++i) {
        T* copy = new T(*from[i]);
        to.Append(1, &copy);
    }
}

// Frees every entry and empties the list.
template <class T> void FreeEntries(Tab<T*>& list) {
    for (int i = 0; i < list.Count(); ++i)
        delete list[i];
    list.ZeroCount();
}
