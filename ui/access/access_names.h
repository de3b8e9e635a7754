// What assistive technology (a screen reader, a braille line) is told about
// the machine: an Italian name and description for every control, and the
// displays' captions as they change.
#pragma once

#include <functional>
#include <string_view>

#include <QString>

#include "model/access_texts.h"

class QWidget;

namespace rz47 {

// Gives every control found by `control` its name and description.
void nameControls(const std::function<QWidget*(std::string_view)>& control);

// The accessible side of the machine's captions and pictures, registered
// once for the whole program: a display reads as its name and its caption
// together ("risultato 1: 15"), or its caption alone when it has no name; its
// value is the caption. A picture is a graphic.
void installDisplayAccessibility();

// Tells assistive technology that a display's caption changed.
void announceCaption(QWidget* display);

// What a display named `name` reads as while it shows `caption`.
QString displayReading(const QString& name, const QString& caption);

}  // namespace rz47
