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
#pragma once

#include "platform/db/Database.h"

#include <string>
#include <vector>

namespace quarnel::admin {

struct PackQuestion {
    int Line = 0;  // where the question starts in the pack
    std::string st_no, st_lr, st_item1, st_item2, st_item3, st_item4, st_da, st_hj, st_da1, st_comment;
};

// Reads and checks the whole pack. Every fault found is reported at once in one AdminError, each with the
// pack's name and line.
std::vector<PackQuestion> ReadQuestionPack(const std::string& yamlText, const std::string& sourceName);

// Stores the questions in one transaction. A number already in the bank is refused unless replace is set,
// which puts the pack's question in the place of the stored one. Gives the numbers so replaced.
std::vector<std::string> StoreQuestions(db::Connection& bank, const std::vector<PackQuestion>& questions, bool replace,
                    const std::string& sourceName);

}  // namespace quarnel::admin
