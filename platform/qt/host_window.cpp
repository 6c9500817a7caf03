#include "platform/qt/host_window.h"

#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <initializer_list>

#include "platform/qt/accessibility.h"
#include "platform/qt/host_style.h"
#include "platform/qt/host_tree.h"
#include "platform/qt/widgets/alert_overlay.h"
#include "platform/qt/widgets/launch_view.h"
#include "platform/qt/widgets/map_widget.h"
#include "platform/qt/widgets/navigation_bar.h"
#include "platform/qt/widgets/view_widget.h"

namespace platform::qt {
namespace {
// Small enough for any screen, large enough for a bar and a row or two; never narrower than
// the phone, whose width the forms' controls are laid out across (a shorter window scrolls).
constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 240;
}  // namespace

HostWindow::HostWindow(QSize points, QString windowTitle, QWidget* parent)
    : QWidget(parent),
      content_(new ViewWidget(this)),
      alert_(new AlertOverlay(this)),
      launch_(new LaunchView(windowTitle, this)),
      tree_(std::make_unique<HostTree>(content_, context_)),
      onChange_(std::make_shared<ui::ChangeListener>([this] { requestSync(); })) {
    accessibility::install();
    resize(points);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setWindowTitle(windowTitle);
    setWindowIcon(QIcon(QPixmap::fromImage(brandIcon(256))));
    setFont(style::font(17));
    for (QWidget* layer : std::initializer_list<QWidget*>{content_, alert_, launch_})
        layer->setGeometry(rect());
    content_->hide();
    alert_->hide();
    context_.requestSync = [this] { requestSync(); };
    alert_->onButton = [this](int index) {
        // Only the alert the user sees takes the tap.
        ui::Window* window = application_ != nullptr ? application_->window() : nullptr;
        if (window != nullptr && window == window_ && window->visibleAlert() == shownAlert_ &&
            shownAlert_ != nullptr)
            window->visibleAlert()->dismissWithClickedButtonIndex(index);
        requestSync();
    };
    ui::ChangeQueue::listen(onChange_);
    auto* turnLeft = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left), this);
    connect(turnLeft, &QShortcut::activated, this, [this] { turn(true); });
    auto* turnRight = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right), this);
    connect(turnRight, &QShortcut::activated, this, [this] { turn(false); });
    // Back, refresh and quit as in other desktop apps.
    const auto onKeys = [this](std::initializer_list<QKeySequence> keys, auto action) {
        for (const QKeySequence& key : keys)
            connect(new QShortcut(key, this), &QShortcut::activated, this, action);
    };
    onKeys({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)},
           [this] { pressOnBar([](NavigationBar& bar) { return bar.pressBack(); }); });
    onKeys({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}, [this] {
        pressOnBar([](NavigationBar& bar) { return bar.pressRight(Icon::Refresh); });
    });
    onKeys({QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { close(); });
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!context_.syncing && keyboardFocus_.focusChanged(now))
            requestSync();
    });
}

void HostWindow::pressOnBar(const std::function<bool(NavigationBar&)>& press) {
    if (alertOverlay() != nullptr)
        return;  // the alert holds the screen
    // The shown bars, the one of a screen presented over the others first (made later). The
    // bar declares no meta-object of its own, so it is told apart by its C++ type.
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    for (auto widget = widgets.rbegin(); widget != widgets.rend(); ++widget) {
        auto* bar = dynamic_cast<NavigationBar*>(*widget);
        if (bar != nullptr && bar->isVisible() && press(*bar)) {
            requestSync();
            return;
        }
    }
}

HostWindow::~HostWindow() {
    // The widgets going with the window move the focus: the window is half gone by then.
    disconnect(focusWatch_);
}

void HostWindow::present(ui::Application& application) {
    application_ = &application;
    syncNow();
}

bool HostWindow::turn(bool left) {
    ui::Window* window = application_ != nullptr ? application_->window() : nullptr;
    if (window == nullptr || window != window_)
        return false;
    using Orientation = ui::InterfaceOrientation;
    const Orientation wanted = ui::isLandscape(window->interfaceOrientation())
                                   ? Orientation::Portrait
                               : left ? Orientation::LandscapeLeft
                                      : Orientation::LandscapeRight;
    if (!window->rotate(wanted))
        return false;
    syncNow();
    return true;
}

void HostWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QWidget* layer : std::initializer_list<QWidget*>{content_, alert_, launch_})
        layer->setGeometry(rect());
    // The model follows the user's size; a size the model asked for comes back unchanged.
    if (window_ != nullptr && application_ != nullptr && application_->window() == window_)
        window_->setBounds({double(width()), double(height())});
}

void HostWindow::reportShownTo(WindowShown& shown) {
    shown_ = &shown;
    reportShown();
}

void HostWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        reportShown();
}

void HostWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reportShown();
}

void HostWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    reportShown();
}

void HostWindow::reportShown() {
    if (shown_ != nullptr)
        shown_->set(isVisible() && !isMinimized());
}

void HostWindow::adopt(ui::Window& window) {
    window.setBounds({double(width()), double(height())});
    if (startLandscape_ && !ui::isLandscape(window.interfaceOrientation()))
        window.rotate(ui::InterfaceOrientation::LandscapeLeft);
    startLandscape_ = false;
}

void HostWindow::requestSync() {
    if (syncPending_)
        return;
    syncPending_ = true;
    QTimer::singleShot(0, this, [this] {
        syncPending_ = false;
        syncNow();
    });
}

void HostWindow::syncNow() {
    ui::Window* window = application_ != nullptr ? application_->window() : nullptr;
    if (window != nullptr && window != adopted_ && !window->isHidden()) {
        adopted_ = window;
        adopt(*window);
    }
    // Taken first: what the pass itself sets off counts as a later change.
    const auto changes =
        window != nullptr ? ui::ChangeQueue::take(*window) : std::vector<ui::MarkedNode>{};
    const bool launched = window != nullptr && !window->isHidden();
    window_ = window;
    launch_->setVisible(!launched);
    content_->setVisible(launched);
    if (!launched) {
        tree_->clear();
        alert_->hide();
        return;
    }

    // The model turned (rotate): the window takes the model's size.
    const QSize modelSize(qRound(window->frame().width), qRound(window->frame().height));
    if (modelSize != size())
        resize(modelSize);

    context_.syncing = true;
    const QColor background = style::toQColor(window->backgroundColor());
    content_->setBackground(background.alpha() == 0 ? QColor(Qt::white) : background);
    tree_->update(*window, changes);
    syncAlert(*window);
    syncFocus();
    context_.syncing = false;
}

void HostWindow::syncAlert(ui::Window& window) {
    shownAlert_ = window.visibleAlert();
    if (shownAlert_ == nullptr) {
        alert_->hide();
        accessibility::announce(*alert_, false);
        return;
    }
    QStringList buttons;
    for (const auto& title : shownAlert_->buttonTitles())
        buttons << QString::fromStdString(title);
    alert_->setLook({QString::fromStdString(shownAlert_->title()),
                     QString::fromStdString(shownAlert_->message()), buttons});
    if (alert_->isHidden()) {
        alert_->show();
        alert_->raise();
    }
    accessibility::announce(*alert_, true);
}

void HostWindow::syncFocus() {
    // The keys go to the alert while one is up, else to the model's editing field.
    QWidget* wanted = nullptr;
    if (alert_->isVisibleTo(this)) {
        wanted = alert_;
    } else if (auto* field = ui::TextField::currentFirstResponder()) {
        QWidget* widget = tree_->widgetFor(*field);
        if (widget != nullptr && widget->isVisibleTo(this))
            wanted = widget;
    }
    QWidget* current = focusWidget();
    if (wanted != nullptr) {
        // An entry may hand its focus on to an editor inside it.
        if (current != wanted && current != wanted->focusProxy())
            wanted->setFocus(Qt::OtherFocusReason);
    } else if (qobject_cast<QLineEdit*>(current) != nullptr ||
               qobject_cast<QPlainTextEdit*>(current) != nullptr) {
        current->clearFocus();
    } else {
        keyboardFocus_.sync();
    }
}

QImage HostWindow::screenshot() {
    syncNow();
    return grab().toImage();
}

bool HostWindow::isLoadingTiles() const {
    // Map widgets declare no meta-object of their own, so qobject_cast cannot pick them.
    const auto widgets = findChildren<QWidget*>();
    return std::any_of(widgets.begin(), widgets.end(), [](QWidget* widget) {
        auto* map = dynamic_cast<MapWidget*>(widget);
        return map != nullptr && map->isVisible() && map->loader().isLoading();
    });
}

QWidget* HostWindow::widgetFor(const ui::View& node) const {
    return tree_->widgetFor(node);
}

AlertOverlay* HostWindow::alertOverlay() const {
    return alert_->isVisibleTo(this) ? alert_ : nullptr;
}

}  // namespace platform::qt
