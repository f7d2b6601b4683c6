// The objective questions window: single and multiple choice in a tree, answered on the right.
// The records and their storing live in TObjectiveModel; this window only shows them and reads the answer
// area.
#pragma once

#include "exam/ObjectiveModel.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QIcon>
#include <QRadioButton>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quarnel {

// The single-choice answer area: a titled group of radio buttons, one per item, none chosen at first.
class TRadioGroup : public QGroupBox {
  public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    void ClearItems();
    void AddItem(const std::string& text);
    int Count() const { return static_cast<int>(FButtons.size()); }
    // The chosen item's position, -1 when none is chosen.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const { return FButtons.at(static_cast<std::size_t>(index)); }

  private:
    std::vector<QRadioButton*> FButtons;
};

class TObjectiveWindow : public QDialog {
  public:
    explicit TObjectiveWindow(TExamData& exam, QWidget* parent = nullptr);
    ~TObjectiveWindow() override;

    // Shown modally by the main window, which hides itself first.
    int ShowModal();

    void InitTreeView();
    // Writes the answers, frees the records and empties the tree.
    void destroyTreeView();

    void btnReturnClick();
    // The return of the exam clock's time-out: asks nothing, always stores, always leaves.
    void ForcedReturn();
    void btnAnswerClick();

    // Before the selection leaves a node (also for no node): the answer area into its record.
    void TreeView1Changing(QTreeWidgetItem* item);
    // After the selection moved: shows the new node.
    void TreeView1Change(QTreeWidgetItem* item);
    int TreeView1GetImageIndex(QTreeWidgetItem* item) const;

    static PNode NodeOf(const QTreeWidgetItem* item);
    TObjectiveModel& Model() { return FModel; }
    // The role under which each tree item keeps the index of the picture it shows.
    static constexpr int ImageRole = Qt::UserRole + 1;

    QLabel* Label1;
    QLabel* stExamTime;  // the exam's remaining time
    QTreeWidget* TreeView1;
    QPlainTextEdit* Memo1;
    TRadioGroup* RadioGroup1;
    QGroupBox* GroupBox1;
    std::array<QCheckBox*, 4> CheckBoxes;  // CheckBox1 .. CheckBox4
    QPushButton* btReturn;
    QPushButton* btnAnswer;
    std::array<QIcon, 4> ImageList1;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Every way out of the modal loop comes here and stores first.
    void done(int result) override;
    // Escape does nothing; the window is left through "返回".
    void reject() override;

  private:
    void FormShow();
    // Stores and tears down; false when storing failed and the window stays open (unless forced).
    bool FormClose(bool forced);
    void CurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void RefreshImages();
    void ShowMainWindow();

    TObjectiveModel FModel;
    bool FLeaving = false;
};

}  // namespace quarnel
