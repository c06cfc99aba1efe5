/*
 * Names the zip run's working paths in a temporary folder, gives gathered files unique names,
 * decides whether a file can go to the archiver by its own path, and empties the work folder at
 * close when no other process holds its lock. safeName and isPlainName share one character rule,
 * so PackableInPlace accepts only path parts that safeName would leave as they are.
 */
#include "work_folder.h"

#include "core/platform.h"

#include <QDir>
#include <QLockFile>

#include <algorithm>

QString ZipWorkFolder(const QString& temporaryFolder) {
    return QDir(temporaryFolder).filePath(QStringLiteral("temp_rodevazidu"));
}

QString ArchiveListFile(const QString& temporaryFolder) {
    return QDir(temporaryFolder).filePath(QStringLiteral("list.txt"));
}

QString WorkFolderLockPath(const QString& temporaryFolder) {
    return QDir(temporaryFolder).filePath(QStringLiteral("temp_rodevazidu.lock"));
}

QString KeptMembersFolder(const QString& temporaryFolder) {
    return QDir(temporaryFolder).filePath(QStringLiteral("temp_rodevazidu.kept"));
}

namespace {
// The Unicode category of control characters (Cc), without looking it up.
bool isControl(QChar c) {
    const char16_t code = c.unicode();
    // The C0 controls 0x00–0x1F, then DEL and the C1 controls 0x7F–0x9F.
    return code < 0x20 || (code >= 0x7f && code <= 0x9f);
}

// "*" and "?" are the archiver's wildcards.
bool isWildcardOrControl(QChar c) {
    return c == u'*' || c == u'?' || isControl(c);
}

// Reads with at(), so that a name with nothing to replace is not copied.
QString safeName(const QString& name) {
    QString result = name;
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (isWildcardOrControl(result.at(i)))
            result[i] = u'_';
    }
    // Every leading blank becomes "_", and then the trailing blanks and dots do: " a. ." gives
    // "_a___".
    for (qsizetype i = 0; i < result.size() && result.at(i) == u' '; ++i)
        result[i] = u'_';
    for (qsizetype i = result.size() - 1; i >= 0 && (result.at(i) == u' ' || result.at(i) == u'.');
         --i)
        result[i] = u'_';
    return result;
}

// A name safeName leaves as it is, without a backslash either.
bool isPlainName(QStringView name) {
    return !name.isEmpty() && name.front() != u' ' && name.back() != u' ' && name.back() != u'.' &&
           std::none_of(name.cbegin(), name.cend(),
                        [](QChar c) { return c == u'\\' || isWildcardOrControl(c); });
}

QString numbered(const QString& name, int n) {
    // The number goes before the last dot: "a.txt" with 1 gives "a_1.txt", "a" gives "a_1", and
    // ".bashrc" gives "_1.bashrc".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return name + QStringLiteral("_") + QString::number(n);
    return name.left(dot) + QStringLiteral("_") + QString::number(n) + name.mid(dot);
}
} // namespace

bool PackableInPlace(const QString& path, const QString& memberName) {
    // For "/d/a.txt" and "a.txt" this is index 2, which must hold "/", so the last part is the
    // member name itself.
    const qsizetype separator = path.size() - memberName.size() - 1;
    if (!path.startsWith(u'/') || separator < 0 || path.at(separator) != u'/' ||
        !path.endsWith(memberName))
        return false;
    for (const QStringView name : QStringView(path).tokenize(u'/', Qt::SkipEmptyParts)) {
        if (!isPlainName(name))
            return false;
    }
    return true;
}

QString UniqueNameTable::add(const QString& fileName) {
    QString name = safeName(fileName);
    for (int n = 1;; ++n) {
        // A set that grew means the folded name was new; otherwise the name gains a number and is
        // tried again.
        const qsizetype taken = m_taken.size();
        m_taken.insert(name.toCaseFolded());
        if (m_taken.size() > taken)
            return name;
        name = numbered(name, n);
    }
}

void CleanUpWorkFolder(const QString& temporaryFolder) {
    if (temporaryFolder.isEmpty())
        return;
    QLockFile lock(WorkFolderLockPath(temporaryFolder));
    lock.setStaleLockTime(0); // a lock is stale only when its process is gone
    // tryLock(0) does not wait: a lock held elsewhere leaves the folder as it is, and the lock is
    // let go when it leaves scope.
    if (lock.tryLock(0))
        RemoveRegularFilesIn(ZipWorkFolder(temporaryFolder));
}
