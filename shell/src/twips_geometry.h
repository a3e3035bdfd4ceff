#pragma once

#include "vantiro/core/twips.h"

#include <QRect>
#include <QWidget>

namespace vantiro::shell {

// Places a control by its design-time rectangle in twips.
inline void placeInTwips(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(core::twipsToPixels(left), core::twipsToPixels(top), core::twipsToPixels(width),
                       core::twipsToPixels(height));
}

}  // namespace vantiro::shell
