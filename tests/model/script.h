// MAXScript text made from values: every value pasted into a script goes through Quote.
#pragma once

#include <map>
#include <string>

namespace model {

// A MAXScript string literal holding text exactly: quotes, backslashes and line ends escaped.
std::string Quote(const std::string& text);

// The template with each {KEY} replaced by its value; a key not given stays as written.
std::string Fill(const std::string& text, const std::map<std::string, std::string>& values);

} // namespace model
