#pragma once

#include <QColor>

#include <cstdint>

namespace vantiro::forms {

// Colours are passed around as 24-bit 0x00BBGGRR values (red in the low byte).
QColor colorFromBgr(std::uint32_t bgr);
std::uint32_t bgrFromColor(const QColor& color);

}  // namespace vantiro::forms
