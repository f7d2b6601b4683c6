/*
 * Builds one dialog with two faces: a text note under the answer letters of a question, or a table
 * of graded points under their total. The constructor creates the widgets for both, and ForNode or
 * ForGrades then shows one of the two middle widgets, hides the other and fills it. ShowForm runs
 * the result modally and frees it afterwards. The table stores its verdicts as words, and a
 * delegate calls back into the form to paint a tick or a cross in their place, so the words
 * written and the words compared must stay the same.
 */
#include "gui/workspaces/AnswerViewer.h"

#include "grading/GradeValues.h"

#include "common/GradeLines.h"
#include "exam/PaperAccess.h"
#include "gui/toolkit/Fonts.h"
#include "gui/toolkit/MessageBox.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cstdio>

namespace quarnel {

namespace {
constexpr int kOuterWidth = 490;
constexpr int kOuterHeight = 375;
constexpr int kPanelTop = 57;
constexpr int kPanelBottom = 41;

QPixmap Glyph(bool right) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (right) {
        p.setPen(QPen(QColor(0, 150, 40), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    } else {
        p.setPen(QPen(QColor(215, 25, 25), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    }
    return pm;
}

// The grid's own drawing of a cell, then the window's handler over it.
class TCellPainter : public QStyledItemDelegate {
  public:
    // The grid becomes the delegate's parent and frees it, as setItemDelegate takes no ownership.
    // The grid must therefore exist before the delegate is made.
    explicit TCellPainter(TAnswerViewer& form) : QStyledItemDelegate(form.grdAnswer), FForm(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // The handler changes font and pen, which would otherwise carry over into the cells
        // painted next.
        painter->save();
        FForm.grdAnswerDrawCell(*painter, index.column(), index.row(), option.rect);
        painter->restore();
    }

  private:
    TAnswerViewer& FForm;
};
}  // namespace

// Takes whole marks, not tenths: callers divide by 10 first, so 25 tenths arrive as 2.5.
std::string FormatMark(double marks) { return CFormat(marks, std::chars_format::fixed, 1); }

TAnswerViewer::TAnswerViewer(QWidget* parent) : ui::TFixedDialog(parent) {
    setObjectName("frmDispAnswer");
    // Replaces the whole set of flags, so the plain title bar the base class asked for is named
    // again beside the topmost flag.
    setWindowFlags(ui::PlainTitleBar(Qt::Dialog) | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("试题答案："));
    setFont(ui::Font("MS Sans Serif", 11));
    // The client area is the outer size less an allowance for the frame: 490 - 8 = 482 wide and
    // 375 - 30 = 345 high.
    setFixedSize(kOuterWidth - 8, kOuterHeight - 30);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    lblCaption = new QLabel(QStringLiteral("标准答案："), Panel1);
    lblCaption->setObjectName("lblCaption");
    lblCaption->setGeometry(16, 16, 121, 20);
    lblCaption->setFont(ui::Font("MS Sans Serif", 16));
    lblAnswer = new QLabel(Panel1);
    lblAnswer->setObjectName("lblAnswer");
    lblAnswer->setGeometry(128, 16, 201, 20);
    lblAnswer->setFont(ui::Font("MS Sans Serif", 16));
    imgOk = new QLabel(Panel1);
    imgOk->setObjectName("imgOk");
    imgOk->setPixmap(Glyph(true));
    imgOk->resize(16, 16);
    // Both picture labels stay hidden; they only hold the pixmaps that grdAnswerDrawCell paints
    // into the table.
    imgOk->hide();
    imgError = new QLabel(Panel1);
    imgError->setObjectName("imgError");
    imgError->setPixmap(Glyph(false));
    imgError->resize(16, 16);
    imgError->hide();

    const QColor buttonFace = palette().color(QPalette::Button);
    grdAnswer = new QTableWidget(this);
    grdAnswer->setObjectName("grdAnswer");
    grdAnswer->setColumnCount(4);
    grdAnswer->setRowCount(1);
    grdAnswer->horizontalHeader()->hide();
    grdAnswer->verticalHeader()->hide();
    grdAnswer->verticalHeader()->setDefaultSectionSize(22);
    grdAnswer->horizontalHeader()->setMinimumSectionSize(8);
    // The columns take 35 + 264 + 84 + 54 = 437 of the 482 pixels, which leaves 45 for the frame
    // and a vertical scroll bar.
    const int widths[] = {35, 264, 84, 54};
    for (int c = 0; c < 4; ++c) grdAnswer->setColumnWidth(c, widths[c]);
    grdAnswer->setShowGrid(true);
    grdAnswer->setFrameShape(QFrame::Box);
    grdAnswer->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grdAnswer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAnswer->setFont(ui::Font("宋体", 13));
    QPalette gp = grdAnswer->palette();
    gp.setColor(QPalette::Base, buttonFace);
    grdAnswer->setPalette(gp);
    grdAnswer->setItemDelegate(new TCellPainter(*this));

    memoComment = new QPlainTextEdit(this);
    memoComment->setObjectName("memoComment");
    memoComment->setReadOnly(true);
    memoComment->setFont(ui::Font("宋体", 16));
    QPalette mp = memoComment->palette();
    mp.setColor(QPalette::Base, buttonFace);
    memoComment->setPalette(mp);

    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    btnClose = new QPushButton(QStringLiteral("关闭"), Panel2);
    btnClose->setObjectName("btnClose");
    btnClose->setGeometry(376, 8, 75, 25);
    connect(btnClose, &QPushButton::clicked, this, [this] { ui::Guard([this] { btnExitClick(); }); });

    ui::CentreOver(this, ui::MainWindow());
}

void TAnswerViewer::resizeEvent(QResizeEvent* event) {
    ui::TFixedDialog::resizeEvent(event);
    Panel1->setGeometry(0, 0, width(), kPanelTop);
    Panel2->setGeometry(0, height() - kPanelBottom, width(), kPanelBottom);
    // The table and the note share one rectangle, as only one of them is visible in either mode.
    // At the fixed size it starts at 57 and is 345 - 57 - 41 = 247 high.
    const QRect between(0, kPanelTop, width(), height() - kPanelTop - kPanelBottom);
    grdAnswer->setGeometry(between);
    memoComment->setGeometry(between);
}

QString TAnswerViewer::Cell(int ACol, int ARow) const {
    // QTableWidget takes the row first, the reverse of this method's order. A cell that was never
    // set has no item and reads as empty text.
    const QTableWidgetItem* item = grdAnswer->item(ARow, ACol);
    return item ? item->text() : QString();
}

void TAnswerViewer::SetCell(int ACol, int ARow, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Headings are enabled but not selectable. The table owns the item from setItem on and deletes
    // the one it replaces.
    if (ARow == 0) item->setFlags(Qt::ItemIsEnabled);
    grdAnswer->setItem(ARow, ACol, item);
}

std::unique_ptr<TAnswerViewer> TAnswerViewer::ForNode(TExamData& exam, const node& n) {
    auto form = std::make_unique<TAnswerViewer>();
    form->memoComment->show();
    form->grdAnswer->hide();
    // Answer digits 1..4 are 16 code points below the letters A..D.
    QString answer;
    // For example '1' is 49, and 49 + 16 = 65 is 'A', so "13" is shown as "AC".
    for (QChar c : QString::fromStdString(n.stda)) answer += QChar(c.unicode() + 16);
    form->lblAnswer->setText(answer);

    // Without a note the text field stays empty and the window still opens.
    if (const std::optional<std::string> note = QuestionNote(exam, n.st_no))
        form->memoComment->setPlainText(QString::fromStdString(*note));
    return form;
}

std::unique_ptr<TAnswerViewer> TAnswerViewer::ForGrades(const TStrings& strings, char chr) {
    // Parsed first, so a bad line leaves before any window exists.
    std::vector<TGradeInfo> grades;
    grades.reserve(strings.size());
    for (const std::string& line : strings) grades.push_back(ParseGradeInfo(line, chr));

    auto form = std::make_unique<TAnswerViewer>();
    form->memoComment->hide();
    form->grdAnswer->show();
    // One row more than there are grades: row 0 holds the headings, so the grade at index 0 lands
    // in row 1 and is numbered 1.
    form->grdAnswer->setRowCount(static_cast<int>(grades.size()) + 1);
    const char* headings[] = {"编号", "试题内容", "结果", "得分"};
    for (int c = 0; c < 4; ++c) form->SetCell(c, 0, QString::fromUtf8(headings[c]));

    // Summed in whole tenths and divided only for display, so no rounding builds up: points of 5,
    // 10 and 15 give 30, which is 3.0 marks.
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < grades.size(); ++i) {
        const TGradeInfo& g = grades[i];
        const int r = static_cast<int>(i) + 1;
        form->SetCell(0, r, QString::number(r) + QStringLiteral("、"));
        form->SetCell(1, r, QString::fromStdString(g.EQText));
        if (g.IsRight == kRight) {
            form->SetCell(2, r, QStringLiteral("正确"));
            form->SetCell(3, r,
                          QStringLiteral("+") + QString::fromStdString(FormatMark(g.Points / 10.0)) +
                              QStringLiteral("分"));
            sum += g.Points;
        } else {
            // Every verdict other than kRight ends here: it adds nothing to the sum, and its marks
            // cell stays blank whatever its points are.
            form->SetCell(2, r, QStringLiteral("错"));
            form->SetCell(3, r, QString());
        }
    }
    form->lblCaption->setText(QStringLiteral("本题得分："));
    form->lblAnswer->setText(QString::fromStdString(FormatMark(static_cast<double>(sum) / 10.0)) +
                             QStringLiteral("分"));
    return form;
}

void TAnswerViewer::ShowForm(TExamData& exam, PNode n) {
    if (!n) return;
    // The temporary pointer lives until the end of this statement, so the window outlasts its
    // modal loop and is destroyed right after it.
    ForNode(exam, *n)->ShowModal();
}

void TAnswerViewer::ShowForm(const TStrings& strings, char chr) { ForGrades(strings, chr)->ShowModal(); }

void TAnswerViewer::btnExitClick() { CloseModal(ui::mrOk); }

void TAnswerViewer::grdAnswerDrawCell(QPainter& canvas, int ACol, int ARow, const QRect& Rect) {
    const QColor brush = grdAnswer->palette().color(QPalette::Base);
    if (ARow == 0) {
        // Covers the heading that the delegate has already drawn, before it is drawn again in the
        // centre. Text 26 pixels wide in a cell of 84 starts (84 - 26) / 2 = 29 pixels in.
        canvas.fillRect(Rect, brush);
        const QString text = Cell(ACol, ARow);
        canvas.setFont(grdAnswer->font());
        canvas.setPen(grdAnswer->palette().color(QPalette::Text));
        const QFontMetrics fm(grdAnswer->font());
        const int left = Rect.left() + (Rect.width() - fm.horizontalAdvance(text)) / 2;
        const int top = Rect.top() + (Rect.height() - fm.height()) / 2;
        canvas.drawText(QRect(left, top, fm.horizontalAdvance(text), fm.height()),
                        Qt::AlignLeft | Qt::AlignTop, text);
        return;
    }
    // The other columns keep the table's own drawing.
    if (ACol != 2) return;
    // Hides the verdict word; the cell still holds it, and it selects the picture below.
    canvas.fillRect(Rect, brush);
    // Half of the 16-pixel picture is 8, and 9 sets it one pixel above the middle: in a rectangle
    // of 84 by 22 it is drawn at 34 across and 2 down.
    const QPoint at(Rect.left() + Rect.width() / 2 - 8, Rect.top() + Rect.height() / 2 - 9);
    const QString text = Cell(ACol, ARow);
    if (text == QStringLiteral("错"))
        canvas.drawPixmap(at, imgError->pixmap());
    else if (text == QStringLiteral("正确"))
        canvas.drawPixmap(at, imgOk->pixmap());
}

}  // namespace quarnel
