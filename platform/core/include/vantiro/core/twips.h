#pragma once

namespace vantiro::core {

// Window sizes and positions are kept in twips, at a fixed 15 twips per pixel.
inline constexpr int kTwipsPerPixel = 15;

// Rounds to the nearest integer, halves to the even neighbour.
double roundHalfEven(double value);

int twipsToPixels(double twips);
double pixelsToTwips(int pixels);

}  // namespace vantiro::core
