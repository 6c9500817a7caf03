#pragma once
// Drives the app as a user would, by script: one command a line, # comments.
//
//   wait SECONDS          let time pass
//   wait-for "TEXT" SECONDS   let time pass until a line of the dump contains TEXT; fails
//                         when SECONDS have passed without it
//   wait-for-file PATH SECONDS   let time pass until the file PATH exists, for a script
//                         that waits on something outside the app (a service restarted)
//   wait-for-change "TEXT" SECONDS   let time pass until the first line of the dump that
//                         contains TEXT reads differently from when the wait began (or
//                         is gone); fails when SECONDS have passed without a change
//   tap "TEXT"            the alert's button; else a navigation bar item (title, system
//                         item name like "refresh", or the back button by "Back" or the
//                         previous screen's title); else a button by title; else a table
//                         row by its text (its text label or a label inside the cell)
//   double-tap "TEXT"     an image view by identifier that takes double taps gets one;
//                         else tap "TEXT" twice, as a quick user does: the second tap
//                         waits in the run loop while the first is handled, and lands
//                         only if its target still shows when its turn comes
//   tap-id NAME           a button or bar item by identifier
//   tap-row N             row N of the screen's first table, counted across sections
//   fill NAME "TEXT"      types TEXT into the text field NAME
//   return [NAME]         presses return in the text field NAME, or without a name in the
//                         entry that has the keyboard
//   pick NAME ROW         chooses a row of the picker NAME: by its number, counted from 0,
//                         else by its title
//   back                  pops the screen when its back button is shown
//   pull POINTS           drags the screen's first table down until its content sits
//                         POINTS below the top, in 5-point steps, and holds it there
//   release               lifts the finger from the table that pull holds
//   rotate landscape|portrait   turns the window (width and height swap); fails when the
//                         app does not allow that orientation now
//   resize WIDTHxHEIGHT   gives the window that size in points, as a user dragging its
//                         corner does; wider than tall lays the screens out landscape
//   minimize, restore     minimizes the window, or shows it again
//   dump                  prints the screen (see screen_dump.h)
//   screenshot FILE       saves a picture of the window
//   expect "TEXT"         fails unless a line of the dump contains TEXT
//   quit                  stops the script and ends the program
//
// Quoted words take \n for a line break and \\ for a backslash, as dumps write them (see
// command_line.h), so TEXT matches the dump as it reads and fill can type several lines.
// While an alert is up it takes every tap: only its buttons can be tapped, and the other
// input commands fail. After every input the driver lets the run loop run what is due.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/automation_host.h"
#include "platform/automation/screen_query.h"

namespace platform::automation {

class AutomationDriver {
  public:
    struct Result {
        bool ok = true;
        std::string error;
    };

    // `out` receives what dump prints.
    AutomationDriver(AutomationHost& host, std::ostream& out);

    Result runScript(const std::filesystem::path& path);
    // Stops at the first failing line, with the line number in the error.
    Result runScript(std::istream& script);
    Result runCommand(const std::string& line);

    std::string dump() const;
    bool quitRequested() const { return quit_; }

  private:
    Result execute(const std::vector<std::string>& words);
    Result tap(const std::string& text);
    Result doubleTap(const std::string& text);
    Result tapId(const std::string& name);
    Result tapRow(const std::string& number);
    Result withField(const std::string& name, const std::function<void(ui::TextField&)>& input);
    Result withFocusedField(const std::function<void(ui::TextField&)>& input);
    Result pick(const std::string& name, const std::string& row);
    Result back();
    // Fails unless the button titled `text`, or the entry named `text`, lies whole in the
    // window as the user sees it, its scroll views' offsets taken.
    Result expectInView(const std::string& text);
    Result pull(const std::string& points);
    Result release();
    Result rotate(const std::string& orientation);
    Result resize(const std::string& size);
    Result wait(const std::string& seconds);
    Result waitFor(const std::string& text, const std::string& seconds);
    Result waitForChange(const std::string& text, const std::string& seconds);
    // Until the image view `name` has been given `count` more pictures than when it began.
    Result waitForPictures(const std::string& name, const std::string& count,
                           const std::string& seconds);
    Result waitForFile(const std::string& path, const std::string& seconds);
    // The image view with `identifier` on the screen that takes input, if one shows.
    ui::ImageView* shownImage(const std::string& identifier) const;
    // The first line of the dump containing `text`, or "".
    std::string lineWith(const std::string& text) const;
    Result waitUntil(const char* command, const std::string& seconds,
                     const std::function<bool()>& done, const std::function<std::string()>& what);
    bool screenShows(const std::string& text) const;
    Result tapBarItem(const Screen& screen, const BarItem& item);
    // The screen, when input can reach it (a window is shown and no alert is up).
    Result inputScreen(Screen& screen) const;
    Result settled();

    AutomationHost& host_;
    std::ostream& out_;
    bool quit_ = false;
    // The table pull holds until release.
    std::weak_ptr<ui::View> draggedTable_;
};

}  // namespace platform::automation
