// Where the Qt program finds its pictures: beside an installed program first, wherever the
// package's root lies, else the source tree's folder it was built from.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include "platform/qt/host_images.h"

namespace {

struct ImagesLookupCase {
    const char* what;
    const char* executable;  // under the temporary root
    const char* folder;      // made under the root; null: none
    const char* file;        // made under the root as a plain file; null: none
    const char* expected;    // under the root; null: the fallback
};

TEST(ImagesDirectoryTest, InstalledFolderBeforeTheSourceTree) {
    const ImagesLookupCase cases[] = {
        {"a package extracted anywhere", "opt/root/usr/bin/wendle",
         "opt/root/usr/share/wendle/images", nullptr, "opt/root/usr/share/wendle/images"},
        {"a program run from the build tree", "build/brands/wendle", nullptr, nullptr, nullptr},
        {"the other brand's pictures only", "usr/bin/wendle", "usr/share/tessaro/images", nullptr,
         nullptr},
        {"a file where the folder belongs", "usr/bin/tessaro", nullptr, "usr/share/tessaro/images",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QDir dir(root.path());
        if (c.folder) {
            ASSERT_TRUE(dir.mkpath(QString::fromUtf8(c.folder)));
        }
        if (c.file) {
            const QString path = dir.filePath(QString::fromUtf8(c.file));
            ASSERT_TRUE(dir.mkpath(QFileInfo(path).path()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const QString fallback = QStringLiteral("/source/resources/images");
        const QString found = platform::qt::findImagesDirectory(
            dir.filePath(QString::fromUtf8(c.executable)), fallback);
        EXPECT_EQ(
            found.toStdString(),
            (c.expected ? dir.filePath(QString::fromUtf8(c.expected)) : fallback).toStdString());
    }
}

}  // namespace
