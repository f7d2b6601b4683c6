// The objective questions in memory: the tree's records, how the answer area reads and writes them,
// and how their answers reach the candidate's paper. No widget code, so it is driven directly by tests.
#pragma once

#include "platform/db/Database.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarnel {

class TExamData;

// One tree entry, question or group.
struct node {
    std::string st_no;  // empty for the two group nodes
    std::string lr;     // heading line, CR LF, question text; the hint for a group node
    std::string item1;
    std::string item2;
    std::string item3;
    std::string item4;
    std::string ksda;     // the candidate's answer: digits 1..4 for A..D, ascending; empty when unanswered
    std::string stda;     // the standard answer, same form
    bool flag = false;    // answered: stored not Null when loaded, or taken from the answer area since
    bool txFlag = false;  // single choice (and its group node)
};
using PNode = node*;

// Node pictures, by their index in the window's image list.
enum TNodeImage : int { imgUnanswered = 0, imgSelected = 1, imgAnswered = 2, imgGroup = 3 };

// A stored answer that cannot be shown (not made of digits).
class AnswerError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TObjectiveModel {
  public:
    struct TQuestion {
        std::string Text;  // "第n小题"
        PNode Data;
    };
    struct TGroup {
        std::string Text;  // "单项选择题(每题1分)" or "多项选择题(每题2分)"
        PNode Data;
        std::vector<TQuestion> Questions;
    };

    explicit TObjectiveModel(TExamData& data);
    TExamData& Data() const { return FData; }
    ~TObjectiveModel();
    TObjectiveModel(const TObjectiveModel&) = delete;
    TObjectiveModel& operator=(const TObjectiveModel&) = delete;

    // Builds the two groups afresh from the candidate's paper ("A%" then "X%"), in the query's order.
    void Load();
    const std::vector<TGroup>& Groups() const { return FGroups; }
    bool Empty() const { return FRecords.empty(); }

    // Questions whose answer is empty.
    int UnansweredCount() const;

    // Leaving a question: takes the answer area's state into the record.
    // Single choice: the chosen item's position (-1 none: nothing changes).
    static void TakeSingle(node& n, int itemIndex);
    // Multiple choice: the four boxes in order A..D. Unchecking all empties the answer, never the flag.
    static void TakeMultiple(node& n, const std::array<bool, 4>& checked);

    // Showing a question. The items of a single-choice question: " A. " + item1 ... for the non-empty
    // options.
    static std::vector<std::string> SingleItems(const node& n);
    // The item to choose for the stored answer, -1 for none; AnswerError when it is not a number.
    static int SingleChoice(const node& n);
    // The boxes to check for the stored answer; AnswerError on a character that is not a digit.
    static std::array<bool, 4> MultipleChecks(const node& n);
    static std::array<std::string, 4> OptionTexts(const node& n);

    static int ImageIndex(const node& n, bool selected);

    // Stores the record's answer at once when the candidate leaves its question, so that a crash loses at
    // most the answer on display. The paper then holds what leaving the window now would leave in it:
    // the answer when it is not blank, else what the row held when the tree was built.
    void SaveNow(const node& n);

    // Writes every non-blank answer, last record to first, then frees the records. A write that fails
    // raises and keeps every record, so nothing given is lost.
    void StoreAndClear();
    // Frees the records without writing.
    void Clear();

  private:
    struct TRowState {
        db::Value Original;  // ksda of the row when the tree was built
        db::Value InDb;      // what this window last left in the row
    };
    PNode NewRecord();
    void LoadGroup(const std::string& pattern, const std::string& groupText, const std::string& heading,
                   bool txFlag);
    // Locates the question's row ignoring case and sets its ksda; false when there is no such row.
    bool WriteAnswer(const std::string& stNo, const db::Value& v);

    TExamData& FData;
    std::vector<std::unique_ptr<node>> FRecords;  // in tree order
    std::vector<TGroup> FGroups;
    std::vector<TRowState> FRows;  // parallel to FRecords
};

// Blanks removed at both ends.
std::string TrimBlanks(const std::string& s);

}  // namespace quarnel
