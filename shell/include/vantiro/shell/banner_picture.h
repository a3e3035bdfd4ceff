#pragma once

#include <QPixmap>
#include <QString>

namespace vantiro::shell {

// The decorative banner across the top of the shell's small dialogs: the
// program's name on a blue gradient, `width` × `height` pixels.
QPixmap bannerPicture(int width, int height, const QString& text = QStringLiteral("Vantiro"));

}  // namespace vantiro::shell
