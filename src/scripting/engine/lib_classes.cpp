// SPDX-License-Identifier: GPL-3.0-or-later
// Class library: TObject, TPersistent, Exception, TStrings/TStringList and the streams. Every
// method checks Self first: a nil or freed object is a run-time error, never a stray access.
#include "scripting/engine/library_builder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qo::script {
namespace {

// Implements the native objects that scripts create and the functions behind their methods and
// properties. registerClasses() ties these functions to script names and signatures; at run time a
// method gets its object in a[0] and passes it through self(), while a constructor finds its first
// argument there instead. Results go into r. The memory an object holds is charged to the run's
// budget, first by newObj() and then through recharge() with the new total as contents change.
// Free empties an object and marks it but does not delete it, so other references can still detect
// that it is gone.
struct ExceptionObj : ObjInst
{
    using ObjInst::ObjInst;
    std::string m_msg;
};

struct StringListObj : ObjInst
{
    using ObjInst::ObjInst;
    std::vector<std::string> m_items;
    bool m_sorted = false;
    size_t m_bytes = 0;
    // Counts again from nothing, with a flat 32 bytes for every string: "ab" and "cde" cost 5 + 64
    // on top of the object. slAddString() avoids this walk by adding to the old total.
    void account()
    {
        size_t n = sizeof(StringListObj);
        for (auto &s : m_items) n += s.size() + 32;
        recharge(n);
    }
    void release() override { m_items.clear(); m_items.shrink_to_fit(); recharge(sizeof(StringListObj)); }
};

// Serves memory and file streams alike: a non-null m_file means the C file holds data and
// position, otherwise m_data and m_pos do.
struct StreamObj : ObjInst
{
    using ObjInst::ObjInst;
    std::string m_data;    // memory stream contents
    // May lie past the end of m_data after a seek; reading there gives nothing and writing fills
    // the gap with zeros.
    size_t m_pos = 0;
    std::FILE *m_file = nullptr; // file stream
    ~StreamObj() override { if (m_file) std::fclose(m_file); }
    void release() override
    {
        // Set to null so that the destructor does not close the file a second time.
        if (m_file) { std::fclose(m_file); m_file = nullptr; }
        m_data.clear();
        m_data.shrink_to_fit();
        recharge(sizeof(StreamObj));
    }
    int64_t size() const
    {
        if (!m_file) return int64_t(m_data.size());
        long cur = std::ftell(m_file);
        std::fseek(m_file, 0, SEEK_END);
        long end = std::ftell(m_file);
        std::fseek(m_file, cur, SEEK_SET);
        return end;
    }
    int64_t position() const { return m_file ? std::ftell(m_file) : int64_t(m_pos); }
};

const Library &lib() { return library(); }

// Fetches Self as the wanted class, or raises if it is nil, freed or of another class. The pointer
// is borrowed from the reference in a[0], so it must not be kept after the call.
template <class T>
T *self(Value *a)
{
    auto *o = static_cast<ObjInst *>(a[0].r.get());
    if (!o || o->m_freed) raise(ErrorCode::NilObject);
    T *t = dynamic_cast<T *>(o);
    if (!t) raise(ErrorCode::InvalidOperation, "wrong class");
    return t;
}

const ClassInfo *classOf(const char *name) { return lib().findClass(upper(name)); }

template <class T>
Value newObj(RunState &rt, const char *cls)
{
    rt.budget().charge(sizeof(T));
    auto *o = new T(&rt.budget(), classOf(cls));
    o->m_charged = sizeof(T);
    Value v;
    v.r = Ref(o);
    return v;
}

// A client script's file name, inside the run's file folder: "\" read as "/", absolute names and
// ".." refused.
std::string resolvePath(RunState &rt, std::string_view name)
{
    std::string n(name);
    std::replace(n.begin(), n.end(), '\\', '/');
    // A NUL is refused because the C file functions would end the name there, and a colon in
    // second place because it marks a drive, as in "C:x".
    if (n.empty() || n[0] == '/' || n.find('\0') != std::string::npos || (n.size() > 1 && n[1] == ':'))
        raise(ErrorCode::FileError, "invalid file name '" + std::string(name) + "'");
    std::string out = rt.options().fileRoot;
    size_t i = 0;
    // Joins the parts to the root, dropping empty and "." ones: "a\.\b//c.txt" adds "/a/b/c.txt".
    // The last part has no '/' after it, so j becomes n.size() and i then passes the end.
    while (i <= n.size()) {
        size_t j = n.find('/', i);
        if (j == std::string::npos) j = n.size();
        std::string part = n.substr(i, j - i);
        if (part == "..") raise(ErrorCode::FileError, "invalid file name '" + std::string(name) + "'");
        if (!part.empty() && part != ".") out += "/" + part;
        i = j + 1;
    }
    return out;
}

std::string readFile(RunState &rt, const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) raise(ErrorCode::FileError, "cannot open '" + path + "'");
    std::string data;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        reserveBytes(rt, checkedAdd(data.size(), n));
        data.append(buf, n);
    }
    std::fclose(f);
    return data;
}

// A script's file is its old or its new whole self, whatever happens during the write: the text
// goes to a temporary file beside it, is flushed to disk and renamed over it. The temporary is
// named as the client's own writer names its temporaries (".qo-write-<pid>-" and six characters),
// so the client's next write into that folder removes one that a killed run left behind. A
// replaced file keeps its permission bits; a new one gets the usual ones under the umask.
void writeFile(const std::string &path, std::string_view data)
{
    const size_t slash = path.rfind('/');
    // The temporary must share the target's folder, because rename() replaces a file in one step
    // only within a file system.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    static std::atomic<unsigned> serial{0};
    std::mt19937 random(unsigned(std::random_device{}()) ^ (serial.fetch_add(1) * 2654435761u));
    constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/.qo-write-" + std::to_string(::getpid()) + "-";
        for (int i = 0; i < 6; ++i)
            temp += kChars[random() % (sizeof kChars - 1)];
        // O_EXCL fails if the name is taken, so an existing file or link is not opened; EEXIST
        // leads to another name and other errors end the attempts.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) raise(ErrorCode::FileError, "cannot create '" + path + "'");
    struct stat old {};
    // Permission bits are copied only from an existing regular file; for a new one stat() fails
    // and the mode from open() stays. fchmod() ignores the umask, so the bits arrive unchanged.
    bool ok = ::stat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode) || ::fchmod(fd, old.st_mode & 07777) == 0;
    // write() may take less than it was given, so the loop goes on from done. A return of 0 counts
    // as a failure, which keeps the loop from spinning. Empty data gives an empty file.
    for (size_t done = 0; ok && done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    // The calls stand before "&& ok" so that they run after a failure too and the descriptor gets
    // closed. The flush precedes the rename, or a crash could leave the final name on contents
    // that had not reached the disk.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    // rename() is tried only when the earlier steps went well, so the old file is still whole here
    // and only the temporary has to go.
    if (!ok) {
        ::unlink(temp.c_str());
        raise(ErrorCode::FileError, "cannot write '" + path + "'");
    }
}

// ---- TObject, Exception
void objCreate(RunState &rt, Value *, Value &r) { r = newObj<ObjInst>(rt, "TObject"); }
// Free on nil does nothing, but a second Free through another reference raises, since the object
// stays behind with its mark set.
void objFree(RunState &, Value *a, Value &)
{
    auto *o = static_cast<ObjInst *>(a[0].r.get());
    if (!o) return;
    if (o->m_freed) raise(ErrorCode::NilObject);
    o->release();
    o->m_freed = true;
}
void objClassName(RunState &rt, Value *a, Value &r) { r = rt.str(self<ObjInst>(a)->m_cls->name); }
void excCreate(RunState &rt, Value *a, Value &r)
{
    r = newObj<ExceptionObj>(rt, "Exception");
    static_cast<ExceptionObj *>(r.r.get())->m_msg = std::string(argStr(a, 0));
}
void excGetMessage(RunState &rt, Value *a, Value &r) { r = rt.str(self<ExceptionObj>(a)->m_msg); }
void excSetMessage(RunState &, Value *a, Value &) { self<ExceptionObj>(a)->m_msg = std::string(argStr(a, 1)); }
// Makes a new object on every call with a copy of the message, so changing it does not touch the
// current error. With no error the message is empty.
void currentException(RunState &rt, Value *, Value &r)
{
    r = newObj<ExceptionObj>(rt, "Exception");
    const RunError *e = rt.currentError();
    static_cast<ExceptionObj *>(r.r.get())->m_msg = e ? e->text() : std::string();
}

// ---- TStrings / TStringList
int cmpText(const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()); }

void slCreate(RunState &rt, Value *, Value &r) { r = newObj<StringListObj>(rt, "TStringList"); }

size_t checkIndex(StringListObj *s, int64_t i)
{
    if (i < 0 || uint64_t(i) >= s->m_items.size())
        raise(ErrorCode::OutOfRange, "List index out of bounds (" + std::to_string(i) + ")");
    return size_t(i);
}

// Charges for the item before storing it and returns its index. A sorted list is searched by
// halves and so must already be in cmpText() order: "B" added to "a", "c" gets index 1. Equal
// texts go in before those present.
int64_t slAddString(StringListObj *s, std::string v)
{
    s->recharge(checkedAdd(s->m_charged, v.size() + 32));
    if (s->m_sorted) {
        auto it = std::lower_bound(s->m_items.begin(), s->m_items.end(), v,
                                   [](const std::string &x, const std::string &y) { return cmpText(x, y) < 0; });
        size_t at = size_t(it - s->m_items.begin());
        s->m_items.insert(it, std::move(v));
        return int64_t(at);
    }
    s->m_items.push_back(std::move(v));
    return int64_t(s->m_items.size()) - 1;
}

void slAdd(RunState &, Value *a, Value &r) { r.i = slAddString(self<StringListObj>(a), std::string(argStr(a, 1))); }
void slInsert(RunState &, Value *a, Value &)
{
    auto *s = self<StringListObj>(a);
    int64_t i = argInt(a, 1);
    if (i < 0 || uint64_t(i) > s->m_items.size()) raise(ErrorCode::OutOfRange, "List index out of bounds (" + std::to_string(i) + ")");
    s->recharge(checkedAdd(s->m_charged, argStr(a, 2).size() + 32));
    s->m_items.insert(s->m_items.begin() + i, std::string(argStr(a, 2)));
}
void slDelete(RunState &, Value *a, Value &)
{
    auto *s = self<StringListObj>(a);
    s->m_items.erase(s->m_items.begin() + long(checkIndex(s, argInt(a, 1))));
    s->account();
}
void slClear(RunState &, Value *a, Value &)
{
    auto *s = self<StringListObj>(a);
    s->m_items.clear();
    s->account();
}
void slCount(RunState &, Value *a, Value &r) { r.i = int64_t(self<StringListObj>(a)->m_items.size()); }
void slGet(RunState &rt, Value *a, Value &r)
{
    auto *s = self<StringListObj>(a);
    r = rt.str(s->m_items[checkIndex(s, argInt(a, 1))]);
}
void slPut(RunState &, Value *a, Value &)
{
    auto *s = self<StringListObj>(a);
    size_t i = checkIndex(s, argInt(a, 1));
    s->m_items[i] = std::string(argStr(a, 2));
    s->account();
}
// The last line gets a line break too: "a", "b" give "a\r\nb\r\n". setText() takes that break as
// the end of a line, so it adds no empty item on the way back.
std::string slText(StringListObj *s)
{
    std::string t;
    for (auto &x : s->m_items) t.append(x).append("\r\n");
    return t;
}
void setText(StringListObj *s, std::string_view t)
{
    s->m_items.clear();
    size_t i = 0;
    while (i < t.size()) {
        size_t j = t.find_first_of("\r\n", i);
        if (j == std::string_view::npos) { s->m_items.emplace_back(t.substr(i)); break; }
        s->m_items.emplace_back(t.substr(i, j - i));
        i = j + 1;
        // "\r\n" counts as one break, a lone '\r' or '\n' as one as well: "a\r\n\nb" gives "a", an
        // empty item and "b".
        if (t[j] == '\r' && i < t.size() && t[i] == '\n') ++i;
    }
    if (s->m_sorted) std::sort(s->m_items.begin(), s->m_items.end(), [](auto &x, auto &y) { return cmpText(x, y) < 0; });
    s->account();
}
void slGetText(RunState &rt, Value *a, Value &r) { r = rt.str(slText(self<StringListObj>(a))); }
void slSetText(RunState &, Value *a, Value &) { setText(self<StringListObj>(a), argStr(a, 1)); }
void slGetComma(RunState &rt, Value *a, Value &r)
{
    auto *s = self<StringListObj>(a);
    std::string t;
    for (size_t k = 0; k < s->m_items.size(); ++k) {
        if (k) t += ',';
        const std::string &x = s->m_items[k];
        // An empty item is quoted so that it is not lost when the text is read back. The listed
        // characters would make slSetComma() split or misread an item: a b and x"y give "a
        // b","x""y".
        bool quote = x.empty() || x.find_first_of(" ,\"") != std::string::npos;
        if (!quote) { t += x; continue; }
        t += '"';
        for (char c : x) { if (c == '"') t += '"'; t += c; }
        t += '"';
    }
    r = rt.str(std::move(t));
}
void slSetComma(RunState &, Value *a, Value &)
{
    auto *s = self<StringListObj>(a);
    std::string_view t = argStr(a, 1);
    s->m_items.clear();
    size_t i = 0;
    // Blanks outside quotes separate items just as commas do: a b,"c d" gives a, b and c d. Two
    // commas in a row give an empty item.
    while (i < t.size()) {
        while (i < t.size() && t[i] == ' ') ++i;
        if (i >= t.size()) break;
        std::string item;
        if (t[i] == '"') {
            ++i;
            while (i < t.size()) {
                if (t[i] == '"') {
                    if (i + 1 < t.size() && t[i + 1] == '"') { item += '"'; i += 2; continue; }
                    ++i;
                    break;
                }
                item += t[i++];
            }
            while (i < t.size() && t[i] != ',' ) ++i;
        } else {
            while (i < t.size() && t[i] != ',' && t[i] != ' ') item += t[i++];
            while (i < t.size() && t[i] == ' ') ++i;
        }
        s->m_items.push_back(std::move(item));
        if (i < t.size() && t[i] == ',') ++i;
    }
    s->account();
}
void slIndexOf(RunState &, Value *a, Value &r)
{
    auto *s = self<StringListObj>(a);
    std::string v(argStr(a, 1));
    r.i = -1;
    for (size_t k = 0; k < s->m_items.size(); ++k)
        if (cmpText(s->m_items[k], v) == 0) { r.i = int64_t(k); return; }
}
void slNames(RunState &rt, Value *a, Value &r)
{
    auto *s = self<StringListObj>(a);
    const std::string &x = s->m_items[checkIndex(s, argInt(a, 1))];
    size_t eq = x.find('=');
    if (eq != std::string::npos) r = rt.str(x.substr(0, eq));
}
long findName(StringListObj *s, std::string_view name)
{
    for (size_t k = 0; k < s->m_items.size(); ++k) {
        const std::string &x = s->m_items[k];
        size_t eq = x.find('=');
        // The first '=' must stand exactly where the name ends, so "key" finds "Key=1=2" but not
        // "KeyX=1". slGetValue() relies on this when it skips the name's length plus one.
        if (eq != std::string::npos && eq == name.size() && strncasecmp(x.c_str(), std::string(name).c_str(), eq) == 0)
            return long(k);
    }
    return -1;
}
void slGetValue(RunState &rt, Value *a, Value &r)
{
    auto *s = self<StringListObj>(a);
    long k = findName(s, argStr(a, 1));
    if (k >= 0) r = rt.str(s->m_items[size_t(k)].substr(argStr(a, 1).size() + 1));
}
void slSetValue(RunState &, Value *a, Value &)
{
    auto *s = self<StringListObj>(a);
    std::string_view name = argStr(a, 1), v = argStr(a, 2);
    long k = findName(s, name);
    // An empty value removes the entry. Otherwise an existing one is replaced where it stands,
    // taking the caller's spelling of the name, and a new one is added through slAddString().
    if (v.empty()) {
        if (k >= 0) s->m_items.erase(s->m_items.begin() + k);
    } else if (k >= 0) {
        s->m_items[size_t(k)] = std::string(name) + "=" + std::string(v);
    } else {
        slAddString(s, std::string(name) + "=" + std::string(v));
    }
    s->account();
}
void slSort(RunState &, Value *a, Value &)
{
    auto *s = self<StringListObj>(a);
    std::stable_sort(s->m_items.begin(), s->m_items.end(), [](auto &x, auto &y) { return cmpText(x, y) < 0; });
}
void slGetSorted(RunState &, Value *a, Value &r) { r.i = self<StringListObj>(a)->m_sorted; }
void slSetSorted(RunState &rt, Value *a, Value &r)
{
    auto *s = self<StringListObj>(a);
    s->m_sorted = argInt(a, 1) != 0;
    // Sorting at once is what lets slAddString() search the list from now on. Switching the flag
    // off leaves the order alone.
    if (s->m_sorted) slSort(rt, a, r);
}
// The file is read in full before setText() clears the list, so a file that cannot be opened
// leaves the old items.
void slLoad(RunState &rt, Value *a, Value &) { auto *s = self<StringListObj>(a); setText(s, readFile(rt, resolvePath(rt, argStr(a, 1)))); }
void slSave(RunState &rt, Value *a, Value &) { auto *s = self<StringListObj>(a); writeFile(resolvePath(rt, argStr(a, 1)), slText(s)); }

// ---- streams
void msCreate(RunState &rt, Value *, Value &r) { r = newObj<StreamObj>(rt, "TMemoryStream"); }
void fsCreate(RunState &rt, Value *a, Value &r)
{
    std::string path = resolvePath(rt, argStr(a, 0));
    int64_t mode = argInt(a, 1);
    // fmCreate has all 16 bits set and is tested first; it creates the file or empties an existing
    // one. Otherwise the low two bits decide: 0 only reads, other values open an existing file for
    // reading and writing. Share bits have no effect here.
    const char *m = (mode & 0xFFFF) == 0xFFFF ? "w+b" : (mode & 3) == 0 ? "rb" : "r+b";
    std::FILE *f = std::fopen(path.c_str(), m);
    if (!f) raise(ErrorCode::FileError, "cannot open '" + std::string(argStr(a, 0)) + "'");
    r = newObj<StreamObj>(rt, "TFileStream");
    static_cast<StreamObj *>(r.r.get())->m_file = f;
}
// Read(var Buffer: String; Count): the buffer becomes the bytes read.
void stRead(RunState &rt, Value *a, Value &r)
{
    auto *s = self<StreamObj>(a);
    int64_t count = std::max<int64_t>(argInt(a, 2), 0);
    std::string out;
    if (s->m_file) {
        reserveBytes(rt, size_t(std::min<int64_t>(count, s->size())));
        // Only what lies between the position and the end is read; past the end the difference is
        // negative and becomes 0.
        out.resize(size_t(std::min<int64_t>(count, std::max<int64_t>(0, s->size() - s->position()))));
        out.resize(std::fread(out.data(), 1, out.size(), s->m_file));
    } else {
        size_t avail = s->m_pos < s->m_data.size() ? s->m_data.size() - s->m_pos : 0;
        // substr() throws if it starts past the end, hence the start of 0 there, with a length of
        // 0. With 5 bytes, position 3 and Count 10, two bytes come back and the position becomes
        // 5.
        out = s->m_data.substr(s->m_pos < s->m_data.size() ? s->m_pos : 0, std::min<size_t>(avail, size_t(count)));
        s->m_pos += out.size();
    }
    r.i = int64_t(out.size());
    argVar(a, 1) = rt.str(std::move(out));
}
void stWrite(RunState &, Value *a, Value &r)
{
    auto *s = self<StreamObj>(a);
    std::string_view buf = argStr(a, 1);
    size_t count = size_t(std::clamp<int64_t>(argInt(a, 2), 0, int64_t(buf.size())));
    if (s->m_file) {
        r.i = int64_t(std::fwrite(buf.data(), 1, count, s->m_file));
        return;
    }
    size_t end = checkedAdd(s->m_pos, count);
    // Writing inside the data overwrites; only a write past the end grows it. With 2 bytes and
    // position 5, writing 3 gives 8 bytes, with zeros at offsets 2 to 4. The charge comes before
    // the resize.
    if (end > s->m_data.size()) {
        s->recharge(checkedAdd(sizeof(StreamObj), end));
        s->m_data.resize(end, '\0');
    }
    std::memcpy(s->m_data.data() + s->m_pos, buf.data(), count);
    s->m_pos = end;
    r.i = int64_t(count);
}
void stSeek(RunState &, Value *a, Value &r)
{
    auto *s = self<StreamObj>(a);
    int64_t off = argInt(a, 1), origin = argInt(a, 2);
    // Origins other than 0 and 1 count from the end: size 10, origin 2 and offset -3 give 7. A
    // result below 0 becomes 0.
    int64_t base = origin == 0 ? 0 : origin == 1 ? s->position() : s->size();
    int64_t p = std::max<int64_t>(0, base + off);
    if (s->m_file) std::fseek(s->m_file, long(p), SEEK_SET);
    else s->m_pos = size_t(std::min<int64_t>(p, int64_t(1) << 40));
    r.i = p;
}
void stGetPos(RunState &, Value *a, Value &r) { r.i = self<StreamObj>(a)->position(); }
void stSetPos(RunState &rt, Value *a, Value &r)
{
    Value args[3];
    args[0] = a[0];
    args[1].i = argInt(a, 1);
    args[2].i = 0;
    stSeek(rt, args, r);
}
void stGetSize(RunState &, Value *a, Value &r) { r.i = self<StreamObj>(a)->size(); }
void stSetSize(RunState &, Value *a, Value &)
{
    auto *s = self<StreamObj>(a);
    int64_t n = std::max<int64_t>(0, argInt(a, 1));
    if (s->m_file) raise(ErrorCode::FileError, "cannot resize a file stream");
    s->recharge(checkedAdd(sizeof(StreamObj), size_t(n)));
    s->m_data.resize(size_t(n), '\0');
    // After shrinking, the position is brought back to the new end; after growing, the added bytes
    // are zero and it stays.
    if (s->m_pos > s->m_data.size()) s->m_pos = s->m_data.size();
}
void stCopyFrom(RunState &rt, Value *a, Value &r)
{
    // a + 1 puts Source where self() expects an object, so it gets the same nil and class checks.
    auto *src = self<StreamObj>(a + 1);
    int64_t count = argInt(a, 2);
    if (count == 0) { // the whole source, from its start
        if (src->m_file) std::fseek(src->m_file, 0, SEEK_SET);
        else src->m_pos = 0;
        count = src->size();
    }
    Value buf;
    Value readArgs[3];
    readArgs[0] = a[1];
    // Read stores into buf through this address, and Write then gets the number of bytes really
    // read, so a source with fewer than Count is copied as far as it goes. The whole piece is held
    // in memory between the two.
    readArgs[1].addr = &buf;
    readArgs[2].i = count;
    Value n;
    stRead(rt, readArgs, n);
    Value writeArgs[3];
    writeArgs[0] = a[0];
    writeArgs[1] = buf;
    writeArgs[2].i = n.i;
    stWrite(rt, writeArgs, r);
}
void msClear(RunState &, Value *a, Value &)
{
    auto *s = self<StreamObj>(a);
    s->m_data.clear();
    s->m_pos = 0;
    s->recharge(sizeof(StreamObj));
}
void msLoad(RunState &rt, Value *a, Value &)
{
    auto *s = self<StreamObj>(a);
    // Reading and charging come before the assignment, so an error raised by either leaves the old
    // contents and position in place.
    std::string d = readFile(rt, resolvePath(rt, argStr(a, 1)));
    s->recharge(checkedAdd(sizeof(StreamObj), d.size()));
    s->m_data = std::move(d);
    s->m_pos = 0;
}
void msSave(RunState &rt, Value *a, Value &) { writeFile(resolvePath(rt, argStr(a, 1)), self<StreamObj>(a)->m_data); }

} // namespace

// The object need not be an exception: the cast gives null for nil and for other classes, and both
// raise the same error as a freed one.
std::string exceptionMessage(HeapObj *obj)
{
    auto *e = dynamic_cast<ExceptionObj *>(obj);
    if (!e || e->m_freed) raise(ErrorCode::NilObject);
    return e->m_msg;
}

// Order matters: a class must exist before it is passed as the parent of another. The names must
// match those given to newObj(), which looks the class up whenever an object is created.
void registerClasses(LibraryBuilder &b)
{
    const BasicTypes &bt = basicTypes();
    ClassInfo *obj = b.cls("TObject", nullptr);
    b.ctor(obj, "function Create: TObject", objCreate);
    b.method(obj, "procedure Free", objFree);
    b.method(obj, "function ClassName: String", objClassName);
    ClassInfo *pers = b.cls("TPersistent", obj);
    // Interface references: declared, assigned nil and compared with nil; nothing implements them.
    ClassInfo *unknown = b.cls("IUnknown", nullptr);
    b.type("IInterface", unknown->type);
    ClassInfo *exc = b.cls("Exception", obj);
    b.ctor(exc, "function Create(Msg: String): TObject", excCreate);
    b.prop(exc, "Message", "String", nullptr, excGetMessage, excSetMessage);
    b.hidden("CurrentException", "function CurrentException: TObject", currentException);
    const_cast<Signature &>(b.lib.native(b.lib.findHidden("CurrentException")).sig).result = exc->type;

    ClassInfo *strs = b.cls("TStrings", pers);
    b.method(strs, "function Add(S: String): Integer", slAdd);
    b.method(strs, "procedure Insert(Index: Integer; S: String)", slInsert);
    b.method(strs, "procedure Delete(Index: Integer)", slDelete);
    b.method(strs, "procedure Clear", slClear);
    b.method(strs, "function IndexOf(S: String): Integer", slIndexOf);
    b.method(strs, "procedure LoadFromFile(FileName: String)", slLoad, true);
    b.method(strs, "procedure SaveToFile(FileName: String)", slSave, true);
    b.prop(strs, "Count", "Integer", nullptr, slCount, nullptr);
    b.prop(strs, "Strings", "String", "Integer", slGet, slPut, true);
    b.prop(strs, "Text", "String", nullptr, slGetText, slSetText);
    b.prop(strs, "CommaText", "String", nullptr, slGetComma, slSetComma);
    b.prop(strs, "Names", "String", "Integer", slNames, nullptr);
    b.prop(strs, "Values", "String", "String", slGetValue, slSetValue);
    ClassInfo *sl = b.cls("TStringList", strs);
    b.ctor(sl, "function Create: TObject", slCreate);
    b.method(sl, "procedure Sort", slSort);
    b.prop(sl, "Sorted", "Boolean", nullptr, slGetSorted, slSetSorted);

    ClassInfo *st = b.cls("TStream", obj);
    b.method(st, "function Read(var Buffer: String; Count: Integer): Integer", stRead);
    b.method(st, "function Write(const Buffer: String; Count: Integer): Integer", stWrite);
    b.method(st, "function Seek(Offset: Integer; Origin: Word): Integer", stSeek);
    b.method(st, "function CopyFrom(Source: TStream; Count: Integer): Integer", stCopyFrom);
    b.prop(st, "Position", "Integer", nullptr, stGetPos, stSetPos);
    b.prop(st, "Size", "Integer", nullptr, stGetSize, stSetSize);
    ClassInfo *ms = b.cls("TMemoryStream", st);
    b.ctor(ms, "function Create: TObject", msCreate);
    b.method(ms, "procedure Clear", msClear);
    b.method(ms, "procedure LoadFromFile(FileName: String)", msLoad, true);
    b.method(ms, "procedure SaveToFile(FileName: String)", msSave, true);
    ClassInfo *fs = b.cls("TFileStream", st, true);
    b.ctor(fs, "function Create(FileName: String; Mode: Word): TObject", fsCreate, true);

    // fsCreate() looks at the low two bits once fmCreate is ruled out, so fmOpenReadWrite +
    // fmShareDenyWrite, 0x22, gives 2 and opens for both.
    b.constant("fmCreate", &bt.tWord, 0xFFFF);
    b.constant("fmOpenRead", &bt.tWord, 0);
    b.constant("fmOpenWrite", &bt.tWord, 1);
    b.constant("fmOpenReadWrite", &bt.tWord, 2);
    b.constant("fmShareExclusive", &bt.tWord, 0x10);
    b.constant("fmShareDenyWrite", &bt.tWord, 0x20);
    b.constant("fmShareDenyRead", &bt.tWord, 0x30);
    b.constant("fmShareDenyNone", &bt.tWord, 0x40);
    // These must agree with the origins tested in stSeek().
    b.constant("soFromBeginning", &bt.tWord, 0);
    b.constant("soFromCurrent", &bt.tWord, 1);
    b.constant("soFromEnd", &bt.tWord, 2);
}

} // namespace qo::script
