/*
 * Builds the session's data module: it binds tables and queries to two connections, sets their SQL
 * and field lists, and prepares the clock. sysconn gets its connection text in the constructor,
 * while ksconn gets its own in SetKsConnection, once KsPath is known. Encode, Decode and
 * WorkFolderOf work from the stored settings.
 */
#include "session/ExamData.h"

#include "session/ExamOfficeRecord.h"

#include "common/FieldCipher.h"
#include "platform/shell/Shell.h"
#include "session/Sections.h"
#include "session/SessionBuild.h"

namespace quarnel {

namespace fields {
namespace {
// The record's columns around the seven section columns.
std::vector<std::string> CandidateColumns() {
    std::vector<std::string> out = {"zkh", "xm", "zsj", "status"};
    for (const std::string& c : SectionColumns()) out.push_back(c);
    for (const char* c : {"ie_fs", "Outlook_fs", "zf"}) out.emplace_back(c);
    return out;
}
}  // namespace
// Filled during static initialisation, so SectionColumns must not rely on a namespace-scope object
// of another source file being ready.
const std::vector<std::string> CandidateInfo = CandidateColumns();
const std::vector<std::string> Paper = {"st_no", "st_lr", "st_item1", "st_item2", "st_item3", "st_item4",
                                        "st_tx", "st_da", "ksda",     "st_hj",    "st_da1"};
const std::vector<std::string> Files = {"Guid", "FileName", "Filestream"};
const std::vector<std::string> BankQuestion = {"st_no",    "st_lr",    "st_item1",  "st_item2",
                                               "st_item3", "st_item4", "st_da",     "ksda",
                                               "st_hj",    "st_da1",   "st_comment"};
}  // namespace fields

// FCodepage reads the member FSettings, as the parameter has been moved from. This relies on
// FSettings being declared first.
TExamData::TExamData(Settings settings) : FSettings(std::move(settings)), FCodepage(FSettings.Codepage) {
    sysconn.SetConnectionText(FSettings.BankConnectionText());

    TbKsxxk.SetConnection(sysconn);
    TbKsxxk.SetTableName("考生信息");
    TbKsxxk.SetPersistentFields(fields::CandidateInfo);

    TbKsStk.SetConnection(ksconn);
    TbKsStk.SetTableName("考生试题");
    TbKsStk.SetPersistentFields(fields::Paper);

    TbMainFile.SetConnection(sysconn);
    TbMainFile.SetTableName("附加文件");
    TbMainFile.SetPersistentFields(fields::Files);

    FilterQuery.SetConnection(ksconn);
    FilterQuery.SetSql("select * from 考生试题 where st_no like :v_stno");
    FilterQuery.SetPersistentFields(fields::Paper);

    TimeUpdateQuery.SetConnection(sysconn);
    TimeUpdateQuery.SetSql("update 考生信息 set zsj= :vTime where zkh= :vZkh");

    // Gets only its connection here; the SQL has to be set before use.
    UpdateScoreQuery.SetConnection(sysconn);

    ScoreQuery.SetConnection(sysconn);
    ScoreQuery.SetSql("select * from 考生信息 where zkh=:v_zkh");

    tkscQuery.SetConnection(sysconn);
    tkscQuery.SetSql("select * from 试题 where st_no like :v_stno");
    tkscQuery.SetPersistentFields(fields::BankQuestion);

    Timer1.setInterval(1000);
    Timer1.setSingleShot(false);
    Timer1.stop();
    // OnTimer1 is looked up at each tick, so it can be installed or replaced later; while it is
    // empty, ticks do nothing.
    QObject::connect(&Timer1, &QTimer::timeout, [this] {
        if (OnTimer1) OnTimer1();
    });
}

TExamData::~TExamData() {
    Timer1.stop();
    // The office-started handler may hold a pointer to this object, so it is removed while the
    // members still exist.
    ForgetExamOffice(*this);
}

std::string TExamData::Encode(const std::string& plain) const {
    return EncodeField(plain, FSettings.FieldKey, FCodepage);
}

std::string TExamData::Decode(const std::string& cipher) const {
    return DecodeField(cipher, FSettings.FieldKey, FCodepage);
}

std::string TExamData::WorkFolderOf(const std::string& zkh) const {
    // The number names a folder below the work root: one that could climb out of it or name several
    // levels makes no folder at all.
    if (!shell::IsPlainFolderName(zkh))
        throw SessionError("the admission number \"" + zkh + "\" is not a plain folder name");
    return FSettings.WorkRoot + "/" + zkh;
}

void TExamData::SetKsConnection() {
    // KsPath must be set first, because the new connection text is made from it.
    ksconn.Disconnect();
    ksconn.SetConnectionText(FSettings.CandidateConnectionText(KsPath));
}

}  // namespace quarnel
