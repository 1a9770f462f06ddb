// Multisampling: whether the window's OpenGL surface smooths edges with 4x multisampling.
//
// On a graphics card it is nearly free and smooths the edges of rotated pictures and of the
// blade's trail. On a software rasteriser (Mesa's llvmpipe or softpipe, SwiftShader, a system's
// generic GL) every pixel is shaded four times on the CPU: the frame costs about twice as much
// and the first frame waits for the multisample shaders to compile. "auto" (the default) asks
// for it only when the driver's GL_RENDERER string names no software rasteriser.
#pragma once

#include <string>

namespace eng {

enum class Multisampling { Auto, On, Off };

// "auto", "on" or "off" (as the flag and the config key spell it); false for anything else.
bool parseMultisampling(const std::string& text, Multisampling* out);
const char* multisamplingName(Multisampling setting);

// Whether a GL_RENDERER string names a rasteriser that runs on the CPU.
bool isSoftwareRasteriser(const std::string& glRenderer);

struct MultisampleChoice {
    bool multisample = false;
    std::string reason;  // for the log line: "software rasteriser llvmpipe (LLVM 15.0.6, ...)"
};

// What the window opens with under `setting`, on a driver whose GL_RENDERER is `glRenderer`
// (empty when the window has no OpenGL context: then there is nothing to multisample).
MultisampleChoice chooseMultisampling(Multisampling setting, const std::string& glRenderer);

}  // namespace eng
