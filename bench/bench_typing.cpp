// One keystroke of the typing test on a 3 000-character source, typed up to its start, middle and end:
// the plan alone, and the real window (change, colouring, underline, the source following).
#include "common/CandidateKey.h"
#include "exam/TypingPlan.h"
#include "gui/toolkit/Application.h"
#include "gui/workspaces/TypingWindow.h"
#include "platform/text/Utf.h"
#include "session/ExamData.h"
#include "support/Installation.h"

#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace quarnel {
namespace {

constexpr int kSourceLength = 3000;
constexpr int kLine = 61;  // 60 characters and the paragraph break
// Typed up to the start, the middle and the end of the source, each time 30 characters into a
// paragraph: the boxes lay out the paragraph being edited, so equal paragraphs compare like with like.
constexpr int kStart = 30;
constexpr int kMiddle = 30 + kLine * 24;
constexpr int kEnd = 30 + kLine * 48;

// Chinese text in lines of 60 characters, as typing sources are laid out.
std::u16string MakeSource() {
    const std::u16string pool =
        u"春眠不觉晓处处闻啼鸟夜来风雨声花落知多少床前明月光疑是地上霜举头望山低头思故乡";
    std::u16string s;
    for (int i = 0; static_cast<int>(s.size()) < kSourceLength; ++i) {
        if (i % kLine == kLine - 1)
            s.push_back(u'\n');
        else
            s.push_back(pool[static_cast<std::size_t>(i) % pool.size()]);
    }
    return s;
}

// A typed character and its Backspace: two changes, each handled as the window handles it.
void BM_PlanKeystroke(benchmark::State& state) {
    const std::u16string source = MakeSource();
    const auto typed = static_cast<std::int32_t>(state.range(0));
    TTypingPlan plan(source);
    plan.Change(typed, typed, std::u16string_view(source).substr(0, static_cast<std::size_t>(typed)));
    const std::u16string next(1, source[static_cast<std::size_t>(typed)]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(plan.Change(typed + 1, typed + 1, next));
        benchmark::DoNotOptimize(plan.Change(typed, typed, u""));
        plan.CaretMoved(typed);
    }
    state.SetLabel("typed " + std::to_string(typed) + " of " + std::to_string(kSourceLength));
}
BENCHMARK(BM_PlanKeystroke)->Arg(kStart)->Arg(kMiddle)->Arg(kEnd);

// The window on a real candidate database, the typed text loaded as a stored visit.
class Bench {
  public:
    Bench() {
        FInst.AddCandidate("B0000000001", "测试", 5400);
        FDm = std::make_unique<TExamData>(FInst.Config());
        FDm->kszkh = "B0000000001";
        FDm->KsPath = FDm->WorkFolderOf(FDm->kszkh);
        std::filesystem::create_directories(FDm->KsPath);
        FDm->sysconn.Connect();
        FDm->TbMainFile.Open();
        FDm->TbMainFile.Locate("Guid", "1");
        FDm->TbMainFile.FieldByName("Filestream").SaveToFile(FDm->KsPath + "/考生题库.dat");
        KeyCandidateDatabase(FDm->Config(), FDm->KsPath);
        FDm->SetKsConnection();
        FDm->ksconn.Connect();
        FDm->TbKsStk.Open();
        FDm->TbKsStk.AppendRecord({db::Value("C0001"), db::Value(text::Utf16ToUtf8(MakeSource()))});
    }

    std::unique_ptr<TTypingWindow> Open(int typed) {
        const std::u16string source = MakeSource();
        db::Query q(FDm->ksconn, "update 考生试题 set st_hj = :v where st_no = 'C0001'");
        q.SetParam("v", db::Value(text::Utf16ToUtf8(source.substr(0, static_cast<std::size_t>(typed)))));
        q.ExecSQL();
        auto f = std::make_unique<TTypingWindow>(*FDm);
        f->show();
        return f;
    }

  private:
    test::Installation FInst;
    std::unique_ptr<TExamData> FDm;
};

Bench* TheBench = nullptr;

void BM_WindowKeystroke(benchmark::State& state) {
    const auto typed = static_cast<int>(state.range(0));
    std::unique_ptr<TTypingWindow> form = TheBench->Open(typed);
    auto* target = form->findChild<QPlainTextEdit*>("targetRich");
    form->findChild<QTimer*>("Timer1")->stop();  // no stores in the middle of the measurement
    const QString next = QString::fromStdU16String(MakeSource().substr(static_cast<std::size_t>(typed), 1));
    // The first change after a visit judges the whole text up to the caret; that is not a keystroke's cost.
    {
        QInputMethodEvent e;
        e.setCommitString(next);
        QApplication::sendEvent(target, &e);
        QTest::keyClick(target, Qt::Key_Backspace);
    }
    for (auto _ : state) {
        QInputMethodEvent e;
        e.setCommitString(next);
        QApplication::sendEvent(target, &e);
        QTest::keyClick(target, Qt::Key_Backspace);
    }
    if (form->CurrentPos() != typed) state.SkipWithError("the window lost its place");
    state.SetLabel("typed " + std::to_string(typed) + " of " + std::to_string(kSourceLength));
}
BENCHMARK(BM_WindowKeystroke)->Arg(kStart)->Arg(kMiddle)->Arg(kEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    quarnel::ui::TApplication app(argc, argv);
    quarnel::Bench bench;
    quarnel::TheBench = &bench;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    quarnel::TheBench = nullptr;
    return 0;
}
