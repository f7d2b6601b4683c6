// The score report of a mock exam shown on the client: a mark per objective question, every section's
// points, the total, and the grade points of each operation section in the answer viewer. Everything
// comes from the candidate's stored record; nothing is written.
#pragma once

#include "common/Lines.h"
#include "gui/toolkit/Windows.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cstdint>
#include <string>

namespace quarnel {

class TExamData;

class TScoreReport : public ui::TFixedDialog {
  public:
    explicit TScoreReport(TExamData& exam, QWidget* parent = nullptr);

    QFrame* Panel2;
    QLabel* Label18;
    QLabel* lblTotal;
    QFrame* pnlMain;
    QGroupBox* gbSingle;
    QGroupBox* gbMulti;
    QLabel* lblTypeName;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label5;
    QLabel* lblType;
    QLabel* lblWin;
    QLabel* lblWord;
    QLabel* lblExcel;
    QLabel* lblPpt;
    QPushButton* btnWin;
    QPushButton* btnWord;
    QPushButton* btnExcel;
    QPushButton* btnPpt;
    QLabel* Image1;  // the right mark's glyph beside its greyed copy
    QLabel* Image2;  // the wrong mark's
    QFrame* Panel1;
    QPushButton* btnExit;

    // Reads the candidate's record and fills every section and the total; runs when the window shows.
    void FormShow();
    // One numbered mark per question in the box, ten to a row; the box's caption; gives the points.
    std::int32_t ShowObjectiveMarks(int kind, QGroupBox* box, const TStrings& lines);
    std::int64_t ShowTypingScore(QLabel* label, const TStrings& lines, char separator);
    float ShowSectionScore(QLabel* label, const TStrings& lines, char separator);
    // The section's grade points in the answer viewer (kinds 3 to 6).
    void ShowSectionDetail(int kind);
    // The lines ShowSectionDetail gives the viewer: the section's own, as grade lines.
    static TStrings SectionDetailLines(int kind, const TStrings& scoreLines);

    void btnWinClick() { ShowSectionDetail(3); }
    void btnWordClick() { ShowSectionDetail(4); }
    void btnExcelClick() { ShowSectionDetail(5); }
    void btnPptClick() { ShowSectionDetail(6); }
    void btnExitClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // The decoded lines of a section's column of the candidate's record.
    TStrings StoredLines(int kind) const;
    TExamData& FData;
    bool FShown = false;
};

// Section scores as the report writes them: one digit after the decimal point.
std::string FormatScore(float value);

}  // namespace quarnel
