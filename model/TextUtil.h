#pragma once
// Small text helpers shared by the model: splitting that keeps empty pieces, strict decimal
// integers, and number formatting for log lines.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slugrace::text {

// "a::b" at ':' gives {"a", "", "b"}; "" gives {""}.
std::vector<std::string_view> Split(std::string_view s, char separator);

// A decimal integer: optional blanks around it, an optional sign, at least one digit, nothing
// else, and within the range of int.
std::optional<int> ParseInt(std::string_view s);

// The shortest text that reads back as the same float ("0.1", "3", "-2.5").
std::string FloatText(float v);

}  // namespace slugrace::text
