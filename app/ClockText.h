// ClockText: the minutes-and-seconds texts of the level clock and the item bar's countdowns.
//
// Both show a whole number of seconds m as m / 60 and m % 60 through a printf format of two
// ints; the format decides whether blanks stand around the colon ("%d : %02d" or "%d:%02d").
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

inline constexpr const char* kClockFormat = "%d:%02d";
inline constexpr const char* kClockFormatSpaced = "%d : %02d";

// The whole seconds of a float time, truncated towards zero (-0.5 gives 0). A value beyond
// what an int holds (or not a number) is held at the nearest end instead of overflowing.
inline int WholeSeconds(float seconds) {
    if (std::isnan(seconds)) return 0;
    if (seconds >= 2147483520.f) return 2147483520;
    if (seconds <= -2147483520.f) return -2147483520;
    return int(seconds);
}

// `format` applied to the minutes and seconds of m whole seconds.
inline std::string ClockText(const char* format, int m) {
    char text[32];
    std::snprintf(text, sizeof text, format, m / 60, m % 60);
    return text;
}
