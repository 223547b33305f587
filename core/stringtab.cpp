#include "core/stringtab.h"

WStrTab CopyStringTab(const WStrTab& tab) {
    WStrTab copy;
    copy.Resize(tab.Count());
    try {
        for (int i = 0; i < tab.Count(); ++i) {
            WStr* s = new WStr(*tab[i]);
            copy.Append(1, &s);
        }
    } catch (...) {
        ClearStringTab(copy);
        throw;
    }
    return copy;
}

void ClearStringTab(WStrTab& tab) {
    for (int i = 0; i < tab.Count(); ++i)
        delete tab[i];
    tab.ZeroCount();
}

int FindStringInTab(const WStrTab& tab, const WStr& s) {
    for (int i = tab.Count() - 1; i >= 0; --i)
        if (*tab[i] == s) return i;
    return -1;
}

void RemoveStringFromTab(WStrTab& tab, const WStr& s) {
    for (int i = tab.Count() - 1; i >= 0; --i) {
        if (*tab[i] == s) {
            delete tab[i];
            tab.Delete(i, 1);
        }
    }
}
