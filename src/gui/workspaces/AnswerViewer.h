// The answer viewer: the standard answer and note of one objective question, or a graded list of grade
// points with a tick or a cross and the marks of each. Every call makes its own window, modal, freed after.
#pragma once

#include "common/Lines.h"
#include "exam/ObjectiveModel.h"
#include "gui/toolkit/Windows.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <memory>
#include <string>

namespace quarnel {

class TAnswerViewer : public ui::TFixedDialog {
  public:
    explicit TAnswerViewer(QWidget* parent = nullptr);

    // Standard-answer mode: the answer digits as letters and the question's note from the candidate
    // database. Returns when the window has been closed.
    static void ShowForm(TExamData& exam, PNode n);
    // Grade-list mode: every line parsed with the separator, its verdict and marks, and their sum.
    // A line that does not parse raises before the window shows. The list is only read.
    static void ShowForm(const TStrings& strings, char chr);

    // The two modes' windows, filled but not shown.
    static std::unique_ptr<TAnswerViewer> ForNode(TExamData& exam, const node& n);
    static std::unique_ptr<TAnswerViewer> ForGrades(const TStrings& strings, char chr);

    QFrame* Panel1;
    QLabel* lblCaption;
    QLabel* lblAnswer;
    QLabel* imgOk;
    QLabel* imgError;
    QTableWidget* grdAnswer;
    QPlainTextEdit* memoComment;
    QFrame* Panel2;
    QPushButton* btnClose;

    void btnExitClick();
    // Draws over a cell after the grid's own drawing: centred headings, and the tick or cross for the
    // verdict column.
    void grdAnswerDrawCell(QPainter& canvas, int ACol, int ARow, const QRect& Rect);

    // The text of a cell (the grid's Cells[ACol, ARow]).
    QString Cell(int ACol, int ARow) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void SetCell(int ACol, int ARow, const QString& text);
};

// Marks in tenths as the viewer shows them: one digit after the decimal point.
std::string FormatMark(double marks);

}  // namespace quarnel
