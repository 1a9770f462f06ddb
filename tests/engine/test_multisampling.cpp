// Whether a window asks for multisampling: only where the GL driver is a graphics card, unless
// the player's setting says otherwise.
#include <gtest/gtest.h>

#include "engine/platform/multisampling.h"

using eng::Multisampling;

// Checks how the multisampling choice is made from the player's setting and the renderer name the
// driver reports, and how the setting is read from text. Auto judges by the name, On and Off
// ignore it, and each automatic choice must carry a reason fit for the log.
TEST(Multisampling, AutoIsOnForAGraphicsCardAndOffForASoftwareRasteriser) {
    struct Case {
        const char* glRenderer;
        bool multisample;
    };
    // The word LLVM alone proves nothing: llvmpipe is software, but the radeonsi row names LLVM
    // too and is a real card.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"softpipe", false},
        {"Mesa DRI Intel(R) HD Graphics 620 (KBL GT2)", true},
        {"Software Rasterizer", false},
        {"Mesa X11 swrast", false},
        {"Google SwiftShader", false},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", false},
        {"GDI Generic", false},
        {"Microsoft Basic Render Driver", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", true},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", true},
        {"Apple M1", true},
        {"", false},  // no OpenGL context: nothing to multisample
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glRenderer);
        const eng::MultisampleChoice choice =
            eng::chooseMultisampling(Multisampling::Auto, c.glRenderer);
        EXPECT_EQ(choice.multisample, c.multisample);
        EXPECT_FALSE(choice.reason.empty());
        // Skipped for the empty name, since searching for an empty string succeeds in any text.
        if (*c.glRenderer) {
            EXPECT_NE(choice.reason.find(c.glRenderer), std::string::npos)
                << "the log line names the driver: " << choice.reason;
        }
    }
}

TEST(Multisampling, TheSettingOverridesTheDriver) {
    for (const char* renderer : {"llvmpipe (LLVM 15.0.6, 256 bits)", "NVIDIA GeForce RTX 3060"}) {
        SCOPED_TRACE(renderer);
        EXPECT_TRUE(eng::chooseMultisampling(Multisampling::On, renderer).multisample);
        EXPECT_FALSE(eng::chooseMultisampling(Multisampling::Off, renderer).multisample);
    }
}

TEST(Multisampling, ParsesTheThreeWordsAndNothingElse) {
    for (Multisampling setting : {Multisampling::Auto, Multisampling::On, Multisampling::Off}) {
        // Starts from a value other than the expected one, so a parser that reports success
        // without writing is caught: Auto and Off start from On, On starts from Off.
        Multisampling parsed =
            setting == Multisampling::On ? Multisampling::Off : Multisampling::On;
        ASSERT_TRUE(eng::parseMultisampling(eng::multisamplingName(setting), &parsed));
        EXPECT_EQ(parsed, setting);
    }
    Multisampling untouched = Multisampling::Off;
    EXPECT_TRUE(eng::parseMultisampling("Auto", &untouched)) << "case does not matter";
    // "on " shows that spaces are not trimmed, and "auto4x" that a matching beginning is not
    // enough.
    for (const char* bad : {"", "4", "yes", "on ", "auto4x"}) {
        // Set again for each word, because the accepted "Auto" above has changed it and one bad
        // write must not spoil the next check.
        untouched = Multisampling::Off;
        EXPECT_FALSE(eng::parseMultisampling(bad, &untouched)) << bad;
        EXPECT_EQ(untouched, Multisampling::Off) << "a refused word leaves the setting alone";
    }
}
