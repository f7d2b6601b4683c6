// The proctor's window on a live room: real client sessions (room_client, the client's session code and
// exam clock) on a bank file and on the private server, the window's event loop running. Each change a
// client makes must show within two seconds; a killed client must turn "no contact" once the bound has
// passed; extra minutes given in the window must reach the client's clock; and `finish --all` must leave
// the sitting candidate alone.
#include "proctor/ProctorWindow.h"
#include "support/Installation.h"
#include "tools/admin/AdminRun.h"
#include "tools/admin/Backends.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace quarnel {
namespace {

constexpr const char* kSitting = "0101R000001";
constexpr const char* kHandIn = "0101R000002";
constexpr const char* kIdle = "0101R000003";
// The clients' clocks run this much faster than real time: a minute save comes each second.
constexpr const char* kSpeed = "60";
constexpr int kNoContact = 3;

// A workstation: the room client in a process of its own.
class Client {
  public:
    Client(const std::string& settings, const std::string& zkh, const std::string& host) {
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(QUARNEL_ROOM_CLIENT, {QString::fromStdString(settings), QString::fromStdString(zkh),
                                             QString::fromStdString(host), kSpeed});
        EXPECT_TRUE(FProcess.waitForStarted(10000));
        EXPECT_EQ(Line("ready", 30000), "ready");
    }
    ~Client() {
        if (FProcess.state() != QProcess::NotRunning) Kill();
    }
    // The next line that begins with prefix; the loop runs meanwhile.
    std::string Line(const std::string& prefix, int ms = 10000) {
        std::string found;
        (void)QTest::qWaitFor(
            [&] {
                while (FProcess.canReadLine()) {
                    const std::string l = FProcess.readLine().trimmed().toStdString();
                    if (l.starts_with(prefix)) {
                        found = l;
                        return true;
                    }
                }
                return FProcess.state() == QProcess::NotRunning;
            },
            ms);
        return found;
    }
    int Time() {
        FProcess.write("time\n");
        const std::string l = Line("time ");
        return l.empty() ? -1 : std::stoi(l.substr(5));
    }
    std::string HandIn() {
        FProcess.write("handin\n");
        return Line("handed in", 60000);
    }
    void Kill() {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }

  private:
    QProcess FProcess;
};

class ProctorWindow : public ::testing::TestWithParam<test::Backend> {
  protected:
    ProctorWindow() : inst(GetParam()) {
        inst.AddCandidate(kSitting, "张一", 5400);
        inst.AddCandidate(kHandIn, "李二", 5400);
        inst.AddCandidate(kIdle, "王三", 5400);
        // The one question that the installation's strategy draws.
        inst.Bank().Execute("insert into 试题 (st_no, st_lr, st_da) values ('A00001', '题目', '1')");
        settings = inst.Config();
        settings.NoContactAfter = kNoContact;
        settingsFile = inst.Dir() + "/room.conf";
        settings.Save(settingsFile);
        settings = Settings::Load(settingsFile);
    }

    // The window's cell of a candidate in a column, as shown.
    static std::string Cell(proctor::TProctorWindow& w, const std::string& zkh, int column) {
        QAbstractItemModel* m = w.Table()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString().toStdString() == zkh)
                return m->index(r, column).data().toString().toStdString();
        return {};
    }
    static int TimeLeft(proctor::TProctorWindow& w, const std::string& zkh) {
        for (const TRoomRow& r : w.Model().Room().Rows)
            if (r.Zkh == zkh) return w.Model().ShownTimeLeft(r);
        return -1;
    }
    // Waits until the candidate's state cell begins with text; gives the milliseconds it took, or -1.
    static qint64 UntilState(proctor::TProctorWindow& w, const std::string& zkh, const std::string& text,
                             int ms) {
        QElapsedTimer t;
        t.start();
        const bool shown = QTest::qWaitFor(
            [&] { return Cell(w, zkh, proctor::TRoomModel::ColState).starts_with(text); }, ms);
        return shown ? t.elapsed() : -1;
    }

    test::Installation inst;
    Settings settings;
    std::string settingsFile;
};

TEST_P(ProctorWindow, ShowsEachChangeOfALiveRoomWithinTwoSeconds) {
    proctor::TProctorWindow w(settings, 500);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(Cell(w, kSitting, proctor::TRoomModel::ColState), "未开始");

    Client sitting(settingsFile, kSitting, "ws-01");
    EXPECT_GE(UntilState(w, kSitting, "考试中（打字题）", 2000), 0);
    EXPECT_EQ(Cell(w, kSitting, proctor::TRoomModel::ColHost), "ws-01");
    Client handIn(settingsFile, kHandIn, "ws-02");
    EXPECT_GE(UntilState(w, kHandIn, "考试中", 2000), 0);

    // The time left follows the client's clock (which runs 60 times faster: a margin of two seconds of
    // the window's reading is two minutes of the client's).
    QTest::qWait(1500);
    EXPECT_NEAR(TimeLeft(w, kSitting), sitting.Time(), 150);

    ASSERT_EQ(handIn.HandIn(), "handed in");
    EXPECT_GE(UntilState(w, kHandIn, "已交卷", 2000), 0);

    // The tool leaves the sitting candidate alone, and says so.
    const test::AdminRun finish = test::Admin(test::ConfigArg(settingsFile) + " finish --all");
    EXPECT_EQ(finish.Status, 1) << finish.Out << finish.Err;
    EXPECT_NE(finish.Out.find(std::string(kSitting) + ": skipped, still sitting"), std::string::npos)
        << finish.Out;
    EXPECT_NE(finish.Err.find("ws-01"), std::string::npos) << finish.Err;
    EXPECT_EQ(Cell(w, kSitting, proctor::TRoomModel::ColState), "考试中（打字题）");

    // Ten extra minutes through the window's own dialogs.
    const int before = sitting.Time();
    w.Table()->selectRow(0);
    ASSERT_EQ(w.Selected(), std::vector<std::string>{kSitting});
    QTimer answer;
    int answered = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            input->setIntValue(10);
            input->accept();
            ++answered;
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
            ++answered;
        }
    });
    answer.start(50);
    w.findChild<QPushButton*>("extend")->click();
    answer.stop();
    EXPECT_EQ(answered, 2);
    // The client takes them up at its next minute save: its clock goes up, never down, by ten minutes.
    int after = -1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (after = sitting.Time()) > before; }, 5000));
    EXPECT_GT(after, before + 600 - 300) << before << " -> " << after;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::abs(TimeLeft(w, kSitting) - sitting.Time()) < 150; }, 2000));

    // A crash: no heartbeat any more, and "no contact" once the bound has passed.
    QElapsedTimer killed;
    sitting.Kill();
    killed.start();
    EXPECT_GE(UntilState(w, kSitting, "失去联系", (kNoContact + 3) * 1000), 0);
    EXPECT_GE(killed.elapsed(), (kNoContact - 1) * 1000);
    EXPECT_NE(Cell(w, kSitting, proctor::TRoomModel::ColContact).find("无联系"), std::string::npos);

    const TRoomCounts c = w.Model().ShownCounts();
    EXPECT_EQ(c.NotStarted, 1);
    EXPECT_EQ(c.Sitting, 0);
    EXPECT_EQ(c.HandedIn, 1);
    EXPECT_EQ(c.NoContact, 1);
    EXPECT_EQ(Cell(w, kIdle, proctor::TRoomModel::ColState), "未开始");
}

QUARNEL_ON_BOTH_BACKENDS(ProctorWindow);

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
