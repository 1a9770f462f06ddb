// The shortest decimal text of a float that reads back as the same float, written as
// std::to_chars writes it without a format: plain digits or scientific notation, whichever is
// shorter (plain on a tie; a whole number with all its digits), "-" for negatives (also -0).
// Ours, so that every build writes the same digits: not every standard library we build with
// has the float to_chars.
#pragma once

#include <string>

namespace eng {

// "" for infinities and NaN.
std::string shortestFloatText(float value);

}  // namespace eng
