// The question pack: questions of the bank in a readable YAML file, checked whole before anything is stored.
//
//   questions:
//     - number: A00001            # st_no: the kind letter A X C D E F G, then letters or digits, 6 at most
//       text: 题干                 # st_lr
//       options: [甲, 乙, 丙, 丁]   # st_item1..4 (single and multiple choice)
//       answer: B                 # A-D or 1-4; several in ascending order for multiple choice
//       note: 解析                 # st_da1 of an objective question
//       comment: 备注              # st_comment
//     - number: D00001
//       text: 题干
//       environment: ["1,练习,,"]  # st_hj of a file-system task (instructions: for the office tasks)
//       grade:                     # st_da1: grade lines, as text or as fields
//         - {id: 2, object: 练习\新建, value: "-1", text: 建立文件夹, points: 20}
//         - {id: 3, object: 练习\笔记.txt, text: 内容, points: 20}   # no value: the model's
//       model: 练习答案               # the model answer: a working folder (D) or a document (E F G)
//
// An operation task with a model answer gets its key filled at import: every grade line without a
// value takes what the task's grader reads from the model (the key mode of the graders, as make-key
// runs it), and a value given must agree with the model. A model path is taken from the pack's folder
// (import-questions --models DIR names another); a line the model gives nothing for refuses the pack.
// FillKeysFromModels (admin/KeyCommands.h) does it, apart from reading, so that the pack is read without
// the graders.
#pragma once

#include "platform/db/Database.h"

#include <string>
#include <vector>

namespace quarnel::admin {

struct PackQuestion {
    int Line = 0;  // where the question starts in the pack
    std::string st_no, st_lr, st_item1, st_item2, st_item3, st_item4, st_da, st_hj, st_da1, st_comment;
    std::string Model;  // the model answer of an operation task, as the pack names it
    int ModelLine = 0;
    std::vector<int> GradeLineAt;  // where each grade line stands in the pack
};

// Reads and checks the whole pack. Every fault found is reported at once in one AdminError, each with the
// pack's name and line.
std::vector<PackQuestion> ReadQuestionPack(const std::string& yamlText, const std::string& sourceName);

// Refuses, naming every one with its line, the pack's numbers that the bank holds already: before any
// model is graded.
void RefuseStoredNumbers(db::Connection& bank, const std::vector<PackQuestion>& questions,
                         const std::string& sourceName);

// Stores the questions in one transaction. A number already in the bank is refused unless replace is set,
// which puts the pack's question in the place of the stored one. Gives the numbers so replaced.
std::vector<std::string> StoreQuestions(db::Connection& bank, const std::vector<PackQuestion>& questions,
                                        bool replace, const std::string& sourceName);

}  // namespace quarnel::admin
