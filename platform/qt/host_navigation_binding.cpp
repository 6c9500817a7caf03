// Binding of the navigation stack's view: the bar, and under it the top screen's view.

#include "platform/qt/host_bindings.h"
#include "platform/qt/host_style.h"
#include "platform/qt/widgets/navigation_bar.h"
#include "platform/ui/activity_indicator_view.h"

namespace platform::qt {
namespace {

// If either constant changes alone, the build fails here.
static_assert(style::kNavigationBarHeight == ui::NavigationController::kBarHeight,
              "the model places screens below a bar of the height the host draws");

// A custom view counts as a spinner and returns early, so its systemItem is ignored. The spinner
// shows when it is not hidden and is either animating or does not hide when stopped: stopped with
// hidesWhenStopped set, it is not shown.
BarItemLook itemLook(const ui::BarButtonItem& item) {
    BarItemLook look{QString::fromStdString(item.title), std::nullopt, false, item.isEnabled()};
    look.bordered = item.style == ui::BarButtonItemStyle::Bordered;
    if (const auto& spinner = item.customView()) {
        look.kind = BarItemKind::Spinner;
        look.spinning = spinner->isAnimating();
        look.spinnerShown =
            !spinner->isHidden() && (spinner->isAnimating() || !spinner->hidesWhenStopped());
        return look;
    }
    // None keeps the item's own title. Done and Cancel replace it with fixed text, and only Done
    // is bold. Only FixedSpace carries the item's width.
    switch (item.systemItem) {
        case ui::BarButtonSystemItem::None:
            break;
        case ui::BarButtonSystemItem::Refresh:
            look.icon = Icon::Refresh;
            break;
        case ui::BarButtonSystemItem::Trash:
            look.icon = Icon::Trash;
            break;
        case ui::BarButtonSystemItem::Add:
            look.icon = Icon::Add;
            break;
        case ui::BarButtonSystemItem::Action:
            look.icon = Icon::Action;
            break;
        case ui::BarButtonSystemItem::Info:
            look.icon = Icon::Info;
            break;
        case ui::BarButtonSystemItem::Done:
            look.title = QStringLiteral("Done");
            look.bold = true;
            break;
        case ui::BarButtonSystemItem::Cancel:
            look.title = QStringLiteral("Cancel");
            break;
        case ui::BarButtonSystemItem::FixedSpace:
            look.kind = BarItemKind::FixedSpace;
            look.width = item.width;
            break;
        case ui::BarButtonSystemItem::FlexibleSpace:
            look.kind = BarItemKind::FlexibleSpace;
            break;
    }
    return look;
}

// Runs a bar item's action; a copy, since the action may replace the items.
void trigger(const std::weak_ptr<ui::BarButtonItem>& weakItem) {
    // An item dropped since the bar was shown no longer locks, so a stale button does nothing;
    // disabled items and items without an action are ignored too.
    const auto item = weakItem.lock();
    if (!item || !item->isEnabled() || !item->action)
        return;
    const auto action = item->action;
    action();
}

// The items the bar's buttons stand for, as last shown.
struct ShownItems {
    // Empty when the top screen has no left item; trigger then does nothing.
    std::weak_ptr<ui::BarButtonItem> left;
    // Kept in the same order as the look's right buttons, with null items skipped in both, so the
    // index the bar reports picks the right item.
    std::vector<std::weak_ptr<ui::BarButtonItem>> right;
};

// The outer widget holds content_, which hosts the screen views, and bar_ over it.
class NavigationBinding : public BindingOf<ViewWidget> {
  public:
    NavigationBinding(ui::NavigationController& navigation, HostContext& context)
        : navigation_(navigation.weak_from_this()),
          content_(new ViewWidget(&view())),
          bar_(new NavigationBar(&view())) {
        // The handlers hold what they need themselves: the bar may outlive the binding.
        bar_->onBack = [weak = navigation_, &context] {
            // navigation_ holds a ViewController, hence the cast. The pop happens only while the
            // controller lives, but a sync is requested either way.
            if (auto navigation = std::static_pointer_cast<ui::NavigationController>(weak.lock()))
                navigation->popViewControllerAnimated(true);
            context.requestSync();
        };
        // The handler captures the shared ShownItems, so it reads what barLook stored at the last
        // apply, even after the binding is gone.
        bar_->onLeft = [items = items_, &context] {
            trigger(items->left);
            context.requestSync();
        };
        // An index beyond the stored items is ignored.
        bar_->onRight = [items = items_, &context](std::size_t index) {
            if (index < items->right.size())
                trigger(items->right[index]);
            context.requestSync();
        };
    }

    // Subviews go into content_, so bar_, made after it, stays on top of them.
    QWidget* childHost() const override { return content_; }

    void apply(ui::View& node) override {
        applyBackground(view(), node);
        const auto navigation = lockNavigation();
        auto* top = navigation ? navigation->topViewController() : nullptr;
        // With no top screen or a hidden bar, setLook is skipped and the stored items stay as last
        // shown.
        const bool barShown = top != nullptr && !navigation->isNavigationBarHidden();
        bar_->setVisible(barShown);
        bar_->setGeometry(0, 0, view().width(), style::kNavigationBarHeight);
        // The top screen's frame (under the bar or below it) is the model's.
        content_->setGeometry(0, 0, view().width(), view().height());
        if (barShown)
            bar_->setLook(barLook(*navigation, *top));
    }

  private:
    std::shared_ptr<ui::NavigationController> lockNavigation() const {
        return std::static_pointer_cast<ui::NavigationController>(navigation_.lock());
    }

    // Reads the top screen's item; keeps the items the bar's buttons stand for.
    BarLook barLook(const ui::NavigationController& navigation, ui::ViewController& top) {
        auto& item = top.navigationItem();
        BarLook look;
        look.title = QString::fromStdString(item.title());
        // Stored before the branch: a null left item clears the previous one.
        items_->left = item.leftBarButtonItem();
        const auto& stack = navigation.viewControllers();
        // A left item takes the back button's place. Otherwise a back title appears only with a
        // screen below the top one: in a stack of three it is the second screen's title.
        if (item.leftBarButtonItem()) {
            look.left = itemLook(*item.leftBarButtonItem());
        } else if (stack.size() > 1 && !item.hidesBackButton()) {
            look.backTitle = QString::fromStdString(stack[stack.size() - 2]->title());
        }
        // Refilled at every apply so the indices match the current look.
        items_->right.clear();
        for (const auto& right : item.rightBarButtonItems()) {
            if (!right)
                continue;
            look.right.push_back(itemLook(*right));
            items_->right.push_back(right);
        }
        return look;
    }

    // Weak, so the binding does not keep the controller alive.
    std::weak_ptr<ui::ViewController> navigation_;
    ViewWidget* content_;
    NavigationBar* bar_;  // made last: it lies over the screen
    // Shared with the bar's handlers, which may outlive the binding.
    std::shared_ptr<ShownItems> items_ = std::make_shared<ShownItems>();
};

}  // namespace

std::unique_ptr<Binding> bindNavigation(ui::NavigationController& navigation,
                                        HostContext& context) {
    return std::make_unique<NavigationBinding>(navigation, context);
}

}  // namespace platform::qt
