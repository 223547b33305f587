#pragma once
// The syntax tree the parser builds and the evaluator walks. Every node keeps the line and
// column where it starts, for error texts.

#include "maxscript/value.h"

#include <memory>
#include <string>
#include <vector>

namespace maxscript::detail {

enum class NodeKind {
    Literal,     // value
    ArrayLit,    // children: items
    PointLit,    // children: 2 or 3 coordinates
    BitArrayLit, // children: numbers or Range items
    Range,       // children: first, last (inside a bit-array literal)
    Variable,    // name
    Path,        // name: the path text
    Property,    // children[0].name
    Index,       // children[0][children[1]]
    Call,        // children[0] callee, children[1..] positional; keywords
    Negate,      // -children[0]
    Not,         // not children[0]
    Binary,      // children[0] op children[1]  (arithmetic and comparison)
    And,         // short-circuit
    Or,          // short-circuit
    As,          // children[0] as children[1]
    Assign,      // children[0] (destination) op children[1]; op "=", "+=" ...
    Block,       // ( children; ... ): a scope of its own
    Sequence,    // top level of a program: no scope of its own
    If,          // children: test, then, [else]; flag: `do` form
    While,       // children: test, body
    DoWhile,     // children: body, test
    ForRange,    // name; children: from, to, by, while, where (each or null), body; flag: collect
    ForIn,       // name; children: source, while (or null), where (or null), body; flag: collect
    Try,         // children: body, handler
    FunctionDef, // name; params; children[0] body
    Declare,     // flag: global; value true: persistent global; declarations (name, initial
                 // value or null)
    Return,      // children[0] or none
    Exit,        // loop exit
    Continue,    // next loop iteration
    MaxCommand,  // words
    Case,        // children[0] test or null, children[i+1] item i's body; declarations[i]:
                 // ("default", null) or ("", item i's label)
    StructDef,   // name; declarations: data members (name, initial value or null); children:
                 // member functions (FunctionDef); keywords: event handlers (`on create do`)
    Context,     // keywords: (context kind, its value) outermost first; children[0] body
    Reference,   // &children[0]: a variable, property or item, by reference
    Dereference, // *children[0]: what a reference points at
};

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Parameter {
    std::wstring name;
    bool keyword = false;
    bool byReference = false; // `&x`: reads and writes go to what the argument points at
    NodePtr defaultValue;     // keyword parameters only; null: undefined when not supplied
};

struct Node {
    NodeKind kind;
    int line = 0;
    int column = 0;
    std::wstring name; // variable, path, property, loop variable, function name, operator
    Value value;       // literals
    bool flag = false; // see NodeKind
    std::vector<NodePtr> children;
    std::vector<std::pair<std::wstring, NodePtr>> keywords; // call keyword arguments
    std::vector<Parameter> params;                          // function parameters
    std::vector<std::pair<std::wstring, NodePtr>> declarations;
    std::vector<std::wstring> words; // max command words

    Node(NodeKind k, int l, int c) : kind(k), line(l), column(c) {}
    const Node* Child(std::size_t i) const { return children[i].get(); }
};

// A parsed program. Functions it defines keep it alive (they point into its tree).
struct Program {
    NodePtr root; // a Sequence
};

} // namespace maxscript::detail
