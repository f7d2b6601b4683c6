// What each grader's check IDs read, as data beside the check tables, for the question authors'
// reference (docs/grade-checks.md). Rows that read one member come from the same named member lists
// that the readers use; the rows whose reading is code are written beside them.
#pragma once

#include "grading/GradeValues.h"
#include "grading/Grader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// The value forms that the rows name; FormLegend explains each.
namespace form {
inline constexpr std::string_view Text = "text";
inline constexpr std::string_view Number = "number";
inline constexpr std::string_view Truth = "True/False";
inline constexpr std::string_view OnOff = "-1/0";
inline constexpr std::string_view Colour = "colour";
inline constexpr std::string_view Constant = "constant";
inline constexpr std::string_view Float3 = "float3";
inline constexpr std::string_view Int = "int";
inline constexpr std::string_view Enum = "enum";
inline constexpr std::string_view General = "general";
inline constexpr std::string_view Exists = "-1/1";
inline constexpr std::string_view Nothing = "empty";
}  // namespace form

struct TFormDoc {
    std::string_view Name;
    std::string_view Meaning;
    std::string_view Example;
};
// Every form a row may name, with what it means.
std::span<const TFormDoc> FormLegend();
// The form of a word-processor read.
std::string_view FormName(ValueForm form);

// One ID, or a run of IDs, of a check group.
struct TCheckDoc {
    std::int32_t First = 0, Last = 0;
    std::string Reads{};    // the member path below the group's object, or what the check works out
    std::string Form{};     // a name of FormLegend
    std::string Example{};  // a value the check can give, as the key holds it
    std::optional<std::string> Object{};  // the example's object where the group's does not fit
};

// One row of a grader's check table.
struct TCheckGroupDoc {
    std::int32_t First = 0, Last = 0;
    std::string Name{};                    // what the group examines
    std::string Object{};                  // what ObjStr names
    std::string ExampleObject{};           // an ObjStr for the examples
    std::string ExampleText{};             // an EQText for the examples
    std::optional<std::string> Missing{};  // the value when the object is not there, if the group has one
    std::string Note{};                    // what holds for every ID of the group
    std::vector<TCheckDoc> Checks{};
};

struct TGraderDoc {
    std::string Name{};    // section title
    std::string Kind{};    // the grade and make-key commands' kind
    std::string Target{};  // what is graded
    std::string About{};   // a paragraph on how the grader finds its objects
    char Separator = kDefaultSeparator;
    TVerdictRule Verdict{};
    std::vector<TCheckGroupDoc> Groups{};
};

// Rows for the entries of a member list, each read as prefix + member.
void AddMembers(std::vector<TCheckDoc>& rows, std::span<const TIdMember> members,
                std::string_view prefix = {});
// A row of IDs first to last.
TCheckDoc CheckRow(std::int32_t first, std::int32_t last, std::string reads, std::string_view form,
                   std::string example);
inline TCheckDoc CheckRow(std::int32_t id, std::string reads, std::string_view form, std::string example) {
    return CheckRow(id, id, std::move(reads), form, std::move(example));
}
// A row that reads nothing: the value is always empty.
TCheckDoc NothingRead(std::int32_t first, std::int32_t last);
// Rows that read nothing for the IDs of the group that have none yet, for a reader whose other IDs
// give the empty text.
void NothingElse(TCheckGroupDoc& group);

// The grade line that shows a row: its first ID on the group's example object.
TGradeInfo ExampleLine(const TCheckGroupDoc& group, const TCheckDoc& check);

// The four graders, in the order of the exam's sections.
std::vector<TGraderDoc> GraderReferences();

}  // namespace quarnel
