#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace vantiro::shell {

// The banner across the top of the burner forms: the gradient picture
// VantiroBanner with the form's picture picDataBurner and its title
// (Arial 12 bold, white) on it.
struct BurnerBanner {
  QLabel* VantiroBanner = nullptr;
  QLabel* picDataBurner = nullptr;
  QLabel* title = nullptr;
};

// What differs between the forms: the banner's height, the space left and
// right of its row, and the space above and below the picture (all in twips).
struct BurnerBannerLayout {
  int heightTwips = 800;
  int sideMarginTwips = 90;
  int pictureMarginTwips = 90;
};

BurnerBanner makeBurnerBanner(QWidget* parent, const QString& title, const QString& titleName = QStringLiteral("Label1"),
                              const BurnerBannerLayout& layout = {});

}  // namespace vantiro::shell
