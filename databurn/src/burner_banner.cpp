/*
 * Builds the banner as one label that carries the icon and the title as child widgets in its own
 * row layout. The background is drawn anew on each resize, so it follows the width the form gives
 * it. The caller has to put the banner into a layout; the returned pointers are owned through Qt's
 * parent chain.
 */
#include "vantiro/databurn/burner_banner.h"

#include "vantiro/core/twips.h"
#include "vantiro/shell/banner_picture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace vantiro::databurn {

namespace {

constexpr int kBannerTwips = 800;

// Scales the gradient with the banner's width.
class BannerLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    setPixmap(shell::bannerPicture(width(), height(), QString()));
  }
};

}  // namespace

BurnerBanner makeBurnerBanner(QWidget* parent, const QString& title, const QString& titleName) {
  BurnerBanner banner;
  banner.VantiroBanner = new BannerLabel(parent);
  banner.VantiroBanner->setObjectName("VantiroBanner");
  banner.VantiroBanner->setFixedHeight(core::twipsToPixels(kBannerTwips));
  // With any other horizontal policy the pixmap set by the last resize would count as the label's
  // minimum width and keep the form from getting narrower again.
  banner.VantiroBanner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

  banner.picDataBurner = new QLabel(banner.VantiroBanner);
  banner.picDataBurner->setObjectName("picDataBurner");
  // 12 pixels less than the banner's height, which leaves 6 above and 6 below the vertically
  // centred icon.
  const int icon = core::twipsToPixels(kBannerTwips) - 12;
  banner.picDataBurner->setPixmap(QApplication::style()->standardIcon(QStyle::SP_DriveCDIcon).pixmap(icon, icon));

  banner.title = new QLabel(title, banner.VantiroBanner);
  banner.title->setObjectName(titleName);
  QFont font("Arial", 12);
  font.setBold(true);
  banner.title->setFont(font);
  banner.title->setStyleSheet("color: white; background: transparent;");

  auto* row = new QHBoxLayout(banner.VantiroBanner);
  row->setContentsMargins(6, 0, 6, 0);
  row->addWidget(banner.picDataBurner);
  row->addSpacing(8);
  row->addWidget(banner.title, 1);
  return banner;
}

}  // namespace vantiro::databurn
