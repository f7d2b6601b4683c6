/*
 * Shows the marks of a mock exam, section by section, with their total. On first showing, FormShow
 * reads the stored section texts once, splits them into lines and passes each section to a Show
 * method that fills its widgets and returns the marks for the sum. The detail buttons take another
 * path: they read the stored texts again, keep the lines belonging to their section and hand them
 * to the answer viewer. Lines must be parsed with the separator they were written with, so it
 * travels along with them.
 */
#include "gui/workspaces/ScoreReport.h"

#include "grading/GradeValues.h"

#include "common/GradeLines.h"
#include "gui/toolkit/Fonts.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/workspaces/AnswerViewer.h"
#include "session/RecordWrites.h"
#include "session/Sections.h"
#include "session/Totals.h"

#include <QPainter>
#include <QShowEvent>
#include <QToolButton>

#include <array>
#include <cstdio>

namespace quarnel {

namespace {
constexpr int kClientWidth = 700;
constexpr int kClientHeight = 502;
constexpr int kBarHeight = 41;

// A 16 x 16 tick or cross, and its greyed copy beside it.
QPixmap MarkGlyphs(bool right) {
    QPixmap pm(32, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    for (int copy = 0; copy < 2; ++copy) {
        const QColor colour =
            copy ? QColor(150, 150, 150) : (right ? QColor(0, 150, 40) : QColor(215, 25, 25));
        // Shifts the whole drawing by one glyph width for the second copy, so both halves have the
        // same shape.
        const double x = copy * 16.0;
        if (right) {
            p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(
                QPolygonF({QPointF(x + 2.5, 8.5), QPointF(x + 6.5, 12.5), QPointF(x + 13.5, 3.5)}));
        } else {
            p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(x + 3.5, 3.5), QPointF(x + 12.5, 12.5));
            p.drawLine(QPointF(x + 12.5, 3.5), QPointF(x + 3.5, 12.5));
        }
    }
    return pm;
}

// Captions end at 16 + 185 = 201 and ScoreLabel starts at 216, so the numbers line up 15 pixels to
// the right of them.
QLabel* RightLabel(QWidget* parent, const char* name, int top, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    l->setGeometry(16, top, 185, 16);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel* ScoreLabel(QWidget* parent, const char* name, int top) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(216, top, 57, 16);
    return l;
}

// Keeps the order and the count of the lines, one record for each.
std::vector<TScoreInfo> Parse(const TStrings& lines, char separator) {
    std::vector<TScoreInfo> out;
    out.reserve(lines.size());
    for (const std::string& line : lines) out.push_back(ParseScoreInfo(line, separator));
    return out;
}

QString Points(const std::string& number) { return QString::fromStdString(number) + QStringLiteral("分"); }
}  // namespace

// Fixed notation with one decimal, so 7 reads as 7.0.
std::string FormatScore(float value) {
    return CFormat(static_cast<double>(value), std::chars_format::fixed, 1);
}

TScoreReport::TScoreReport(TExamData& exam, QWidget* parent) : ui::TFixedDialog(parent), FData(exam) {
    setObjectName("ScoreForm");
    setWindowTitle(QStringLiteral("成绩"));
    setFixedSize(kClientWidth, kClientHeight);

    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(0, 0, kClientWidth, kBarHeight);
    Label18 = new QLabel(QStringLiteral("模拟考试成绩："), Panel2);
    Label18->setObjectName("Label18");
    Label18->setFont(ui::Font("MS Sans Serif", 19));
    Label18->move(16, 8);
    Label18->adjustSize();
    lblTotal = new QLabel(Panel2);
    lblTotal->setObjectName("lblTotal");
    lblTotal->setFont(ui::Font("MS Sans Serif", 16));
    lblTotal->setGeometry(200, 8, 300, 24);

    pnlMain = new QFrame(this);
    pnlMain->setObjectName("pnlMain");
    // The bars at top and bottom take 41 each, which leaves 502 - 82 = 420 for the marks.
    pnlMain->setGeometry(0, kBarHeight, kClientWidth, kClientHeight - 2 * kBarHeight);
    pnlMain->setFont(ui::Font("MS Sans Serif", 13));
    gbSingle = new QGroupBox(pnlMain);
    gbSingle->setObjectName("gbSingle");
    gbSingle->setGeometry(8, 7, 683, 162);
    gbMulti = new QGroupBox(pnlMain);
    gbMulti->setObjectName("gbMulti");
    gbMulti->setGeometry(8, 176, 681, 73);

    lblTypeName = RightLabel(pnlMain, "lblTypeName", 256, "打字题得分：");
    Label1 = RightLabel(pnlMain, "Label1", 288, "Windows操作题得分：");
    Label2 = RightLabel(pnlMain, "Label2", 320, "Word操作题得分：");
    Label3 = RightLabel(pnlMain, "Label3", 352, "Excel操作题得分：");
    Label5 = RightLabel(pnlMain, "Label5", 384, "PowerPoint操作题得分：");
    lblType = ScoreLabel(pnlMain, "lblType", 256);
    lblWin = ScoreLabel(pnlMain, "lblWin", 288);
    lblWord = ScoreLabel(pnlMain, "lblWord", 320);
    lblExcel = ScoreLabel(pnlMain, "lblExcel", 352);
    lblPpt = ScoreLabel(pnlMain, "lblPpt", 384);

    // Builds one detail button for a row and binds it to a member function. The button is 24 high
    // against the label's 16, so top - 4 centres it on the row: 284 to 308 around 288 to 304.
    auto detail = [this](const char* name, int top, void (TScoreReport::*click)()) {
        auto* b = new QPushButton(QStringLiteral("详细得分"), pnlMain);
        b->setObjectName(name);
        b->setGeometry(280, top - 4, 65, 24);
        connect(b, &QPushButton::clicked, this,
                [this, click] { ui::Guard([this, click] { (this->*click)(); }); });
        return b;
    };
    btnWin = detail("btnWin", 288, &TScoreReport::btnWinClick);
    btnWord = detail("btnWord", 320, &TScoreReport::btnWordClick);
    btnExcel = detail("btnExcel", 352, &TScoreReport::btnExcelClick);
    btnPpt = detail("btnPpt", 384, &TScoreReport::btnPptClick);

    // These two labels are never laid out for the user; hidden, they only hold the glyph strips
    // that ShowObjectiveMarks cuts from.
    Image1 = new QLabel(pnlMain);
    Image1->setObjectName("Image1");
    Image1->setPixmap(MarkGlyphs(true));
    Image1->resize(32, 16);
    Image1->hide();
    Image2 = new QLabel(pnlMain);
    Image2->setObjectName("Image2");
    Image2->setPixmap(MarkGlyphs(false));
    Image2->resize(32, 16);
    Image2->hide();

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, kClientHeight - kBarHeight, kClientWidth, kBarHeight);
    btnExit = new QPushButton(QStringLiteral("考试结束"), Panel1);
    btnExit->setObjectName("btnExit");
    btnExit->setGeometry(501, 8, 75, 25);
    connect(btnExit, &QPushButton::clicked, this, [this] { ui::Guard([this] { btnExitClick(); }); });

    ui::CentreOver(this, nullptr);
}

void TScoreReport::showEvent(QShowEvent* event) {
    ui::TFixedDialog::showEvent(event);
    // Filled once: a second showing (after a desktop switch) would lay the marks out twice.
    if (!FShown && !event->spontaneous()) {
        // Raised before the filling, so a fill that fails halfway is not repeated over the widgets
        // it already made.
        FShown = true;
        ui::Guard([this] { FormShow(); });
    }
}

// Reads the stored texts afresh at each call. When there are none the result is an empty list, not
// an error. The kind is used as an index and must be a valid section number.
TStrings TScoreReport::StoredLines(int kind) const {
    const std::optional<TSectionTexts> stored = ReadSectionTexts(FData);
    return stored ? SplitLines((*stored)[static_cast<std::size_t>(kind)]) : TStrings{};
}

void TScoreReport::FormShow() {
    // Starts as empty lists, so without stored texts every section shows zero marks and the total
    // still gets its label.
    std::array<TStrings, section::kCount> stored;
    if (const std::optional<TSectionTexts> texts = ReadSectionTexts(FData))
        for (int kind = 0; kind < section::kCount; ++kind)
            stored[static_cast<std::size_t>(kind)] = SplitLines((*texts)[static_cast<std::size_t>(kind)]);
    // Single precision, as the final grading adds.
    float total = 0.0f;
    // Float sums depend on the order of adding, so the sections are added one by one in a fixed
    // sequence. The total uses the returned values, not the rounded texts on the labels.
    total = total + static_cast<float>(ShowObjectiveMarks(section::SingleChoice, gbSingle, stored[0]));
    total = total + static_cast<float>(ShowObjectiveMarks(section::MultipleChoice, gbMulti, stored[1]));
    total =
        total + static_cast<float>(ShowTypingScore(lblType, stored[2], SectionSeparator(section::Typing)));
    QLabel* labels[] = {lblWin, lblWord, lblExcel, lblPpt};
    // The label is found by its distance from section::Windows, so the four kinds must follow each
    // other in the order of the array above.
    for (int kind = section::Windows; kind <= section::PowerPoint; ++kind)
        total = total + ShowSectionScore(labels[kind - section::Windows],
                                         stored[static_cast<std::size_t>(kind)], SectionSeparator(kind));
    lblTotal->setText(QStringLiteral("总得分：") + Points(FormatScore(total)));
}

// Lays out one number and one glyph per line, ten to a row, and counts the right ones. The title
// gets the marks: one for each right single choice, two for each right multiple choice, so 7 right
// answers there give 14. The same value is returned for the total.
std::int32_t TScoreReport::ShowObjectiveMarks(int kind, QGroupBox* box, const TStrings& lines) {
    std::int32_t n = 0;
    const QFont font = ui::Font("MS Sans Serif", 16);  // 12 points
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const TScoreInfo info = ParseScoreInfo(lines[k], kDefaultSeparator);
        const int i = static_cast<int>(k) + 1;
        // Item 13 falls in the third column of the second row: left is (12 % 10) * 65 = 130 and
        // top is (12 / 10) * 32 + 28 = 60.
        const int left = ((i - 1) % 10) * 65, top = ((i - 1) / 10) * 32 + 28;
        // Owned by the report, as the box's children.
        auto* number = new QLabel(QString::number(i) + QStringLiteral("."), box);
        number->setObjectName(QStringLiteral("mark%1").arg(i));
        number->setGeometry(left + 20, top, 25, 25);
        number->setFont(font);
        // The box is already visible while the report is being filled, so new children need an
        // explicit show().
        number->show();
        auto* mark = new QToolButton(box);
        mark->setObjectName(QStringLiteral("glyph%1").arg(i));
        mark->setFocusPolicy(Qt::NoFocus);
        mark->setAutoRaise(true);
        mark->setGeometry(left + 45, top, 25, 25);
        // Only an exact match with kRight counts; any other state gets the cross.
        const bool right = info.IsRight == kRight;
        if (right) ++n;
        const QPixmap& glyphs = (right ? Image1 : Image2)->pixmap();
        QIcon icon;
        icon.addPixmap(glyphs.copy(0, 0, 16, 16), QIcon::Normal);
        icon.addPixmap(glyphs.copy(16, 0, 16, 16), QIcon::Disabled);
        mark->setIcon(icon);
        mark->setIconSize(QSize(16, 16));
        mark->setProperty("right", right);
        mark->show();
    }
    if (kind == section::MultipleChoice) {
        n = 2 * n;
        box->setTitle(QStringLiteral(" 多项选择题得分：") + QString::number(n) + QStringLiteral("分 "));
    } else {
        box->setTitle(QStringLiteral(" 单项选择题得分：") + QString::number(n) + QStringLiteral("分 "));
    }
    return n;
}

// Adds whole points in 64 bits, so this score appears without a decimal, unlike the sections
// below.
std::int64_t TScoreReport::ShowTypingScore(QLabel* label, const TStrings& lines, char separator) {
    const std::int64_t sum = SumRightPoints(Parse(lines, separator));
    label->setText(Points(std::to_string(sum)));
    return sum;
}

// Returns the sum unrounded; only the label goes through FormatScore.
float TScoreReport::ShowSectionScore(QLabel* label, const TStrings& lines, char separator) {
    const float marks = SumRightTenths(Parse(lines, separator));
    label->setText(Points(FormatScore(marks)));
    return marks;
}

// Turns stored score lines into the field layout handed to the viewer. A line belongs to the
// section when its EQID starts with the first character of the section's prefix; with an empty
// prefix or EQID it is dropped.
TStrings TScoreReport::SectionDetailLines(int kind, const TStrings& scoreLines) {
    const char sep = SectionSeparator(kind);
    const std::string prefix = SectionPrefix(kind);
    const std::string s(1, sep);
    TStrings out;
    for (const std::string& line : scoreLines) {
        const TScoreInfo info = ParseScoreInfo(line, sep);
        if (prefix.empty() || info.EQID.empty() || info.EQID[0] != prefix[0]) continue;
        // Three separators in a row leave two empty fields after GIID. With '|' as separator, GIID
        // 12, text T, 3 points, value V and IsRight 1 become "12|||T|3|V|1|".
        out.push_back(std::to_string(info.GIID) + s + s + s + info.EQText + s + std::to_string(info.Points) +
                      s + info.ExamineValue + s + std::to_string(info.IsRight) + s);
    }
    return out;
}

void TScoreReport::ShowSectionDetail(int kind) {
    // The viewer gets the same separator the lines were joined with, so it can split them again.
    TAnswerViewer::ShowForm(SectionDetailLines(kind, StoredLines(kind)), SectionSeparator(kind));
}

void TScoreReport::btnExitClick() { CloseModal(-1); }

}  // namespace quarnel
