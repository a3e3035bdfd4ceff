/*
 * Builds a banner strip: a gradient label with a disc icon and a title in a row on top of it. The
 * label makes its gradient anew at each resize, while icon and title are child widgets that the
 * row layout places. The widgets belong to their Qt parents.
 */
#include "vantiro/shell/burner_banner.h"

#include "vantiro/core/twips.h"
#include "vantiro/shell/banner_picture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace vantiro::shell {

namespace {

// Scales the gradient with the banner's width.
class BannerLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // The text is empty because the title is a label of its own. The pixmap's size does not feed
    // back into the layout: the width policy is Ignored and the height fixed.
    setPixmap(bannerPicture(width(), height(), QString()));
  }
};

}  // namespace

BurnerBanner makeBurnerBanner(QWidget* parent, const QString& title, const QString& titleName,
                              const BurnerBannerLayout& layout) {
  using core::twipsToPixels;
  const int height = twipsToPixels(layout.heightTwips);
  BurnerBanner banner;
  banner.VantiroBanner = new BannerLabel(parent);
  banner.VantiroBanner->setObjectName("VantiroBanner");
  banner.VantiroBanner->setFixedHeight(height);
  banner.VantiroBanner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

  banner.picDataBurner = new QLabel(banner.VantiroBanner);
  banner.picDataBurner->setObjectName("picDataBurner");
  // The margin counts above and below: a height of 40 with a margin of 4 gives an icon of 32.
  const int icon = height - 2 * twipsToPixels(layout.pictureMarginTwips);
  banner.picDataBurner->setPixmap(QApplication::style()->standardIcon(QStyle::SP_DriveCDIcon).pixmap(icon, icon));

  banner.title = new QLabel(title, banner.VantiroBanner);
  banner.title->setObjectName(titleName);
  QFont font("Arial", 12);
  font.setBold(true);
  banner.title->setFont(font);
  banner.title->setStyleSheet("color: white; background: transparent;");

  auto* row = new QHBoxLayout(banner.VantiroBanner);
  const int side = twipsToPixels(layout.sideMarginTwips);
  row->setContentsMargins(side, 0, side, 0);
  row->addWidget(banner.picDataBurner);
  row->addSpacing(twipsToPixels(120));
  row->addWidget(banner.title, 1);
  return banner;
}

}  // namespace vantiro::shell
