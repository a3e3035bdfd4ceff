#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace vantiro::databurn {

// The banner across the top of the burner forms: the picture VantiroBanner
// with the form's picture picDataBurner and its title (Arial 12 bold) on it.
struct BurnerBanner {
  QLabel* VantiroBanner = nullptr;
  QLabel* picDataBurner = nullptr;
  QLabel* title = nullptr;
};
BurnerBanner makeBurnerBanner(QWidget* parent, const QString& title, const QString& titleName = QStringLiteral("Label1"));

}  // namespace vantiro::databurn
