// The exam windows' pictures, painted in code so that they stay sharp at any size.
#pragma once

#include "gui/toolkit/PictureButton.h"

#include <QPixmap>

namespace quarnel::art {

QPixmap LoginBackground(QSize size);
QPixmap ExamTypeBackground(QSize size);
QPixmap MainBackground(QSize size);

// The four picture buttons of the main window.
void PaintObjectiveButton(QPainter& p, const QRectF& r, ui::TGlyphState state);
void PaintOperationButton(QPainter& p, const QRectF& r, ui::TGlyphState state);
void PaintTypingButton(QPainter& p, const QRectF& r, ui::TGlyphState state);
void PaintHandInButton(QPainter& p, const QRectF& r, ui::TGlyphState state);

}  // namespace quarnel::art
