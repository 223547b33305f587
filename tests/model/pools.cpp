/*
 * Builds the value pools of the rows as pairs of two texts. The first is the MAXScript that sets
 * the value. The second is what a read script prints for it, so the model can compare what it set
 * with what the host reads back.
 */
#include "pools.h"

#include "script.h"

namespace model {
namespace {

// Joins three numbers the way read scripts print colours and points, for example 200, 10, 10 as
// "200,10,10".
std::string Triple(int a, int b, int c) {
    return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c);
}

} // namespace

std::vector<Value> Ints(std::initializer_list<int> values) {
    std::vector<Value> out;
    for (int v : values)
        out.push_back({std::to_string(v), std::to_string(v)});
    return out;
}

std::vector<Value> Tenths(std::initializer_list<int> tenths) {
    std::vector<Value> out;
    for (int t : tenths)
        out.push_back({std::to_string(t / 10) + "." + std::to_string(t % 10), std::to_string(t)});
    return out;
}

std::vector<Value> Bools(std::initializer_list<bool> values) {
    std::vector<Value> out;
    for (bool v : values)
        out.push_back({v ? "true" : "false", v ? "true" : "false"});
    return out;
}

std::vector<Value> Names(std::initializer_list<const char*> names) {
    std::vector<Value> out;
    // The name is set through Quote, so it reaches the script as a literal, and it is shown as the
    // bare text.
    for (const char* n : names)
        out.push_back({Quote(n), n});
    return out;
}

std::vector<Value> Colors(std::initializer_list<std::array<int, 3>> colors) {
    std::vector<Value> out;
    for (const auto& c : colors)
        out.push_back({"(color " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " +
                           std::to_string(c[2]) + ")",
                       Triple(c[0], c[1], c[2])});
    return out;
}

std::vector<Value> Points(std::initializer_list<std::array<int, 3>> points) {
    std::vector<Value> out;
    for (const auto& p : points)
        out.push_back({"[" + Triple(p[0], p[1], p[2]) + "]", Triple(p[0], p[1], p[2])});
    return out;
}

} // namespace model
