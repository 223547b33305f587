#pragma once
// Where a node written as a file's own came from: a nested reference whose content a write
// (Overwrite, Save As) took as plain nodes. The written file keeps it on each such node, so that
// a load by a reference that last saw the file nest that reference (an older shot, another
// reference of the file) still tells those nodes from the holding file's own nodes of the same
// names: the records of the nested reference's nodes take them, and a record of the holding
// file's own node of that name, gone from the file before the write, goes on waiting.
//
// A node keeps the mark while it stays in the file: a later write from a reference that took
// the file as it is now writes it again.

#include "helper/nestedrefs.h"
#include "sdk/inode.h"
#include "sdk/wstr.h"

#include <optional>
#include <utility>
#include <vector>

struct WrittenOrigin {
    // The nested reference as its holding file gave it: its helper's node name and file name.
    WStr NodeName;
    WStr FileName;
    bool Is(const NestedReference& entry) const {
        return NodeName == entry.NodeName && FileName == entry.FileName;
    }
};

// The origin a file gave the node, if it gave one.
std::optional<WrittenOrigin> WrittenOriginOf(INode* node);

// For the length of a write: each node marked with the nested reference it came from; the
// nodes' own marks (from their file) are put back afterwards.
class WrittenOriginMarks {
public:
    explicit WrittenOriginMarks(
        const std::vector<std::pair<INode*, const NestedReference*>>& nodes);
    ~WrittenOriginMarks();
    WrittenOriginMarks(const WrittenOriginMarks&) = delete;
    WrittenOriginMarks& operator=(const WrittenOriginMarks&) = delete;

private:
    std::vector<std::pair<INode*, std::optional<WrittenOrigin>>> before_;
};
