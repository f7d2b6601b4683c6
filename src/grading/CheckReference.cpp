/*
 * Describes the graders' checks as data: what an ID reads, in which form the value is written, and
 * an example of it. AddMembers, CheckRow and NothingRead make rows for inclusive ID ranges, and
 * ExampleLine turns a row into a sample grade point. NothingElse has to run after a group's other
 * rows are in place, because it fills whatever IDs they leave uncovered. GraderReferences collects
 * the descriptions of the four graders.
 */
#include "grading/CheckReference.h"

#include "grading/ExcelGrader.h"
#include "grading/FileSystemGrader.h"
#include "grading/PowerPointGrader.h"
#include "grading/WordGrader.h"

namespace quarnel {

namespace {

// FormLegend hands out a view of this table and no copy, so it must stay in static storage. The
// names are the same form constants that FormName and NothingRead use, which lets a row's form be
// looked up here.
constexpr TFormDoc kForms[] = {
    {form::Text, "the characters as the document holds them", "宋体"},
    {form::Number,
     "a number in decimal, \".\" before the decimals, at most 15 significant digits, no trailing zeros",
     "8.38"},
    {form::Truth, "a truth value", "True"},
    {form::OnOff, "a truth value as a number: -1 on, 0 off; a text that is partly on gives another number",
     "-1"},
    {form::Colour, "a colour as a number: red + 256 × green + 65536 × blue (pure red is 255)", "255"},
    {form::Constant, "a constant of the object model's enumeration, as a decimal number", "-4108"},
    {form::Float3,
     "a single-precision number with exactly three decimals (12 is 12.000); a value that differs across "
     "the text is 9999999.000",
     "12.000"},
    {form::Int, "a 32-bit decimal number; truth values are -1 and 0; a mixed value is 9999999", "-1"},
    {form::Enum, "a constant written as an unsigned 32-bit number: -1 is 4294967295, -2 is 4294967294", "1"},
    {form::General,
     "integers in decimal; a fraction is the single-precision value widened (0.5 is 0.5, 0.3 is "
     "0.300000011920929)",
     "0.5"},
    {form::Exists, "-1 when it is there, 1 when it is not", "-1"},
    {form::Nothing, "nothing is read: the value is always empty", ""},
};

}  // namespace

std::span<const TFormDoc> FormLegend() { return kForms; }

std::string_view FormName(ValueForm f) {
    switch (f) {
        case ValueForm::Float3:
            return form::Float3;
        case ValueForm::Int:
            return form::Int;
        case ValueForm::Enum:
            return form::Enum;
        // Text leaves the switch and shares the final return with any value outside the
        // enumeration. A new form without its own case would therefore be named as text.
        case ValueForm::Text:
            break;
    }
    return form::Text;
}

// Appends one row per member, with its ID as both ends of the range. Rows already in the vector
// stay, so several calls with different prefixes can build one list. Object stays unset.
void AddMembers(std::vector<TCheckDoc>& rows, std::span<const TIdMember> members, std::string_view prefix) {
    for (const TIdMember& m : members)
        rows.push_back({m.ID,
                        m.ID,
                        std::string(prefix) + std::string(m.Member),
                        std::string(m.Form),
                        std::string(m.Example),
                        {}});
}

TCheckDoc CheckRow(std::int32_t first, std::int32_t last, std::string reads, std::string_view form,
                   std::string example) {
    // Without an object of its own, the row takes the group's ExampleObject in ExampleLine.
    return {first, last, std::move(reads), std::string(form), std::move(example), std::nullopt};
}

TCheckDoc NothingRead(std::int32_t first, std::int32_t last) {
    return CheckRow(first, last, "nothing", form::Nothing, {});
}

TGradeInfo ExampleLine(const TCheckGroupDoc& group, const TCheckDoc& check) {
    TGradeInfo g;
    // A range is represented by its first ID. ExamineValue and IsRight keep their defaults, so the
    // sample looks like a point not yet examined.
    g.ID = check.First;
    g.ObjStr = check.Object.value_or(group.ExampleObject);
    g.StandardValue = check.Example;
    g.EQText = group.ExampleText;
    g.Points = 10;
    return g;
}

// Covers the IDs that no check mentions with rows saying that nothing is read. In a group 1 to 6
// with one check for 2 to 3, it adds the rows 1 to 1 and 4 to 6. A second call adds nothing, since
// the first one's rows then count as checks.
void NothingElse(TCheckGroupDoc& group) {
    // One mark per ID, found at the ID less First; Last must not lie below First.
    std::vector<bool> read(static_cast<std::size_t>(group.Last - group.First + 1));
    for (const TCheckDoc& c : group.Checks)
        for (std::int32_t id = c.First; id <= c.Last; ++id)
            if (id >= group.First && id <= group.Last)
                read[static_cast<std::size_t>(id - group.First)] = true;
    std::vector<TCheckDoc> gaps;
    for (std::int32_t id = group.First; id <= group.Last; ++id) {
        if (read[static_cast<std::size_t>(id - group.First)]) continue;
        // An ID that directly follows the last gap extends it, so a run of free IDs becomes one
        // row.
        if (!gaps.empty() && gaps.back().Last == id - 1)
            gaps.back().Last = id;
        else
            gaps.push_back(NothingRead(id, id));
    }
    // The new rows go after the existing ones, so Checks need not be in ID order afterwards.
    group.Checks.insert(group.Checks.end(), gaps.begin(), gaps.end());
}

std::vector<TGraderDoc> GraderReferences() {
    return {TFileSystemGrader::Reference(), TWordGrader::Reference(), TExcelGrader::Reference(),
            TPowerPointGrader::Reference()};
}

}  // namespace quarnel
