#include "TaskStripSupport.h"

#include "session/ExamData.h"
#include "session/ExamOfficeRecord.h"
#include "session/SessionBuild.h"
#include "support/Installation.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace quarnel::test {

Settings BuildDemo(const std::string& dir) {
    const std::string inst = dir + "/demo";
    test::BuildDemo(QUARNEL_ADMIN_BIN, inst);
    return Settings::Load(inst + "/quarnel.conf");
}

void StartDemoSession(TExamData& m) {
    m.kszkh = "01010000001";
    m.ksxm = "张小明";
    m.kssj = 5400;
    m.ksType = "模拟考试";
    m.dispScore = "客户端";
    m.KsPath = m.WorkFolderOf(m.kszkh);
    BuildExamSession(m);
    SetupWindowsTask(m, m.KsPath);
    for (const char* kind : {"E%", "F%", "G%"}) PrepareOfficeTask(m, kind);
    // The office as the client's session starts it: a profile of the run's own with the exam settings.
    ConfigureExamOffice(m);
}

}  // namespace quarnel::test
