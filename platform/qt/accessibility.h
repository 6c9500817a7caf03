#pragma once
// The host's widgets told to Qt's accessibility layer, so that screen readers (Orca, through
// AT-SPI) read the screens. Most of our widgets paint what they show and Qt would know
// nothing of it: a factory gives each of our widget classes an interface with its role and
// name, read from the widget when a reader asks. What only the model knows (a camera pane's
// camera and state, the label a switch goes with, an entry's placeholder) the bindings give
// as the widget's accessible name.

#include <QString>
#include <QStringList>

class QWidget;

namespace platform::ui {
class ImageView;
class PlayerPlaybackView;
class Switch;
}  // namespace platform::ui

namespace platform::qt {

enum class Icon;

namespace accessibility {

// Puts the factory in place, once for the process; the host window does it.
void install();

// Sets the accessible name when it differs (Qt tells the readers of the change).
void setName(QWidget& widget, const QString& name);

// A live camera's pane: "Camera 2, Receiving", "Camera 4, No signal"; another image goes
// by the picture it shows.
QString imageName(const ui::ImageView& image);
// A playback pane: "Camera 1, Playing", "Camera 3, No signal".
QString playerName(const ui::PlayerPlaybackView& pane);
// The label that goes with a switch: its row's text, else a label on the same line before
// it; else the switch's identifier.
QString switchName(const ui::Switch& control);
// What a button showing only `icon` does: "Refresh", "Delete", ...
QString iconName(Icon icon);

// Makes the scroll widget read as a list of the rows in it (a table's) rather than a pane
// with a scrolling part inside.
void markAsList(QWidget& scrollWidget);

// Tells the readers of an overlay that came up (an Alert event) or whose texts changed while
// it shows (NameChanged); what they hear is its accessible name. `shown` false forgets it:
// its next showing is announced again.
void announce(QWidget& overlay, bool shown);

// The texts that are not empty as one name: "Device 1, online".
QString joinTexts(const QStringList& texts);

}  // namespace accessibility
}  // namespace platform::qt
