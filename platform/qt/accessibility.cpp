#include "platform/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "platform/qt/host_window.h"
#include "platform/qt/widgets/alert_overlay.h"
#include "platform/qt/widgets/cell_widget.h"
#include "platform/qt/widgets/hud_widget.h"
#include "platform/qt/widgets/image_widget.h"
#include "platform/qt/widgets/label_widget.h"
#include "platform/qt/widgets/map_widget.h"
#include "platform/qt/widgets/navigation_bar.h"
#include "platform/qt/widgets/picker_widget.h"
#include "platform/qt/widgets/refresh_header_widget.h"
#include "platform/qt/widgets/scroll_widget.h"
#include "platform/qt/widgets/video_widget.h"
#include "platform/ui/player.h"
#include "platform/ui/switch_view.h"
#include "platform/ui/table_view.h"

namespace platform::qt::accessibility {
namespace {

// Dynamic properties, so that the widgets need no fields for what only readers use.
constexpr const char* kListProperty = "accessibleList";
constexpr const char* kAnnouncedProperty = "accessibleAnnounced";

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The scroll widget that reads as a list with `widget` among its rows; nullptr for others.
ScrollWidget* listHolding(const QWidget* widget) {
    QWidget* content = widget->parentWidget();
    auto* list =
        dynamic_cast<ScrollWidget*>(content != nullptr ? content->parentWidget() : nullptr);
    if (list == nullptr || list->content() != content || !list->property(kListProperty).toBool())
        return nullptr;
    return list;
}

// The base of our interfaces: the name a binding gave goes first, else what the widget
// shows. A row of a list has the list as its parent: the widget that scrolls the rows is
// no part of what a reader meets.
class HostAccessible : public QAccessibleWidget {
  public:
    HostAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QAccessibleInterface* parent() const override {
        if (ScrollWidget* list = listHolding(widget()))
            return QAccessible::queryAccessibleInterface(list);
        return QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text t) const override {
        const QString given = QAccessibleWidget::text(t);
        return given.isEmpty() ? shown(t) : given;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // An empty label or image (a row's unused detail, a line drawn as a label) is
        // nothing to read: a reader passes it by as it passes hidden ones.
        if (showsNothing())
            state.invisible = true;
        return state;
    }

  protected:
    // What the widget shows as the text `t`.
    virtual QString shown(QAccessible::Text) const { return {}; }
    virtual bool showsNothing() const { return false; }
};

template <class W>
class AccessibleOf : public HostAccessible {
  public:
    using HostAccessible::HostAccessible;

  protected:
    W& view() const { return *static_cast<W*>(widget()); }
};

class LabelAccessible : public AccessibleOf<LabelWidget> {
  public:
    explicit LabelAccessible(LabelWidget* label) : AccessibleOf(label, QAccessible::StaticText) {}

  protected:
    QString shown(QAccessible::Text t) const override {
        return t == QAccessible::Name ? view().text() : QString();
    }
    bool showsNothing() const override { return text(QAccessible::Name).isEmpty(); }
};

class ImageAccessible : public AccessibleOf<ImageWidget> {
  public:
    explicit ImageAccessible(ImageWidget* image) : AccessibleOf(image, QAccessible::Graphic) {}

  protected:
    bool showsNothing() const override {
        return view().image().isNull() && text(QAccessible::Name).isEmpty();
    }
};

// A table row reads as its texts: the title and detail, and any label the screen added.
class CellAccessible : public AccessibleOf<CellWidget> {
  public:
    explicit CellAccessible(CellWidget* cell) : AccessibleOf(cell, QAccessible::ListItem) {}

  protected:
    QString shown(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return {};
        QStringList texts;
        for (auto* child : view().findChildren<QWidget*>()) {
            auto* label = dynamic_cast<LabelWidget*>(child);
            if (label != nullptr && label->isVisibleTo(&view()))
                texts << label->text();
        }
        return joinTexts(texts);
    }
};

// A scroll widget: a pane, or for a table a list whose children are the rows shown, top
// to bottom. Which one is read when asked: the table's binding marks it after it is made.
class ScrollAccessible : public AccessibleOf<ScrollWidget> {
  public:
    explicit ScrollAccessible(ScrollWidget* scroll) : AccessibleOf(scroll, QAccessible::Pane) {}

    QAccessible::Role role() const override {
        return isList() ? QAccessible::List : QAccessible::Pane;
    }
    int childCount() const override {
        return isList() ? int(rows().size()) : HostAccessible::childCount();
    }
    QAccessibleInterface* child(int index) const override {
        if (!isList())
            return HostAccessible::child(index);
        const auto shown = rows();
        if (index < 0 || index >= int(shown.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(shown[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!isList())
            return HostAccessible::indexOfChild(child);
        const auto shown = rows();
        const auto at = std::find(shown.begin(), shown.end(), child ? child->object() : nullptr);
        return at == shown.end() ? -1 : int(at - shown.begin());
    }

  private:
    bool isList() const { return view().property(kListProperty).toBool(); }
    std::vector<QObject*> rows() const {
        std::vector<QWidget*> rows;
        for (QObject* child : view().content()->children()) {
            auto* row = qobject_cast<QWidget*>(child);
            if (row != nullptr && !row->isHidden())
                rows.push_back(row);
        }
        // The widgets stack in the model's order; a reader goes by the order on screen.
        std::stable_sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        return {rows.begin(), rows.end()};
    }
};

class PickerAccessible : public AccessibleOf<PickerWidget> {
  public:
    explicit PickerAccessible(PickerWidget* picker) : AccessibleOf(picker, QAccessible::ComboBox) {}

  protected:
    QString shown(QAccessible::Text t) const override {
        if (t != QAccessible::Name && t != QAccessible::Value)
            return {};
        QStringList chosen;
        const auto& columns = view().columns();
        const auto& choice = view().choice();
        for (std::size_t column = 0; column < columns.size(); ++column) {
            const int row = column < choice.size() ? choice[column] : 0;
            if (row >= 0 && row < columns[column].size())
                chosen << columns[column][row];
        }
        return joinTexts(chosen);
    }
};

class HudAccessible : public AccessibleOf<HudWidget> {
  public:
    explicit HudAccessible(HudWidget* hud) : AccessibleOf(hud, QAccessible::AlertMessage) {}

    QAccessible::State state() const override {
        QAccessible::State state = HostAccessible::state();
        state.busy = view().look().spinner;
        return state;
    }

  protected:
    QString shown(QAccessible::Text t) const override {
        return t == QAccessible::Name ? joinTexts({view().look().label, view().look().details})
                                      : QString();
    }
};

class AlertAccessible : public AccessibleOf<AlertOverlay> {
  public:
    explicit AlertAccessible(AlertOverlay* alert)
        : AccessibleOf(alert, QAccessible::AlertMessage) {}

    QAccessible::State state() const override {
        QAccessible::State state = HostAccessible::state();
        state.modal = true;
        return state;
    }

  protected:
    QString shown(QAccessible::Text t) const override {
        return t == QAccessible::Name ? joinTexts({view().look().title, view().look().message})
                                      : QString();
    }
};

class RefreshHeaderAccessible : public AccessibleOf<RefreshHeaderWidget> {
  public:
    explicit RefreshHeaderAccessible(RefreshHeaderWidget* header)
        : AccessibleOf(header, QAccessible::StaticText) {}

  protected:
    QString shown(QAccessible::Text t) const override {
        return t == QAccessible::Name
                   ? joinTexts({view().look().status.text, view().look().lastUpdated.text})
                   : QString();
    }
};

// The bar's title, which the bar paints itself: a heading among the bar's buttons.
class BarTitleAccessible : public QAccessibleInterface {
  public:
    explicit BarTitleAccessible(NavigationBar* bar) : bar_(bar) {}

    bool isValid() const override { return bar_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QAccessibleInterface* bar = parent();
        return bar != nullptr ? bar->window() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return bar_ != nullptr ? QAccessible::queryAccessibleInterface(bar_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return bar_ != nullptr && t == QAccessible::Name ? bar_->look().title : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // The title lies in the middle of the bar, which is as near as a reader needs.
    QRect rect() const override {
        QAccessibleInterface* bar = parent();
        return bar != nullptr ? bar->rect() : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Heading; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = bar_ == nullptr || !bar_->isVisible();
        return state;
    }

  private:
    QPointer<NavigationBar> bar_;
};

// The navigation bar: its title first, then its buttons.
class BarAccessible : public QAccessibleWidget {
  public:
    explicit BarAccessible(NavigationBar* bar) : QAccessibleWidget(bar, QAccessible::ToolBar) {}
    ~BarAccessible() override {
        if (titleId_ != 0)
            QAccessible::deleteAccessibleInterface(titleId_);
    }

    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? title() : QAccessibleWidget::child(index - 1);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr)
            return -1;
        if (titleId_ != 0 && child == QAccessible::accessibleInterface(titleId_))
            return 0;
        const int index = QAccessibleWidget::indexOfChild(child);
        return index < 0 ? -1 : index + 1;
    }
    QString text(QAccessible::Text t) const override {
        const QString given = QAccessibleWidget::text(t);
        if (!given.isEmpty() || t != QAccessible::Name)
            return given;
        return static_cast<NavigationBar*>(widget())->look().title;
    }

  private:
    // Made when first asked for; the accessibility cache owns it until the bar's goes.
    QAccessibleInterface* title() const {
        if (titleId_ == 0) {
            titleId_ = QAccessible::registerAccessibleInterface(
                new BarTitleAccessible(static_cast<NavigationBar*>(widget())));
        }
        return QAccessible::accessibleInterface(titleId_);
    }

    mutable QAccessible::Id titleId_ = 0;
};

class NamedAccessible : public HostAccessible {
  public:
    NamedAccessible(QWidget* widget, QAccessible::Role role, QString name)
        : HostAccessible(widget, role), name_(std::move(name)) {}

  protected:
    QString shown(QAccessible::Text t) const override {
        return t == QAccessible::Name ? name_ : QString();
    }

  private:
    QString name_;
};

// Our widgets declare no meta-object of their own, so Qt asks by the class of their base
// ("QWidget", "QAbstractButton"): they are told apart by their C++ type. Buttons, switches
// and entries keep Qt's own interfaces, which read their text, state and placeholder.
QAccessibleInterface* makeInterface(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* label = dynamic_cast<LabelWidget*>(widget))
        return new LabelAccessible(label);
    if (auto* cell = dynamic_cast<CellWidget*>(widget))
        return new CellAccessible(cell);
    if (auto* scroll = dynamic_cast<ScrollWidget*>(widget))
        return new ScrollAccessible(scroll);
    if (auto* picker = dynamic_cast<PickerWidget*>(widget))
        return new PickerAccessible(picker);
    if (auto* hud = dynamic_cast<HudWidget*>(widget))
        return new HudAccessible(hud);
    if (auto* header = dynamic_cast<RefreshHeaderWidget*>(widget))
        return new RefreshHeaderAccessible(header);
    if (auto* image = dynamic_cast<ImageWidget*>(widget))
        return new ImageAccessible(image);
    if (dynamic_cast<VideoWidget*>(widget) != nullptr)
        return new HostAccessible(widget, QAccessible::Graphic);
    if (auto* alert = dynamic_cast<AlertOverlay*>(widget))
        return new AlertAccessible(alert);
    if (auto* bar = dynamic_cast<NavigationBar*>(widget))
        return new BarAccessible(bar);
    if (dynamic_cast<MapWidget*>(widget) != nullptr)
        return new NamedAccessible(widget, QAccessible::Graphic, QStringLiteral("Map"));
    if (dynamic_cast<ViewWidget*>(widget) != nullptr)
        return new HostAccessible(widget, QAccessible::Client);
    // The app's window, which readers name by its title when it comes to the front.
    if (dynamic_cast<HostWindow*>(widget) != nullptr)
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

// The camera a pane stands for, from the identifier its screen gave it: the panes of
// cameras are numbered ("mCameraView2", "mPlaybackView2").
QString cameraOf(const ui::View& view) {
    static const QRegularExpression numbered(QStringLiteral("(camera|playback)\\D*(\\d+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto match = numbered.match(text(view.identifier()));
    return match.hasMatch() ? QStringLiteral("Camera %1").arg(match.captured(2)) : QString();
}

// The placeholder the slots show for a camera without pictures, and the clip played for one.
bool isNoSignal(const std::string& name) {
    return text(name).contains(QStringLiteral("nosignal"), Qt::CaseInsensitive);
}

}  // namespace

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    (void)installed;
}

void setName(QWidget& widget, const QString& name) {
    if (widget.accessibleName() != name)
        widget.setAccessibleName(name);
}

QString imageName(const ui::ImageView& image) {
    QString state;
    if (image.picture() != nullptr) {
        state = QStringLiteral("Receiving");
    } else if (isNoSignal(image.imageName())) {
        state = QStringLiteral("No signal");
    } else if (!image.imageName().empty()) {
        // A picture of the app's own: its name without the scale and the type.
        state = text(image.imageName()).section('.', 0, 0).section('@', 0, 0);
    }
    const QString camera = cameraOf(image);
    if (camera.isEmpty())
        return state;
    return joinTexts({camera, state.isEmpty() ? QStringLiteral("No picture") : state});
}

QString playerName(const ui::PlayerPlaybackView& pane) {
    QString state = QStringLiteral("No video");
    if (const auto& player = pane.player()) {
        if (isNoSignal(player->url()))
            state = QStringLiteral("No signal");
        else if (player->status() == PlayerStatus::Failed)
            state = QStringLiteral("Cannot play");
        else if (player->status() == PlayerStatus::Unknown)
            state = QStringLiteral("Loading");
        else
            state = player->rate() > 0 ? QStringLiteral("Playing") : QStringLiteral("Paused");
    }
    const QString camera = cameraOf(pane);
    return joinTexts({camera.isEmpty() ? QStringLiteral("Video") : camera, state});
}

QString switchName(const ui::Switch& control) {
    for (ui::View* up = control.superview(); up != nullptr; up = up->superview()) {
        auto* cell = dynamic_cast<ui::TableViewCell*>(up);
        if (cell != nullptr && !cell->textLabel().text().empty())
            return text(cell->textLabel().text());
    }
    // The nearest label that starts before the switch on its line.
    const ui::Label* nearest = nullptr;
    if (ui::View* parent = control.superview()) {
        const ui::Rect own = control.frame();
        for (const auto& sibling : parent->subviews()) {
            const auto* label = dynamic_cast<const ui::Label*>(sibling.get());
            if (label == nullptr || label->isHidden() || label->text().empty())
                continue;
            const ui::Rect at = label->frame();
            const bool sameLine = at.y < own.y + own.height && own.y < at.y + at.height;
            if (sameLine && at.x < own.x && (nearest == nullptr || at.x > nearest->frame().x))
                nearest = label;
        }
    }
    return text(nearest != nullptr ? nearest->text() : control.identifier());
}

QString iconName(Icon icon) {
    switch (icon) {
        case Icon::Refresh:
            return QStringLiteral("Refresh");
        case Icon::Trash:
            return QStringLiteral("Delete");
        case Icon::Add:
            return QStringLiteral("Add");
        case Icon::Action:
            return QStringLiteral("Share");
        case Icon::ChevronLeft:
            return QStringLiteral("Back");
        case Icon::ChevronRight:
            return QStringLiteral("Forward");
        case Icon::Checkmark:
            return QStringLiteral("Done");
        case Icon::Info:
            return QStringLiteral("Info");
    }
    return {};
}

void markAsList(QWidget& scrollWidget) {
    scrollWidget.setProperty(kListProperty, true);
}

void announce(QWidget& overlay, bool shown) {
    const QVariant last = overlay.property(kAnnouncedProperty);
    if (!shown || !QAccessible::isActive()) {
        if (last.isValid())
            overlay.setProperty(kAnnouncedProperty, QVariant());
        return;
    }
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&overlay);
    const QString text = reader != nullptr ? reader->text(QAccessible::Name) : QString();
    if (last.isValid() && last.toString() == text)
        return;
    overlay.setProperty(kAnnouncedProperty, text);
    QAccessibleEvent event(&overlay,
                           last.isValid() ? QAccessible::NameChanged : QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

QString joinTexts(const QStringList& texts) {
    QStringList kept;
    for (const QString& part : texts) {
        const QString trimmed = part.simplified();
        if (!trimmed.isEmpty())
            kept << trimmed;
    }
    return kept.join(QStringLiteral(", "));
}

}  // namespace platform::qt::accessibility
