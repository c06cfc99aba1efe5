#include "backup/file_states.h"
#include "core/failure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
std::optional<FileState> alone(StateLookUp look, const QString& path) {
    try {
        return look(path);
    } catch (const Failure&) {
        return std::nullopt;
    }
}
} // namespace

// Every way of looking up many states gives, for each path, what one look-up gives alone, or
// nothing where that fails; on either side of the size worth a second thread.
TEST(FileStatesTest, ManyLookUpsGiveWhatEachGivesAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::link(dir.filePath("loop"), dir.filePath("loop")));
    QStringList paths;
    for (int i = 0; i < 301; ++i) {
        const QString name = QString::number(i);
        switch (i % 4) {
        case 0: {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(i, 'x'));
            paths.append(file.fileName());
            break;
        }
        case 1: // missing: a state that does not exist
            paths.append(dir.filePath(name));
            break;
        case 2: // a link to itself: followed, it fails; its own state is the link's
            paths.append(dir.filePath("loop"));
            break;
        case 3: // a name too long for the system: fails either way
            paths.append(dir.filePath(QString(300, u'n')));
            break;
        }
    }
    for (const StateLookUp look : {&StateOf, &OwnStateOf}) {
        for (const qsizetype count : {0, 1, 63, 64, 65, 301}) {
            SCOPED_TRACE(count);
            const std::span<const QString> some(paths.constData(), std::size_t(count));
            std::vector<std::optional<FileState>> expected;
            for (const QString& path : some)
                expected.push_back(alone(look, path));
            EXPECT_EQ(StatesOf(some, look), expected);
            StatesAhead ahead(some, look);
            for (std::size_t i = 0; i < some.size(); ++i)
                EXPECT_EQ(ahead.at(i), expected[i]) << i;
            // Given up half way: its thread ends before the states go.
            StatesAhead abandoned(some, look);
            if (!some.empty()) {
                EXPECT_EQ(abandoned.at(some.size() / 2), expected[some.size() / 2]);
            }
        }
    }
}
