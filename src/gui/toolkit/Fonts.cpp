#include "gui/toolkit/Fonts.h"

#include <QFontDatabase>

namespace quarnel::ui {

namespace {
// Serif stand-ins for the song typefaces, sans for the rest; each list ends in families that cover Latin
// only, so a machine without CJK fonts still shows the Latin text.
const QStringList kSerif = {"Noto Serif CJK SC", "Source Han Serif SC", "AR PL UMing CN",
                            "Noto Sans CJK SC",  "WenQuanYi Zen Hei",   "DejaVu Serif"};
const QStringList kSans = {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Zen Hei",
                           "Droid Sans Fallback", "DejaVu Sans"};

QStringList Installed(const QStringList& wanted) {
    const QStringList have = QFontDatabase::families();
    QStringList out;
    for (const QString& f : wanted)
        if (have.contains(f, Qt::CaseInsensitive)) out << f;
    // Nothing installed: let fontconfig pick by the first name.
    if (out.isEmpty()) out << wanted.front();
    return out;
}
}  // namespace

QStringList FontFamilies(const std::string& designName) {
    const QString name = QString::fromStdString(designName);
    const bool serif = name == QStringLiteral("宋体") || name == QStringLiteral("新宋体") ||
                       name.compare(QStringLiteral("SimSun"), Qt::CaseInsensitive) == 0;
    return Installed(serif ? kSerif : kSans);
}

QFont Font(const std::string& designName, int pixelSize) {
    QFont f;
    f.setFamilies(FontFamilies(designName));
    f.setPixelSize(pixelSize);
    return f;
}

}  // namespace quarnel::ui
