// Edge bleeding: what keeps linear filtering from darkening the rims of transparent pictures,
// and the PNG chunk by which a picture file says it has been bled already.
//
// Linear filtering mixes a texel with its neighbours, colour and alpha separately. A fully
// transparent texel usually holds black, which would darken the rim of every picture; bleeding
// gives each one next to a visible texel the mean colour of its visible neighbours (alpha stays
// 0, so nothing shows where nothing was). One ring is enough: filtering reaches one texel out.
//
// The asset generator bleeds every picture as it writes it and marks the file with
// kBledEdgesChunk, so the game uploads those texels as they are; a picture without the mark
// (made by another program) is bled when it is uploaded. This file is shared by both sides and
// needs nothing but the C++ library.
#pragma once

#include <cstdint>

namespace eng {

// Reads `in` and writes `out`, both w x h straight RGBA bytes that do not overlap; true when
// every texel is opaque.
bool bleedTransparentEdges(const uint8_t* in, int w, int h, uint8_t* out);

// The type of an empty PNG chunk that promises "the transparent texels already hold their
// bleed". Ancillary and private (lower-case first two letters), so every decoder skips it;
// unsafe to copy (upper-case last letter), so an editor that changes the pixels drops it rather
// than carry a promise that no longer holds.
inline constexpr char kBledEdgesChunk[5] = "blED";

}  // namespace eng
