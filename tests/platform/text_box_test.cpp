// What a write to one of the program's text boxes (a read-only QLineEdit) announces: textChanged,
// raised inside the write and only when the text differs. No handler of the program listens to
// it; the soak driver watches the meters' value boxes through it.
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
