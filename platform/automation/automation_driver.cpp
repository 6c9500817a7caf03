/*
 * Runs test scripts against the app's screens, one line at a time. Each line is split into words,
 * and the first word picks a handler from a static table that checks the argument count before
 * calling a member of the driver. Most handlers find their target on the key window's current
 * screen through inputScreen, act on it as a user would, and end with settled() so the host can
 * process the result before the next line. Text checks and waits read the screen dump. quit_ stops
 * runScript, and draggedTable_ carries a pulled table from pull to release.
 */
#include "platform/automation/automation_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "platform/automation/command_line.h"
#include "platform/automation/one_line_text.h"
#include "platform/automation/screen_dump.h"
#include "platform/environment.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/switch_view.h"

namespace platform::automation {
namespace {

using Result = AutomationDriver::Result;

// Success is written as {} throughout; only failures carry a message.
Result failure(std::string message) {
    return {false, std::move(message)};
}

// Wraps text in double quotes for messages; quotes inside the text are not escaped.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// How often wait-for looks at the screen.
constexpr double kWaitForStep = 0.05;
// How far a pull moves the content between two scroll events, as a finger's moves come.
constexpr double kPullStep = 5;

// Accepts only a non-empty text that strtod consumes to the end and that is finite. "2.5" passes;
// "2.5s" fails because end stops at 's'; "inf" and "nan" parse but fail isfinite. strtod skips
// leading white space, so " 3" passes.
bool parseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

// Zero seconds is accepted; negative values and non-numbers fail, with the command's name in the
// message.
Result parseSeconds(const std::string& command, const std::string& text, double& seconds) {
    if (!parseNumber(text, seconds) || seconds < 0)
        return failure(command + " wants a number of seconds, not " + quoted(text));
    return {};
}

// A row counted from 0, as tap-row and pick take it.
std::optional<int> parseRowNumber(const std::string& text) {
    // "3" gives 3, "1e3" gives 1000, and "3.5", "-1" and values above INT_MAX give nothing. The
    // bound check keeps the cast to int in range.
    double value = 0;
    if (!parseNumber(text, value) || value < 0 || value != std::floor(value) ||
        value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// A cell shows `text` in its text label or in a label of its own content.
bool cellShows(ui::TableViewCell& cell, const std::string& text) {
    // The cell's own text label is checked first, then any shown label inside the cell.
    if (cell.textLabel().text() == text)
        return true;
    return findShown<ui::Label>(cell, [&](ui::Label& label) { return label.text() == text; });
}

// A disabled switch fails instead of flipping; userDidToggle goes through the switch's user path.
Result toggle(ui::Switch& control) {
    if (!control.isEnabled())
        return failure("the switch " + control.identifier() + " is disabled");
    control.userDidToggle();
    return {};
}

// A row's own switch: a tap on the row's text means it.
ui::Switch* switchIn(ui::TableViewCell& cell) {
    // Returns the first shown switch inside the cell, or null when it has none.
    return findShown<ui::Switch>(cell, [](ui::Switch&) { return true; });
}

// A disabled button fails with its title; otherwise it gets a touch-up-inside, as on release of a
// finger.
Result press(ui::Button& button) {
    if (!button.isEnabled())
        return failure("the button " + quoted(button.title()) + " is disabled");
    button.sendActionsForTouchUpInside();
    return {};
}

// The argument bounds count the words after the command's name. run gets the whole word list, with
// the name at index 0, so the first argument is w[1].
struct Command {
    std::size_t fewestArguments;
    std::size_t mostArguments;
    std::function<Result(AutomationDriver&, const std::vector<std::string>&)> run;
};

}  // namespace

// The driver keeps references only, so the host and the stream must outlive it.
AutomationDriver::AutomationDriver(AutomationHost& host, std::ostream& out)
    : host_(host), out_(out) {}

// A file that cannot be opened fails before any line runs.
Result AutomationDriver::runScript(const std::filesystem::path& path) {
    std::ifstream script(path);
    if (!script)
        return failure("cannot open the script " + path.string());
    return runScript(script);
}

// Stops at the first failing line and prefixes its 1-based number. quit_ is checked before each
// getline, so nothing after a quit line is read.
Result AutomationDriver::runScript(std::istream& script) {
    std::string line;
    for (int number = 1; !quit_ && std::getline(script, line); ++number) {
        Result result = runCommand(line);
        if (!result.ok)
            return failure("line " + std::to_string(number) + ": " + result.error);
    }
    return {};
}

// A blank line, or one that splits into no words, succeeds without doing anything. A split error's
// message is returned as it is.
Result AutomationDriver::runCommand(const std::string& line) {
    auto split = splitCommandLine(line);
    if (const auto* error = std::get_if<SplitError>(&split))
        return failure(error->message);
    const auto& words = std::get<std::vector<std::string>>(split);
    if (words.empty())
        return {};
    return execute(words);
}

std::string AutomationDriver::dump() const {
    return dumpScreen();
}

// Built once, on the first call, and shared by every driver. The lambdas get the driver as a
// parameter and capture nothing.
Result AutomationDriver::execute(const std::vector<std::string>& words) {
    using Words = const std::vector<std::string>&;
    static const std::map<std::string, Command> commands = {
        {"wait", {1, 1, [](AutomationDriver& d, Words w) { return d.wait(w[1]); }}},
        {"wait-for", {2, 2, [](AutomationDriver& d, Words w) { return d.waitFor(w[1], w[2]); }}},
        {"wait-for-file",
         {2, 2, [](AutomationDriver& d, Words w) { return d.waitForFile(w[1], w[2]); }}},
        {"wait-for-change",
         {2, 2, [](AutomationDriver& d, Words w) { return d.waitForChange(w[1], w[2]); }}},
        {"wait-for-pictures",
         {3, 3, [](AutomationDriver& d, Words w) { return d.waitForPictures(w[1], w[2], w[3]); }}},
        {"tap", {1, 1, [](AutomationDriver& d, Words w) { return d.tap(w[1]); }}},
        {"double-tap", {1, 1, [](AutomationDriver& d, Words w) { return d.doubleTap(w[1]); }}},
        {"tap-id", {1, 1, [](AutomationDriver& d, Words w) { return d.tapId(w[1]); }}},
        {"tap-row", {1, 1, [](AutomationDriver& d, Words w) { return d.tapRow(w[1]); }}},
        {"pick", {2, 2, [](AutomationDriver& d, Words w) { return d.pick(w[1], w[2]); }}},
        {"fill",
         {2, 2,
          [](AutomationDriver& d, Words w) {
              // fill types the second argument into the field whose identifier is the first.
              return d.withField(w[1], [&](ui::TextField& field) { field.userDidType(w[2]); });
          }}},
        {"return",
         {0, 1,
          [](AutomationDriver& d, Words w) {
              auto press = [](ui::TextField& field) { field.userDidPressReturn(); };
              // With no argument, return goes to the field that has the keyboard; with one, to the
              // field with that identifier.
              return w.size() == 1 ? d.withFocusedField(press) : d.withField(w[1], press);
          }}},
        {"back", {0, 0, [](AutomationDriver& d, Words) { return d.back(); }}},
        {"expect-in-view",
         {1, 1, [](AutomationDriver& d, Words w) { return d.expectInView(w[1]); }}},
        {"key",
         {1, 1,
          [](AutomationDriver& d, Words w) {
              const auto error = d.host_.pressKeys(w[1]);
              // The host returns an error text or nothing; only on nothing does the command
              // settle.
              return error ? failure("key " + quoted(w[1]) + ": " + *error) : d.settled();
          }}},
        {"type",
         {1, 1,
          [](AutomationDriver& d, Words w) {
              const auto error = d.host_.typeText(w[1]);
              return error ? failure("type: " + *error) : d.settled();
          }}},
        {"pull", {1, 1, [](AutomationDriver& d, Words w) { return d.pull(w[1]); }}},
        {"release", {0, 0, [](AutomationDriver& d, Words) { return d.release(); }}},
        {"rotate", {1, 1, [](AutomationDriver& d, Words w) { return d.rotate(w[1]); }}},
        {"resize", {1, 1, [](AutomationDriver& d, Words w) { return d.resize(w[1]); }}},
        {"minimize",
         {0, 0,
          [](AutomationDriver& d, Words) {
              d.host_.setMinimized(true);
              return d.settled();
          }}},
        {"restore",
         {0, 0,
          [](AutomationDriver& d, Words) {
              d.host_.setMinimized(false);
              return d.settled();
          }}},
        {"dump",
         {0, 0,
          [](AutomationDriver& d, Words) {
              // Flushed so that the dump is out even if a later line fails or the host quits.
              d.out_ << d.dump() << std::flush;
              return Result{};
          }}},
        {"screenshot",
         {1, 1,
          [](AutomationDriver& d, Words w) {
              return d.host_.screenshot(w[1]) ? Result{} : failure("cannot write " + w[1]);
          }}},
        {"expect",
         {1, 1,
          [](AutomationDriver& d, Words w) {
              if (d.screenShows(w[1]))
                  return Result{};
              return failure(quoted(w[1]) + " is not on the screen:\n" + d.dump());
          }}},
        {"quit",
         {0, 0,
          [](AutomationDriver& d, Words) {
              // quit_ is set before the host quits, so that runScript reads no further line.
              d.quit_ = true;
              d.host_.quit();
              return Result{};
          }}},
    };
    // Names match exactly and are case-sensitive, as std::map compares strings.
    auto command = commands.find(words[0]);
    if (command == commands.end())
        return failure("unknown command " + quoted(words[0]));
    const std::size_t fewest = command->second.fewestArguments;
    const std::size_t most = command->second.mostArguments;
    const std::size_t given = words.size() - 1;
    // For example, "tap" with two arguments gives "tap takes 1 argument", "return" with two gives
    // "return takes 0 or 1 arguments", and "wait-for-pictures" with one gives "wait-for-pictures
    // takes 3 arguments".
    if (given < fewest || given > most)
        return failure(
            words[0] + " takes " + (fewest == most ? "" : std::to_string(fewest) + " or ") +
            std::to_string(most) + (fewest == 1 && most == 1 ? " argument" : " arguments"));
    // Reached only when the count is in range, so each lambda's indexes up to w[most] exist.
    return command->second.run(*this, words);
}

// A substring match anywhere in the dump, so "Save" also matches a line showing "Saved".
bool AutomationDriver::screenShows(const std::string& text) const {
    // Escaped as the dump writes values, the text holds no line break: a match lies
    // within one line.
    return dump().find(escapeLineBreaks(text)) != std::string::npos;
}

// The checks run in order: a key window, no alert up, a current screen. So every screen command
// fails while an alert shows, and only tap can answer the alert. screen is written only on
// success.
Result AutomationDriver::inputScreen(Screen& screen) const {
    ui::Window* window = ui::Window::keyWindow();
    if (window == nullptr)
        return failure("no window is shown");
    if (ui::AlertView* alert = window->visibleAlert())
        return failure("the alert " + quoted(alert->title()) + " is up");
    auto current = currentScreen();
    if (!current)
        return failure("no screen is shown");
    screen = *current;
    return {};
}

// Hands the host a wait of zero seconds, so that whatever the host runs on a wait gets its turn
// before the next command.
Result AutomationDriver::settled() {
    host_.wait(0);
    return {};
}

// Null when no screen can be used, for example with an alert up, or when no shown image view has
// that identifier.
ui::ImageView* AutomationDriver::shownImage(const std::string& identifier) const {
    Screen screen;
    if (!inputScreen(screen).ok)
        return nullptr;
    return findShown<ui::ImageView>(
        *screen.view, [&](ui::ImageView& view) { return view.identifier() == identifier; });
}

Result AutomationDriver::doubleTap(const std::string& text) {
    // An image with its own double-tap action gets it in one step; anything else gets two taps.
    if (ui::ImageView* image = shownImage(text); image != nullptr && image->hasDoubleTapAction()) {
        image->userDidDoubleTap();
        return settled();
    }
    // Queued before the first is handled: it runs inside the first only if something there
    // runs the event loop, which nothing may do.
    env().runLoop->post([this, text] { tap(text); });
    // This tap runs now, and the posted one runs later, when the loop runs. Only this tap's result
    // is returned. The posted lambda captures this, so the driver must still exist when it runs.
    return tap(text);
}

Result AutomationDriver::tap(const std::string& text) {
    // With an alert up, the text must be one of its button titles; the first button with that
    // exact title is clicked.
    if (ui::Window* window = ui::Window::keyWindow()) {
        if (ui::AlertView* alert = window->visibleAlert()) {
            const auto& buttons = alert->buttonTitles();
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                if (buttons[i] != text)
                    continue;
                alert->dismissWithClickedButtonIndex(static_cast<int>(i));
                return settled();
            }
            return failure("the alert " + quoted(alert->title()) + " has no button " +
                           quoted(text));
        }
    }
    Screen screen;
    if (Result result = inputScreen(screen); !result.ok)
        return result;
    // Bar items come first, then buttons by title, then table rows, so a bar item "Save" wins over
    // a button "Save". "Back" also matches a back item whatever its text.
    for (const BarItem& item : barItems(screen))
        if (item.text == text || (item.kind == BarItem::Kind::Back && text == "Back"))
            return tapBarItem(screen, item);
    if (auto* button =
            findShown<ui::Button>(*screen.view, [&](ui::Button& b) { return b.title() == text; })) {
        if (Result result = press(*button); !result.ok)
            return result;
        return settled();
    }
    ui::TableView* table = nullptr;
    ui::IndexPath row;
    // findShown stops at the first table with a visible, unhidden cell that shows the text; the
    // captures record that table and row.
    findShown<ui::TableView>(*screen.view, [&](ui::TableView& candidate) {
        for (const auto& [indexPath, cell] : candidate.visibleCells()) {
            if (cell->isHidden() || !cellShows(*cell, text))
                continue;
            table = &candidate;
            row = indexPath;
            return true;
        }
        return false;
    });
    if (table == nullptr)
        return failure("nothing to tap shows " + quoted(text) + " on " +
                       screen.controller->screenName());
    // A row that holds a switch flips the switch instead of taking a tap.
    if (ui::Switch* control = switchIn(*table->visibleCells().at(row))) {
        if (Result result = toggle(*control); !result.ok)
            return result;
        return settled();
    }
    table->userDidTapRow(row);
    return settled();
}

// Back pops the navigation stack, animated; the item's enabled state and action are not used for
// it.
Result AutomationDriver::tapBarItem(const Screen& screen, const BarItem& item) {
    if (item.kind == BarItem::Kind::Back) {
        screen.controller->navigationController()->popViewControllerAnimated(true);
        return settled();
    }
    if (!item.item->isEnabled())
        return failure("the bar item " + quoted(item.text) + " is disabled");
    // A copy: the action may replace the screen's items, and with them this one.
    auto action = item.item->action;
    // An item without an action still counts as tapped and settles.
    if (action)
        action();
    return settled();
}

// Looks by identifier through buttons, then switches, then bar items; bar entries without an item
// are skipped.
Result AutomationDriver::tapId(const std::string& name) {
    Screen screen;
    if (Result result = inputScreen(screen); !result.ok)
        return result;
    if (auto* button = findShown<ui::Button>(
            *screen.view, [&](ui::Button& b) { return b.identifier() == name; })) {
        if (Result result = press(*button); !result.ok)
            return result;
        return settled();
    }
    if (auto* control = findShown<ui::Switch>(
            *screen.view, [&](ui::Switch& s) { return s.identifier() == name; })) {
        if (Result result = toggle(*control); !result.ok)
            return result;
        return settled();
    }
    for (const BarItem& item : barItems(screen))
        if (item.item != nullptr && item.item->identifier == name)
            return tapBarItem(screen, item);
    return failure("no button, switch or bar item " + name + " on " +
                   screen.controller->screenName());
}

// The number counts from 0 on the first shown table. On failure the message gives the table's row
// count as the size of allIndexPaths.
Result AutomationDriver::tapRow(const std::string& number) {
    const auto row = parseRowNumber(number);
    if (!row)
        return failure("tap-row wants a row number, not " + quoted(number));
    Screen screen;
    if (Result result = inputScreen(screen); !result.ok)
        return result;
    auto* table = findShown<ui::TableView>(*screen.view, [](ui::TableView&) { return true; });
    if (table == nullptr)
        return failure("no table on " + screen.controller->screenName());
    auto indexPath = indexPathForFlatRow(*table, *row);
    if (!indexPath)
        return failure("no row " + number + " in a table of " +
                       std::to_string(table->allIndexPaths().size()) + " rows");
    table->userDidTapRow(*indexPath);
    return settled();
}

// A button is matched by its title, and otherwise a text field by its identifier.
Result AutomationDriver::expectInView(const std::string& text) {
    Screen screen;
    if (Result result = inputScreen(screen); !result.ok)
        return result;
    ui::View* control =
        findShown<ui::Button>(*screen.view, [&](ui::Button& b) { return b.title() == text; });
    if (control == nullptr)
        control = findShown<ui::TextField>(
            *screen.view, [&](ui::TextField& f) { return f.identifier() == text; });
    if (control == nullptr)
        return failure("no button or entry " + quoted(text) + " shows");
    // Up to the window: each superview's place, less what its scrolling moved away.
    ui::Rect rect = control->frame();
    const ui::View* top = control;
    // For example, a field at y 500 inside a scroll view scrolled down by 300, whose frame starts
    // at y 64 in the window, ends at 500 - 300 + 64 = 264. top ends as the outermost ancestor.
    for (const ui::View* up = control->superview(); up != nullptr; up = up->superview()) {
        if (const auto* scroll = dynamic_cast<const ui::ScrollView*>(up)) {
            rect.x -= scroll->contentOffset().x;
            rect.y -= scroll->contentOffset().y;
        }
        rect.x += up->frame().x;
        rect.y += up->frame().y;
        top = up;
    }
    // The outermost ancestor's size stands for the window. Any part outside it fails, even if the
    // rest shows.
    const ui::Size window = top->frame().size();
    if (rect.x < 0 || rect.y < 0 || rect.x + rect.width > window.width ||
        rect.y + rect.height > window.height) {
        const auto whole = [](double value) { return std::to_string(std::lround(value)); };
        return failure(quoted(text) + " lies outside the window (at " + whole(rect.x) + "," +
                       whole(rect.y) + ", " + whole(rect.width) + "x" + whole(rect.height) +
                       " in " + whole(window.width) + "x" + whole(window.height) + ")");
    }
    return {};
}

// Fails when no shown field on the current screen has the identifier; otherwise it applies input
// and settles.
Result AutomationDriver::withField(const std::string& name,
                                   const std::function<void(ui::TextField&)>& input) {
    Screen screen;
    if (Result result = inputScreen(screen); !result.ok)
        return result;
    auto* field = findShown<ui::TextField>(
        *screen.view, [&](ui::TextField& f) { return f.identifier() == name; });
    if (field == nullptr)
        return failure("no text field " + name + " on " + screen.controller->screenName());
    input(*field);
    return settled();
}

Result AutomationDriver::withFocusedField(const std::function<void(ui::TextField&)>& input) {
    Screen screen;
    if (Result result = inputScreen(screen); !result.ok)
        return result;
    // The field with the keyboard must also be shown within the current screen, so a field on a
    // screen below it does not count.
    ui::TextField* field = ui::TextField::currentFirstResponder();
    if (field == nullptr || !field->isVisibleWithin(*screen.view))
        return failure("no entry has the keyboard on " + screen.controller->screenName());
    input(*field);
    return settled();
}

// Only the picker's first column is used. A row number is tried first, and a title only when that
// fails.
Result AutomationDriver::pick(const std::string& name, const std::string& row) {
    Screen screen;
    if (Result result = inputScreen(screen); !result.ok)
        return result;
    auto* picker = findShown<ui::PickerView>(
        *screen.view, [&](ui::PickerView& p) { return p.identifier() == name; });
    if (picker == nullptr)
        return failure("no picker " + name + " on " + screen.controller->screenName());
    const auto columns = picker->titles();
    const std::vector<std::string> titles =
        columns.empty() ? std::vector<std::string>{} : columns[0];
    std::optional<int> chosen = parseRowNumber(row);
    // A number past the last row falls back to the titles. With titles "10" and "20", "10" picks
    // the row titled "10". With any rows at all, "0" picks index 0 even if another row is titled
    // "0".
    if (!chosen || *chosen >= static_cast<int>(titles.size())) {
        auto titled = std::find(titles.begin(), titles.end(), row);
        if (titled == titles.end())
            return failure("the picker " + name + " has no row " + quoted(row));
        chosen = static_cast<int>(titled - titles.begin());
    }
    picker->userDidSelectRow(*chosen, 0);
    return settled();
}

Result AutomationDriver::back() {
    Screen screen;
    if (Result result = inputScreen(screen); !result.ok)
        return result;
    for (const BarItem& item : barItems(screen))
        if (item.kind == BarItem::Kind::Back)
            return tapBarItem(screen, item);
    return failure("no back button on " + screen.controller->screenName());
}

// Starts a drag unless one is under way, then moves the offset to minus the distance in steps of
// at most kPullStep. From 0, a pull of 12 gives -5, -10, -12. The last step lands on the target
// exactly, which ends the loop. A negative distance pushes the content up.
Result AutomationDriver::pull(const std::string& points) {
    double distance = 0;
    if (!parseNumber(points, distance))
        return failure("pull wants a number of points, not " + quoted(points));
    Screen screen;
    if (Result result = inputScreen(screen); !result.ok)
        return result;
    auto* table = findShown<ui::TableView>(*screen.view, [](ui::TableView&) { return true; });
    if (table == nullptr)
        return failure("no table to pull on " + screen.controller->screenName());
    if (!table->isDragging())
        table->userDidBeginDragging();
    // Held weakly, so a table that goes away before release is not kept alive.
    draggedTable_ = table->weak_from_this();
    const double target = -distance;
    for (double offset = table->contentOffset(); offset != target;) {
        offset = std::abs(target - offset) <= kPullStep
                     ? target
                     : offset + (target < offset ? -kPullStep : kPullStep);
        table->userDidDragTo(offset);
    }
    return settled();
}

// The memory is cleared first, so a second release fails. A table that is gone, or no longer
// dragging, fails too.
Result AutomationDriver::release() {
    auto table = std::dynamic_pointer_cast<ui::TableView>(draggedTable_.lock());
    draggedTable_.reset();
    if (!table || !table->isDragging())
        return failure("no table is pulled");
    table->userDidEndDragging();
    return settled();
}

// Only "landscape" and "portrait" are accepted.
Result AutomationDriver::rotate(const std::string& orientation) {
    if (orientation != "landscape" && orientation != "portrait")
        return failure("rotate takes landscape or portrait, not " + quoted(orientation));
    ui::Window* window = ui::Window::keyWindow();
    if (window == nullptr)
        return failure("no window is shown");
    const bool landscape = orientation == "landscape";
    // Either side counts as landscape; a turn goes to the left one.
    if (ui::isLandscape(window->interfaceOrientation()) == landscape &&
        window->interfaceOrientation() != ui::InterfaceOrientation::PortraitUpsideDown)
        return {};
    // A window that refuses to turn fails, with the screen's name when one is shown.
    if (!window->rotate(landscape ? ui::InterfaceOrientation::LandscapeLeft
                                  : ui::InterfaceOrientation::Portrait)) {
        auto screen = currentScreen();
        return failure("the app does not turn to " + orientation +
                       (screen ? " on " + screen->controller->screenName() : std::string()));
    }
    return settled();
}

// The trailing %c catches extra text. "320x480" gives 2 and passes, "320x480pt" gives 3 and fails,
// and "320" gives 1 and fails. Sides below 1 point fail.
Result AutomationDriver::resize(const std::string& size) {
    double width = 0;
    double height = 0;
    char rest = 0;
    if (std::sscanf(size.c_str(), "%lfx%lf%c", &width, &height, &rest) != 2 || width < 1 ||
        height < 1)
        return failure("resize takes WIDTHxHEIGHT in points, not " + quoted(size));
    ui::Window* window = ui::Window::keyWindow();
    if (window == nullptr)
        return failure("no window is shown");
    window->setBounds({width, height});
    return settled();
}

// Parses the seconds, then waits on the host for that long.
Result AutomationDriver::wait(const std::string& seconds) {
    double value = 0;
    if (Result result = parseSeconds("wait", seconds, value); !result.ok)
        return result;
    host_.wait(value);
    return {};
}

// Passes once the dump holds the text; the limit is parsed and enforced by waitUntil.
Result AutomationDriver::waitFor(const std::string& text, const std::string& seconds) {
    return waitUntil(
        "wait-for", seconds, [&] { return screenShows(text); },
        [&] { return quoted(text) + " did not show"; });
}

// A relative path resolves against the process's working directory, as std::filesystem::exists
// does.
Result AutomationDriver::waitForFile(const std::string& path, const std::string& seconds) {
    return waitUntil(
        "wait-for-file", seconds, [&] { return std::filesystem::exists(path); },
        [&] { return path + " did not appear"; });
}

// Takes the first line holding the text, or an empty one. A change includes the line appearing or
// disappearing.
Result AutomationDriver::waitForChange(const std::string& text, const std::string& seconds) {
    const std::string before = lineWith(text);
    return waitUntil(
        "wait-for-change", seconds, [&] { return lineWith(text) != before; },
        [&] { return "the line with " + quoted(text) + " did not change"; });
}

// The count is on top of the pictures the image had at the start. Starting at 4, a count of 2
// passes at 6 or more. The image must show at the start; while it is missing, the wait keeps
// going.
Result AutomationDriver::waitForPictures(const std::string& name, const std::string& count,
                                         const std::string& seconds) {
    const std::optional<int> wanted = parseRowNumber(count);
    if (!wanted)
        return failure("wait-for-pictures wants a number of pictures, not " + quoted(count));
    const auto given = [&]() -> std::optional<std::uint64_t> {
        const ui::ImageView* image = shownImage(name);
        return image != nullptr ? std::optional(image->pictureCount()) : std::nullopt;
    };
    const std::optional<std::uint64_t> start = given();
    if (!start)
        return failure("no image view " + quoted(name) + " shows");
    return waitUntil(
        "wait-for-pictures", seconds,
        [&] {
            const auto now = given();
            return now && *now >= *start + std::uint64_t(*wanted);
        },
        [&] { return quoted(name) + " was not given " + count + " more pictures"; });
}

// Returns the first dump line holding the text, escaped as the dump writes it, or an empty string
// when none does.
std::string AutomationDriver::lineWith(const std::string& text) const {
    std::istringstream lines(dump());
    const std::string wanted = escapeLineBreaks(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(wanted) != std::string::npos)
            return line;
    return {};
}

// done is checked before the clock, so a limit of zero still checks once.
Result AutomationDriver::waitUntil(const char* command, const std::string& seconds,
                                   const std::function<bool()>& done,
                                   const std::function<std::string()>& what) {
    double limit = 0;
    if (Result result = parseSeconds(command, seconds, limit); !result.ok)
        return result;
    // The run loop's clock: virtual time headless, real time in a real runtime.
    const RunLoop& clock = *env().runLoop;
    const double start = clock.now();
    for (;;) {
        if (done())
            return {};
        // A hair's tolerance, so that rounding never asks for a wait too small to pass.
        const double left = limit - (clock.now() - start);
        if (left <= 1e-9)
            return failure(what() + " within " + seconds + " seconds:\n" + dump());
        // Steps of at most kWaitForStep. With a limit of 0.12 and nothing else taking time, the
        // waits are 0.05, 0.05 and 0.02, then a final check of done before failing. The failure
        // adds the dump.
        host_.wait(std::min(kWaitForStep, left));
    }
}

}  // namespace platform::automation
