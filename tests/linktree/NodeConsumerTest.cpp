// The written file as its real consumer sees it: evaluated as JavaScript by Node.js.
#include "TreeRows.h"
#include "linkarbor/Linkarbor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LinkTreeNodeConsumer, WrittenFileRebuildsTheSameTreeInJavaScript)
{
    const QString node = QStandardPaths::findExecutable("node");
    // A developer without Node.js gets a skipped test, but on a CI run the same lack is a failure,
    // so that the check cannot drop out unnoticed there.
    if (node.isEmpty()) {
        if (qEnvironmentVariable("CI") == "true")
            FAIL() << "node is not on PATH (scripts/deps installs nodejs)";
        GTEST_SKIP() << "node is not on PATH";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("tree.js");
    TLinkarbor tree;
    BuildAwkwardTree(tree);
    ASSERT_TRUE(tree.WriteJavaScript(path)) << tree.ErrorString().toStdString();

    QProcess process;
    process.start(node, {QStringLiteral(LINKARBOR_TEST_SOURCE "/tree_to_json.js"), path});
    // This fails both when the process cannot start and when it runs longer than a minute.
    ASSERT_TRUE(process.waitForFinished(60000));
    // Standard error is read before the exit code is checked so that a script error appears in the
    // failure message.
    const QByteArray errors = process.readAllStandardError();
    ASSERT_EQ(process.exitCode(), 0) << errors.toStdString();
    QJsonParseError parseError;
    const QJsonDocument json =
        QJsonDocument::fromJson(process.readAllStandardOutput(), &parseError);
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << parseError.errorString().toStdString();

    // The format does not keep everything the tree holds, so the expected rows first go through
    // AsReadBack.
    EXPECT_EQ(TreeRowsOfJson(json.object().value("tree").toObject()), AsReadBack(TreeRows(tree)));

    // Nothing in a name may run as code: the file defines the tree's variables and nothing else.
    static const QRegularExpression treeVariable("^(foldersTree|aux[0-9]+)$");
    // The tree's names include text such as evil=1 between quotes and brackets. If one broke out
    // of its string, it would leave a global that does not match the pattern.
    for (const QJsonValue global : json.object().value("globals").toArray())
        EXPECT_TRUE(treeVariable.match(global.toString()).hasMatch())
            << global.toString().toStdString();
}

} // namespace
