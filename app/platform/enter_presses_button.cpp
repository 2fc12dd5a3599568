#include "platform/enter_presses_button.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace pelmora {
namespace {

// Found by name: the filter's class has no meta-object of its own.
constexpr const char* kFilterName = "pelmoraEnterPressesFocusedButton";

class EnterPressesFocusedButton : public QObject
{
public:
    explicit EnterPressesFocusedButton(QObject* parent) : QObject(parent)
    {
        setObjectName(QLatin1String(kFilterName));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button == nullptr || !button->hasFocus() || !button->isEnabled())
            return false;
        // One press, one click: a held key does not open box after box.
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};

} // namespace

void pressFocusedButtonsWithEnter()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr ||
        app->findChild<QObject*>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    app->installEventFilter(new EnterPressesFocusedButton(app));
}

} // namespace pelmora
