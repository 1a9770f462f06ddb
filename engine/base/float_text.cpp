#include "engine/base/float_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {

std::string shortestFloatText(float value) {
    if (!std::isfinite(value)) return "";
    const std::string sign = std::signbit(value) ? "-" : "";
    const float magnitude = std::fabs(value);
    if (magnitude == 0.f) return sign + "0";

    // The fewest significant digits that read back exactly; nine always do.
    char scientific[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1,
                      static_cast<double>(magnitude));
        if (std::strtof(scientific, nullptr) == magnitude) break;
    }
    // scientific is "d.ddde+XX": split it into its digits and its exponent.
    std::string mantissa;
    const char* at = scientific;
    for (; *at && *at != 'e'; ++at)
        if (*at != '.') mantissa += *at;
    const std::string exponentText = at;  // "e+XX"
    const int exponent = std::atoi(at + 1);

    std::string fixed;
    const int count = static_cast<int>(mantissa.size());
    if (exponent >= count - 1) {
        // A whole number is written with all its digits, as the standard library writes it:
        // 123456792, not the 123456790 that its shortest digits padded with zeros would give.
        char whole[48];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
        fixed = whole;
    } else if (exponent >= 0) {
        fixed = mantissa.substr(0, static_cast<size_t>(exponent) + 1) + "." +
                mantissa.substr(static_cast<size_t>(exponent) + 1);
    } else {
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
    }
    std::string shortScientific = mantissa.substr(0, 1);
    if (count > 1) shortScientific += "." + mantissa.substr(1);
    shortScientific += exponentText;
    return sign + (shortScientific.size() < fixed.size() ? shortScientific : fixed);
}

}  // namespace eng
