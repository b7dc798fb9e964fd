// A later start's files reach the running window over the single-instance socket and are used
// as its own "forwardfiles" says.
#include "WindowFixture.h"

#include "base/SingleInstance.h"
#include "songs/SongLists.h"

#include <QCoreApplication>

namespace {

// Gives each test a temporary folder as XDG_RUNTIME_DIR, so that whatever is looked up through
// that variable stays apart from the user's own session.
class ForwardFilesTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(runtime.isValid());
        // The old value is kept before the variable is replaced, since the environment belongs to
        // the whole process and TearDown has to put it back.
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", savedRuntime); }

    std::unique_ptr<TMainForm> makeRunningForm()
    {
        TMainForm::Options o;
        o.programFolder = programDir();
        o.currentFolder = cwdDir();
        o.configHome = root.filePath("config");
        o.prompts = &prompts;
        auto form = std::make_unique<TMainForm>(o);
        EXPECT_FALSE(form->endAtOnce());
        return form;
    }

    QTemporaryDir runtime;
    QByteArray savedRuntime;
};

QStringList fileNamesOf(const SongListModel &model)
{
    QStringList names;
    for (const SongEntry &e : model.entries())
        names << e.fileName;
    return names;
}

TEST_F(ForwardFilesTest, TheRunningWindowsSettingDecidesWhatIsDone)
{
    const QString one = song("one");
    const QString two = song("two");
    // Mode 1 fills only the available songs, mode 2 also appends to the play list behind the
    // queued entry, and 0 and 7 leave both lists as they were.
    for (int mode : {0, 1, 2, 7}) {
        SCOPED_TRACE(mode);
        write(programIni(), "[Linux]\r\nforwardfiles=" + QByteArray::number(mode) + "\r\n");
        auto form = makeRunningForm();
        form->songLists().playList().append("queued", "/queued.mp3");

        // The window comes to the front first; the files follow in the same message.
        SingleInstance later;
        // The folder between the two songs is there to be dropped: the lists below are expected to
        // hold only the songs, in the order sent.
        EXPECT_TRUE(later.secondInstanceRunning({one, root.path(), two}));
        // Nothing in this test shows the form, so becoming visible proves that the request
        // arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->isVisible(); }));
        QCoreApplication::sendPostedEvents();
        form->songLists().flush();

        const QStringList added = mode == 1 || mode == 2 ? QStringList{one, two} : QStringList{};
        EXPECT_EQ(fileNamesOf(form->songLists().available()), added);
        EXPECT_EQ(fileNamesOf(form->songLists().playList()),
                  QStringList{"/queued.mp3"} + (mode == 2 ? added : QStringList{}));
        EXPECT_EQ(prompts.count(), 0);
    }
}

} // namespace
