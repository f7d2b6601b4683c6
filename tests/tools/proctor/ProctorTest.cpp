/*
 * Drives a room client process over its standard input and output, and reads or operates the
 * proctor's window from the same test thread. Commands go out as lines, and Line picks the
 * matching answer out of what comes back. Waiting is done with QTest::qWaitFor, so the window's
 * timers and the process's events are served between two looks at a condition. Cells are found by
 * the candidate's number at each look, not by a remembered row.
 */
#include "ProctorTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace quarnel::test {

RoomClient::RoomClient(const std::string& settings, const std::string& zkh, const std::string& host,
                       const char* speed) {
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard error goes straight to the test's own, so Line has only the client's standard
    // output to search.
    FProcess.start(QUARNEL_ROOM_CLIENT, {QString::fromStdString(settings), QString::fromStdString(zkh),
                                         QString::fromStdString(host), speed});
    EXPECT_TRUE(FProcess.waitForStarted(10000));
    EXPECT_EQ(Line("ready", 60000), "ready");
}

RoomClient::~RoomClient() {
    if (FProcess.state() != QProcess::NotRunning) Kill();
}

std::string RoomClient::Line(const std::string& prefix, int ms) {
    std::string found;
    (void)QTest::qWaitFor(
        [&] {
            while (FProcess.canReadLine()) {
                const std::string l = FProcess.readLine().trimmed().toStdString();
                // Lines that do not match are read and dropped, so answers have to be awaited in
                // the order in which the client gives them.
                if (l.starts_with(prefix)) {
                    found = l;
                    return true;
                }
            }
            // A client that has exited ends the wait early. Its buffered lines were searched
            // first, so a last answer still counts; otherwise found stays empty, just as after a
            // timeout.
            return FProcess.state() == QProcess::NotRunning;
        },
        ms);
    return found;
}

int RoomClient::Time() {
    FProcess.write("time\n");
    const std::string l = Line("time ");
    // "time 5321" gives 5321: the number starts after the five characters of the prefix. No answer
    // gives -1.
    return l.empty() ? -1 : std::stoi(l.substr(5));
}

std::string RoomClient::HandIn() {
    FProcess.write("handin\n");
    return Line("handed in", 60000);
}

void RoomClient::Kill() {
    FProcess.kill();
    FProcess.waitForFinished(5000);
}

namespace {
int RowOf(proctor::TProctorWindow& w, const std::string& zkh) {
    QAbstractItemModel* m = w.Table()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString().toStdString() == zkh) return r;
    return -1;
}
}  // namespace

std::string Cell(proctor::TProctorWindow& w, const std::string& zkh, int column, int role) {
    const int r = RowOf(w, zkh);
    // A missing row gives an empty string, so UntilCell can wait for a candidate who is not listed
    // yet.
    return r < 0 ? std::string() : w.Table()->model()->index(r, column).data(role).toString().toStdString();
}

void SelectCandidate(proctor::TProctorWindow& w, const std::string& zkh) {
    w.Table()->clearSelection();
    w.Table()->selectRow(RowOf(w, zkh));
}

qint64 UntilCell(proctor::TProctorWindow& w, const std::string& zkh, int column, const std::string& text,
                 int ms) {
    QElapsedTimer t;
    t.start();
    const bool shown = QTest::qWaitFor([&] { return Cell(w, zkh, column).starts_with(text); }, ms);
    return shown ? t.elapsed() : -1;
}

DialogAnswers::DialogAnswers(std::function<bool(QWidget*)> answer) {
    // A modal dialog's exec blocks the code that opened it but runs an event loop of its own, in
    // which this timer still fires. A dialog that answer declines is not counted and is offered
    // again at the next tick.
    QObject::connect(&FTimer, &QTimer::timeout, [this, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && answer(modal)) ++FAnswered;
    });
    FTimer.start(50);
}

bool ClickYes(QWidget* modal, std::string* text) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return false;
    if (text) *text = box->text().toStdString();
    QAbstractButton* b = box->button(QMessageBox::Yes);
    if (!b) b = box->button(QMessageBox::Ok);
    if (!b) return false;
    b->click();
    return true;
}

}  // namespace quarnel::test

// The window's tests run in an application of their own, offscreen.
int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
