#include "platform/automation/automation_driver.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>

#include "platform/automation/command_line.h"
#include "platform/automation/screen_dump.h"
#include "platform/ui/navigation_controller.h"

namespace platform::automation {
namespace {

using Result = AutomationDriver::Result;

Result failure(std::string message) {
    return {false, std::move(message)};
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool parseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

// A cell shows `text` in its text label or in a label of its own content.
bool cellShows(ui::TableViewCell& cell, const std::string& text) {
    if (cell.textLabel().text() == text)
        return true;
    return findShown<ui::Label>(cell, [&](ui::Label& label) { return label.text() == text; });
}

Result press(ui::Button& button) {
    if (!button.isEnabled())
        return failure("the button " + quoted(button.title()) + " is disabled");
    button.sendActionsForTouchUpInside();
    return {};
}

struct Command {
    std::size_t arguments;
    std::function<Result(AutomationDriver&, const std::vector<std::string>&)> run;
};

}  // namespace

AutomationDriver::AutomationDriver(AutomationHost& host, std::ostream& out)
    : host_(host), out_(out) {}

Result AutomationDriver::runScript(const std::filesystem::path& path) {
    std::ifstream script(path);
    if (!script)
        return failure("cannot open the script " + path.string());
    return runScript(script);
}

Result AutomationDriver::runScript(std::istream& script) {
    std::string line;
    for (int number = 1; !quit_ && std::getline(script, line); ++number) {
        Result result = runCommand(line);
        if (!result.ok)
            return failure("line " + std::to_string(number) + ": " + result.error);
    }
    return {};
}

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

Result AutomationDriver::execute(const std::vector<std::string>& words) {
    using Words = const std::vector<std::string>&;
    static const std::map<std::string, Command> commands = {
        {"wait", {1, [](AutomationDriver& d, Words w) { return d.wait(w[1]); }}},
        {"tap", {1, [](AutomationDriver& d, Words w) { return d.tap(w[1]); }}},
        {"tap-id", {1, [](AutomationDriver& d, Words w) { return d.tapId(w[1]); }}},
        {"tap-row", {1, [](AutomationDriver& d, Words w) { return d.tapRow(w[1]); }}},
        {"fill",
         {2,
          [](AutomationDriver& d, Words w) {
              return d.withField(w[1], [&](ui::TextField& field) { field.userDidType(w[2]); });
          }}},
        {"return",
         {1,
          [](AutomationDriver& d, Words w) {
              return d.withField(w[1], [](ui::TextField& field) { field.userDidPressReturn(); });
          }}},
        {"back", {0, [](AutomationDriver& d, Words) { return d.back(); }}},
        {"dump",
         {0,
          [](AutomationDriver& d, Words) {
              d.out_ << d.dump() << std::flush;
              return Result{};
          }}},
        {"screenshot",
         {1,
          [](AutomationDriver& d, Words w) {
              return d.host_.screenshot(w[1]) ? Result{} : failure("cannot write " + w[1]);
          }}},
        {"expect",
         {1,
          [](AutomationDriver& d, Words w) {
              const std::string screen = d.dump();
              if (screen.find(w[1]) != std::string::npos)
                  return Result{};
              return failure(quoted(w[1]) + " is not on the screen:\n" + screen);
          }}},
        {"quit",
         {0,
          [](AutomationDriver& d, Words) {
              d.quit_ = true;
              d.host_.quit();
              return Result{};
          }}},
    };
    auto command = commands.find(words[0]);
    if (command == commands.end())
        return failure("unknown command " + quoted(words[0]));
    const std::size_t wanted = command->second.arguments;
    if (words.size() - 1 != wanted)
        return failure(words[0] + " takes " + std::to_string(wanted) +
                       (wanted == 1 ? " argument" : " arguments"));
    return command->second.run(*this, words);
}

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

Result AutomationDriver::settled() {
    host_.wait(0);
    return {};
}

Result AutomationDriver::tap(const std::string& text) {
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
                       screen.controller->className());
    table->userDidTapRow(row);
    return settled();
}

Result AutomationDriver::tapBarItem(const Screen& screen, const BarItem& item) {
    if (item.kind == BarItem::Kind::Back) {
        screen.controller->navigationController()->popViewControllerAnimated(true);
        return settled();
    }
    if (!item.item->enabled)
        return failure("the bar item " + quoted(item.text) + " is disabled");
    // A copy: the action may replace the screen's items, and with them this one.
    auto action = item.item->action;
    if (action)
        action();
    return settled();
}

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
    for (const BarItem& item : barItems(screen))
        if (item.item != nullptr && item.item->identifier == name)
            return tapBarItem(screen, item);
    return failure("no button or bar item " + name + " on " + screen.controller->className());
}

Result AutomationDriver::tapRow(const std::string& number) {
    double value = 0;
    if (!parseNumber(number, value) || value < 0 || value != std::floor(value))
        return failure("tap-row wants a row number, not " + quoted(number));
    Screen screen;
    if (Result result = inputScreen(screen); !result.ok)
        return result;
    auto* table = findShown<ui::TableView>(*screen.view, [](ui::TableView&) { return true; });
    if (table == nullptr)
        return failure("no table on " + screen.controller->className());
    auto indexPath = indexPathForFlatRow(*table, static_cast<int>(value));
    if (!indexPath)
        return failure("no row " + number + " in a table of " +
                       std::to_string(table->allIndexPaths().size()) + " rows");
    table->userDidTapRow(*indexPath);
    return settled();
}

Result AutomationDriver::withField(const std::string& name,
                                   const std::function<void(ui::TextField&)>& input) {
    Screen screen;
    if (Result result = inputScreen(screen); !result.ok)
        return result;
    auto* field = findShown<ui::TextField>(
        *screen.view, [&](ui::TextField& f) { return f.identifier() == name; });
    if (field == nullptr)
        return failure("no text field " + name + " on " + screen.controller->className());
    input(*field);
    return settled();
}

Result AutomationDriver::back() {
    Screen screen;
    if (Result result = inputScreen(screen); !result.ok)
        return result;
    for (const BarItem& item : barItems(screen))
        if (item.kind == BarItem::Kind::Back)
            return tapBarItem(screen, item);
    return failure("no back button on " + screen.controller->className());
}

Result AutomationDriver::wait(const std::string& seconds) {
    double value = 0;
    if (!parseNumber(seconds, value) || value < 0)
        return failure("wait wants a number of seconds, not " + quoted(seconds));
    host_.wait(value);
    return {};
}

}  // namespace platform::automation
