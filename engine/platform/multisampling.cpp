/*
 * Turns the multisampling setting into a yes or no with a reason. parseMultisampling() and
 * multisamplingName() convert between the setting and its word, and chooseMultisampling() lets an
 * explicit on or off win, asking isSoftwareRasteriser() about the GL renderer string only for
 * Auto.
 */
#include "engine/platform/multisampling.h"

#include <algorithm>
#include <cctype>

namespace eng {

namespace {
std::string lowered(std::string text) {
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF,
    // which a plain char may hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
}  // namespace

// Case does not matter, so "ON" gives On. For an unknown word *out keeps its old value.
bool parseMultisampling(const std::string& text, Multisampling* out) {
    const std::string word = lowered(text);
    if (word == "auto")
        *out = Multisampling::Auto;
    else if (word == "on")
        *out = Multisampling::On;
    else if (word == "off")
        *out = Multisampling::Off;
    else
        return false;
    return true;
}

const char* multisamplingName(Multisampling setting) {
    switch (setting) {
        case Multisampling::On:
            return "on";
        case Multisampling::Off:
            return "off";
        case Multisampling::Auto:
            break;
    }
    return "auto";
}

bool isSoftwareRasteriser(const std::string& glRenderer) {
    // Mesa's rasterisers name themselves ("llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe",
    // "Software Rasterizer" for the old swrast); Google's SwiftShader does; Windows' own GL 1.1
    // is "GDI Generic", and its display-less adapter the "Microsoft Basic Render Driver".
    static const char* const kNames[] = {"llvmpipe",
                                         "softpipe",
                                         "swrast",
                                         "software rasterizer",
                                         "swiftshader",
                                         "gdi generic",
                                         "microsoft basic render"};
    const std::string renderer = lowered(glRenderer);
    // The names are in lower case to match the lowered renderer, and are searched for anywhere in
    // it: "llvmpipe (LLVM 15.0.6, 256 bits)" matches by its first word.
    for (const char* name : kNames)
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

MultisampleChoice chooseMultisampling(Multisampling setting, const std::string& glRenderer) {
    if (setting == Multisampling::Off) return {false, "turned off in the settings"};
    if (setting == Multisampling::On) return {true, "turned on in the settings"};
    // Must come before the name search: an empty string matches no rasteriser and would pass for
    // hardware.
    if (glRenderer.empty()) return {false, "no OpenGL renderer"};
    if (isSoftwareRasteriser(glRenderer)) return {false, "software rasteriser " + glRenderer};
    return {true, "hardware renderer " + glRenderer};
}

}  // namespace eng
