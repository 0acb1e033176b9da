#include "platform/registry/RegKey.h"

#include "platform/core/FileLock.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/core/TextFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace zar {
namespace {

struct Value {
    QString name;
    RegType type = RegType::None;
    QString text;
    int number = 0;
    double real = 0;
    QStringList list;
    QByteArray bytes;
};

struct Node {
    QString name;
    std::map<QString, Value> values;                    // by lower-case name
    std::map<QString, std::unique_ptr<Node>> children;  // by lower-case name
};

QString keyOf(const QString& name) {
    return name.toLower();
}

QStringList splitPath(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QStringList parts = p.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QString& s : parts) s = s.trimmed();
    parts.removeAll(QString());
    return parts;
}

const char* typeName(RegType t) {
    switch (t) {
        case RegType::String:
            return "string";
        case RegType::Int:
            return "int";
        case RegType::Double:
            return "double";
        case RegType::StringList:
            return "strings";
        case RegType::Binary:
            return "binary";
        case RegType::None:
            break;
    }
    return "none";
}

RegType typeFromName(const QString& s) {
    if (s == QLatin1String("string")) return RegType::String;
    if (s == QLatin1String("int")) return RegType::Int;
    if (s == QLatin1String("double")) return RegType::Double;
    if (s == QLatin1String("strings")) return RegType::StringList;
    if (s == QLatin1String("binary")) return RegType::Binary;
    return RegType::None;
}

QJsonObject toJson(const Node& node) {
    QJsonObject values;
    for (const auto& [k, v] : node.values) {
        QJsonObject o;
        o[QStringLiteral("type")] = QString::fromLatin1(typeName(v.type));
        switch (v.type) {
            case RegType::String:
                o[QStringLiteral("value")] = v.text;
                break;
            case RegType::Int:
                o[QStringLiteral("value")] = v.number;
                break;
            case RegType::Double:
                o[QStringLiteral("value")] = v.real;
                break;
            case RegType::StringList:
                o[QStringLiteral("value")] = QJsonArray::fromStringList(v.list);
                break;
            case RegType::Binary:
                o[QStringLiteral("value")] = QString::fromLatin1(v.bytes.toBase64());
                break;
            case RegType::None:
                break;
        }
        values[v.name] = o;
    }
    QJsonObject keys;
    for (const auto& [k, child] : node.children) keys[child->name] = toJson(*child);
    QJsonObject o;
    if (!values.isEmpty()) o[QStringLiteral("values")] = values;
    if (!keys.isEmpty()) o[QStringLiteral("keys")] = keys;
    return o;
}

// Reads a key's tree. What cannot be read back as it was written (an unknown type, a value
// of another kind than its type, a name twice in different case, an unknown member) is left
// out; `problems` gets where each was, so that the file is kept before a save drops them.
void fromJson(const QJsonObject& o, Node& node, const QString& where, QStringList& problems) {
    const auto problem = [&](const QString& name) {
        problems.append(where.isEmpty() ? name : where + QLatin1Char('\\') + name);
    };
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key() != QLatin1String("values") && it.key() != QLatin1String("keys"))
            problem(it.key());
    const QJsonValue valuesMember = o.value(QStringLiteral("values"));
    if (!valuesMember.isUndefined() && !valuesMember.isObject()) problem(QStringLiteral("values"));
    const QJsonObject values = valuesMember.toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QJsonObject vo = it.value().toObject();
        Value v;
        v.name = it.key();
        v.type = typeFromName(vo.value(QStringLiteral("type")).toString());
        const QJsonValue jv = vo.value(QStringLiteral("value"));
        bool read = vo.size() == 2;
        switch (v.type) {
            case RegType::String:
                read = read && jv.isString();
                v.text = jv.toString();
                break;
            case RegType::Int:
                v.number = jv.toInt();
                read = read && jv.isDouble() && jv.toDouble() == v.number;
                break;
            case RegType::Double:
                read = read && jv.isDouble();
                v.real = jv.toDouble();
                break;
            case RegType::StringList:
                read = read && jv.isArray();
                for (const QJsonValue& s : jv.toArray()) {
                    read = read && s.isString();
                    v.list.append(s.toString());
                }
                break;
            case RegType::Binary: {
                const auto decoded = QByteArray::fromBase64Encoding(
                    jv.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                read = read && jv.isString() && decoded;
                v.bytes = decoded.decoded;
                break;
            }
            case RegType::None:
                read = false;
                break;
        }
        if (!read || node.values.count(keyOf(v.name))) {
            problem(v.name);
            continue;
        }
        node.values[keyOf(v.name)] = std::move(v);
    }
    const QJsonValue keysMember = o.value(QStringLiteral("keys"));
    if (!keysMember.isUndefined() && !keysMember.isObject()) problem(QStringLiteral("keys"));
    const QJsonObject keys = keysMember.toObject();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (!it.value().isObject() || node.children.count(keyOf(it.key()))) {
            problem(it.key());
            continue;
        }
        auto child = std::make_unique<Node>();
        child->name = it.key();
        fromJson(it.value().toObject(), *child,
                 where.isEmpty() ? it.key() : where + QLatin1Char('\\') + it.key(), problems);
        node.children[keyOf(it.key())] = std::move(child);
    }
}

// A free name beside the settings file for a copy kept aside: "<file>.damaged-<time>".
QString KeptAsideName(const QString& path) {
    const QString stem = path + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = stem;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = stem + QLatin1Char('-') + QString::number(n);
    return name;
}

QString rootFileName(RegRoot root) {
    switch (root) {
        case RegRoot::CurrentUser:
            return QStringLiteral("HKEY_CURRENT_USER.json");
        case RegRoot::LocalMachine:
            return QStringLiteral("HKEY_LOCAL_MACHINE.json");
        case RegRoot::ClassesRoot:
            return QStringLiteral("HKEY_CLASSES_ROOT.json");
    }
    return QStringLiteral("HKEY_CURRENT_USER.json");
}

// Makes the folder `path` and those above it that are missing (as QDir::mkpath does), keeping
// the system's error when one cannot be made.
bool MakeFolders(const QString& path, int& error) {
    QStringList missing;
    for (QString p = QDir::cleanPath(path); !QFileInfo(p).isDir(); p = QFileInfo(p).path()) {
        missing.prepend(p);
        if (QFileInfo(p).path() == p) break;
    }
    for (const QString& p : missing)
        if (::mkdir(QFile::encodeName(p).constData(), 0777) != 0 && errno != EEXIST) {
            error = errno;
            return false;
        }
    return true;
}

thread_local RegistryWriteCheck* currentWriteCheck = nullptr;

// What the store has to tell, kept for the window: the store shows no box itself, least of all
// with a root's mutex held, where a box's event loop that reads a setting would wait on itself.
struct Told {
    std::mutex mutex;
    std::vector<Status> statuses;
    RegistryStatusNotifier notifier;
};

Told& told() {
    static Told t;
    return t;
}

// Set when a status was kept while a root's mutex was held: the notifier is called once the
// mutex is let go (see StoreLock), so that it may use the store.
thread_local bool toldUnderLock = false;

void keepStatus(Status status) {
    Told& t = told();
    std::lock_guard lock(t.mutex);
    // With no window to show it (a program without one), the log keeps it.
    if (!t.notifier) LogLine(QStringLiteral("settings: ") + status.text);
    t.statuses.push_back(std::move(status));
    toldUnderLock = true;
}

void notifyTold() {
    RegistryStatusNotifier notifier;
    {
        Told& t = told();
        std::lock_guard lock(t.mutex);
        if (t.statuses.empty()) return;
        notifier = t.notifier;
    }
    if (notifier) notifier();
}

// One root's tree, kept in memory and read again whenever its file changed on disk.
class RootStore {
  public:
    explicit RootStore(RegRoot root) : root_(root) {}

    std::mutex mutex;

    QString filePath() const { return JoinPath(ConfigDirectory(), rootFileName(root_)); }

    // Brings the tree up to date with the file. Called with the mutex held.
    void refresh() {
        const QString path = filePath();
        QFileInfo info(path);
        const bool exists = info.exists();
        const QDateTime stamp = exists ? info.lastModified() : QDateTime();
        const qint64 size = exists ? info.size() : -1;
        if (loaded_ && path == loadedPath_ && stamp == stamp_ && size == size_) return;
        tree_ = std::make_unique<Node>();
        loaded_ = true;
        readOnly_ = false;
        unreadEntries_.clear();
        loadedPath_ = path;
        stamp_ = stamp;
        size_ = size;
        if (!exists) return;
        QFile file(path);
        QString why;
        // Unbuffered: the file is read whole at once, a read buffer would be one copy more. A
        // FIFO or device in the file's place is refused, not waited for.
        if (!OpenRegularFile(file, QIODevice::Unbuffered, &why)) {
            reportOnce(Status::Warned(
                QStringLiteral("Unable to read the settings file %1: %2. The default settings "
                               "are used; the file is left as it is.")
                    .arg(path, why)));
            readOnly_ = true;  // what could not be read is not written over
            unreadable_ = why;
            return;
        }
        const QByteArray data = file.readAll();
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            // Keep the damaged file for the user; start from an empty store.
            const QString kept = KeptAsideName(path);
            file.close();
            // Moved aside in one step: the store starts empty and the damaged text is kept.
            const bool copied = QFile::rename(path, kept);
            reportOnce(Status::Warned(
                copied
                    ? QStringLiteral("The settings file %1 is damaged (%2). It was kept as %3 and "
                                     "the default settings are used.")
                          .arg(path, err.errorString(), kept)
                    : QStringLiteral("The settings file %1 is damaged (%2). The default settings "
                                     "are used; the file is left as it is.")
                          .arg(path, err.errorString())));
            readOnly_ = !copied;  // never overwrite a damaged file we could not keep a copy of
            unreadable_ = err.errorString();
            stamp_ = QFileInfo(path).exists() ? QFileInfo(path).lastModified() : QDateTime();
            size_ = QFileInfo(path).exists() ? QFileInfo(path).size() : -1;
            return;
        }
        fromJson(doc.object(), *tree_, QString(), unreadEntries_);
    }

    // Entries of the file that the store could not read are dropped by the next save: the file
    // is kept aside first, as a damaged one is. False (nothing to be written) when it cannot be.
    bool keepUnreadEntries(const QString& path) {
        if (unreadEntries_.isEmpty()) return true;
        const QString kept = KeptAsideName(path);
        if (!QFile::copy(path, kept)) {
            return failWrite(
                QStringLiteral("The settings file %1 holds entries that cannot be read (%2) "
                               "and no copy of it could be kept; it is not written over.")
                    .arg(path, unreadEntries_.join(QStringLiteral(", "))));
        }
        reportOnce(Status::Warned(
            QStringLiteral("The settings file %1 holds entries that cannot be read (%2). The file "
                           "was kept as %3 before the settings were saved without them.")
                .arg(path, unreadEntries_.join(QStringLiteral(", ")), kept)));
        unreadEntries_.clear();
        return true;
    }

    Node* find(const QStringList& parts) {
        Node* n = tree_.get();
        if (!n) return nullptr;
        for (const QString& p : parts) {
            auto it = n->children.find(keyOf(p));
            if (it == n->children.end()) return nullptr;
            n = it->second.get();
        }
        return n;
    }

    Node* make(const QStringList& parts) {
        if (!tree_) tree_ = std::make_unique<Node>();
        Node* n = tree_.get();
        for (const QString& p : parts) {
            auto& slot = n->children[keyOf(p)];
            if (!slot) {
                slot = std::make_unique<Node>();
                slot->name = p;
            }
            n = slot.get();
        }
        return n;
    }

    // Applies a change to the newest tree and writes it out. Called with the mutex held.
    bool modify(const std::function<bool(Node&)>& change) {
        const QString dir = ConfigDirectory();
        const QString path = JoinPath(dir, rootFileName(root_));
        if (int error = 0; !MakeFolders(dir, error)) {
            return failWrite(QStringLiteral("Unable to create the settings folder %1: %2.")
                                 .arg(dir, WriteFailureReason(error, QFileInfo(dir).path())));
        }
        // A folder on a read-only mount (or without write permission) is told at once, not
        // after waiting for a lock that can never be taken.
        if (::access(QFile::encodeName(dir).constData(), W_OK) != 0) {
            return failWrite(QStringLiteral("The settings folder %1 cannot be written: %2")
                                 .arg(dir, QString::fromLocal8Bit(std::strerror(errno))));
        }
        // A FIFO in the lock's place is refused by name; the lock itself writes nothing, so a
        // full disk is met by the write that follows and named there.
        const QString lockPath = path + QStringLiteral(".lock");
        if (const QString why = NotRegularFileReason(lockPath); !why.isEmpty())
            return failWrite(QStringLiteral("The settings cannot be locked: %1").arg(why));
        FileLock lock;
        switch (lock.lock(lockPath, 5000)) {
            case FileLock::Outcome::Locked:
                break;
            case FileLock::Outcome::Busy:
                return failWrite(
                    QStringLiteral("The settings file %1 is locked by another program.").arg(path));
            case FileLock::Outcome::Failed:
                return failWrite(QStringLiteral("The settings cannot be locked: %1 cannot be "
                                                "made or opened (%2).")
                                     .arg(lockPath, WriteFailureReason(lock.error(), dir)));
        }
        refresh();
        if (readOnly_) {
            const QString text =
                QStringLiteral(
                    "The settings file %1 could not be read (%2) and is not written over.")
                    .arg(path, unreadable_);
            // The user was told when it was read; only one who waits on the write hears again.
            if (!currentWriteCheck) {
                lastError() = text;
                return false;
            }
            return failWrite(text);
        }
        if (!change(*tree_)) return false;
        if (!keepUnreadEntries(path)) {
            loaded_ = false;  // the change stays out of the store, as it stays out of the file
            return false;
        }
        AtomicTextWriter out(path);
        if (out.open())
            out.writeBytes(QJsonDocument(toJson(*tree_)).toJson(QJsonDocument::Indented));
        if (!out.commit()) {
            loaded_ = false;
            return failWrite(
                QStringLiteral("Unable to save the settings: %1").arg(out.errorString()));
        }
        QFileInfo info(path);
        stamp_ = info.lastModified();
        size_ = info.size();
        return true;
    }

    // Takes the bytes of a settings file as the file's contents while no file is there; false
    // when they are no settings (the store is empty then). Called with the mutex held.
    bool loadBytes(const QByteArray& data) {
        reset();
        tree_ = std::make_unique<Node>();
        loaded_ = true;
        loadedPath_ = filePath();
        stamp_ = QDateTime();
        size_ = -1;
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) return false;
        QStringList unread;
        fromJson(doc.object(), *tree_, QString(), unread);
        return true;
    }

    void reset() {
        loaded_ = false;
        readOnly_ = false;
        unreadEntries_.clear();
        tree_.reset();
    }

    static QString& lastError() {
        static QString e;
        return e;
    }

  private:
    bool failWrite(const QString& text);

    // Keeps a text for the window to show, once per run.
    void reportOnce(Status status) {
        lastError() = status.text;
        if (reported_.contains(status.text)) return;
        reported_.append(status.text);
        keepStatus(std::move(status));
    }

    RegRoot root_;
    std::unique_ptr<Node> tree_;
    bool loaded_ = false;
    bool readOnly_ = false;
    QString unreadable_;         // why the file is not written over
    QStringList unreadEntries_;  // of the file as read: the keys and values left out
    QString loadedPath_;
    QDateTime stamp_;
    qint64 size_ = -1;
    QStringList reported_;
};

bool RootStore::failWrite(const QString& text) {
    if (RegistryWriteCheck* check = currentWriteCheck) {
        lastError() = text;
        check->Record(text);
        return false;
    }
    reportOnce(Status::Failed(text));
    return false;
}

// Holds a root's mutex; once it is let go, tells the notifier of what was kept meanwhile.
class StoreLock {
  public:
    explicit StoreLock(RootStore& s) : lock_(s.mutex) {}
    ~StoreLock() {
        lock_.unlock();
        if (std::exchange(toldUnderLock, false)) notifyTold();
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

  private:
    std::unique_lock<std::mutex> lock_;
};

RootStore& store(RegRoot root) {
    static RootStore cu(RegRoot::CurrentUser), lm(RegRoot::LocalMachine), cr(RegRoot::ClassesRoot);
    switch (root) {
        case RegRoot::LocalMachine:
            return lm;
        case RegRoot::ClassesRoot:
            return cr;
        case RegRoot::CurrentUser:
            break;
    }
    return cu;
}

template <class F>
auto withNode(RegRoot root, const QString& path, F&& f)
    -> std::optional<decltype(f(std::declval<Node&>()))> {
    RootStore& s = store(root);
    StoreLock lock(s);
    s.refresh();
    Node* n = s.find(splitPath(path));
    if (!n) return std::nullopt;
    return f(*n);
}

bool writeValue(RegRoot root, const QString& path, Value v) {
    RootStore& s = store(root);
    StoreLock lock(s);
    const QStringList parts = splitPath(path);
    return s.modify([&](Node&) {
        Node* n = s.make(parts);
        n->values[keyOf(v.name)] = std::move(v);
        return true;
    });
}

std::optional<Value> readValue(RegRoot root, const QString& path, const QString& name,
                               RegType type) {
    auto r = withNode(root, path, [&](Node& n) -> std::optional<Value> {
        auto it = n.values.find(keyOf(name));
        if (it == n.values.end() || it->second.type != type) return std::nullopt;
        return it->second;
    });
    return r ? *r : std::nullopt;
}

}  // namespace

RegKey::RegKey(RegRoot root, const QString& path, bool create)
    : root_(root), path_(splitPath(path).join(QLatin1Char('\\'))) {
    if (keyExists(root, path_)) {
        valid_ = true;
        return;
    }
    if (!create) return;
    RootStore& s = store(root);
    StoreLock lock(s);
    const QStringList parts = splitPath(path_);
    valid_ = s.modify([&](Node&) {
        s.make(parts);
        return true;
    });
}

RegKey RegKey::subKey(const QString& name, bool create) const {
    if (!valid_) return RegKey();
    return RegKey(root_, path_ + QLatin1Char('\\') + name, create);
}

bool RegKey::keyExists(RegRoot root, const QString& path) {
    return withNode(root, path, [](Node&) { return true; }).value_or(false);
}

bool RegKey::readString(const QString& name, QString& value) const {
    if (!valid_) return false;
    auto v = readValue(root_, path_, name, RegType::String);
    if (!v) return false;
    value = v->text;
    return true;
}

bool RegKey::readInt(const QString& name, int& value) const {
    if (!valid_) return false;
    auto v = readValue(root_, path_, name, RegType::Int);
    if (!v) return false;
    value = v->number;
    return true;
}

bool RegKey::readDouble(const QString& name, double& value) const {
    if (!valid_) return false;
    auto v = readValue(root_, path_, name, RegType::Double);
    if (!v) return false;
    value = v->real;
    return true;
}

bool RegKey::readStringList(const QString& name, QStringList& value) const {
    if (!valid_) return false;
    auto v = readValue(root_, path_, name, RegType::StringList);
    if (!v) return false;
    value = v->list;
    return true;
}

bool RegKey::readBinary(const QString& name, QByteArray& value) const {
    if (!valid_) return false;
    auto v = readValue(root_, path_, name, RegType::Binary);
    if (!v) return false;
    value = v->bytes;
    return true;
}

RegType RegKey::valueType(const QString& name) const {
    if (!valid_) return RegType::None;
    return withNode(root_, path_,
                    [&](Node& n) {
                        auto it = n.values.find(keyOf(name));
                        return it == n.values.end() ? RegType::None : it->second.type;
                    })
        .value_or(RegType::None);
}

bool RegKey::writeString(const QString& name, const QString& value) {
    if (!valid_) return false;
    Value v;
    v.name = name;
    v.type = RegType::String;
    v.text = value;
    return writeValue(root_, path_, std::move(v));
}

bool RegKey::writeInt(const QString& name, int value) {
    if (!valid_) return false;
    Value v;
    v.name = name;
    v.type = RegType::Int;
    v.number = value;
    return writeValue(root_, path_, std::move(v));
}

bool RegKey::writeDouble(const QString& name, double value) {
    if (!valid_) return false;
    Value v;
    v.name = name;
    v.type = RegType::Double;
    v.real = value;
    return writeValue(root_, path_, std::move(v));
}

bool RegKey::writeStringList(const QString& name, const QStringList& value) {
    if (!valid_) return false;
    Value v;
    v.name = name;
    v.type = RegType::StringList;
    v.list = value;
    return writeValue(root_, path_, std::move(v));
}

bool RegKey::writeBinary(const QString& name, const QByteArray& value) {
    if (!valid_) return false;
    Value v;
    v.name = name;
    v.type = RegType::Binary;
    v.bytes = value;
    return writeValue(root_, path_, std::move(v));
}

QStringList RegKey::subKeyNames() const {
    if (!valid_) return {};
    return withNode(root_, path_,
                    [](Node& n) {
                        QStringList names;
                        for (const auto& [k, c] : n.children) names.append(c->name);
                        return names;
                    })
        .value_or(QStringList());
}

QStringList RegKey::valueNames() const {
    if (!valid_) return {};
    return withNode(root_, path_,
                    [](Node& n) {
                        QStringList names;
                        for (const auto& [k, v] : n.values) names.append(v.name);
                        return names;
                    })
        .value_or(QStringList());
}

bool RegKey::deleteValue(const QString& name) {
    if (!valid_) return false;
    RootStore& s = store(root_);
    StoreLock lock(s);
    const QStringList parts = splitPath(path_);
    return s.modify([&](Node&) {
        Node* n = s.find(parts);
        return n && n->values.erase(keyOf(name)) > 0;
    });
}

bool RegKey::deleteSubKey(const QString& name) {
    if (!valid_) return false;
    return deleteKey(root_, path_ + QLatin1Char('\\') + name);
}

bool RegKey::deleteKey(RegRoot root, const QString& path) {
    const QStringList parts = splitPath(path);
    if (parts.isEmpty()) return false;
    if (!keyExists(root, path)) return true;
    RootStore& s = store(root);
    StoreLock lock(s);
    s.modify([&](Node&) {
        Node* parent = s.find(parts.mid(0, parts.size() - 1));
        return parent && parent->children.erase(keyOf(parts.last())) > 0;
    });
    return !s.find(parts);
}

QString RegistryFilePath(RegRoot root) {
    return store(root).filePath();
}

RegistryWriteCheck::RegistryWriteCheck() : outer_(currentWriteCheck) {
    currentWriteCheck = this;
}

RegistryWriteCheck::~RegistryWriteCheck() {
    currentWriteCheck = outer_;
    if (outer_ && !error_.isEmpty()) outer_->Record(error_);
}

QString RegistryLastError() {
    StoreLock lock(store(RegRoot::CurrentUser));
    return RootStore::lastError();
}

std::vector<Status> TakeRegistryStatuses() {
    Told& t = told();
    std::lock_guard lock(t.mutex);
    return std::exchange(t.statuses, {});
}

RegistryStatusNotifier SetRegistryStatusNotifier(RegistryStatusNotifier notifier) {
    RegistryStatusNotifier previous;
    {
        Told& t = told();
        std::lock_guard lock(t.mutex);
        previous = std::exchange(t.notifier, std::move(notifier));
    }
    // What was kept before (a settings file read at start-up) is told now.
    notifyTold();
    return previous;
}

bool LoadRegistryBytes(RegRoot root, const QByteArray& bytes) {
    RootStore& s = store(root);
    StoreLock lock(s);
    return s.loadBytes(bytes);
}

void ResetRegistryCache() {
    for (RegRoot r : {RegRoot::CurrentUser, RegRoot::LocalMachine, RegRoot::ClassesRoot}) {
        RootStore& s = store(r);
        StoreLock lock(s);
        s.reset();
    }
}

}  // namespace zar
