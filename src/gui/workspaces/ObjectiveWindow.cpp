/*
 * Shows the objective questions in a tree and lets the candidate answer them with radio buttons or
 * check boxes. FormShow loads the model and builds tree items that carry raw pointers to the
 * model's records. When the current item changes, the answer area is first copied into the record
 * being left and saved, and only then filled from the new record. The return button, the time-out
 * and the window's close event meet in FormClose, which drops the selection to capture the last
 * answer, stores the records and brings the main window back. FLeaving marks that phase, so
 * closing calls made during it do not store again.
 */
#include "gui/workspaces/ObjectiveWindow.h"

#include "gui/toolkit/Fonts.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Windows.h"
#include "gui/workspaces/AnswerViewer.h"
#include "session/ExamData.h"
#include "session/Session.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace quarnel {

namespace {

const char* const kSongTi = "宋体";

// Takes the string's bytes as UTF-8, which is what fromStdString expects.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A check box or radio button whose caption wraps over several lines: option texts are long.
template <class TBase>
class TWrapButton : public TBase {
  public:
    using TBase::TBase;

    // 553 is also the width the constructor gives the check boxes, so the hint measures the
    // caption with the same line breaks as on screen.
    QSize sizeHint() const override { return {553, heightForWidth(553)}; }
    // Width 0 lets a layout squeeze the button freely, because the caption wraps; one text line is
    // the least height.
    QSize minimumSizeHint() const override { return {0, TBase::fontMetrics().height()}; }
    bool hasHeightForWidth() const override { return true; }
    // The zero height passed here is the signal that makes TextRect measure the wrapped caption
    // instead of returning the area it was given.
    int heightForWidth(int w) const override { return TextRect(QRect(0, 0, w, 0)).height(); }

  protected:
    // Draws indicator and caption separately, since the stock buttons keep a caption on one line.
    // initStyleOption still supplies the checked, hover and enabled state, so the indicator looks
    // native.
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        TBase::initStyleOption(&opt);
        opt.text.clear();
        const QRect indicator = IndicatorRect(opt);
        // PE_Indicator primitives fill the whole option rectangle, so it has to shrink to the
        // indicator before the draw call.
        opt.rect = indicator;
        p.drawPrimitive(IsCheckBox() ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton, opt);
        p.setPen(TBase::palette().color(TBase::isEnabled() ? QPalette::Active : QPalette::Disabled,
                                        QPalette::WindowText));
        p.drawText(TextRect(TBase::rect()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, TBase::text());
        if (TBase::hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = TextRect(TBase::rect()).adjusted(-1, 0, 1, 0);
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
    // The whole caption answers a click, not only the indicator.
    bool hitButton(const QPoint& pos) const override { return TBase::rect().contains(pos); }

  private:
    // Settled at compile time from the base class, and used to choose between the check box and
    // the radio button variants of the primitives and metrics.
    static constexpr bool IsCheckBox() { return std::is_base_of_v<QCheckBox, TBase>; }

    int IndicatorWidth() const {
        return TBase::style()->pixelMetric(
            IsCheckBox() ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, this);
    }
    QRect IndicatorRect(const QStyleOptionButton& opt) const {
        const int w = IndicatorWidth();
        const int h = TBase::style()->pixelMetric(
            IsCheckBox() ? QStyle::PM_IndicatorHeight : QStyle::PM_ExclusiveIndicatorHeight, &opt, this);
        // Level with the first line of the caption.
        const int top = (TBase::fontMetrics().height() - h) / 2;
        // The clamp matters when the indicator is taller than the text line: height 10 against 13
        // gives (10 - 13) / 2 = -1, which would cut off its top edge.
        return {0, std::max(0, top), w, h};
    }
    // Works in two ways. An area with a height is only trimmed on the left by the indicator and a
    // gap of 6 pixels, which serves painting. An area of height 0 is measured: the caption is
    // wrapped into the remaining width and its bounding box returned, which serves heightForWidth.
    // With an indicator of 13 and a width of 553, the text starts at 19 and wraps within 534.
    QRect TextRect(const QRect& area) const {
        const int left = IndicatorWidth() + 6;
        QRect text = area.adjusted(left, 0, 0, 0);
        if (area.height() == 0) {
            // The 100000 is just a height no caption reaches, so only the width limits the
            // wrapping; max(1, ...) keeps that width positive when the button is narrower than its
            // indicator.
            text = TBase::fontMetrics().boundingRect(QRect(left, 0, std::max(1, area.width() - left), 100000),
                                                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                                     TBase::text());
        }
        return text;
    }
};

using TWrapCheckBox = TWrapButton<QCheckBox>;
using TWrapRadioButton = TWrapButton<QRadioButton>;

// Node pictures, drawn for this window: unanswered, selected, answered, group.
QIcon NodePicture(int index) {
    // The transparent fill is needed because a new QPixmap holds undefined pixels, and the shapes
    // leave the corners uncovered.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(1.5, 1.5, 13, 13);
    switch (index) {
        case imgUnanswered:
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.2));
            p.setBrush(Qt::white);
            p.drawEllipse(disc);
            break;
        case imgSelected: {
            p.setPen(QPen(QColor(0x1c, 0x5f, 0xb8), 1.0));
            p.setBrush(QColor(0x2f, 0x7d, 0xe1));
            p.drawEllipse(disc);
            QPainterPath arrow;
            arrow.moveTo(6, 4.5);
            arrow.lineTo(11.5, 8);
            arrow.lineTo(6, 11.5);
            arrow.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawPath(arrow);
            break;
        }
        case imgAnswered: {
            p.setPen(QPen(QColor(0x1f, 0x7a, 0x33), 1.0));
            p.setBrush(QColor(0x34, 0xa8, 0x53));
            p.drawEllipse(disc);
            QPainterPath tick;
            tick.moveTo(4.5, 8.2);
            tick.lineTo(7, 10.8);
            tick.lineTo(11.6, 5.4);
            p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
            break;
        }
        default: {
            // A folder: the group holds its questions.
            QPainterPath folder;
            folder.moveTo(1.5, 3.5);
            folder.lineTo(6, 3.5);
            folder.lineTo(7.5, 5);
            folder.lineTo(14.5, 5);
            folder.lineTo(14.5, 13.5);
            folder.lineTo(1.5, 13.5);
            folder.closeSubpath();
            p.setPen(QPen(QColor(0xb0, 0x7a, 0x10), 1.0));
            p.setBrush(QColor(0xf2, 0xc1, 0x4e));
            p.drawPath(folder);
            p.drawLine(QPointF(1.5, 6.5), QPointF(14.5, 6.5));
            break;
        }
    }
    // The painter must let go of the pixmap before the icon takes its copy.
    p.end();
    return QIcon(pm);
}

// Error boxes for what a handler lets through; the window stays as it was.
void Report(const std::exception_ptr& e) {
    try {
        // A null pointer must not be passed in, as rethrow_exception requires a real exception;
        // callers test for it or call from a catch block.
        std::rethrow_exception(e);
    } catch (const std::exception& error) {
        ui::ShowError(error);
    } catch (...) {
        ui::ShowError(std::string("未知错误"));
    }
}

}  // namespace

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
}

// Deleting a child widget also takes it out of its parent and layout, so only the pointer list is
// left to empty. Pointers obtained earlier from Button() dangle afterwards.
void TRadioGroup::ClearItems() {
    for (QRadioButton* b : FButtons) delete b;
    FButtons.clear();
}

void TRadioGroup::AddItem(const std::string& text) {
    auto* b = new TWrapRadioButton(Q(text), this);
    b->setObjectName(QStringLiteral("RadioItem%1").arg(FButtons.size() + 1));
    // Only one item may be chosen; the group starts with none.
    b->setAutoExclusive(true);
    // The cast relies on the constructor having installed a QVBoxLayout. Equal stretch of 1 shares
    // the height evenly among the items.
    static_cast<QVBoxLayout*>(layout())->addWidget(b, 1);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    b->show();
    FButtons.push_back(b);
}

int TRadioGroup::ItemIndex() const {
    for (std::size_t i = 0; i < FButtons.size(); ++i)
        if (FButtons[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

// A valid position checks that button, and auto-exclusivity clears the others. Any other value,
// such as the -1 that ItemIndex() returns, clears the whole group.
void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < Count()) {
        Button(index)->setChecked(true);
        return;
    }
    for (QRadioButton* b : FButtons) {
        // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity is
        // lifted around the call and restored straight after.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

TObjectiveWindow::TObjectiveWindow(TExamData& exam, QWidget* parent)
    : QDialog(parent, ui::PlainTitleBar(Qt::Dialog)), FModel(exam) {
    setObjectName(QStringLiteral("SelectForm"));
    ui::KeepOnScreen(this);
    setWindowTitle(QStringLiteral("Quarnel无纸化考试－客观题"));
    setModal(true);
    setFixedSize(795, 554);

    // The picture numbers index this array directly, so NodePicture and ImageList1 must agree on
    // the order and an index has to stay within 0 to 3.
    for (int i = 0; i < 4; ++i) ImageList1[static_cast<std::size_t>(i)] = NodePicture(i);

    Label1 = new QLabel(QStringLiteral("请在左边选择试题，在右下部答题："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 16);
    Label1->adjustSize();

    // The main window, which shows the time, is hidden while this one is open; the exam clock writes here.
    stExamTime = new QLabel(this);
    stExamTime->setObjectName(QStringLiteral("stExamTime"));
    stExamTime->setGeometry(560, 12, 225, 24);
    stExamTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stExamTime->setFont(ui::Font(kSongTi, 16));
    QPalette timePalette = stExamTime->palette();
    timePalette.setColor(QPalette::WindowText, Qt::red);
    stExamTime->setPalette(timePalette);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setGeometry(0, 48, 193, 497);
    QFont treeFont = TreeView1->font();
    treeFont.setPixelSize(16);
    TreeView1->setFont(treeFont);
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(22);
    TreeView1->setIconSize(QSize(16, 16));
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setColumnCount(1);
    // The two groups stay open and carry no branch marks, so their labels fit the tree's width whole;
    // a longer text still scrolls sideways instead of being cut short.
    TreeView1->setRootIsDecorated(false);
    TreeView1->setItemsExpandable(false);
    TreeView1->header()->setStretchLastSection(false);
    TreeView1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Qt emits this after the current item has already moved, so the handler needs the previous
    // item to know whose answer is still on display.
    connect(
        TreeView1, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { CurrentChanged(current, previous); });

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(200, 48, 585, 185);
    Memo1->setFont(ui::Font(kSongTi, 16));
    Memo1->setReadOnly(true);

    RadioGroup1 = new TRadioGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setTitle(QStringLiteral("答题区："));
    // Both answer areas take the same place in the window, and TreeView1Change shows at most one
    // of them.
    RadioGroup1->setGeometry(200, 240, 585, 249);
    RadioGroup1->setFont(ui::Font(kSongTi, 16));
    RadioGroup1->hide();

    GroupBox1 = new QGroupBox(QStringLiteral("答题区："), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(200, 240, 585, 257);
    GroupBox1->setFont(ui::Font(kSongTi, 16));
    GroupBox1->hide();
    // The caption sits above the frame here, not on it: the boxes move down by its height.
    const std::array<int, 4> tops = {36, 91, 147, 202};
    for (std::size_t i = 0; i < CheckBoxes.size(); ++i) {
        auto* box = new TWrapCheckBox(GroupBox1);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        box->setGeometry(24, tops[i], 553, 52);
        CheckBoxes[i] = box;
    }

    btReturn = new QPushButton(QStringLiteral("返回"), this);
    btReturn->setObjectName(QStringLiteral("btReturn"));
    btReturn->setGeometry(688, 512, 81, 25);
    // Buttons in a QDialog are auto-default unless told otherwise, so Enter could press this one
    // and start leaving the window.
    btReturn->setAutoDefault(false);
    connect(btReturn, &QPushButton::clicked, this, [this] { ui::Guard([this] { btnReturnClick(); }); });

    btnAnswer = new QPushButton(QStringLiteral("答案"), this);
    btnAnswer->setObjectName(QStringLiteral("btnAnswer"));
    btnAnswer->setGeometry(200, 512, 75, 25);
    btnAnswer->setAutoDefault(false);
    btnAnswer->hide();
    connect(btnAnswer, &QPushButton::clicked, this, [this] { ui::Guard([this] { btnAnswerClick(); }); });
}

TObjectiveWindow::~TObjectiveWindow() {}

int TObjectiveWindow::ShowModal() { return exec(); }

// The pointer is borrowed from FModel and valid only while the model keeps its records. A null
// item, or one without stored data, gives null, which the callers test for.
PNode TObjectiveWindow::NodeOf(const QTreeWidgetItem* item) {
    return item ? static_cast<PNode>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// Rebuilds the tree from freshly loaded records, one top-level item per group with its questions
// beneath. The old items go before Load() so that none is left pointing at a replaced record, and
// the window starts with no current item.
void TObjectiveWindow::InitTreeView() {
    // Rebuilding must not run the leave handler over records about to go.
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
    FModel.Load();
    for (const TObjectiveModel::TGroup& g : FModel.Groups()) {
        auto* groupItem = new QTreeWidgetItem(TreeView1, QStringList(Q(g.Text)));
        groupItem->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(g.Data)));
        for (const TObjectiveModel::TQuestion& q : g.Questions) {
            auto* item = new QTreeWidgetItem(groupItem, QStringList(Q(q.Text)));
            item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(q.Data)));
        }
    }
    // Items cannot be expanded by the user, so groups left closed here would hide their questions
    // for good.
    TreeView1->expandAll();
    TreeView1->setCurrentItem(nullptr);
    RefreshImages();
}

void TObjectiveWindow::destroyTreeView() {
    // Storing comes first: if it throws, the tree and its selection handling stay usable and
    // FormClose can keep the window open.
    FModel.StoreAndClear();
    // From here on the items point at records that are gone; with signals on, clearing the tree
    // could make TreeView1Changing read one of them.
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
}

void TObjectiveWindow::CurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    // The answer area still shows the node being left.
    TreeView1Changing(previous);
    try {
        TreeView1Change(current);
    } catch (...) {
        // The selection has moved even though showing the node failed, so the pictures still have
        // to follow it.
        RefreshImages();
        Report(std::current_exception());
        return;
    }
    RefreshImages();
}

// The flag txFlag decides which area is read: the radio group's position, -1 for none, or the four
// check marks. The record is updated before the save is tried, so a failed save loses nothing from
// memory.
void TObjectiveWindow::TreeView1Changing(QTreeWidgetItem* item) {
    PNode n = NodeOf(item);
    if (!n) return;
    if (n->txFlag) {
        TObjectiveModel::TakeSingle(*n, RadioGroup1->ItemIndex());
    } else {
        std::array<bool, 4> checked{};
        for (std::size_t i = 0; i < checked.size(); ++i) checked[i] = CheckBoxes[i]->isChecked();
        TObjectiveModel::TakeMultiple(*n, checked);
    }
    try {
        FModel.SaveNow(*n);
    } catch (...) {
        // The answer stays in its record and is written when the window is left.
        Report(std::current_exception());
    }
}

// Fills the memo and then the answer area. An empty st_no marks a group node, which has text but
// nothing to answer. With no item the display stays as it is, which happens whenever the selection
// is dropped before storing.
void TObjectiveWindow::TreeView1Change(QTreeWidgetItem* item) {
    PNode n = NodeOf(item);
    if (!n) return;
    QString text = Q(n->lr);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->setPlainText(text);
    const bool question = !n->st_no.empty();
    if (n->txFlag) {
        // Cleared even for a group node, so that leaving it later reads -1 and not the choice of
        // an earlier question.
        RadioGroup1->ClearItems();
        GroupBox1->hide();
        RadioGroup1->show();
        if (!question) return;
        for (const std::string& s : TObjectiveModel::SingleItems(*n)) RadioGroup1->AddItem(s);
        RadioGroup1->SetItemIndex(TObjectiveModel::SingleChoice(*n));
    } else {
        RadioGroup1->hide();
        GroupBox1->hide();
        if (!question) return;
        GroupBox1->show();
        static const std::array<const char*, 4> prefixes = {" A. ", " B. ", " C. ", " D. "};
        const auto options = TObjectiveModel::OptionTexts(*n);
        for (std::size_t i = 0; i < CheckBoxes.size(); ++i) {
            CheckBoxes[i]->setChecked(false);
            // An option the question lacks cannot be chosen.
            CheckBoxes[i]->setVisible(!options[i].empty());
            // The letter follows the position, so an option text "x" in third place reads " C. x".
            // A missing option keeps its old caption, unseen because the box is hidden.
            if (!options[i].empty()) CheckBoxes[i]->setText(Q(prefixes[i] + options[i]));
        }
        const auto checks = TObjectiveModel::MultipleChecks(*n);
        // Marks are set last, over boxes that were all unchecked above, so nothing carries over
        // from the previous question.
        for (std::size_t i = 0; i < CheckBoxes.size(); ++i) CheckBoxes[i]->setChecked(checks[i]);
    }
}

int TObjectiveWindow::TreeView1GetImageIndex(QTreeWidgetItem* item) const {
    PNode n = NodeOf(item);
    if (!n) return imgUnanswered;
    return TObjectiveModel::ImageIndex(*n, item == TreeView1->currentItem());
}

// Walks each group and its direct children, and sets an icon only where the picture number has
// changed, which spares needless repaints on each selection change.
void TObjectiveWindow::RefreshImages() {
    for (int g = 0; g < TreeView1->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = TreeView1->topLevelItem(g);
        std::vector<QTreeWidgetItem*> items{group};
        for (int c = 0; c < group->childCount(); ++c) items.push_back(group->child(c));
        for (QTreeWidgetItem* item : items) {
            const int index = TreeView1GetImageIndex(item);
            // isValid() matters for new items: an absent value converts to 0, so an item due
            // picture 0 would pass as up to date and never get its icon.
            if (item->data(0, ImageRole).toInt() == index && item->data(0, ImageRole).isValid()) continue;
            item->setData(0, ImageRole, index);
            item->setIcon(0, ImageList1[static_cast<std::size_t>(index)]);
        }
    }
}

void TObjectiveWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window. Running FormShow then would reload the records in mid-work.
    if (!event->spontaneous()) ui::Guard([this] { FormShow(); });
}

void TObjectiveWindow::FormShow() {
    // Reset at each opening, because the flag stays true after a completed leave and would make
    // done() skip the storing.
    FLeaving = false;
    stExamTime->setText(Q(RemainingTimeText(FModel.Data().kssj)));
    ui::CentreOver(this, nullptr);
    RadioGroup1->hide();
    GroupBox1->hide();
    btnAnswer->setVisible(FModel.Data().IsMockOnClient());
    TreeView1->setFocus();
    InitTreeView();
}

void TObjectiveWindow::btnReturnClick() {
    // Storing the answer on display first, so it is counted.
    TreeView1->setCurrentItem(nullptr);
    const int u = FModel.UnansweredCount();
    if (u > 0) {
        const auto answer =
            ui::MessageBox("你还有" + std::to_string(u) + "小题没有回答，真的要返回主界面吗？", "提示：",
                           ui::TButtons::YesNo, ui::TBoxKind::Question);
        // Anything but yes stays in the window, with no question selected.
        if (answer != ui::mrYes) return;
        // The exam clock may have ended the exam while the question was open.
        if (!isVisible()) return;
    }
    // Dispatches to the override below, so the storing takes place in FormClose.
    done(QDialog::Accepted);
}

void TObjectiveWindow::ForcedReturn() {
    // Nothing to do only when the window is hidden and the model is empty; records still held by a
    // hidden window are stored.
    if (!isVisible() && FModel.Empty()) return;
    FormClose(true);
}

// Deselects, stores, then leaves. An exception is kept rather than passed on, because the forced
// path must finish leaving before it reports; otherwise the error box would hold the candidate in
// the window.
bool TObjectiveWindow::FormClose(bool forced) {
    std::exception_ptr failure;
    try {
        TreeView1->setCurrentItem(nullptr);
        destroyTreeView();
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed store keeps the window and every answer in it, so the candidate can leave again;
    // only the end of the exam leaves regardless.
    if (failure && !forced) {
        Report(failure);
        return false;
    }
    // Must be set before QDialog::done, so that a close event or done() arriving meanwhile passes
    // straight through without storing again.
    FLeaving = true;
    QDialog::done(QDialog::Accepted);
    ShowMainWindow();
    if (failure) Report(failure);
    return true;
}

// The result code is ignored: the dialog ends as Accepted, or stays open when the store fails.
void TObjectiveWindow::done(int) {
    if (FLeaving) {
        QDialog::done(QDialog::Accepted);
        return;
    }
    FormClose(false);
}

void TObjectiveWindow::closeEvent(QCloseEvent* event) {
    // A hidden window or one already leaving has nothing more to store, so the event is simply
    // accepted.
    if (!isVisible() || FLeaving) {
        event->accept();
        return;
    }
    if (FormClose(false))
        event->accept();
    else
        event->ignore();
}

// The base version would call done() and so store and leave; the empty body stops that chain.
void TObjectiveWindow::reject() {}

void TObjectiveWindow::ShowMainWindow() {
    if (QWidget* main = ui::MainWindow()) main->show();
}

void TObjectiveWindow::btnAnswerClick() {
    PNode n = NodeOf(TreeView1->currentItem());
    if (!n || n->st_no.empty()) return;
    // A copy: the exam clock may tear the tree down while the viewer is open.
    node shown = *n;
    TAnswerViewer::ShowForm(FModel.Data(), &shown);
}

}  // namespace quarnel
