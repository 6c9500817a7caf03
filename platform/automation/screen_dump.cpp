/*
 * Builds the dump text. dumpScreen writes header lines from the screen's controller, window and
 * bar items, then a Dumper walks the shown view tree with forEachShown and writes at most one line
 * per recognised view, then the overlays and the alert follow. The Dumper remembers the last table
 * it passed, so the cells visited after it can report their row number counted across sections.
 */
#include "platform/automation/screen_dump.h"

#include <cstdio>
#include <sstream>

#include "platform/automation/one_line_text.h"
#include "platform/ui/map_view.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/player.h"
#include "platform/ui/pull_to_refresh_header_view.h"
#include "platform/ui/switch_view.h"

namespace platform::automation {
namespace {

// Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so "é" (two bytes) gives
// one * and "ab" gives two.
std::string masked(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            out += '*';  // one per UTF-8 character
    return out;
}

// Fractions are dropped and minutes are not capped: 125.7 gives "02:05", 3725 gives "62:05".
std::string minutesAndSeconds(double seconds) {
    const long whole = static_cast<long>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld", whole / 60, whole % 60);
    return text;
}

// %g drops trailing zeros and keeps six significant digits: 320.0 gives "320", 0.5 gives "0.5",
// 1234567 gives "1.23457e+06".
std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// The parts are joined before escaping, so a line break in either one is written as \n; an empty
// detail leaves only the text, with no separator.
std::string withDetail(const std::string& text, const std::string& detail) {
    return escapeLineBreaks(detail.empty() ? text : text + " | " + detail);
}

// The first column's titles and its selected row: our pickers have one column.
std::string pickerRows(ui::PickerView& picker) {
    const auto columns = picker.titles();
    if (columns.empty() || columns[0].empty())
        return "(no rows)";
    std::string rows;
    for (const std::string& title : columns[0])
        rows += (rows.empty() ? "" : " | ") + escapeLineBreaks(title);
    // The selected row follows the titles: titles a and b with row 1 selected give "a | b [1]".
    return rows + " [" + std::to_string(picker.selectedRowInComponent(0)) + "]";
}

const char* stateName(ui::PullRefreshState state) {
    switch (state) {
        case ui::PullRefreshState::Normal:
            return "normal";
        case ui::PullRefreshState::Pulling:
            return "pulling";
        case ui::PullRefreshState::Loading:
            return "loading";
    }
    // Reached only for a value outside the three named states.
    return "";
}

std::string quotedValue(const std::string& text) {
    return "\"" + escapeLineBreaks(text) + "\"";
}

class Dumper {
  public:
    explicit Dumper(std::ostringstream& out) : out_(out) {}

    void views(ui::View& root) {
        // Whether a view's subviews are visited is decided by the Visit that line returns for it.
        forEachShown(root, [this](ui::View& view) { return line(view); });
    }

  private:
    Visit line(ui::View& view) {
        // A HUD and its subtree are skipped here because dumpScreen writes the overlays afterwards
        // from shownOverlays, so each appears once, after the views.
        if (dynamic_cast<ui::ProgressHUD*>(&view) != nullptr)
            return Visit::Skip;  // overlays
        // This check is not part of the else chain below: a table writes its line, becomes the
        // table that later cells are counted in, and is still descended into so its cells are
        // reached.
        if (auto* table = dynamic_cast<ui::TableView*>(&view)) {
            table_ = table;
            tableLine(*table);
        }
        if (auto* header = dynamic_cast<ui::PullToRefreshHeaderView*>(&view)) {
            // Its labels are in this line.
            out_ << "refresh header: " << stateName(header->state()) << ' '
                 << quotedValue(header->statusLabel().text()) << ' '
                 << quotedValue(header->lastUpdatedLabel().text()) << '\n';
            return Visit::Skip;
        }
        if (auto* cell = dynamic_cast<ui::TableViewCell*>(&view)) {
            row(*cell);
            // Returning Skip keeps the walk out of the cell; row visits the cell's own subviews
            // itself.
            return Visit::Skip;
        }
        // The rest is one else chain, so a view gets at most one line, from the first type in this
        // order that it matches.
        if (auto* label = dynamic_cast<ui::Label*>(&view)) {
            if (!label->text().empty())
                out_ << "label: " << withDetail(label->text(), label->toolTip()) << '\n';
        } else if (auto* field = dynamic_cast<ui::TextField*>(&view)) {
            out_ << "field " << field->identifier() << ": "
                 << (field->isSecureTextEntry() ? masked(field->text())
                                                : escapeLineBreaks(field->text()))
                 << '\n';
        } else if (auto* map = dynamic_cast<ui::MapView*>(&view)) {
            mapLines(*map);
        } else if (auto* picker = dynamic_cast<ui::PickerView*>(&view)) {
            out_ << "picker " << picker->identifier() << ": " << pickerRows(*picker) << '\n';
        } else if (auto* toggle = dynamic_cast<ui::Switch*>(&view)) {
            out_ << "switch " << toggle->identifier() << ": " << (toggle->isOn() ? "on" : "off")
                 << '\n';
        } else if (auto* button = dynamic_cast<ui::Button*>(&view)) {
            const std::string title = escapeLineBreaks(button->title());
            out_ << "button: "
                 << (title.empty() && !button->imageName().empty() ? "[" + button->imageName() + "]"
                                                                   : title)
                 << '\n';
        } else if (auto* pane = dynamic_cast<ui::PlayerPlaybackView*>(&view)) {
            out_ << "player " << pane->identifier() << ": ";
            if (const auto& player = pane->player()) {
                out_ << escapeLineBreaks(player->url()) << ' ' << ui::statusName(player->status());
                // Once it plays, where it is: a script can wait for pictures to move.
                if (player->position() >= 1)
                    out_ << " at " << minutesAndSeconds(player->position());
            } else
                out_ << "(none)";
            out_ << '\n';
        } else if (auto* image = dynamic_cast<ui::ImageView*>(&view)) {
            // The identifier wins over the image name; an unnamed view without an image writes no
            // line.
            const std::string& name =
                image->identifier().empty() ? image->imageName() : image->identifier();
            if (!name.empty() || image->hasImage()) {
                out_ << "image " << name << ": " << number(image->imageSize().width) << 'x'
                     << number(image->imageSize().height);
                // A named view showing a resource says which, so a placeholder is told apart.
                if (!image->identifier().empty() && !image->imageName().empty())
                    out_ << ' ' << image->imageName();
                // A named view showing pictures counts them, so a script sees them move.
                if (!image->identifier().empty() && image->picture() != nullptr)
                    out_ << " #" << image->pictureCount();
                out_ << '\n';
            }
        }
        return Visit::Descend;
    }

    // Only a scrolled or pulled table has a line: where its content stands.
    void tableLine(const ui::TableView& table) {
        // The comparison is exact: a table at rest at its top writes nothing.
        if (table.contentOffset() == 0 && table.contentInsetTop() == 0)
            return;
        out_ << "table" << (table.identifier().empty() ? "" : " " + table.identifier())
             << ": offset " << number(table.contentOffset()) << " inset "
             << number(table.contentInsetTop()) << '\n';
    }

    void mapLines(const ui::MapView& map) {
        const ui::CoordinateRegion& region = map.region();
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "map: %.6f,%.6f span %.4f,%.4f pins %d route %d\n",
                      region.center.latitude, region.center.longitude, region.span.latitudeDelta,
                      region.span.longitudeDelta, map.pinCount(), map.routePointCount());
        out_ << buffer;
        if (const ui::Annotation* callout = map.calloutAnnotation())
            out_ << "callout: " << withDetail(callout->title(), callout->subtitle()) << '\n';
    }

    void row(ui::TableViewCell& cell) {
        // The row number stays -1 when no table has been passed yet or the cell is not among that
        // table's visible cells.
        int index = -1;
        if (table_ != nullptr)
            for (const auto& [indexPath, visible] : table_->visibleCells())
                if (visible.get() == &cell)
                    index = flatRowIndex(*table_, indexPath);
        // A default-style cell keeps its detail label hidden, whatever its text.
        const ui::Label& detail = cell.detailTextLabel();
        out_ << "row " << index << ": "
             << withDetail(cell.textLabel().text(), detail.isHidden() ? "" : detail.text()) << '\n';
        // The cell's own content; its standard labels and image are in the row line.
        const ui::View* standard[] = {&cell.textLabel(), &cell.detailTextLabel(),
                                      &cell.imageView()};
        // The cell itself comes first in its own walk and must be descended into; any custom
        // subview goes through line as any other view does.
        forEachShown(cell, [&](ui::View& view) {
            if (&view == &cell)
                return Visit::Descend;
            for (const ui::View* skip : standard)
                if (&view == skip)
                    return Visit::Skip;
            return line(view);
        });
    }

    std::ostringstream& out_;
    // Never cleared during the walk, so it stays the last table passed until another table
    // replaces it.
    ui::TableView* table_ = nullptr;  // the table whose cells come next
};

}  // namespace

std::string dumpScreen(const std::optional<Screen>& screen) {
    std::ostringstream out;
    if (!screen)
        return "screen: (none)\n";
    // Header lines go first, and the Dumper appends the view lines to the same stream.
    out << "screen: " << screen->controller->screenName() << '\n';
    out << "title: " << escapeLineBreaks(screen->controller->title()) << '\n';
    // Portrait writes no line, so the line appears only while the window is turned.
    if (isLandscape(screen->window->interfaceOrientation()))
        out << "orientation: landscape\n";
    for (const BarItem& item : barItems(*screen))
        out << "item: " << (item.kind == BarItem::Kind::Back ? "< " : "")
            << escapeLineBreaks(item.text) << '\n';
    Dumper(out).views(*screen->view);
    // Overlays are written after every view line, so a HUD always follows the rows.
    for (ui::ProgressHUD* hud : shownOverlays(*screen)) {
        if (hud->isNotice())
            out << "notice: " << escapeLineBreaks(hud->labelText()) << '\n';
        else
            out << "hud: " << withDetail(hud->labelText(), hud->detailsLabelText()) << '\n';
    }
    if (ui::AlertView* alert = screen->window->visibleAlert()) {
        out << "alert: " << escapeLineBreaks(alert->title()) << " | "
            << escapeLineBreaks(alert->message()) << " | ";
        const auto& buttons = alert->buttonTitles();
        // The separator goes before every button but the first: OK and Cancel give "OK, Cancel".
        for (std::size_t i = 0; i < buttons.size(); ++i)
            out << (i ? ", " : "") << escapeLineBreaks(buttons[i]);
        out << '\n';
    }
    return out.str();
}

// Dumps whatever currentScreen returns, including its "screen: (none)" case.
std::string dumpScreen() {
    return dumpScreen(currentScreen());
}

}  // namespace platform::automation
