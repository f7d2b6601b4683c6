// A built session's candidate database opens only with its own candidate's key, and its folder is the
// candidate's alone.
#include "common/CandidateKey.h"
#include "common/Errors.h"
#include "session/ExamData.h"
#include "session/SessionBuild.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace quarnel {
namespace {

namespace fs = std::filesystem;

// The connection text supplies the key, while the data source is replaced by the given file. Texts
// made for different folders are thus tried on the same file and differ in the key. A table is
// read after connecting, so true means that the contents could be read.
bool Opens(const std::string& connectionText, const fs::path& file) {
    db::Connection c;
    c.SetConnectionText(connectionText);
    auto p = c.Params();
    p.DataSource = file.string();
    c.SetParams(p);
    try {
        c.Connect();
        return !c.Select("select count(*) from 考生试题", {}, nullptr).empty();
    } catch (const std::exception&) {
        return false;
    }
}

// The database is made by a real session build, so the key and the folder's mode are those a
// candidate gets.
TEST(CandidateKey, ADatabaseOpensWithItsCandidatesKeyOnlyAndItsFolderIsPrivate) {
    test::Installation inst;
    const Settings& s = inst.Config();
    TExamData m(s);
    m.kszkh = "01010000001";
    m.ksxm = "张三";
    m.kssj = 5400;
    m.KsPath = m.WorkFolderOf(m.kszkh);
    BuildExamSession(m);
    m.ksconn.Disconnect();

    const fs::path own = fs::path(m.KsPath) / Settings::CandidateDatabaseName();
    struct stat st {};
    ASSERT_EQ(::stat(m.KsPath.c_str(), &st), 0);
    // The mask keeps the set-ID and sticky bits as well, so none of them may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    EXPECT_TRUE(Opens(s.CandidateConnectionText(m.KsPath), own));
    // The installation's secret alone, or another candidate's key, opens nothing.
    EXPECT_FALSE(Opens(s.CandidateTemplateConnectionText(m.KsPath), own));
    EXPECT_FALSE(Opens(s.CandidateConnectionText(s.WorkRoot + "/01010000002"), own));
    Settings other = s;
    // Same folder, changed secret: the key depends on both.
    other.CandidatePassword += "x";
    EXPECT_FALSE(Opens(other.CandidateConnectionText(m.KsPath), own));

    EXPECT_NE(CandidateDatabaseKey("secret", "01010000001"), CandidateDatabaseKey("secret", "01010000002"));
    EXPECT_EQ(CandidateDatabaseKey("secret", "01010000001").size(), 64u);
}

}  // namespace
}  // namespace quarnel
