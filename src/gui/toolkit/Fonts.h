// Fonts by the names the windows were designed with, mapped to installed families that cover CJK text.
#pragma once

#include <QFont>
#include <QStringList>

#include <string>

namespace quarnel::ui {

// The installed families, best first, that stand in for a design font name ("宋体", "MS Sans Serif",
// "Tahoma", ...). Unknown names get the sans-serif list.
QStringList FontFamilies(const std::string& designName);
// A font of the design name at a size in pixels.
QFont Font(const std::string& designName, int pixelSize);

}  // namespace quarnel::ui
