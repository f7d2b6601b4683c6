/*
 * Writes a candidate's sealed work into a folder together with a list of what the seal holds.
 * ExportWork builds the whole list in memory first and only then makes the folder, unpacks the
 * seal and adds the list, so a failure while listing leaves that folder unmade. ExportWorkInto
 * names the folder after the candidate, and ExportAllWork repeats this for the seals the bank
 * lists.
 */
#include "admin/WorkExport.h"

#include "admin/AdminOps.h"
#include "platform/shell/Shell.h"
#include "session/ExamData.h"
#include "session/WorkSeal.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quarnel::admin {

namespace {

void MakePrivateFolder(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status does not follow links: a link is refused even when it leads to an empty
    // folder. A folder whose contents cannot be looked at is refused too.
    if (fs::exists(fs::symlink_status(dir, ec))) {
        if (!fs::is_directory(fs::symlink_status(dir, ec)) || !fs::is_empty(dir, ec))
            throw AdminError(dir + " exists and is not an empty folder");
        return;
    }
    // Mode 0700 admits the owner alone. mkdir makes one level only, so the parent must exist.
    if (::mkdir(dir.c_str(), 0700) != 0)
        throw AdminError("cannot make the folder " + dir + ": " + std::strerror(errno));
}

// The mask drops the file type and keeps the permission, set-id and sticky bits: octal 100644
// gives "644".
std::string Octal(std::uint32_t mode) {
    std::ostringstream o;
    o << std::oct << (mode & 07777);
    return o.str();
}

}  // namespace

void ExportWork(const Settings& s, db::Connection& bank, const std::string& zkh, const std::string& dir) {
    const std::optional<TWorkSeal> seal = ReadWorkSeal(s, bank, zkh);
    if (!seal) throw AdminError("candidate " + zkh + " has no sealed work");
    std::ostringstream list;
    list << "准考证号: " << zkh << "\n最近封存: " << seal->LastTime() << " (" << seal->LastEvent() << ")\n\n";
    for (const TSealedItem& i : seal->Items)
        list << i.Name << "  " << i.Time << "  " << i.Event << "  sha256 " << i.Sha256 << "  "
             << i.Data.size() << " bytes\n";
    if (const TSealedItem* f = seal->Find(kFolderItem)) {
        list << "\n" << kFolderItem << ":\n";
        for (const TSealedEntry& e : ParseSealedFolder(f->Data)) {
            // Indexed by e.Type, so the names must stand in the order of the enumerators' values.
            static const char* const kKinds[] = {"folder", "file", "link"};
            list << "    " << kKinds[e.Type] << "  " << e.Path << "  mode " << Octal(e.Mode);
            if (e.Type == TSealedEntry::File) {
                list << "  " << e.Size << " bytes  sha256 " << (e.Sha256.empty() ? "-" : e.Sha256);
                if (!e.HasContent) list << "  (content beyond the seal's bounds, not kept)";
            }
            if (e.Type == TSealedEntry::Link) list << " -> " << e.Content;
            list << "\n";
        }
    }
    if (seal->Find(Settings::CandidateDatabaseName())) {
        // The answers as the candidate database holds them, read from a private copy.
        TExamData m(s);
        m.kszkh = zkh;
        TSealedFolder copy(*seal, zkh);
        m.KsPath = copy.WorkFolder();
        m.SetKsConnection();
        m.ksconn.Connect();
        list << "\n考生答案 (st_no ksda):\n";
        for (const db::Row& r :
             m.ksconn.Select("select st_no, ksda from 考生试题 order by st_no", {}, nullptr))
            list << "    " << r.Values.at(0).AsText() << "  " << r.Values.at(1).AsText() << "\n";
        // Disconnected before the private copy goes out of scope at the end of this block.
        m.ksconn.Disconnect();
    }
    MakePrivateFolder(dir);
    UnpackWorkSeal(*seal, dir);
    std::ofstream out(dir + "/封存清单.txt", std::ios::binary);
    out << list.str();
    // The flush brings a buffered write error to light here, where the destructor would swallow
    // it; a file that did not open fails this test as well.
    if (!out.flush()) throw AdminError("cannot write " + dir + "/封存清单.txt");
}

std::string ExportWorkInto(const Settings& s, db::Connection& bank, const std::string& zkh,
                           const std::string& parent) {
    // The number becomes one component of the path, so it is checked before the two are joined.
    if (!shell::IsPlainFolderName(zkh))
        throw AdminError("the admission number " + zkh + " is no folder name");
    const std::string dir = parent + "/" + zkh;
    ExportWork(s, bank, zkh, dir);
    return dir;
}

std::vector<std::string> ExportAllWork(const Settings& s, db::Connection& bank, const std::string& dir) {
    MakePrivateFolder(dir);
    std::vector<std::string> done;
    // A failure for one candidate ends the run with its exception; the folders already written
    // stay.
    for (const auto& [zkh, stamp] : ReadSealStamps(bank)) {
        ExportWorkInto(s, bank, zkh, dir);
        done.push_back(zkh);
    }
    return done;
}

}  // namespace quarnel::admin
