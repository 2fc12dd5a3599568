// The program's text boxes are read-only QLineEdits whose textChanged is the change
// notification the graph and run handlers rely on: raised inside the write, and only when
// the text differs.
#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(TextBoxChange, RaisedInsideTheWriteOnlyWhenTheTextDiffers)
{
    QLineEdit box;
    box.setReadOnly(true);
    QStringList seenInside;
    QObject::connect(&box, &QLineEdit::textChanged, [&] { seenInside.append(box.text()); });

    struct Write
    {
        QString text;
        bool notifies;
    };
    const Write writes[] = {
        {"", false},   {"30", true}, {"30", false},      {"1", true},      {"30", true},
        {"30", false}, {"", true},   {QString(), false}, {"a\r\nb", true}, {"a\r\nb", false},
    };
    for (const Write& write : writes) {
        const qsizetype before = seenInside.size();
        box.setText(write.text);
        // The handler ran before setText returned and saw the new text.
        ASSERT_EQ(seenInside.size() - before, write.notifies ? 1 : 0) << write.text.toStdString();
        if (write.notifies) {
            EXPECT_EQ(seenInside.last(), write.text);
        }
    }
}

} // namespace
