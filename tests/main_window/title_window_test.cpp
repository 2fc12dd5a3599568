/*
 * Builds the title window, lays it out, and checks four fixed texts, that all seven labels are
 * non-empty, described in Japanese and stacked strictly downward, that the heading label is bold,
 * at least 24 points and on its own white background, and that the window is a frameless yellow
 * splash screen.
 */
#include "accessible_texts.h"
#include "main_window/title_window.h"
#include "platform/window_placement.h"
#include "ui_title_window.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(TitleWindow, LabelsTopToBottomOnAYellowBorderlessWindow)
{
    pelmora::TitleWindow title;
    // adjustSize runs the layout first, so the labels' y positions compared below are final.
    title.adjustSize();
    const Ui::frmTitle& ui = title.ui();

    EXPECT_EQ(ui.Label5->text(), QStringLiteral("エネルギー教育用電力計算ソフト"));
    EXPECT_EQ(ui.Label1->text(), QStringLiteral("Pelmora"));
    EXPECT_EQ(ui.Label3->text(), QStringLiteral("version 2.0"));
    EXPECT_EQ(ui.Label7->text(),
              QStringLiteral("本プログラムは、HarluneのテスターVexloを2台用いて電圧と電流を測定し、"
                             "電力と平均電力を計算、表示します。"));

    // The array order is the expected visual order; each label must sit lower than the one before
    // it.
    const QLabel* topToBottom[] = {ui.Label5, ui.Label1, ui.Label3, ui.Label2,
                                   ui.Label6, ui.Label4, ui.Label7};
    for (std::size_t i = 0; i < std::size(topToBottom); ++i) {
        SCOPED_TRACE(topToBottom[i]->objectName().toStdString());
        EXPECT_FALSE(topToBottom[i]->text().isEmpty());
        EXPECT_TRUE(pelmora::test::saysInJapaneseWhatItIs(*topToBottom[i]));
        if (i > 0) {
            EXPECT_GT(topToBottom[i]->y(), topToBottom[i - 1]->y());
        }
    }

    EXPECT_TRUE(ui.Label1->font().bold());
    EXPECT_GE(ui.Label1->font().pointSize(), 24);
    EXPECT_TRUE(ui.Label1->autoFillBackground());
    EXPECT_EQ(ui.Label1->palette().color(QPalette::Window), QColor(Qt::white));

    EXPECT_EQ(title.palette().color(QPalette::Window), pelmora::windowYellow);
    // A splash window has no border or caption and no task bar entry.
    EXPECT_EQ(title.windowType(), Qt::SplashScreen);
    EXPECT_TRUE(title.windowFlags() & Qt::FramelessWindowHint);
}

} // namespace
