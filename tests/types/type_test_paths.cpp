/*
 * Finds target by a depth-first walk through the path sub-anims below root, then stores the walk's
 * names and indices on the record.
 */
#include "type_test_paths.h"

#include "refanim/pathview.h"

namespace typestest {
namespace {

// names and numbers work as a stack: pushed before descending and popped when a branch fails, so
// on true they hold the path from root to target. Null children and self-references are skipped.
bool Walk(Animatable* a, Animatable* parent, Animatable* target, int depth, NamePath& names,
          Tab<int>& numbers) {
    if (!a || depth == 0) return false;
    for (int i = 0; i < NumPathSubAnims(a, parent, -1); ++i) {
        WStr name;
        Animatable* x = GetPathSubAnim(a, parent, i, name, -1);
        if (!x || x == a) continue;
        names.Append(1, &name);
        numbers.Append(1, &i);
        if (x == target || Walk(x, a, target, depth - 1, names, numbers)) return true;
        names.Delete(names.Count() - 1, 1);
        numbers.Delete(numbers.Count() - 1, 1);
    }
    return false;
}

} // namespace

bool PointAt(RefAnim* r, Animatable* root, Animatable* target) {
    NamePath names;
    Tab<int> numbers;
    if (!Walk(root, nullptr, target, 4, names, numbers)) return false;
    r->SetPath(names);
    r->SetPathByNumber(numbers, FALSE);
    return true;
}

} // namespace typestest
