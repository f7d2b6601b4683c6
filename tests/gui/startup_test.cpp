/*
 * Checks CreateDataModule, which turns the settings file named by QUARNEL_CONFIG into the exam's
 * data module. Each test points the variable at a file through a scoped guard and records the
 * message boxes. A bad file must give null and one error box, a good one a module and no box.
 */
#include "gui/Startup.h"
#include "GuiTest.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quarnel {
namespace {

// Points QUARNEL_CONFIG at a file for one test.
class ConfigFile {
  public:
    // The old value is read in the initialiser, before the body overwrites it, so the destructor
    // can put it back for the next test.
    explicit ConfigFile(const std::string& path) : FOld(qgetenv("QUARNEL_CONFIG")) {
        qputenv("QUARNEL_CONFIG", path.c_str());
    }
    ~ConfigFile() { qputenv("QUARNEL_CONFIG", FOld); }

  private:
    QByteArray FOld;
};

TEST(ProgramStart, AMissingOrBrokenSettingsFileStopsWithAMessageNamingFileAndKey) {
    test::TempDir dir;
    const std::string missing = dir.Path() + "/none.conf";
    const std::string broken = dir.Path() + "/broken.conf";
    std::ofstream(broken) << "[bank]\nlocation = /srv/bank.db\n";
    // For the missing file the message must name its path. The broken one has a location but no
    // password, so there the key must be named too.
    for (const auto& [file, mustName] :
         {std::pair{missing, missing}, std::pair{broken, std::string("password")}}) {
        SCOPED_TRACE(file);
        ConfigFile config(file);
        test::TBoxScript boxes;
        EXPECT_EQ(CreateDataModule(), nullptr);
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].Kind, ui::TBoxKind::Error);
        EXPECT_NE(boxes.Seen()[0].Text.find(file), std::string::npos) << boxes.Seen()[0].Text;
        EXPECT_NE(boxes.Seen()[0].Text.find(mustName), std::string::npos) << boxes.Seen()[0].Text;
    }
}

TEST(ProgramStart, AGoodSettingsFileGivesTheDataModuleWithItsClockStopped) {
    test::Installation inst;
    ConfigFile config(inst.Config().File);
    test::TBoxScript boxes;
    const auto m = CreateDataModule();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_FALSE(m->Timer1.isActive());
    EXPECT_EQ(m->Config().WorkRoot, inst.Config().WorkRoot);
}

}  // namespace
}  // namespace quarnel
