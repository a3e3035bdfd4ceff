// Drawing a menu's buttons into the subpicture pixel map.

#include <algorithm>
#include <new>
#include <utility>

#include "bmp_reader.h"
#include "notifier.h"
#include "subpicture.h"
#include "text_format.h"

namespace ostrevane {
namespace {

constexpr int32_t kMaskBitsPerPixel = 24;

// Mask colours (0x00BBGGRR) and the pixel values they draw.
int PixelOfMaskColor(uint32_t color) {
  switch (color) {
    case 0x000000: return kPixelBackground;
    case 0xFFFFFF: return kPixelPattern;
    case 0x0000FF: return kPixelEmphasis1;
    case 0xFF0000: return kPixelEmphasis2;
    default: return -1;
  }
}

SpuRect BoundingBox(int32_t buttonCount, const CDVDMenuButton* buttons) {
  SpuRect box{buttons[0].left, buttons[0].top, buttons[0].right, buttons[0].bottom};
  for (int32_t i = 1; i < buttonCount; ++i) {
    box.left = std::min<int32_t>(box.left, buttons[i].left);
    box.top = std::min<int32_t>(box.top, buttons[i].top);
    box.right = std::max<int32_t>(box.right, buttons[i].right);
    box.bottom = std::max<int32_t>(box.bottom, buttons[i].bottom);
  }
  // Both interlaced fields get the same number of lines.
  if (box.top % 2 != 0) {
    --box.top;
  }
  if (box.Height() % 2 != 0) {
    ++box.bottom;
  }
  return box;
}

void DrawRectangle(const CDVDMenuButton& button, const SpuRect& box, std::vector<uint8_t>& map) {
  if (button.right < button.left || button.bottom < button.top) {
    return;  // an empty rectangle draws nothing
  }
  const int32_t width = box.Width();
  for (int32_t y = button.top; y <= button.bottom; ++y) {
    uint8_t* row = map.data() + static_cast<size_t>(y - box.top) * static_cast<size_t>(width);
    std::fill(row + (button.left - box.left), row + (button.right - box.left) + 1, kPixelPattern);
  }
}

// The bitmap is read again here, since it may have changed since the button
// was set: it must still be 24-bit and of the size stored with the button, or
// it would not fit the box.
int32_t DrawMask(const CDVDMenuButton& button, const SpuRect& box, std::vector<uint8_t>& map) {
  BmpImage image;
  if (!LoadBmp(button.maskFile, image, true) || image.bitsPerPixel != kMaskBitsPerPixel ||
      image.width != button.right - button.left || image.height != button.bottom - button.top) {
    return kErrMaskBitmap;
  }
  const int32_t width = box.Width();
  bool reported = false;
  for (int32_t y = 0; y < image.height; ++y) {
    uint8_t* row = map.data() + static_cast<size_t>(button.top - box.top + y) * static_cast<size_t>(width);
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t color = image.ColorAt(x, y);
      int pixel = PixelOfMaskColor(color);
      if (pixel < 0) {
        pixel = kPixelBackground;
        if (!reported) {
          reported = true;
          Notify(FormatText(u"Invalid color: [%08X] at [%d,%d], in file\n%s\n",
                            {int64_t{color}, int64_t{x}, int64_t{y}, std::u16string_view(button.maskFile)}));
        }
      }
      row[button.left - box.left + x] = static_cast<uint8_t>(pixel);
    }
  }
  return kOk;
}

}  // namespace

int32_t RenderButtonMask(int32_t buttonCount, const CDVDMenuButton* buttons, std::vector<uint8_t>* map,
                         SpuRect* rect) {
  if (buttons == nullptr || buttonCount < 1 || map == nullptr || rect == nullptr) {
    return kErrNullPointer;
  }
  const SpuRect box = BoundingBox(buttonCount, buttons);
  std::vector<uint8_t> pixels;
  try {
    pixels.assign(static_cast<size_t>(box.Width()) * static_cast<size_t>(box.Height()), kPixelBackground);
  } catch (const std::bad_alloc&) {
    return kErrMaskMapAlloc;
  }
  for (int32_t i = 0; i < buttonCount; ++i) {
    const CDVDMenuButton& button = buttons[i];
    if (button.kind == kButtonRectangle) {
      DrawRectangle(button, box, pixels);
    } else if (button.kind == kButtonMask) {
      const int32_t result = DrawMask(button, box, pixels);
      if (result != kOk) {
        return result;
      }
    }
  }
  *map = std::move(pixels);
  *rect = box;
  return kOk;
}

}  // namespace ostrevane
