/*
 * Keeps the objective questions in memory between the paper's rows and the answer area, and
 * decides what goes back to the paper. Load runs the shared query once per group and makes records
 * through NewRecord, which grows FRecords and FRows together, so one index serves both. The answer
 * area's state enters a record through TakeSingle or TakeMultiple and must do so before SaveNow or
 * StoreAndClear, which carry it to the row through WriteAnswer. FRows remembers what a row held at
 * first and what was last left there, so a blanked answer can be undone.
 */
#include "exam/ObjectiveModel.h"

#include "session/ExamData.h"

#include <algorithm>
#include <charconv>

namespace quarnel {

namespace {

const char* const kGroupHint = "请在左边选择试题！";
const std::array<const char*, 4> kPrefixes = {" A. ", " B. ", " C. ", " D. "};

// Without the cast, a signed char would make the bytes of Chinese UTF-8 text negative, and they
// would count as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string TrimBlanks(const std::string& s) {
    auto b = std::find_if_not(s.begin(), s.end(), IsBlank);
    // The backward search stops at b, so a string of blanks alone gives e equal to b and an empty
    // result.
    auto e = std::find_if_not(s.rbegin(), std::make_reverse_iterator(b), IsBlank).base();
    return std::string(b, e);
}

TObjectiveModel::TObjectiveModel(TExamData& data) : FData(data) {}

TObjectiveModel::~TObjectiveModel() = default;

// The returned pointer stays valid while FRecords grows, because the vector moves the owning
// pointers and not the nodes. A group node gets a row state too, which keeps the indexes of FRows
// and FRecords equal.
PNode TObjectiveModel::NewRecord() {
    FRecords.push_back(std::make_unique<node>());
    FRows.emplace_back();
    return FRecords.back().get();
}

void TObjectiveModel::Load() {
    // Answers not yet stored are dropped here, and PNode values from an earlier load dangle
    // afterwards.
    Clear();
    LoadGroup("A%", "单项选择题(每题1分)", "单项选题第", true);
    LoadGroup("X%", "多项选择题(每题2分)", "多项选择题第", false);
}

void TObjectiveModel::LoadGroup(const std::string& pattern, const std::string& groupText,
                                const std::string& heading, bool txFlag) {
    PNode group = NewRecord();
    group->lr = kGroupHint;
    group->txFlag = txFlag;
    FGroups.push_back({groupText, group, {}});

    // The query is shared: close it, set the pattern and open it again, relying on no earlier position.
    db::Query& q = FData.FilterQuery;
    q.Close();
    q.SetParam("v_stno", db::Value(pattern));
    q.Open();
    // Numbering starts again at 1 in each group, and the tree text and the heading share the
    // number.
    int n = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        ++n;
        PNode rec = NewRecord();
        rec->st_no = q.FieldByName("st_no").AsString();
        rec->lr = heading + std::to_string(n) + "小题\r\n" + q.FieldByName("st_lr").AsString();
        rec->item1 = q.FieldByName("st_item1").AsString();
        rec->item2 = q.FieldByName("st_item2").AsString();
        rec->item3 = q.FieldByName("st_item3").AsString();
        rec->item4 = q.FieldByName("st_item4").AsString();
        rec->stda = q.FieldByName("st_da").AsString();
        rec->txFlag = txFlag;
        // Read as a value, not as text, so that Null and an empty answer stay distinct for the
        // flag and for putting the row back later.
        db::Value stored = q.FieldByName("ksda").AsValue();
        // An empty but not Null answer counts as answered.
        rec->flag = !stored.IsNull();
        rec->ksda = stored.AsText();
        // NewRecord has just appended this entry, so it belongs to rec. Equal halves mean that
        // nothing has been changed in the row yet.
        FRows.back() = {stored, stored};
        FGroups.back().Questions.push_back({"第" + std::to_string(n) + "小题", rec});
    }
}

int TObjectiveModel::UnansweredCount() const {
    return static_cast<int>(std::count_if(FRecords.begin(), FRecords.end(), [](const auto& r) {
        // The empty st_no keeps the two group nodes out of the count.
        return !r->st_no.empty() && r->ksda.empty();
    }));
}

void TObjectiveModel::TakeSingle(node& n, int itemIndex) {
    if (itemIndex < 0) return;
    // Items count from 0 and stored answers from 1: the second item gives "2", which SingleChoice
    // turns back into 1.
    n.ksda = std::to_string(itemIndex + 1);
    n.flag = true;
}

// Boxes A and C checked give "13"; going from A to D keeps the digits ascending.
void TObjectiveModel::TakeMultiple(node& n, const std::array<bool, 4>& checked) {
    std::string answer;
    for (int i = 0; i < 4; ++i) {
        if (checked[static_cast<std::size_t>(i)]) answer += static_cast<char>('1' + i);
    }
    n.ksda = answer;
    if (!answer.empty()) n.flag = true;
}

std::array<std::string, 4> TObjectiveModel::OptionTexts(const node& n) {
    return {n.item1, n.item2, n.item3, n.item4};
}

std::vector<std::string> TObjectiveModel::SingleItems(const node& n) {
    std::vector<std::string> items;
    if (n.st_no.empty()) return items;
    const auto options = OptionTexts(n);
    for (std::size_t i = 0; i < options.size(); ++i) {
        // An empty option is left out but the others keep their letters: with B empty, C is the
        // second item and still reads " C. ". An item's position therefore need not match its
        // letter.
        if (!options[i].empty()) items.push_back(kPrefixes[i] + options[i]);
    }
    return items;
}

// Chooses nothing for an unanswered record and otherwise reads the whole trimmed answer as one
// number. With four items, " 2 " gives 1 and "5" gives -1.
int TObjectiveModel::SingleChoice(const node& n) {
    if (!n.flag || n.ksda.empty()) return -1;
    const std::string t = TrimBlanks(n.ksda);
    int value = 0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over by hand.
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    // from_chars stops without an error at the first character it can't use, so "2x" is caught by
    // end falling short of last. An answer of blanks alone ends here as well, and a number too
    // large for int sets ec.
    if (t.empty() || ec != std::errc() || end != last) {
        throw AnswerError("试题" + n.st_no + "的答案“" + n.ksda + "”不是数字");
    }
    // The answer is the position among the items shown; one past them chooses nothing.
    const int index = value - 1;
    const int count = static_cast<int>(SingleItems(n).size());
    return index >= 0 && index < count ? index : -1;
}

// Takes the answer digit by digit: "13" checks A and C. The digits 0 and 5 to 9 check nothing, and
// a repeated digit changes nothing.
std::array<bool, 4> TObjectiveModel::MultipleChecks(const node& n) {
    std::array<bool, 4> checks{};
    if (!n.flag || n.ksda.empty()) return checks;
    for (char c : TrimBlanks(n.ksda)) {
        if (c < '0' || c > '9') throw AnswerError("试题" + n.st_no + "的答案“" + n.ksda + "”不是数字");
        const int j = c - '1';
        if (j >= 0 && j <= 3) checks[static_cast<std::size_t>(j)] = true;
    }
    return checks;
}

int TObjectiveModel::ImageIndex(const node& n, bool selected) {
    // The group test comes first, so a selected group keeps its own picture.
    if (n.st_no.empty()) return imgGroup;
    if (selected) return imgSelected;
    return n.flag ? imgAnswered : imgUnanswered;
}

bool TObjectiveModel::WriteAnswer(const std::string& stNo, const db::Value& v) {
    db::Table& t = FData.TbKsStk;
    if (!t.Active()) t.Open();
    if (!t.Locate("st_no", stNo)) return false;  // a question without a row is skipped
    t.Edit();
    try {
        t.FieldByName("ksda").SetValue(v);
        t.Post();
    } catch (...) {
        // Leaves edit mode and drops the half-made change before the error goes on to the caller.
        t.Cancel();
        throw;
    }
    return true;
}

void TObjectiveModel::SaveNow(const node& n) {
    if (n.st_no.empty()) return;
    // Records are matched by address, so a copy of a node is not stored.
    auto it = std::find_if(FRecords.begin(), FRecords.end(), [&](const auto& r) { return r.get() == &n; });
    if (it == FRecords.end()) return;
    TRowState& row = FRows[static_cast<std::size_t>(it - FRecords.begin())];
    // A blank answer asks for the row's first value, which may be Null, and not for an empty text.
    const db::Value wanted = TrimBlanks(n.ksda).empty() ? row.Original : db::Value(n.ksda);
    if (wanted == row.InDb) return;
    WriteAnswer(n.st_no, wanted);
    // Reached only when the write did not raise; after a failure InDb keeps its old value and the
    // next call tries again.
    row.InDb = wanted;
}

void TObjectiveModel::StoreAndClear() {
    // The test runs before the decrement, so the unsigned index ends cleanly after record 0.
    for (std::size_t i = FRecords.size(); i-- > 0;) {
        const node& n = *FRecords[i];
        if (n.st_no.empty()) continue;
        TRowState& row = FRows[i];
        if (!TrimBlanks(n.ksda).empty()) {
            WriteAnswer(n.st_no, db::Value(n.ksda));
            row.InDb = db::Value(n.ksda);
        } else if (row.InDb != row.Original) {
            // Only an answer stored on leaving and blanked since: the row gets back what it held.
            WriteAnswer(n.st_no, row.Original);
            row.InDb = row.Original;
        }
    }
    // An exception from any write above skips this, so the records survive and the call can be
    // repeated.
    Clear();
}

void TObjectiveModel::Clear() {
    // The groups hold plain pointers into FRecords, so they go before the records they point to.
    FGroups.clear();
    FRows.clear();
    FRecords.clear();
}

}  // namespace quarnel
