/*
 * Supplies Qt's accessibility layer with the machine's control names and display captions.
 * nameControls stores the names on the widgets, and the installed factory wraps displays and
 * pictures in interfaces that read name and caption afresh at each query. announceCaption
 * therefore sends no text, only word that a reading changed.
 */
#include "ui/access/access_names.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "ui/machine/machine_widgets.h"
#include "ui/machine/qt_text.h"

namespace rz47 {

namespace {

class DisplayAccessible : public QAccessibleWidget {
public:
    explicit DisplayAccessible(CaptionLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        // The cast holds because the constructor accepts nothing but a CaptionLabel.
        const auto* label = static_cast<const CaptionLabel*>(widget());
        if (kind == QAccessible::Name)
            return displayReading(label->accessibleName(), label->text());
        if (kind == QAccessible::Value)
            return label->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* displayFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(CaptionLabel::staticMetaObject.className()))
        if (auto* label = qobject_cast<CaptionLabel*>(object))
            return new DisplayAccessible(label);
    // The lamps and the info panel's drawing are pictures, not empty boxes.
    if (className == QLatin1String(PictureBox::staticMetaObject.className()))
        if (auto* picture = qobject_cast<PictureBox*>(object))
            return new QAccessibleWidget(picture, QAccessible::Graphic);
    // Null declines the object, so Qt goes on to its other factories and then to the base class's
    // name.
    return nullptr;
}

}  // namespace

void nameControls(const std::function<QWidget*(std::string_view)>& control)
{
    // A text whose control the lookup doesn't find is skipped.
    for (const AccessText& text : accessTexts())
        if (QWidget* widget = control(text.control)) {
            widget->setAccessibleName(toQString(text.name));
            widget->setAccessibleDescription(toQString(text.description));
        }
}

void installDisplayAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(displayFactory);
        return true;
    }();
    (void)installed;
}

void announceCaption(QWidget* display)
{
    // The caption is part of the name read out, hence NameChanged.
    QAccessibleEvent changed(display, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

QString displayReading(const QString& name, const QString& caption)
{
    if (name.isEmpty())
        return caption;
    // Without a caption the name stands alone, with no dangling colon; both empty give an empty
    // string.
    if (caption.isEmpty())
        return name;
    return name + QStringLiteral(": ") + caption;
}

}  // namespace rz47
