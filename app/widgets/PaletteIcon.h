// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

namespace kubrio::widgets {

// An SVG icon whose "currentColor" is the application palette's text colour at the moment it is
// drawn, so that the line icons stay visible when the desktop turns dark.
QIcon paletteIcon(const QString& svgPath);

}  // namespace kubrio::widgets
