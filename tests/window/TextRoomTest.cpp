#include "FormRig.h"

#include "TextRoom.h"

#include "settings/Protection.h"
#include "settings/ProtectionSwitch.h"
#include "ui/AboutForm.h"
#include "ui/AddDirForm.h"
#include "ui/CollapseButton.h"
#include "ui/ID3TagForm.h"
#include "ui/PlayerMainPanel.h"
#include "ui/QtPrompts.h"
#include "ui/SaveHtmlForm.h"
#include "ui/SelGroupForm.h"
#include "ui/SettingsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Every caption shows whole at the design fonts and at fonts one and a half times as large: the
// main window's font from the settings file, the dialogs' from the system.
class TextRoomTest : public FormRig, public ::testing::WithParamInterface<double>
{
protected:
    void SetUp() override
    {
        FormRig::SetUp();
        m_systemFont = QApplication::font();
        if (large() && qEnvironmentVariableIsSet("QT_FONT_DPI"))
            GTEST_SKIP() << "the system's fonts are one and a half times as large already";
        if (large()) {
            QFont big = m_systemFont;
            big.setPointSizeF(m_systemFont.pointSizeF() * 1.5);
            QApplication::setFont(big);
            // The design font is MS Sans Serif 8 points; 12 is what the Style tab's font dialog
            // gives for one and a half times that.
            write(programDir() + "VPlinq.ini",
                  "[Style]\r\nmainfont=-2147483640;12;0;0;0;0;MS Sans Serif\r\n");
        }
    }
    void TearDown() override { QApplication::setFont(m_systemFont); }

    bool large() const { return GetParam() > 1.0; }

    // Shows a dialog as it is opened, runs the walk and closes it.
    static void expectWhole(QDialog &dialog, int atLeastTexts)
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        TextRoom::expectNothingCut(&dialog, atLeastTexts);
        dialog.reject();
    }

    // Runs trigger; when it opens a modal dialog of type D, runs action on it and closes it.
    template <class D>
    static bool withModal(const std::function<void()> &trigger,
                          const std::function<void(D &)> &action)
    {
        bool opened = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
            if (!dialog || !QTest::qWaitForWindowExposed(dialog))
                return;
            poll.stop();
            opened = true;
            action(*dialog);
            dialog->reject();
        });
        poll.start();
        trigger();
        return opened;
    }

private:
    QFont m_systemFont;
};

TEST_P(TextRoomTest, TheMainWindowShowsEveryTextWhole)
{
    write(programDir() + "Memo.txt", "memo\r\n");
    auto form = makeForm();
    form->SearchPanelLeft->show();
    form->SearchPanelRight->show();
    form->PlayerMainPanel_->PeakFlatButton->click(); // the level meter starts folded
    // What the labels show while a long 128 kbit/s song plays.
    PlayerMainPanel *p = form->PlayerMainPanel_;
    p->LabelInfo->setText("128 KB / 44100 Hz");
    p->LabelNow->setText("59:59");
    p->LabelRem->setText("-59:59");
    p->LabelTotal->setText("59:59");
    p->ScrollPosLabel->setText("100%");
    // The ten commands, the five transports, two captions, the player's labels and the selection
    // symbols; in the window as it starts and at its design size.
    TextRoom::expectNothingCut(form.get(), 24);
    form->showNormal();
    const QSize design(592, 383);
    form->resize(design);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form->size() == design.expandedTo(form->minimumSize()); }));
    TextRoom::expectNothingCut(form.get(), 24);

    if (large())
        return;
    // A font chosen on the Style tab while the program runs refits the window as well.
    QFont chosen = form->font();
    chosen.setPointSizeF(QFontInfo(chosen).pointSizeF() * 1.5);
    form->setFont(chosen);
    form->resize(design);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form->size() == design.expandedTo(form->minimumSize()); }));
    TextRoom::expectNothingCut(form.get(), 24);
}

TEST_P(TextRoomTest, EveryDialogShowsEveryTextWholeAndKeepsItsDesignSize)
{
    auto form = makeForm();
    {
        TAboutForm about(prompts, form.get());
        expectWhole(about, 7);
        EXPECT_GE(about.width(), 345);
        EXPECT_GE(about.height(), 167);
    }
    {
        TAddDirForm addDir(prompts, {}, programDir(), true, form.get());
        expectWhole(addDir, 8);
    }
    {
        TSaveHtmlForm html(prompts, root.filePath("songs.html"), form.get());
        expectWhole(html, 20);
    }
    {
        TID3TagForm tag("Song", VPLINQ_FIXTURES "/tags/with-tag.mp3", prompts, nullptr, true, {},
                        ID3v2Use::WithoutID3v1, form.get());
        expectWhole(tag, 20);
        EXPECT_GE(tag.width(), 426);
        EXPECT_GE(tag.height(), 367);
    }
    {
        TSelGroupForm group(prompts, form.get());
        expectWhole(group, 20);
        EXPECT_GE(group.width(), 361);
        EXPECT_GE(group.height(), 273);
        // No mask field hides in a scroll box: all seven show at once.
        group.Page->setCurrentWidget(group.TabID3tag);
        group.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
        for (QComboBox *mask :
             {group.ComboBoxTagArtist, group.ComboBoxTagTitle, group.ComboBoxTagAlbum,
              group.ComboBoxTagYear, group.ComboBoxTagTrack, group.ComboBoxTagGenre,
              group.ComboBoxTagComment}) {
            SCOPED_TRACE(mask->objectName().toStdString());
            EXPECT_FALSE(mask->visibleRegion().isEmpty());
            EXPECT_EQ(mask->visibleRegion().boundingRect(), mask->rect());
        }
        // With duplicates on, the seven duplicate options show instead.
        group.Page->setCurrentWidget(group.TabGeneral);
        group.CheckBoxOnlyDuplicates->click();
        TextRoom::expectNothingCut(&group, 10);
        group.reject();
    }
    EXPECT_TRUE(
        withModal<TSettingsForm>([&] { form->ButtonOptions->click(); },
                                 [](TSettingsForm &d) { TextRoom::expectNothingCut(&d, 60); }));
    // The password prompt is the system's text input, with our texts in it.
    {
        QtPrompts real(form.get());
        Protection protection(real);
        protection.setPassword(QStringLiteral("secret"));
        protection.setActive(true);
        EXPECT_TRUE(
            withModal<QInputDialog>([&] { ProtectionSwitch::click(protection, real, [](bool) {}); },
                                    [](QInputDialog &d) { TextRoom::expectNothingCut(&d, 3); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextRoomTest, ::testing::Values(1.0, 1.5),
                         [](const ::testing::TestParamInfo<double> &param) {
                             return param.param > 1.0 ? std::string("OneAndAHalfTimes")
                                                      : std::string("Design");
                         });

} // namespace
