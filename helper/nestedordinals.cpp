#include "helper/nestedordinals.h"

#include "helper/TorvanesHelper.h"
#include "helper/filemarks.h"
#include "helper/nestedwrite.h"
#include "helper/writtenorigin.h"
#include "records/RefNode.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// The load that brings a node: the holder's own, or a nested reference's (its index).
constexpr int kOwn = -1;

// Each entry of previous with the entry of current that is the same nested reference (by its
// helper's node name, and its file name where two share a node name), or kOwn for none.
std::vector<int> MatchEntries(const std::vector<NestedReference>& previous,
                              const std::vector<NestedReference>& current) {
    std::vector<int> to(previous.size(), kOwn);
    std::vector<bool> taken(current.size(), false);
    for (const bool sameFile : {true, false})
        for (std::size_t p = 0; p < previous.size(); ++p) {
            if (to[p] != kOwn) continue;
            for (std::size_t c = 0; c < current.size(); ++c) {
                if (taken[c] || !(current[c].NodeName == previous[p].NodeName)) continue;
                if (sameFile && !(current[c].FileName == previous[p].FileName)) continue;
                to[p] = static_cast<int>(c);
                taken[c] = true;
                break;
            }
        }
    return to;
}

// A record's load and its place among that load's nodes of the name, as the last load counted.
struct Place {
    RefNode* record = nullptr;
    int load = kOwn;
    int rank = 0;
    // The holder's own only as the last load's nested references listed no node of its name.
    bool unlisted = false;
};

Place PlaceOf(int ordinal, const Claims& before, const std::vector<int>& match) {
    Place place;
    const auto claimed = before.entryOf.find(ordinal);
    if (claimed == before.entryOf.end()) {
        // The holder's own: its ordinal less the nested nodes counted before it.
        const auto below =
            std::distance(before.entryOf.begin(), before.entryOf.lower_bound(ordinal));
        place.rank = ordinal - static_cast<int>(below);
        return place;
    }
    for (auto it = before.entryOf.begin(); it != claimed; ++it)
        if (it->second == claimed->second) ++place.rank;
    place.load = match[static_cast<std::size_t>(claimed->second)];
    return place;
}

// This load's ordinals of a name (count merged nodes of it), by the load that brought each.
std::map<int, std::vector<int>> OrdinalsByLoad(const Claims& now, int count) {
    std::map<int, std::vector<int>> real;
    for (int o = 0; o < count; ++o) {
        const auto claimed = now.entryOf.find(o);
        real[claimed == now.entryOf.end() ? kOwn : claimed->second].push_back(o);
    }
    return real;
}

// Gives the records of one name their ordinals of this load; notes the places the nested
// references' records wait at in current.
void Renumber(const WStr& name, std::vector<Place>& places, const Claims& now, int count,
              std::vector<NestedReference>& current, bool anotherFile) {
    std::map<int, std::vector<int>> real = OrdinalsByLoad(now, count);
    std::map<int, std::vector<bool>> used;
    for (const auto& [load, ordinals] : real)
        used[load].assign(ordinals.size(), false);
    std::vector<Place*> beyond;
    for (Place& place : places) {
        std::vector<bool>& slots = used[place.load];
        const auto rank = static_cast<std::size_t>(place.rank);
        if (rank < slots.size() && !slots[rank]) {
            slots[rank] = true;
            place.record->SetNodeOrdinal(real[place.load][rank]);
        } else {
            beyond.push_back(&place);
        }
    }
    // As a load pairs records of one file: a record beyond its load's nodes of the name takes
    // the first of them that no record waits for.
    std::vector<Place*> waiting;
    for (Place* place : beyond) {
        std::vector<bool>& slots = used[place->load];
        const auto free = std::find(slots.begin(), slots.end(), false);
        if (static_cast<std::size_t>(place->rank) >= slots.size() && free != slots.end()) {
            *free = true;
            place->record->SetNodeOrdinal(real[place->load][free - slots.begin()]);
            continue;
        }
        waiting.push_back(place);
    }
    // Loaded from another file than last time, a node is known by its name: a record of the
    // holder's own that the last file nested no node of its name for takes a node of the name
    // that a nested reference brings now, where the new file holds none of its own for it.
    const std::vector<bool>& own = used[kOwn];
    if (anotherFile && std::find(own.begin(), own.end(), false) == own.end())
        std::erase_if(waiting, [&](Place* place) {
            if (place->load != kOwn || !place->unlisted) return false;
            for (auto& [load, slots] : used) {
                const auto free = std::find(slots.begin(), slots.end(), false);
                if (load == kOwn || free == slots.end()) continue;
                *free = true;
                place->record->SetNodeOrdinal(real[load][free - slots.begin()]);
                return true;
            }
            return false;
        });
    if (waiting.empty()) return;
    // The rest wait beyond the merged nodes: the holder's own at their rank past its nodes (the
    // next load counts an ordinal no entry claims as the holder's), then each nested
    // reference's at ranks that its entry claims in order.
    int next = count;
    std::vector<bool> taken;
    auto take = [&](int ordinal) {
        if (static_cast<std::size_t>(ordinal - count) >= taken.size())
            taken.resize(static_cast<std::size_t>(ordinal - count) + 1, false);
        taken[static_cast<std::size_t>(ordinal - count)] = true;
        next = std::max(next, ordinal + 1);
    };
    auto isTaken = [&](int ordinal) {
        const auto at = static_cast<std::size_t>(ordinal - count);
        return at < taken.size() && taken[at];
    };
    // A load of nodes that a write took from a nested reference into the holding file is no
    // nested load of this one: its records wait as the holder's own.
    auto held = [&](int load) {
        return load != kOwn && static_cast<std::size_t>(load) < current.size();
    };
    const int ownReal = static_cast<int>(real[kOwn].size());
    for (Place* place : waiting)
        if (!held(place->load)) {
            int ordinal = count + std::max(0, place->rank - ownReal);
            while (isTaken(ordinal))
                ++ordinal;
            place->record->SetNodeOrdinal(ordinal);
            take(ordinal);
        }
    std::map<int, std::vector<Place*>> nested;
    for (Place* place : waiting)
        if (held(place->load)) nested[place->load].push_back(place);
    for (auto& [load, ofLoad] : nested) {
        std::sort(ofLoad.begin(), ofLoad.end(),
                  [](const Place* a, const Place* b) { return a->rank < b->rank; });
        NestedReference& entry = current[static_cast<std::size_t>(load)];
        // Ranks up to the last one waited for are all claimed, each by one ordinal, so that the
        // next load finds each record's rank again.
        const int first = static_cast<int>(real[load].size());
        const int base = next;
        int last = first - 1;
        for (Place* place : ofLoad) {
            int rank = std::max(place->rank, first);
            if (rank <= last) rank = last + 1;
            place->record->SetNodeOrdinal(base + rank - first);
            last = rank;
        }
        for (int rank = first; rank <= last; ++rank) {
            entry.WaitingNames.push_back(name);
            entry.WaitingOrdinals.push_back(base + rank - first);
        }
        next = base + last - first + 1;
    }
}

// The claims a record of name was counted to at the last load, or null when its ordinal is left
// as it is (an entry lists the name without an ordinal). A name no entry of previous listed
// that this load's nested references bring was the holder's own: the record keeps to the
// holder's nodes, never taking a nested node of its name. So only where previous is known to be
// the last load's list (listed): a shot written before the list was kept has none, and its
// records of nested nodes count them with the holder's.
const Claims* ClaimsBefore(const std::wstring& name, bool listed, const ClaimsByName& before,
                           const ClaimsByName& now) {
    static const Claims own;
    const auto counted = now.find(name);
    if (counted != now.end() && counted->second.unknown) return nullptr;
    const auto claims = before.find(name);
    if (claims != before.end()) return claims->second.unknown ? nullptr : &claims->second;
    return !listed || counted == now.end() ? nullptr : &own;
}

// The nested references of the last load that the holding file no longer holds, whose nodes a
// write (Overwrite, Save As) took into the file as its own and marked so: each counts as a load
// of its own (an index past current's) that brought the merged nodes it marks, so that its
// records take them and the holder's records of those names keep to the holder's own nodes.
// A node whose mark names a nested reference the file still holds is the holder's own.
void CountWrittenOrigins(const std::vector<NestedReference>& previous, std::size_t held,
                         const Tab<INode*>& merged, std::vector<int>& match, ClaimsByName& now) {
    std::unordered_map<std::wstring, int> seen;
    for (int i = 0; i < merged.Count(); ++i) {
        INode* node = merged[i];
        if (!node || !node->GetName()) continue;
        const std::wstring name = node->GetName();
        const int ordinal = seen[name]++;
        const std::optional<WrittenOrigin> origin = WrittenOriginOf(node);
        if (!origin) continue;
        for (std::size_t p = 0; p < previous.size(); ++p) {
            if (!origin->Is(previous[p])) continue;
            if (match[p] != kOwn && static_cast<std::size_t>(match[p]) < held) break;
            const int load = static_cast<int>(held + p);
            if (now[name].entryOf.emplace(ordinal, load).second) match[p] = load;
            break;
        }
    }
}

} // namespace

std::unordered_set<const RefNode*>
RenumberNodeOrdinals(TorvanesHelper* helper, const std::vector<NestedReference>& previous,
                     std::vector<NestedReference>& current, const Tab<INode*>& merged,
                     std::unordered_set<const RefNode*>* unlisted, bool anotherFile) {
    std::unordered_set<const RefNode*> renumbered;
    std::vector<int> match = MatchEntries(previous, current);
    ClaimsByName now = ClaimsOf(current);
    CountWrittenOrigins(previous, current.size(), merged, match, now);
    const ClaimsByName before = ClaimsOf(previous, &match);
    const bool listed = !previous.empty() || helper->NestedReferencesListed();
    if (!listed) return renumbered;
    // The records of the names the last load's or this load's nested references brought, in
    // slot order.
    std::unordered_map<std::wstring, std::vector<Place>> places;
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        if (!record || record->GetNodeOrdinal() < 0) continue;
        const std::wstring name = record->GetNodeName().str();
        const Claims* claims = ClaimsBefore(name, listed, before, now);
        if (!claims) continue;
        Place place = PlaceOf(record->GetNodeOrdinal(), *claims, match);
        place.record = record;
        place.unlisted = !before.contains(name);
        if (unlisted && place.unlisted) unlisted->insert(record);
        places[name].push_back(place);
    }
    if (places.empty()) return renumbered;
    std::unordered_map<std::wstring, int> count;
    for (int i = 0; i < merged.Count(); ++i)
        if (INode* node = merged[i]; node && node->GetName()) {
            const auto found = places.find(node->GetName());
            if (found != places.end()) ++count[found->first];
        }
    static const Claims none;
    for (auto& [name, ofName] : places) {
        const auto claims = now.find(name);
        Renumber(WStr(name.c_str()), ofName, claims == now.end() ? none : claims->second,
                 count[name], current, anotherFile);
        for (const Place& place : ofName)
            renumbered.insert(place.record);
    }
    return renumbered;
}

std::optional<int> CarryOrdinal(const WStr& name, int ordinal,
                                const std::vector<NestedReference>& previous,
                                const std::vector<NestedReference>& current, int count,
                                bool listed) {
    const std::vector<int> match = MatchEntries(previous, current);
    const ClaimsByName before = ClaimsOf(previous, &match);
    const ClaimsByName now = ClaimsOf(current);
    const Claims* claims = ClaimsBefore(name.str(), listed || !previous.empty(), before, now);
    if (ordinal < 0 || !claims) return ordinal;
    const auto counted = now.find(name.str());
    const Place place = PlaceOf(ordinal, *claims, match);
    static const Claims none;
    const auto real = OrdinalsByLoad(counted == now.end() ? none : counted->second, count);
    const auto ofLoad = real.find(place.load);
    if (ofLoad == real.end() || static_cast<std::size_t>(place.rank) >= ofLoad->second.size())
        return std::nullopt;
    return ofLoad->second[static_cast<std::size_t>(place.rank)];
}

std::unordered_set<const RefNode*>
RecordsOfDroppedNested(TorvanesHelper* helper, const std::vector<NestedReference>& previous,
                       const std::vector<NestedReference>& current) {
    std::unordered_set<const RefNode*> dropped;
    const std::vector<int> match = MatchEntries(previous, current);
    if (std::find(match.begin(), match.end(), kOwn) == match.end()) return dropped;
    const ClaimsByName claims = ClaimsOf(previous);
    // The highest ordinal each name was counted to: ordinals count the merged nodes of a name
    // from 0, so one above 0 says that load held the name more than once.
    std::unordered_map<std::wstring, int> highest;
    for (const auto& [name, of] : claims)
        if (!of.unknown && !of.entryOf.empty()) highest[name] = of.entryOf.rbegin()->first;
    for (int i = 0; i < helper->NumRefNodes(); ++i)
        if (const RefNode* record = helper->GetRefNode(i); record) {
            const auto at = highest.find(record->GetNodeName().str());
            if (at != highest.end()) at->second = std::max(at->second, record->GetNodeOrdinal());
        }
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        const RefNode* record = helper->GetRefNode(i);
        if (!record || record->GetNodeOrdinal() < 0) continue;
        const std::wstring name = record->GetNodeName().str();
        const auto of = claims.find(name);
        if (of == claims.end() || of->second.unknown || highest[name] < 1) continue;
        const auto claimed = of->second.entryOf.find(record->GetNodeOrdinal());
        if (claimed != of->second.entryOf.end() &&
            match[static_cast<std::size_t>(claimed->second)] == kOwn)
            dropped.insert(record);
    }
    return dropped;
}

void RenumberForWrittenFile(TorvanesHelper* helper, const NestedWritePlan& plan) {
    // The records with their nodes; the nodes written as the file's own, in the written list's
    // order, and those the kept nested references bring.
    std::unordered_map<INode*, RefNode*> recordOf;
    std::vector<INode*> written;
    std::unordered_set<INode*> writtenSet;
    std::vector<RefNode*> kept;
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        INode* node = record ? record->GetNode() : nullptr;
        if (!node || !recordOf.emplace(node, record).second) continue;
        if (plan.KeptNodes.contains(node)) {
            kept.push_back(record);
        } else {
            written.push_back(node);
            writtenSet.insert(node);
        }
    }
    // A load merges them as the file holds them: each node whose parent is not written, in
    // the list's order, with the written nodes below it (in their order below each parent),
    // then the nested references' nodes as their loads bring them.
    std::vector<INode*> order;
    std::vector<INode*> pending;
    for (INode* top : written) {
        INode* parent = top->GetParentNode();
        if (parent && writtenSet.contains(parent)) continue;
        pending.push_back(top);
        while (!pending.empty()) {
            INode* node = pending.back();
            pending.pop_back();
            order.push_back(node);
            for (int c = node->NumberOfChildren() - 1; c >= 0; --c)
                if (INode* child = node->GetChildNode(c); child && writtenSet.contains(child))
                    pending.push_back(child);
        }
    }
    // The written nodes' marks are the file's now: a node linked outside the written ones is
    // at the file's root, at its place relative to that parent (and the nodes below it so).
    for (INode* node : written) {
        INode* base = node->GetParentNode();
        while (base && writtenSet.contains(base))
            base = base->GetParentNode();
        NodeFileMark mark = FileMarkOf(node, base);
        if (INode* parent = node->GetParentNode(); !parent || !writtenSet.contains(parent))
            mark.parent = WStr();
        SetFileMark(recordOf[node], mark);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const RefNode* a, const RefNode* b) {
        return a->GetNodeOrdinal() < b->GetNodeOrdinal();
    });
    for (RefNode* record : kept)
        order.push_back(record->GetNode());
    // The new ordinals, and each name's old ordinals with their new ones (for the entries).
    std::unordered_map<std::wstring, int> seen;
    std::unordered_map<std::wstring, std::map<int, int>> moved;
    for (INode* node : order) {
        RefNode* record = recordOf[node];
        const std::wstring name = record->GetNodeName().str();
        const int ordinal = seen[name]++;
        moved[name].emplace(record->GetNodeOrdinal(), ordinal);
        record->SetNodeOrdinal(ordinal);
    }
    for (NestedReference& entry : helper->EditNestedReferences())
        for (std::size_t i = 0; i < entry.NodeNames.size() && i < entry.NodeOrdinals.size(); ++i) {
            const auto ofName = moved.find(entry.NodeNames[i].str());
            if (ofName == moved.end()) continue;
            const auto found = ofName->second.find(entry.NodeOrdinals[i]);
            if (found != ofName->second.end()) entry.NodeOrdinals[i] = found->second;
        }
    // A record waiting for its node keeps its place past the nodes of its name.
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        if (!record || record->GetNode() || record->GetNodeOrdinal() < 0) continue;
        const auto count = seen.find(record->GetNodeName().str());
        if (count != seen.end() && record->GetNodeOrdinal() < count->second)
            record->SetNodeOrdinal(count->second++);
    }
}

ClaimsByName ClaimsOf(const std::vector<NestedReference>& list, const std::vector<int>* match) {
    ClaimsByName claims;
    auto note = [&](const std::vector<WStr>& names, const std::vector<int>& ordinals, int e) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            Claims& of = claims[names[i].str()];
            const int ordinal = i < ordinals.size() ? ordinals[i] : -1;
            if (ordinal < 0 || !of.entryOf.emplace(ordinal, e).second) of.unknown = true;
        }
    };
    for (std::size_t e = 0; e < list.size(); ++e) {
        if (match && (*match)[e] < 0) continue;
        note(list[e].NodeNames, list[e].NodeOrdinals, static_cast<int>(e));
        note(list[e].WaitingNames, list[e].WaitingOrdinals, static_cast<int>(e));
    }
    return claims;
}

int NodesOfItsLoad(const ClaimsByName& claims, const WStr& name, int ordinal, int count) {
    const auto found = claims.find(name.str());
    if (found == claims.end() || found->second.unknown) return count;
    const std::map<int, std::vector<int>> loads = OrdinalsByLoad(found->second, count);
    for (const auto& [load, ordinals] : loads)
        if (std::find(ordinals.begin(), ordinals.end(), ordinal) != ordinals.end())
            return static_cast<int>(ordinals.size());
    return count;
}
