/*
 * Paints the exam windows' backgrounds and picture-button faces, with most positions taken as
 * fractions of the target rectangle. Each background starts from Canvas, gets a gradient and then
 * translucent arcs; the login and main ones add shadowed titles. The button painters share one
 * path: Tile draws the face for the given state and returns its rectangle, and the symbol and
 * caption are placed relative to that, so they move with the face when it is pressed. They leave
 * their last pen, brush and font set on the caller's painter.
 */
#include "gui/Artwork.h"

#include "gui/toolkit/Fonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace quarnel::art {

namespace {

// A width or height below 1 is raised to 1, so 800 x 0 becomes 800 x 1, because QPainter cannot
// paint on a null pixmap.
QPixmap Canvas(QSize size) {
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    pm.fill(Qt::white);
    return pm;
}

// Soft concentric arcs in a corner: the common motif of the exam's pictures.
void Arcs(QPainter& p, QPointF centre, qreal from, qreal step, int count, QColor colour) {
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i) {
        // The innermost ring is the strongest: with a count of 7, alpha falls from 0.38 at i = 0
        // to 0.14 at i = 6. A count above 22 would push the first ring's alpha past 1.
        colour.setAlphaF(0.10 + 0.04 * (count - i));
        p.setPen(QPen(colour, 2.0));
        const qreal radius = from + step * i;
        // Full circles are drawn; they look like arcs because the callers put the centre near a
        // corner and the pixmap's edge cuts off the rest.
        p.drawEllipse(centre, radius, radius);
    }
}

// The translucent black copy, shifted by 2 pixels, has to be drawn first so that the coloured text
// covers it and only a shadow shows.
void Title(QPainter& p, const QRectF& r, const QString& text, int pixels, QColor colour) {
    p.setFont(ui::Font("黑体", pixels));
    p.setPen(QColor(0, 0, 0, 60));
    p.drawText(r.translated(2, 2), Qt::AlignCenter, text);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// The face every picture button shares: a rounded tile whose colours follow the button state.
QRectF Tile(QPainter& p, const QRectF& r, ui::TGlyphState state, QColor base) {
    QColor top = base.lighter(135), bottom = base;
    if (state == ui::TGlyphState::Hot) top = top.lighter(112), bottom = bottom.lighter(115);
    if (state == ui::TGlyphState::Disabled) {
        // The grey replaces the base colour entirely. The green base (38, 132, 84) gives g = 92,
        // so the top is 132. A base with g above 215 would make g + 40 exceed 255, which is no
        // valid QColor component.
        const int g = qGray(base.rgb());
        top = QColor(g + 40, g + 40, g + 40);
        bottom = QColor(g, g, g);
    }
    const qreal shift = state == ui::TGlyphState::Down ? 2.0 : 0.0;
    // Pressing moves the face by 2 pixels both ways without resizing it. The wider margins at the
    // right and bottom leave room for the shadow.
    QRectF face = r.adjusted(3 + shift, 3 + shift, -3 + shift, -5 + shift);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, state == ui::TGlyphState::Down ? 30 : 60));
    // The shift is taken back out of the shadow's offset, so the shadow stays in the same place in
    // every state and the pressed face sinks towards it.
    p.drawRoundedRect(face.translated(2 - shift, 3 - shift), 12, 12);
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(QPen(bottom.darker(130), 1.2));
    p.drawRoundedRect(face, 12, 12);
    return face;
}

QColor Ink(ui::TGlyphState state) {
    return state == ui::TGlyphState::Disabled ? QColor(235, 235, 235) : QColor(Qt::white);
}

void Caption(QPainter& p, const QRectF& face, const QString& text, ui::TGlyphState state, qreal height) {
    p.setFont(ui::Font("黑体", static_cast<int>(height)));
    p.setPen(Ink(state));
    // The text box is 1.5 heights tall and ends 0.2 heights above the face's bottom edge. For a
    // height of 20 it runs from 34 to 4 pixels above that edge.
    p.drawText(QRectF(face.left(), face.bottom() - height * 1.7, face.width(), height * 1.5), Qt::AlignCenter,
               text);
}

}  // namespace

QPixmap LoginBackground(QSize size) {
    QPixmap pm = Canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(18, 74, 140));
    sky.setColorAt(0.55, QColor(64, 140, 205));
    sky.setColorAt(1, QColor(205, 228, 245));
    p.fillRect(r, sky);
    Arcs(p, QPointF(r.width() * 0.92, r.height() * 0.08), 60, 38, 7, Qt::white);
    Arcs(p, QPointF(r.width() * 0.04, r.height() * 1.02), 80, 44, 6, Qt::white);
    // The layout is designed for 792 x 598, the login window's fixed size, where both factors are
    // 1. The card then covers x 200 to 592 and y 318 to 474, which encloses the labels, number box
    // and buttons that TLoginWindow places by hand. Moving those means moving the card too.
    const qreal sx = r.width() / 792.0, sy = r.height() / 598.0;
    Title(p, QRectF(0, 90 * sy, r.width(), 70 * sy), QStringLiteral("QUARNEL 无纸化考试系统"),
          static_cast<int>(40 * sy), Qt::white);
    Title(p, QRectF(0, 160 * sy, r.width(), 40 * sy), QStringLiteral("Halvarn 考试服务"),
          static_cast<int>(20 * sy), QColor(220, 236, 250));
    // The card behind the number entry and the two buttons, light so the red prompts read well.
    const QRectF card(200 * sx, 318 * sy, 392 * sx, 156 * sy);
    p.setPen(QPen(QColor(255, 255, 255, 230), 1.5));
    p.setBrush(QColor(250, 252, 255, 235));
    p.drawRoundedRect(card, 14, 14);
    return pm;
}

QPixmap ExamTypeBackground(QSize size) {
    QPixmap pm = Canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(16, 40, 72));
    g.setColorAt(1, QColor(30, 78, 120));
    p.fillRect(r, g);
    Arcs(p, QPointF(r.width(), 0), 40, 26, 6, QColor(120, 200, 255));
    return pm;
}

QPixmap MainBackground(QSize size) {
    QPixmap pm = Canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(22, 86, 156));
    sky.setColorAt(0.45, QColor(90, 160, 215));
    sky.setColorAt(1, QColor(232, 242, 250));
    p.fillRect(r, sky);
    Arcs(p, QPointF(r.width() * 0.95, r.height() * 0.05), 70, 46, 8, Qt::white);
    Arcs(p, QPointF(r.width() * 0.02, r.height() * 0.98), 90, 50, 7, Qt::white);
    // Beyond its radius the gradient keeps its last stop, which has alpha 0, so filling the whole
    // rectangle brightens only the middle.
    QRadialGradient glow(r.center(), r.width() * 0.45);
    glow.setColorAt(0, QColor(255, 255, 255, 90));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, glow);
    // The title's size is 6.5 % of the height but never under 24 pixels; the minimum takes effect
    // below a height of about 370.
    Title(p, QRectF(0, r.height() * 0.05, r.width(), r.height() * 0.12), QStringLiteral("Quarnel 一级考试"),
          static_cast<int>(std::max(24.0, r.height() * 0.065)), Qt::white);
    return pm;
}

void PaintObjectiveButton(QPainter& p, const QRectF& r, ui::TGlyphState state) {
    const QRectF face = Tile(p, r, state, QColor(38, 132, 84));
    // A sheet with ticked answer boxes.
    const QRectF sheet(face.center().x() - face.width() * 0.22, face.top() + face.height() * 0.12,
                       face.width() * 0.44, face.height() * 0.5);
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.setBrush(Ink(state));
    p.drawRoundedRect(sheet, 3, 3);
    const QColor mark = state == ui::TGlyphState::Disabled ? QColor(150, 150, 150) : QColor(38, 132, 84);
    for (int i = 0; i < 3; ++i) {
        const qreal y = sheet.top() + sheet.height() * (0.2 + 0.28 * i);
        // Both sides come from the sheet's width, so the box stays square whatever the proportions
        // of the button. Only its row position, at 0.20, 0.48 or 0.76, follows the height.
        const QRectF box(sheet.left() + sheet.width() * 0.14, y, sheet.width() * 0.16, sheet.width() * 0.16);
        p.setPen(QPen(mark, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        p.drawLine(QPointF(box.right() + 5, box.center().y()), QPointF(sheet.right() - 6, box.center().y()));
        // The first and last rows get a tick, while the middle box stays empty.
        if (i != 1) {
            p.setPen(QPen(QColor(220, 40, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
            // The two strokes meet 3 pixels below the box's centre, and the second runs 3 pixels
            // out past the top right corner.
            p.drawLine(box.bottomLeft() + QPointF(1, -box.height() * 0.5), box.center() + QPointF(0, 3));
            p.drawLine(box.center() + QPointF(0, 3), box.topRight() + QPointF(3, -3));
        }
    }
    Caption(p, face, QStringLiteral("客观题"), state, face.height() * 0.16);
}

void PaintOperationButton(QPainter& p, const QRectF& r, ui::TGlyphState state) {
    const QRectF face = Tile(p, r, state, QColor(196, 110, 24));
    // A desktop window with a document and a cursor.
    const QRectF win(face.center().x() - face.width() * 0.27, face.top() + face.height() * 0.13,
                     face.width() * 0.54, face.height() * 0.46);
    p.setPen(QPen(QColor(0, 0, 0, 50), 1));
    p.setBrush(Ink(state));
    p.drawRoundedRect(win, 3, 3);
    const QColor bar = state == ui::TGlyphState::Disabled ? QColor(150, 150, 150) : QColor(40, 90, 170);
    p.setBrush(bar);
    p.drawRect(QRectF(win.left(), win.top(), win.width(), win.height() * 0.18));
    p.setPen(QPen(bar, 1.5));
    for (int i = 0; i < 3; ++i) {
        const qreal y = win.top() + win.height() * (0.38 + 0.18 * i);
        // The last line ends 12 pixels shorter than the others, like the end of a paragraph.
        p.drawLine(QPointF(win.left() + 6, y), QPointF(win.right() - (i == 2 ? 18 : 6), y));
    }
    QPainterPath arrow;
    // The cursor's offsets are in fixed pixels and do not scale with the button. Its tip lies 10
    // left of and 12 above the window's corner, so the shape reaches 2 pixels past the right edge
    // and 7 below the bottom.
    const QPointF a = win.bottomRight() - QPointF(10, 12);
    arrow.moveTo(a);
    arrow.lineTo(a + QPointF(0, 16));
    arrow.lineTo(a + QPointF(4, 12));
    arrow.lineTo(a + QPointF(8, 19));
    arrow.lineTo(a + QPointF(10, 18));
    arrow.lineTo(a + QPointF(7, 11));
    arrow.lineTo(a + QPointF(12, 11));
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    Caption(p, face, QStringLiteral("操作题"), state, face.height() * 0.16);
}

void PaintTypingButton(QPainter& p, const QRectF& r, ui::TGlyphState state) {
    const QRectF face = Tile(p, r, state, QColor(44, 96, 178));
    // A keyboard.
    const QRectF kb(face.left() + face.width() * 0.16, face.top() + face.height() * 0.22, face.width() * 0.68,
                    face.height() * 0.36);
    p.setPen(QPen(QColor(0, 0, 0, 50), 1));
    p.setBrush(Ink(state));
    p.drawRoundedRect(kb, 4, 4);
    const QColor key = state == ui::TGlyphState::Disabled ? QColor(170, 170, 170) : QColor(44, 96, 178);
    p.setPen(Qt::NoPen);
    p.setBrush(key);
    // The divisor makes the shifted rows fit: the last key of the third row ends at 0.5 + 6 x 1.1
    // + 2 x 0.3 + 0.85 = 8.55 key widths out of 8.6. More columns or a larger shift need a larger
    // divisor.
    const qreal kw = kb.width() / 8.6, kh = kb.height() / 4.6;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 7; ++col)
            p.drawRoundedRect(QRectF(kb.left() + kw * (0.5 + col * 1.1) + row * kw * 0.3,
                                     kb.top() + kh * (0.5 + row * 1.3), kw * 0.85, kh * 0.9),
                              1.5, 1.5);
    p.drawRoundedRect(QRectF(kb.left() + kw * 2, kb.top() + kh * 3.55, kw * 4.6, kh * 0.8), 1.5, 1.5);
    Caption(p, face, QStringLiteral("打字题"), state, face.height() * 0.15);
}

void PaintHandInButton(QPainter& p, const QRectF& r, ui::TGlyphState state) {
    const QRectF face = Tile(p, r, state, QColor(190, 40, 40));
    // A paper going up into a tray, and the word.
    const qreal h = face.height();
    // Everything is measured in face heights, so the paper keeps its shape on a wide button. With
    // h = 100 it lies 35 to 83 from the left and 18 to 80 from the top.
    const QRectF paper(face.left() + h * 0.35, face.top() + h * 0.18, h * 0.48, h * 0.62);
    p.setPen(QPen(QColor(0, 0, 0, 50), 1));
    p.setBrush(Ink(state));
    p.drawRect(paper);
    p.setPen(QPen(QColor(190, 40, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = paper.center();
    // Subtracting from y goes up the screen, so the shaft's upper end is c - (0, 0.16h), where
    // both strokes of the arrowhead start.
    p.drawLine(c + QPointF(0, h * 0.16), c - QPointF(0, h * 0.16));
    p.drawLine(c - QPointF(0, h * 0.16), c + QPointF(-h * 0.1, -h * 0.05));
    p.drawLine(c - QPointF(0, h * 0.16), c + QPointF(h * 0.1, -h * 0.05));
    p.setFont(ui::Font("黑体", static_cast<int>(h * 0.46)));
    p.setPen(Ink(state));
    // The word's area starts 0.15h right of the paper and ends 0.1h before the face's right edge,
    // which together make the 0.25h taken off the width.
    p.drawText(
        QRectF(paper.right() + h * 0.15, face.top(), face.right() - paper.right() - h * 0.25, face.height()),
        Qt::AlignCenter, QStringLiteral("交 卷"));
}

}  // namespace quarnel::art
