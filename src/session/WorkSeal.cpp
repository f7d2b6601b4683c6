/*
 * Seals a candidate's working folder into the bank and reads it back for grading and comparison.
 * SealWork collects the office documents, the candidate database and a packed walk of the other
 * entries, enciphers each as an item and stores them in one transaction; ReadWorkSeal deciphers
 * and checks them. At hand-in, GradeSealedHandIn seals, reads the seal back and grades a private
 * unpacked copy, so the marks rest on what the bank holds. A process-wide map of the last sealed
 * states, guarded by a mutex, lets the minute's seal pass over unchanged documents.
 */
#include "session/WorkSeal.h"

#include "common/Progress.h"
#include "platform/office/Automation.h"
#include "platform/office/Services.h"
#include "platform/shell/DirHandle.h"
#include "platform/shell/Shell.h"
#include "session/ExamData.h"
#include "session/FinalGrading.h"
#include "session/Sections.h"
#include "session/SessionLog.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace quarnel {

namespace {

constexpr const char* kTable = "作业封存";
// A document or candidate database beyond this is refused rather than copied into the bank.
constexpr std::uint64_t kItemLimit = 64u << 20;
// The folder's walk stops here: a candidate cannot make the seal unbounded with names alone.
constexpr std::size_t kEntryLimit = 10000;
// Bounds the recursion of Walk::Dir, which keeps a folder handle open at each level. The root is
// depth 0, so a folder whose path has 33 names is still listed, but its contents are not.
constexpr int kDepthLimit = 32;
// Sizes in bytes of the GCM nonce, the GCM tag and a raw SHA-256. Stored blobs are cut up by these
// numbers, so changing one makes the seals already in a bank unreadable.
constexpr std::size_t kNonce = 12, kTag = 16, kHash = 32;

// ---- digests and the cipher

std::string Hex(const unsigned char* p, std::size_t n) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        // The high half goes first: 0xA7 becomes "a7".
        out += kHex[p[i] >> 4];
        out += kHex[p[i] & 0xF];
    }
    return out;
}

// The digest as 32 raw bytes. Zero bytes can occur in it, so it is measured by its size and never
// as a C string.
std::string Sha256Raw(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr))
        throw SealError("SHA-256 failed");
    return std::string(reinterpret_cast<char*>(md), n);
}
std::string Sha256Hex(std::string_view data) {
    const std::string raw = Sha256Raw(data);
    return Hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

// The candidate's seal key: HMAC-SHA256 of the admission number under the installation's secret, with a
// label of its own so it is no other key made from the same secret.
std::string SealKey(const Settings& s, const std::string& zkh) {
    // The count 18 is the label's 17 characters and its terminating zero, which parts the label
    // from the number. CandidatePassword feeds the key, so seals stored before a change of that
    // setting no longer decipher.
    const std::string message = std::string("quarnel work seal", 18) + zkh;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // The cipher reads 32 key bytes from a bare pointer without being told a length, so a result
    // of any other size is refused here.
    if (!HMAC(EVP_sha256(), s.CandidatePassword.data(), static_cast<int>(s.CandidatePassword.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &n) ||
        n != 32)
        throw SealError("the seal key cannot be derived");
    return std::string(reinterpret_cast<char*>(mac), n);
}

// The associated data tie a blob to its row: GCM authenticates them along with the ciphertext, so
// a blob put under another item, time or event fails in Decipher. The zero bytes keep neighbouring
// fields apart, so that "1" with "23" and "12" with "3" give different texts.
std::string Aad(const std::string& zkh, const std::string& item, const std::string& time,
                const std::string& event) {
    return zkh + '\0' + item + '\0' + time + '\0' + event;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// nonce || ciphertext || tag of SHA-256(plain) || plain.
db::Blob Encipher(const std::string& key, const std::string& aad, const std::string& plain) {
    const std::string body = Sha256Raw(plain) + plain;
    // For a plain item of 100 bytes the body is 132 bytes and the blob 12 + 132 + 16 = 160.
    db::Blob out(kNonce + body.size() + kTag);
    // Drawn anew for each item, because all seals of a candidate share one key and GCM loses its
    // protection when a nonce repeats under the same key.
    if (RAND_bytes(out.data(), static_cast<int>(kNonce)) != 1) throw SealError("no random nonce");
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int n = 0, m = 0;
    auto u = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
    // The order is fixed by GCM: key and nonce, then the associated data (no output buffer), then
    // the body, and the tag only after the final call. The nonce length needs no setting, since 12
    // bytes is the default. The second update overwrites n, which then gives the final call its
    // offset.
    if (!ctx || !EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u(key), out.data()) ||
        !EVP_EncryptUpdate(ctx.get(), nullptr, &n, u(aad), static_cast<int>(aad.size())) ||
        !EVP_EncryptUpdate(ctx.get(), out.data() + kNonce, &n, u(body), static_cast<int>(body.size())) ||
        !EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonce + n, &m) ||
        !EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTag),
                             out.data() + kNonce + body.size()))
        throw SealError("the seal cannot be enciphered");
    return out;
}

// The plain item and its SHA-256 (hex); anything altered, or another candidate's key, raises.
std::pair<std::string, std::string> Decipher(const std::string& key, const std::string& aad,
                                             const db::Blob& in, const std::string& what) {
    // The shortest whole seal is 12 + 32 + 16 = 60 bytes, that of an empty item. The check also
    // keeps the subtraction below from wrapping.
    if (in.size() < kNonce + kHash + kTag) throw SealError("the seal of " + what + " is cut short");
    const std::size_t len = in.size() - kNonce - kTag;
    std::string body(len, '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int n = 0, m = 0;
    auto u = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
    // Copied out of the constant blob because the control call takes a non-const pointer.
    std::vector<unsigned char> tag(in.end() - kTag, in.end());
    // The tag has to be set before the final call, which is the one that verifies it. Until that
    // call returns 1 the bytes in body are unproved and must not be used.
    if (!ctx || !EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u(key), in.data()) ||
        !EVP_DecryptUpdate(ctx.get(), nullptr, &n, u(aad), static_cast<int>(aad.size())) ||
        !EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(body.data()), &n, in.data() + kNonce,
                           static_cast<int>(len)) ||
        !EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTag), tag.data()) ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(body.data()) + n, &m) != 1)
        throw SealError("the seal of " + what + " does not decipher with this installation's key");
    std::string plain = body.substr(kHash);
    if (Sha256Raw(plain) != body.substr(0, kHash))
        throw SealError("the seal of " + what + " does not match its SHA-256");
    // The digest at the front was just found equal to that of the plain bytes, so it is written
    // out as hex instead of hashing again.
    return {std::move(plain), Hex(reinterpret_cast<const unsigned char*>(body.data()), kHash)};
}

// ---- reading the working folder by descriptor

struct Fd {
    int Value = -1;
    // Takes ownership of the descriptor; -1 from a failed open is allowed and closes nothing.
    explicit Fd(int v) : Value(v) {}
    ~Fd() {
        if (Value >= 0) ::close(Value);
    }
    // A copy would close the same number twice, the second time perhaps a descriptor opened since.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

std::string Errno() { return std::strerror(errno); }

// Attributes and bytes come from one open descriptor, so they belong to the same file even if its
// name is replaced meanwhile. When Whole is false, Bytes is only the beginning and is neither
// hashed nor stored.
struct FileRead {
    struct stat St {};
    std::string Bytes;
    bool Whole = true;  // false: more than the cap
};

// A regular file below dirfd, never through a link, never blocking on a pipe; at most cap bytes kept.
std::optional<FileRead> ReadAt(const shell::DirHandle& dir, const std::string& name, std::uint64_t cap) {
    Fd fd(dir.OpenFile(name));
    // A name that does not open gives nullopt, and the caller decides whether that matters. A
    // failure during reading raises instead, so half a file is not taken for a whole one.
    if (fd.Value < 0) return std::nullopt;
    FileRead r;
    if (::fstat(fd.Value, &r.St) != 0) return std::nullopt;
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Value, buf, sizeof buf);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw SealError("cannot read " + name + ": " + Errno());
        }
        if (got == 0) break;
        // Tested before the append, so Bytes never outgrows cap, and a file of exactly cap bytes
        // still counts as whole.
        if (r.Bytes.size() + static_cast<std::size_t>(got) > cap) {
            r.Whole = false;
            break;
        }
        r.Bytes.append(buf, static_cast<std::size_t>(got));
    }
    return r;
}

// Nanoseconds since 1970, so the minute's check can tell two saves within one second apart where
// the file system records them. 64 bits reach to the year 2262.
std::int64_t MTimeNs(const struct stat& st) {
    return std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

std::string TimeText(std::int64_t ns) {
    const std::time_t t = static_cast<std::time_t>(ns / 1000000000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

shell::DirHandle OpenWorkFolder(const std::string& path) {
    try {
        return shell::DirHandle::Open(path);
    } catch (const std::exception& e) {
        // Whatever opening raises becomes a SealError with its reason kept, the same kind the rest
        // of the sealing raises.
        throw SealError(std::string("the working folder cannot be opened: ") + e.what());
    }
}

// Names the walk of the folder item leaves to their own items.
std::set<std::string> OwnItems() {
    // UnpackWorkSeal uses the same set as the list of item names it accepts beside the folder
    // item.
    std::set<std::string> names{Settings::CandidateDatabaseName()};
    for (const TSection& s : Sections())
        if (s.NeedsOffice()) names.insert(s.Document);
    return names;
}

// LibreOffice puts a file of this name beside a document while it is open; it comes and goes with
// the program and is not the candidate's work.
bool OfficeLockFile(const std::string& name) { return name.rfind(".~lock.", 0) == 0; }

// One object serves one whole walk: Entries, Kept and Notes carry on through the recursion, so the
// limits count for the entire folder and not for each subfolder. S is held by reference and must
// outlive the walk.
struct Walk {
    const Settings& S;
    std::vector<TSealedEntry> Entries;
    std::uint64_t Kept = 0;
    std::vector<std::string> Notes;

    void Dir(const shell::DirHandle& dir, const std::string& prefix, int depth) {
        const int dirfd = dir.Fd();
        std::vector<std::string> names;
        // The filter applies at the top level only. A file in a subfolder that bears a document's
        // name is ordinary work and belongs to the folder item.
        for (const std::string& n : dir.Names())
            if (!prefix.empty() || !(OwnItems().count(n) || OfficeLockFile(n))) names.push_back(n);
        // Sorted so that which files still fit the folder's limit does not depend on the order in
        // which the directory yields its names.
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            if (Entries.size() >= kEntryLimit) {
                Notes.push_back("more than " + std::to_string(kEntryLimit) + " entries: the rest not sealed");
                return;
            }
            const std::string rel = prefix.empty() ? n : prefix + "/" + n;
            struct stat st {};
            if (::fstatat(dirfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
            TSealedEntry e;
            e.Path = rel;
            // Keeps the permission, set-id and sticky bits and drops the file type, which goes
            // into Type: 0100644 becomes 0644.
            e.Mode = st.st_mode & 07777;
            e.MTimeNs = MTimeNs(st);
            if (S_ISDIR(st.st_mode)) {
                e.Type = TSealedEntry::Folder;
                // Added before the depth check, so a folder too deep to enter is still recorded
                // with its attributes.
                Entries.push_back(e);
                if (depth >= kDepthLimit) {
                    Notes.push_back(rel + ": deeper than " + std::to_string(kDepthLimit) + " not sealed");
                    continue;
                }
                std::optional<shell::DirHandle> sub;
                try {
                    sub.emplace(dir.Child(n));
                } catch (const shell::ShellError&) {
                    continue;  // swapped for something else meanwhile
                }
                Dir(*sub, rel, depth + 1);
            } else if (S_ISLNK(st.st_mode)) {
                char target[4096];
                // readlinkat writes no terminating zero, so the returned length sets the content.
                // The target's text is what gets sealed; nothing behind the link is read.
                const ssize_t len = ::readlinkat(dirfd, n.c_str(), target, sizeof target);
                if (len < 0) continue;
                e.Type = TSealedEntry::Link;
                e.Content.assign(target, static_cast<std::size_t>(len));
                e.HasContent = true;
                Entries.push_back(std::move(e));
            } else if (S_ISREG(st.st_mode)) {
                auto r = ReadAt(dir, n, kItemLimit);
                if (!r) continue;
                // Taken again from the opened file, since the name may have come to mean another
                // file after fstatat.
                e.Mode = r->St.st_mode & 07777;
                e.MTimeNs = MTimeNs(r->St);
                e.Size = static_cast<std::uint64_t>(r->St.st_size);
                // A file beyond kItemLimit was read only in part and gets no digest; a later
                // comparison then goes by its type, mode and size.
                if (r->Whole) e.Sha256 = Sha256Hex(r->Bytes);
                // Noted before Bytes is moved away, because Kept is raised after the move.
                const auto size = r->Bytes.size();
                // A file that does not fit does not end the walk. With a folder limit of 100 and
                // 90 kept, a file of 20 is recorded by name, and a later one of 10 still goes in
                // if it is within the file limit.
                if (r->Whole && size <= S.SealFileLimit && Kept + size <= S.SealFolderLimit) {
                    e.HasContent = true;
                    e.Content = std::move(r->Bytes);
                    Kept += size;
                } else {
                    Notes.push_back(rel + ": " + std::to_string(e.Size) +
                                    " bytes, beyond the seal's bounds: name and attributes only");
                }
                Entries.push_back(std::move(e));
            }
            // Pipes, sockets and devices are no work.
        }
    }
};

// ---- the folder item's bytes

void PutU32(std::string& o, std::uint32_t v) {
    // Lowest byte first whatever the machine: 0x01020304 goes out as 04 03 02 01. Reader::U puts
    // the bytes together in the same order.
    for (int i = 0; i < 4; ++i) o += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutU64(std::string& o, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) o += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// The length goes first, so the text may hold any bytes, zeros included.
void PutText(std::string& o, const std::string& s) {
    PutU32(o, static_cast<std::uint32_t>(s.size()));
    o += s;
}

// ParseSealedFolder compares and skips exactly four bytes, so a mark for another form has to keep
// that length.
constexpr const char* kFolderMagic = "QSF1";

}  // namespace

// Writes the mark and the count, then for each entry the type (1 byte), mode (4), time (8), size
// (8), path, digest, content flag (1) and content, each text behind a 4-byte length. An entry with
// path "a" and neither digest nor content takes 35 bytes. ParseSealedFolder reads the fields in
// this order, so the two must change together.
std::string PackSealedFolder(const std::vector<TSealedEntry>& entries) {
    std::string o = kFolderMagic;
    PutU32(o, static_cast<std::uint32_t>(entries.size()));
    for (const TSealedEntry& e : entries) {
        o += static_cast<char>(e.Type);
        PutU32(o, e.Mode);
        PutU64(o, static_cast<std::uint64_t>(e.MTimeNs));
        PutU64(o, e.Size);
        PutText(o, e.Path);
        PutText(o, e.Sha256);
        // Tells an empty file that was sealed from one recorded by name only; Content is empty in
        // both cases.
        o += static_cast<char>(e.HasContent ? 1 : 0);
        PutText(o, e.Content);
    }
    return o;
}

namespace {

// Reads packed bytes from front to back. Each step calls Need before moving P, so P never passes
// the end and the subtraction in Need cannot wrap.
struct Reader {
    const std::string& D;
    std::size_t P = 0;
    void Need(std::size_t n) {
        if (D.size() - P < n) throw SealError("the sealed folder is cut short");
    }
    std::uint64_t U(int bytes) {
        Need(static_cast<std::size_t>(bytes));
        std::uint64_t v = 0;
        // Goes through unsigned char because a plain char of 0x80 or more can be negative and
        // would set all the higher bits.
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t{static_cast<unsigned char>(D[P++])} << (8 * i);
        return v;
    }
    std::string Text() {
        const auto n = static_cast<std::size_t>(U(4));
        // Checked before substr, which would silently return a shorter text at the end of the
        // data.
        Need(n);
        std::string s = D.substr(P, n);
        P += n;
        return s;
    }
};

// A relative path of plain names: nothing absolute, empty, "." or "..".
bool SafeRelative(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t b = 0;
    for (;;) {
        const std::size_t e = path.find('/', b);
        const std::string n = path.substr(b, e == std::string::npos ? std::string::npos : e - b);
        // Judged name by name: "a/../b" fails at its second name, while "a//b" and "a/" fail on an
        // empty one. A zero byte is refused because system calls would end the path there and use
        // another name than the one checked.
        if (n.empty() || n == "." || n == ".." || n.find('\0') != std::string::npos) return false;
        if (e == std::string::npos) return true;
        b = e + 1;
    }
}

// ---- the table

// The local time to the millisecond, so seals within one second keep their order.
std::string SealTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t ns = std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
    char ms[8];
    // Three digits with leading zeros, so 45 ms is ".045". The times are compared as text, which
    // only works at a fixed width.
    std::snprintf(ms, sizeof ms, ".%03d", static_cast<int>(now.tv_nsec / 1000000));
    return TimeText(ns) + ms;
}

struct PlainItem {
    std::string Name, Data;
};

// Stores the items under one common time and event. With whole set, all the candidate's earlier
// rows go first, so things deleted from the folder leave the seal too; otherwise only the items
// given are replaced and the others keep their older time and event.
void StoreItems(TExamData& m, const std::vector<PlainItem>& items, TSealEvent event, bool whole) {
    const std::string key = SealKey(m.Config(), m.kszkh);
    const std::string time = SealTime();
    const std::string ev = SealEventName(event);
    std::vector<db::Blob> sealed;
    // Enciphered before the transaction opens, so a cipher failure touches no row and the bank is
    // not kept waiting on the work.
    for (const PlainItem& i : items) sealed.push_back(Encipher(key, Aad(m.kszkh, i.Name, time, ev), i.Data));
    db::Connection& c = m.sysconn;
    // Deleting and inserting belong to one transaction; apart, a failure between them would cost
    // the candidate the earlier seal.
    db::Transaction tx(c);
    if (whole) c.Execute(std::string("delete from ") + kTable + " where zkh = :v_zkh", {{"v_zkh", m.kszkh}});
    for (std::size_t n = 0; n < items.size(); ++n) {
        if (!whole)
            c.Execute(std::string("delete from ") + kTable + " where zkh = :v_zkh and item = :v_item",
                      {{"v_zkh", m.kszkh}, {"v_item", items[n].Name}});
        c.Execute(std::string("insert into ") + kTable +
                      " (zkh, item, sj, event, data) values (:v_zkh, :v_item, :v_sj, :v_ev, :v_data)",
                  {{"v_zkh", m.kszkh},
                   {"v_item", items[n].Name},
                   {"v_sj", time},
                   {"v_ev", ev},
                   {"v_data", std::move(sealed[n])}});
    }
    tx.Commit();
}

// What this process last sealed of each document, so the minute's check seals only what changed.
struct Sealed {
    std::int64_t MTimeNs = 0;
    // No file has size -1, so an entry not yet filled in cannot pass for an unchanged document.
    std::int64_t Size = -1;
    std::string Sha256;
};
// Held only while SealWork copies a folder's map out and puts the new one back. Reading,
// enciphering and storing run without it, so a slow bank does not block other threads here.
std::mutex gSealedMutex;
std::map<std::string, std::map<std::string, Sealed>> gSealed;  // by working folder, then item

std::vector<std::string> Documents() {
    std::vector<std::string> out;
    for (const TSection& s : Sections())
        if (s.NeedsOffice()) out.push_back(s.Document);
    return out;
}

}  // namespace

// These words are stored in the event column and enter the associated data. Reading a seal uses
// the word found in the row, so renaming one here leaves older seals readable.
const char* SealEventName(TSealEvent event) {
    switch (event) {
        case TSealEvent::Build:
            return "build";
        case TSealEvent::Leave:
            return "leave";
        case TSealEvent::HandIn:
            return "hand-in";
        case TSealEvent::TimeOut:
            return "time-out";
        case TSealEvent::Minute:
            return "minute";
    }
    return "?";
}

// The pointer leads into Items and holds only while that vector is unchanged; nullptr when there
// is no such item.
const TSealedItem* TWorkSeal::Find(const std::string& name) const {
    for (const TSealedItem& i : Items)
        if (i.Name == name) return &i;
    return nullptr;
}
std::string TWorkSeal::LastTime() const {
    std::string t;
    // The latest time by text comparison, which agrees with the order in time because the format
    // runs from year to millisecond at fixed width. No items give an empty text.
    for (const TSealedItem& i : Items) t = std::max(t, i.Time);
    return t;
}
std::string TWorkSeal::LastEvent() const {
    const std::string t = LastTime();
    // The first item with the latest time will do, since items stored together share time and
    // event. After a minute's seal of one document this gives "minute", though the other items are
    // older.
    for (const TSealedItem& i : Items)
        if (i.Time == t) return i.Event;
    return {};
}

// The minute's seal takes only office documents that changed; the other events take everything and
// replace the candidate's whole seal. Returns the names of the items stored, none when the minute
// found no change.
std::vector<std::string> SealWork(TExamData& m, TSealEvent event) {
    // Another workstation holds the candidate now: its seals are the candidate's.
    if (m.Lease.Lost) throw SealError("the session was taken over by another workstation: nothing sealed");
    // The reads below go through this handle, so they come from one folder even if the path is
    // made to lead elsewhere meanwhile.
    const shell::DirHandle root = OpenWorkFolder(m.KsPath);
    std::vector<PlainItem> items;
    std::vector<std::string> notes;
    std::map<std::string, Sealed> now;
    const bool minute = event == TSealEvent::Minute;
    std::map<std::string, Sealed> before;
    {
        std::lock_guard lock(gSealedMutex);
        // The first seal of a folder finds an empty map here, so its documents are all read.
        before = gSealed[m.KsPath];
    }
    for (const std::string& doc : Documents()) {
        struct stat st {};
        // A document that is not there is no error. At the minute its earlier row stays in the
        // bank; at other events the whole seal is replaced and the row goes.
        if (::fstatat(root.Fd(), doc.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        auto it = before.find(doc);
        // Unchanged on disk since this process sealed it: nothing to read at the minute.
        if (minute && it != before.end() && it->second.MTimeNs == MTimeNs(st) &&
            it->second.Size == st.st_size) {
            // now replaces the folder's map as a whole, so an unchanged document must be carried
            // over or the next minute would read it again.
            now[doc] = it->second;
            continue;
        }
        auto r = ReadAt(root, doc, kItemLimit);
        if (!r) throw SealError(doc + " is no regular file");
        if (!r->Whole) throw SealError(doc + " is larger than " + std::to_string(kItemLimit) + " bytes");
        // Time and size come from the descriptor the bytes were read from, and were taken before
        // the reading. A save during the reading therefore normally leaves a newer time on disk,
        // and the next minute looks again.
        Sealed state{MTimeNs(r->St), static_cast<std::int64_t>(r->St.st_size), Sha256Hex(r->Bytes)};
        now[doc] = state;
        // Saved again with the same bytes: the row in the bank already holds them.
        if (minute && it != before.end() && it->second.Sha256 == state.Sha256) continue;
        items.push_back({doc, std::move(r->Bytes)});
    }
    if (!minute) {
        const std::string dbName = Settings::CandidateDatabaseName();
        auto r = ReadAt(root, dbName, kItemLimit);
        // Unlike an office document, the database has to be there: without it the seal could not
        // be graded.
        if (!r || !r->Whole) throw SealError("the candidate database cannot be read for the seal");
        items.push_back({dbName, std::move(r->Bytes)});
        Walk w{m.Config(), {}, 0, {}};
        w.Dir(root, "", 0);
        items.push_back({kFolderItem, PackSealedFolder(w.Entries)});
        notes = std::move(w.Notes);
    }
    // Only a minute can end here, as the other events have at least the database and the folder
    // item.
    if (items.empty()) return {};
    StoreItems(m, items, event, !minute);
    {
        std::lock_guard lock(gSealedMutex);
        // Recorded only after the store has succeeded. If the bank refuses, the old state stands
        // and the next minute tries the changed documents again.
        gSealed[m.KsPath] = now;
    }
    // Names the entries whose contents were left out in the candidate's log, since the seal was
    // made without them.
    if (!notes.empty()) {
        std::string text = std::string("seal (") + SealEventName(event) + "):";
        for (const std::string& n : notes) text += " " + n + ";";
        LogCandidateEvent(m, text);
    }
    std::vector<std::string> names;
    for (const PlainItem& i : items) names.push_back(i.Name);
    return names;
}

std::optional<TWorkSeal> ReadWorkSeal(const Settings& s, db::Connection& bank, const std::string& zkh) {
    std::vector<db::Row> rows;
    try {
        rows = bank.Select(
            std::string("select item, sj, event, data from ") + kTable + " where zkh = :v_zkh order by item",
            {{"v_zkh", zkh}}, nullptr);
    } catch (const db::DbError&) {
        // A bank from before the seal: `quarnel-admin upgrade` adds the table.
        try {
            // Tried only after the select failed. If the columns can be read, the table exists and
            // the first error passes on through the bare throw below.
            bank.TableColumns(kTable);
        } catch (const db::DbError&) {
            throw SealError(std::string("the bank has no table ") + kTable +
                            " (it was made by an earlier version): quarnel-admin upgrade adds it");
        }
        throw;
    }
    // No rows means nothing was sealed for this number, which callers can tell from a seal that
    // fails to decipher: that raises.
    if (rows.empty()) return std::nullopt;
    const std::string key = SealKey(s, zkh);
    TWorkSeal seal;
    // One item that does not decipher raises for the whole seal, so a caller never receives part
    // of one.
    for (const db::Row& r : rows) {
        TSealedItem i;
        i.Name = r.Values.at(0).AsText();
        i.Time = r.Values.at(1).AsText();
        i.Event = r.Values.at(2).AsText();
        auto [plain, sha] =
            Decipher(key, Aad(zkh, i.Name, i.Time, i.Event), r.Values.at(3).AsBlob(), zkh + "/" + i.Name);
        i.Data = std::move(plain);
        i.Sha256 = std::move(sha);
        seal.Items.push_back(std::move(i));
    }
    return seal;
}

// Reads only the plain columns and needs no key, so it can list every candidate without fetching
// the data. The result is ordered by admission number.
std::vector<std::pair<std::string, TSealStamp>> ReadSealStamps(db::Connection& bank) {
    std::map<std::string, TSealStamp> latest;
    for (const db::Row& r : bank.Select(std::string("select zkh, sj, event from ") + kTable, {}, nullptr)) {
        TSealStamp& st = latest[r.Values.at(0).AsText()];
        // With ">=" the first row also passes against the empty time of a new stamp. Rows of equal
        // time come from one store and carry the same event, so it does not matter which is kept.
        if (r.Values.at(1).AsText() >= st.Time) st = {r.Values.at(1).AsText(), r.Values.at(2).AsText()};
    }
    return {latest.begin(), latest.end()};
}

std::vector<TSealedEntry> ParseSealedFolder(const std::string& data) {
    Reader r{data};
    r.Need(4);
    if (data.compare(0, 4, kFolderMagic) != 0) throw SealError("the sealed folder has no known form");
    r.P = 4;
    // The count only bounds the loop and reserves no memory. One too large ends in Need's error;
    // one too small leaves bytes that the check after the loop refuses.
    const auto count = r.U(4);
    std::vector<TSealedEntry> out;
    for (std::uint64_t n = 0; n < count; ++n) {
        TSealedEntry e;
        const auto type = r.U(1);
        // Tested before the cast and with Link as the highest kind, so a kind added after it must
        // be admitted here.
        if (type > TSealedEntry::Link) throw SealError("the sealed folder holds an entry of no known kind");
        e.Type = static_cast<TSealedEntry::Kind>(type);
        e.Mode = static_cast<std::uint32_t>(r.U(4)) & 07777;
        e.MTimeNs = static_cast<std::int64_t>(r.U(8));
        e.Size = r.U(8);
        e.Path = r.Text();
        e.Sha256 = r.Text();
        e.HasContent = r.U(1) != 0;
        e.Content = r.Text();
        // UnpackWorkSeal joins these paths to its target folder, so a path leading out of it has
        // to stop here.
        if (!SafeRelative(e.Path)) throw SealError("the sealed folder names a path outside it: " + e.Path);
        out.push_back(std::move(e));
    }
    if (r.P != data.size()) throw SealError("the sealed folder has bytes past its end");
    return out;
}

namespace {

void WriteNew(const std::string& path, const std::string& bytes, mode_t mode, std::int64_t mtimeNs) {
    // O_EXCL makes an existing name an error, a link included, so two entries with one path raise
    // instead of overwriting. The file is 0600 until its bytes are written.
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Value < 0) throw SealError("cannot write " + path + ": " + Errno());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.Value, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 counts as a failure, otherwise the loop could turn forever; a short write
        // just goes on from done.
        if (n <= 0) throw SealError("cannot write " + path + ": " + Errno());
        done += static_cast<std::size_t>(n);
    }
    const timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(mtimeNs / 1000000000), static_cast<long>(mtimeNs % 1000000000)}};
    // Comes after the writing, which would set the time anew. An mtimeNs of 0 leaves the time of
    // unpacking, and the access time is left as it is.
    if (mtimeNs) ::futimens(fd.Value, times);
    // Set-id and sticky bits are dropped, so 04755 becomes 0755. fchmod is not cut down by the
    // process's umask, as the mode given to open is.
    if (::fchmod(fd.Value, mode & 0777) != 0) throw SealError("cannot set the mode of " + path);
}

}  // namespace

// Writes the seal into dir, which must exist and hold none of its names. A failure leaves what was
// written so far; TSealedFolder then removes the whole tree.
void UnpackWorkSeal(const TWorkSeal& seal, const std::string& dir) {
    for (const TSealedItem& i : seal.Items) {
        if (i.Name == kFolderItem) continue;
        if (!OwnItems().count(i.Name)) throw SealError("the seal holds an unknown item " + i.Name);
        // Owner-writable whatever the original's mode was, as only the folder item records modes.
        WriteNew(dir + "/" + i.Name, i.Data, 0600, 0);
    }
    const TSealedItem* folder = seal.Find(kFolderItem);
    if (!folder) return;
    const std::vector<TSealedEntry> entries = ParseSealedFolder(folder->Data);
    // Folders first (the walk lists a folder before its contents), links last, so no file is written
    // through a link the seal made.
    std::vector<const TSealedEntry*> dirs;
    for (const TSealedEntry& e : entries) {
        if (e.Type != TSealedEntry::Folder) continue;
        // 0700 for now: under a sealed mode such as 0555 the files below could not be made.
        if (::mkdir((dir + "/" + e.Path).c_str(), 0700) != 0)
            throw SealError("cannot make " + e.Path + ": " + Errno());
        dirs.push_back(&e);
    }
    // A file recorded by name only comes out empty, with its sealed mode.
    for (const TSealedEntry& e : entries)
        if (e.Type == TSealedEntry::File)
            WriteNew(dir + "/" + e.Path, e.HasContent ? e.Content : std::string(), e.Mode, e.MTimeNs);
    for (const TSealedEntry& e : entries)
        if (e.Type == TSealedEntry::Link && ::symlink(e.Content.c_str(), (dir + "/" + e.Path).c_str()) != 0)
            throw SealError("cannot make the link " + e.Path + ": " + Errno());
    // The owner keeps every right on a folder, so the copy can always be removed.
    for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) {
        // Done after files and links are in place, since each new entry changes its folder's
        // modification time. A sealed mode of 0555 becomes 0755 here.
        const std::string p = dir + "/" + (*it)->Path;
        ::chmod(p.c_str(), ((*it)->Mode & 0777) | 0700);
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {static_cast<time_t>((*it)->MTimeNs / 1000000000),
                                    static_cast<long>((*it)->MTimeNs % 1000000000)}};
        ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

TSealedFolder::TSealedFolder(const TWorkSeal& seal, const std::string& zkh) {
    // The number becomes the last part of a path, so one with a separator in it must not get
    // through.
    if (!shell::IsPlainFolderName(zkh)) throw SealError("the admission number " + zkh + " is no folder name");
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarnel-seal-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, hence the mutable pattern. An empty
    // TMPDIR counts as unset.
    if (!::mkdtemp(pattern.data())) throw SealError("no private temporary folder: " + Errno());
    FRoot = pattern;  // mkdtemp makes it 0700
    FWork = FRoot + "/" + zkh;
    try {
        if (::mkdir(FWork.c_str(), 0700) != 0) throw SealError("cannot make " + FWork + ": " + Errno());
        UnpackWorkSeal(seal, FWork);
    } catch (...) {
        // The destructor does not run for an object whose constructor raised, so the half-made
        // tree is removed here.
        shell::DeleteTree(FRoot);
        throw;
    }
}

TSealedFolder::~TSealedFolder() {
    // An exception leaving a destructor would end the program, so a folder that cannot be deleted
    // stays behind.
    try {
        shell::DeleteTree(FRoot);
    } catch (const std::exception&) {
        // Private to this process: nothing of it can be read by anyone else.
    }
}

// While it lives, m's folder and candidate database are those of the unpacked seal. The unpacking
// happens in the initializer list, so a seal that does not unpack raises before m is changed.
TSealedWorkScope::TSealedWorkScope(TExamData& m, const TWorkSeal& seal)
    : FM(m), FKsPath(m.KsPath), FWasConnected(m.ksconn.Connected()), FFolder(seal, m.kszkh) {
    // The connection is closed before the path changes and set up again after it, so it does not
    // stay on the candidate's own folder.
    if (FWasConnected) FM.ksconn.Disconnect();
    FM.KsPath = FFolder.WorkFolder();
    FM.SetKsConnection();
    FM.ksconn.Connect();
}

TSealedWorkScope::~TSealedWorkScope() {
    try {
        // FFolder is destroyed after this body, so the copy's database is closed before its files
        // are deleted.
        FM.ksconn.Disconnect();
        FM.KsPath = FKsPath;
        FM.SetKsConnection();
        if (FWasConnected) FM.ksconn.Connect();
    } catch (const std::exception&) {
        // The working folder's database is reopened by whoever uses it next.
    }
}

// Closes the open documents, seals, reads the seal back and grades the copy. A failed save is only
// reported, and the work goes on with what is on disk; a failed seal stops the grading.
TFinalGradingResult GradeSealedHandIn(TExamData& m, TSealEvent event, std::int32_t pbHandle) {
    TFinalGradingResult r;
    office::TOfficeKeepAlive office;
    try {
        // What the candidate left open goes into the seal, never discarded. Only a paper with office
        // tasks can have documents open.
        bool documents = false;
        for (const std::string& doc : Documents())
            documents = documents || shell::EntryExists(m.KsPath + "/" + doc);
        if (documents) office::CloseOfficeDocuments();
    } catch (const std::exception& e) {
        r.SaveError = e.what();
        LogCandidateEvent(m, "hand-in: the open documents could not be saved: " + r.SaveError);
    }
    std::optional<TWorkSeal> seal;
    try {
        SealWork(m, event);
        // Read back instead of grading the bytes at hand, which proves that the bank's rows exist
        // and decipher before any mark rests on them.
        seal = ReadWorkSeal(m.Config(), m.sysconn, m.kszkh);
        if (!seal) throw SealError("the seal just made is not in the bank");
    } catch (const std::exception& e) {
        const std::string cause = std::string("作业未能封存：") + e.what();
        LogCandidateEvent(m, "hand-in: the work was not sealed, nothing graded: " + std::string(e.what()));
        // Each section gets the same cause, so the result shows that none was graded.
        for (int kind : FinalGradingKinds()) r.Failures.push_back({kind, cause});
        r.TotalError = "not every section was graded";
        return r;
    }
    // Needs a name: an unnamed temporary would put the candidate's folder back before the grading
    // starts.
    TSealedWorkScope scope(m, *seal);
    TFinalGradingResult graded = RunFinalGrading(m, pbHandle);
    // The grading's own save error takes precedence; otherwise the one from closing the documents
    // is passed on.
    if (graded.SaveError.empty()) graded.SaveError = r.SaveError;
    return graded;
}

// Lists what differs between the working folder and the bank's seal. An empty list means either no
// difference or no seal, and the candidate database is not compared.
std::vector<TSealDifference> CompareWithSeal(TExamData& m) {
    std::optional<TWorkSeal> seal = ReadWorkSeal(m.Config(), m.sysconn, m.kszkh);
    if (!seal) return {};
    const shell::DirHandle root = OpenWorkFolder(m.KsPath);
    std::vector<TSealDifference> out;
    for (const std::string& doc : Documents()) {
        const TSealedItem* sealed = seal->Find(doc);
        auto r = ReadAt(root, doc, kItemLimit);
        if (!r && !sealed) continue;
        if (!r) {
            // A deleted file has no time of its own, so the time of its seal is given; the other
            // cases give the file's modification time.
            out.push_back({doc, "删除", sealed->Time});
        } else if (!sealed) {
            out.push_back({doc, "新增", TimeText(MTimeNs(r->St))});
        } else if (!r->Whole || Sha256Hex(r->Bytes) != sealed->Sha256) {
            // Sealing refuses documents beyond kItemLimit, so one read only in part cannot equal
            // the sealed one and counts as changed.
            out.push_back({doc, "改动", TimeText(MTimeNs(r->St))});
        }
    }
    // The folder item dates from the last full seal, while documents may be as recent as the last
    // minute's. Other files saved in between therefore show up as new or changed.
    std::map<std::string, TSealedEntry> was;
    if (const TSealedItem* f = seal->Find(kFolderItem))
        for (TSealedEntry& e : ParseSealedFolder(f->Data)) was[e.Path] = std::move(e);
    Walk w{m.Config(), {}, 0, {}};
    w.Dir(root, "", 0);
    std::set<std::string> seen;
    for (const TSealedEntry& e : w.Entries) {
        seen.insert(e.Path);
        auto it = was.find(e.Path);
        if (it == was.end()) {
            out.push_back({e.Path, "新增", TimeText(e.MTimeNs)});
            continue;
        }
        const TSealedEntry& s = it->second;
        // Modification time is left out, so a file merely saved again with the same bytes is no
        // change. Links have neither size nor digest and are compared by target; for folders, type
        // and mode decide.
        const bool same = s.Type == e.Type && s.Mode == e.Mode &&
                          (e.Type == TSealedEntry::Folder ||
                           (e.Type == TSealedEntry::Link ? s.Content == e.Content
                                                         : s.Size == e.Size && s.Sha256 == e.Sha256));
        if (!same) out.push_back({e.Path, "改动", TimeText(e.MTimeNs)});
    }
    // What the seal names and the walk did not meet counts as deleted.
    for (const auto& [path, e] : was)
        if (!seen.count(path)) out.push_back({path, "删除", seal->LastTime()});
    return out;
}

// One line for each difference, its parts two blanks apart; no differences give an empty text.
std::string FormatSealDifferences(const std::vector<TSealDifference>& differences) {
    std::string out;
    for (const TSealDifference& d : differences) out += d.What + "  " + d.Path + "  " + d.When + "\n";
    return out;
}

}  // namespace quarnel
