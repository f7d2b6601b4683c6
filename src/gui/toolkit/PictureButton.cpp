/*
 * Tracks whether the pointer is over the button, repaints at each crossing and hands the current
 * state to a painter callback that draws the whole face.
 */
#include "gui/toolkit/PictureButton.h"

#include <QPainter>

namespace quarnel::ui {

TPictureButton::TPictureButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void TPictureButton::SetGlyph(TGlyphPainter painter) {
    FGlyph = std::move(painter);
    update();
}

TGlyphState TPictureButton::State() const {
    // The order decides: a pressed button under the pointer is Down, not Hot, and a disabled one
    // is neither.
    if (!isEnabled()) return TGlyphState::Disabled;
    if (isDown()) return TGlyphState::Down;
    if (FHot) return TGlyphState::Hot;
    return TGlyphState::Up;
}

void TPictureButton::paintEvent(QPaintEvent*) {
    if (!FGlyph) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    FGlyph(p, QRectF(rect()), State());
}

void TPictureButton::enterEvent(QEnterEvent* event) {
    FHot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TPictureButton::leaveEvent(QEvent* event) {
    FHot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace quarnel::ui
