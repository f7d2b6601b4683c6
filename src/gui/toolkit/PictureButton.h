// A flat button that shows a picture only, in four states (up, disabled, down, hot).
#pragma once

#include <QAbstractButton>

#include <functional>

namespace quarnel::ui {

enum class TGlyphState { Up, Disabled, Down, Hot };
using TGlyphPainter = std::function<void(QPainter&, const QRectF&, TGlyphState)>;

class TPictureButton : public QAbstractButton {
  public:
    explicit TPictureButton(QWidget* parent = nullptr);
    void SetGlyph(TGlyphPainter painter);
    TGlyphState State() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    TGlyphPainter FGlyph;
    bool FHot = false;
};

}  // namespace quarnel::ui
